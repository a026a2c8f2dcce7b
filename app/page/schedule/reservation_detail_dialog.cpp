/*
 * Shows one booking in a dialog and registers that dialog as the detail screen of the wallet's
 * reservation pane. The constructor draws the booking it was handed at once, then reads a fresh
 * one and draws the whole column again. What is shown comes from the _reservation copy, so a
 * change to it appears only after _rebuild. Accepting and rejecting are left to
 * ReservationHandling, which gets a callback that closes the dialog; the package and plan cards
 * open dialogs of their own.
 */
#include "page/schedule/reservation_views.h"

#include "page/schedule/reservation_parts.h"

#include "controller/schedule/schedule_util.h"
#include "page/wallet/wallet_order_panes.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/plan_list_dialogs.h"
#include "page/wallet/wallet_dialogs.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "service/plan_service.h"
#include "service/reservation_service.h"
#include "utils/common_util.h"
#include "widget/read_failed_view.h"
#include "widget/clear_layout.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace vantrel {

// The wallet's reservation orders show their detail here.
const bool walletReservationDetailSet = [] {
    // This runs during static initialization; the bool exists only so that the assignment has
    // something to hang on. The wallet pane calls through this hook.
    WalletReservationPane::detailScreen() = [](QWidget *context, const Reservation &reservation) {
        ReservationDetailDialog::open(context, reservation);
    };
    return true;
}();

// --- "预约详情" ---

ReservationDetailDialog::ReservationDetailDialog(const Reservation &reservation, QWidget *parent)
    : QWidget(parent), _reservation(reservation)
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(30, 16, 30, 24);
    _column->setSpacing(12);
    _rebuild();
    // An answer that succeeds but carries no booking also leaves the opening copy on screen.
    ReservationService().getInfo(reservation.id, this, [this](std::optional<Reservation> fresh, const CallStatus &status) {
        // A failed read keeps the booking the dialog opened with, and tells.
        if (!status.ok())
            return ReadFailedView::showErrorBar(status);
        if (fresh) {
            _reservation = *fresh;
            _rebuild();
        }
    });
}

DialogHandle ReservationDetailDialog::open(QWidget *context, const Reservation &reservation)
{
    return openScheduleDetail(context, new ReservationDetailDialog(reservation), QStringLiteral("预约详情"), 460,
                              QStringLiteral("reservationDetailDialog"), false);
}

// The order of the tests decides the price. A chosen sku wins over the package, even one marked
// for discussion: a sku priced 800 on a package with priceDiscuss 1 gives yuan(800), not "价格面议".
// With neither sku nor package the text is empty.
QString ReservationDetailDialog::priceText(const Reservation &r)
{
    if (r.comboSku)
        return ScheduleUtil::yuan(r.comboSku->price);
    if (!r.combo)
        return {};
    if (r.combo->priceDiscuss == 1)
        return QStringLiteral("价格面议");
    return ScheduleUtil::yuan(r.combo->price);
}

QString ReservationDetailDialog::serviceText(const Reservation &r)
{
    // The weekday needs a time to dereference, so a booking without one gets reservationTimeText
    // alone, with no brackets in front.
    if (!r.time)
        return ScheduleUtil::reservationTimeText(r);
    return QStringLiteral("（") + ScheduleUtil::weekdayName(*r.time) + QStringLiteral("）") + ScheduleUtil::reservationTimeText(r);
}

// Gives the details as text, label and value parted by the first "|". The plan row has another bar
// inside its value ("关联计划：|name | mobile"), so a reader must split at the first one only. _rebuild
// lays out its own widgets and doesn't read this list, so a change of wording belongs in both.
QStringList ReservationDetailDialog::rows() const
{
    const Reservation &r = _reservation;
    QStringList out{QStringLiteral("预约套系：|") + (r.combo ? r.combo->title + QStringLiteral(" ") + priceText(r)
                                                              : QStringLiteral("未选择套系")),
                    QStringLiteral("付款情况：|") + ScheduleUtil::reservationPayTextWithAmount(r),
                    QStringLiteral("服务时间：|") + serviceText(r),
                    QStringLiteral("备注：|") + (r.remark && !r.remark->isEmpty() ? *r.remark : QStringLiteral("未填写"))};
    if (r.plan)
        out << QStringLiteral("关联计划：|") + r.plan->name + QStringLiteral(" | ") + r.plan->mobile;
    return out;
}

QStringList ReservationDetailDialog::buttons() const
{
    QStringList out{QStringLiteral("复制信息")};
    // Only status 0 can still be answered; _rebuild tests the same condition for the real buttons.
    if (_reservation.status == 0)
        out << QStringLiteral("拒绝") << QStringLiteral("接受");
    return out;
}

void ReservationDetailDialog::copyInfo()
{
    resvCopy(ReservationHandling::copyText(_reservation));
    ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
}

void ReservationDetailDialog::_close()
{
    // Without an overlay host around the dialog this does nothing.
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this);
}

void ReservationDetailDialog::accept()
{
    // The callback may run after the dialog is destroyed. The QPointer is null by then, and
    // closing is skipped instead of touching a dead object.
    QPointer<ReservationDetailDialog> self(this);
    // The last argument looks up the global context when it is called, so it doesn't depend on
    // this dialog still being there.
    ReservationHandling::accept(this, _reservation, [self] {
        if (self)
            self->_close();
    }, [] { return ViewUtil::globalContext(); });
}

void ReservationDetailDialog::reject()
{
    // Guarded as in accept(): the dialog may be gone when the answer arrives.
    QPointer<ReservationDetailDialog> self(this);
    ReservationHandling::reject(this, _reservation, [self] {
        if (self)
            self->_close();
    });
}

void ReservationDetailDialog::openCombo()
{
    if (_reservation.combo)
        openPlanCombo(this, _reservation.combo->id);
}

void ReservationDetailDialog::openPlan()
{
    if (!_reservation.plan)
        return;
    // The permission is tested before anything is shown or read, so a refusal brings up neither
    // the loading dialog nor a request.
    if (!planAllowed(PermissionKeys::viewSchedule))
        return resvRefuse();
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    QPointer<ReservationDetailDialog> self(this);
    PlanService().getInfo(_reservation.plan->id, this, [self, loading](std::optional<Plan> plan, const CallStatus &status) {
        if (!self)
            return;
        ViewUtil::hideLoadingDialog(loading);
        // A plan that could not be read is not a plan that is gone.
        if (!status.ok())
            return ReadFailedView::showErrorBar(status);
        if (!plan)
            return void(ViewUtil::showGlobalInfoBar(QStringLiteral("计划未找到")));
        PlanInfoDialog::open(self, *plan);
    });
}

void ReservationDetailDialog::_rebuild()
{
    // The old content has to go first, or a second build would be appended below the first.
    clearLayout(_column, WidgetLifetime::endsLater);
    const Reservation &r = _reservation;
    auto *head = new QHBoxLayout;
    head->addWidget(Theme::label(r.name, 22));
    head->addWidget(resvChip(r));
    head->addStretch();
    _column->addLayout(head);
    auto *phone = new QHBoxLayout;
    phone->addWidget(Theme::label(CommonUtil::formatMobile(r.mobile), 20));
    // The label shows the formatted number, but the clipboard gets the stored one, after the name
    // and two spaces. The lambda reads _reservation at the click, not when the button was built.
    auto *copy = scheduleListButton(QStringLiteral("复制"), false, [this] {
        resvCopy(_reservation.name + QStringLiteral("  ") + _reservation.mobile);
        ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
    });
    phone->addWidget(copy);
    phone->addStretch();
    _column->addLayout(phone);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    _column->addWidget(line);
    if (!r.combo) {
        resvLabelRow(_column, QStringLiteral("预约套系："), Theme::label(QStringLiteral("未选择套系"), 13, resvDim()));
    } else {
        _column->addWidget(Theme::label(QStringLiteral("预约套系："), 13, resvDim()));
        auto *card = new ScheduleRow([this] { openCombo(); }, ScheduleRow::tileLook(Theme::whiteAt(0.06), 6));
        auto *face = new QHBoxLayout(card);
        face->setContentsMargins(10, 10, 12, 10);
        face->setSpacing(12);
        // The package's cover (the first of its pictures), 80 by 80, cropped.
        CachedImageOptions image;
        // The cover field holds several pictures separated by commas: "a.jpg,b.jpg" yields
        // "a.jpg", and an empty field yields an empty string.
        image.url = CommonUtil::scaleImage(r.combo->cover.section(QLatin1Char(','), 0, 0), 300);
        image.width = 80;
        image.height = 80;
        image.fit = BoxFit::cover;
        image.radius = 4;
        auto *cover = new CustomCachedNetworkImage(image);
        cover->setObjectName(QStringLiteral("reservationComboCover"));
        // The cover lets mouse events through to the card beneath, so a click on the picture opens
        // the package too.
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        face->addWidget(cover, 0, Qt::AlignTop);
        auto *inner = new QVBoxLayout;
        inner->setSpacing(4);
        auto *title = Theme::label(r.combo->title, 14);
        // A long title wraps and makes the card taller; the cover stays aligned to the top beside
        // it.
        title->setWordWrap(true);
        inner->addWidget(title);
        if (r.comboSku)
            inner->addWidget(Theme::label(r.skuDetails(), 12, resvDim()));
        // The stretch takes up spare height and keeps the price at the bottom of the card.
        inner->addStretch(1);
        inner->addWidget(Theme::label(priceText(r), 14, Theme::accent()));
        face->addLayout(inner, 1);
        _column->addWidget(card);
    }
    resvLabelRow(_column, QStringLiteral("付款情况："), resvPayLabel(r));
    // The text is dimmed when no time is set, like the other placeholders.
    resvLabelRow(_column, QStringLiteral("服务时间："), Theme::label(serviceText(r), 13, r.time ? Theme::text() : resvDim()));
    // A missing remark and an empty one are treated alike, as in rows().
    resvLabelRow(_column, QStringLiteral("备注："),
                 r.remark && !r.remark->isEmpty() ? Theme::label(*r.remark, 13) : Theme::label(QStringLiteral("未填写"), 13, resvDim()));
    // The separator, heading and card appear only for a booking linked to a plan, so openPlan()
    // normally finds one; it checks again because it can be called directly.
    if (r.plan) {
        auto *planLine = new QFrame;
        planLine->setFixedHeight(1);
        planLine->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
        _column->addWidget(planLine);
        _column->addWidget(Theme::label(QStringLiteral("关联计划："), 13, resvDim()));
        auto *card = new ScheduleRow([this] { openPlan(); }, ScheduleRow::tileLook(Theme::whiteAt(0.06), 6));
        auto *inner = new QHBoxLayout(card);
        inner->setContentsMargins(12, 10, 12, 10);
        inner->addWidget(Theme::label(r.plan->name + QStringLiteral(" | ") + r.plan->mobile, 14), 1);
        auto *link = Theme::linkLabel(QStringLiteral("详情"), 13);
        inner->addWidget(link);
        _column->addWidget(card);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(scheduleListButton(QStringLiteral("复制信息"), false, [this] { copyInfo(); }), 1);
    if (r.status == 0) {
        auto *no = scheduleListButton(QStringLiteral("拒绝"), false, [this] { reject(); });
        auto *yes = scheduleListButton(QStringLiteral("接受"), true, [this] { accept(); });
        // The busy state is asked for by booking id while the buttons are built, so an answer
        // already under way greys out both. It is judged again at the next _rebuild.
        no->setEnabled(!ReservationHandling::isBusy(r.id));
        yes->setEnabled(!ReservationHandling::isBusy(r.id));
        buttons->addWidget(no);
        buttons->addWidget(yes);
    }
    _column->addSpacing(8);
    _column->addLayout(buttons);
}

} // namespace vantrel
