/*
 * Lets the user link a project to a schedule plan and undo that link. In the selection dialog a
 * change of day leads to _load, its answer to _rebuild, and _rebuild makes one PlanCard per plan;
 * a tap changes the single choice and rebuilds again. Confirming only emits a signal, which open()
 * turns into the dialog's result and bindFor() into a call on the project's controller. The second
 * dialog shows the linked plan and closes once the controller has carried out the unbinding.
 */
#include "page/project/project_plan_dialogs.h"

#include "controller/project/project_detail_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/schedule_service.h"
#include "utils/clock.h"
#include "utils/common_util.h"
#include "model/setting_text.h"
#include "widget/avatar/char_avatar.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/picker/my_date_picker.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

namespace {

} // namespace

// ---- PlanCard -----------------------------------------------------------

QString PlanCard::comboPriceText(const Plan &plan)
{
    // The separator appears only between two present parts: title and price give "title｜￥price",
    // one alone stands without it, and neither gives an empty string, for which the card adds no
    // label.
    QString text = plan.combo ? plan.combo->title : QString();
    if (plan.combo && plan.price)
        text += QStringLiteral("｜");
    if (plan.price)
        text += QStringLiteral("￥") + SettingText::yuan(*plan.price);
    return text;
}

PlanCard::PlanCard(const Plan &plan, Marker marker, QWidget *parent) : QWidget(parent), _marker(marker)
{
    setObjectName(QStringLiteral("planCard"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    // The marker is painted around x = 22 with a radius of at most 9, so it ends at 31; the 44
    // margin keeps the text clear of it. Changing the marker's place means changing this margin
    // too.
    row->setContentsMargins(marker == Marker::none ? 16 : 44, 12, 16, 12);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->addWidget(Theme::label(plan.name, 15), 1);
    top->addWidget(Theme::label(QString(QChar(0x25F7)) + QLatin1Char(' ') + Plan::formatHours(plan.time), 13, Theme::whiteAt(0.63)));
    column->addLayout(top);
    column->addWidget(Theme::label(CommonUtil::formatMobile(plan.mobile), 20));
    auto *status = new QHBoxLayout;
    status->setSpacing(8);
    const QString combo = comboPriceText(plan);
    if (!combo.isEmpty())
        status->addWidget(Theme::label(combo, 13, Theme::secondaryText()));
    auto *tag = Theme::label(plan.statusDesc(), 12);
    tag->setObjectName(QStringLiteral("planStatusTag"));
    tag->setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; border-radius: 3px; padding: 1px 6px; }")
                           .arg(plan.statusColor().name(QColor::HexArgb)));
    status->addWidget(tag);
    status->addStretch(1);
    column->addLayout(status);
    column->addWidget(Theme::label(QStringLiteral("付款情况：") + plan.payStatusDesc(), 13, Theme::whiteAt(0.63)));
    // A plan without a head gets no row at all instead of an empty label.
    if (const auto head = plan.head()) {
        auto *line = new QHBoxLayout;
        line->addWidget(Theme::label(QStringLiteral("负责人："), 13, Theme::whiteAt(0.63)));
        auto *avatar = new CharAvatar(head->avatar, head->nickname, 22);
        avatar->setObjectName(QStringLiteral("planHead"));
        avatar->setToolTip(head->nickname + QStringLiteral("(") + CommonUtil::formatStarMobile(head->mobileNum)
                           + QStringLiteral(")"));
        line->addWidget(avatar);
        line->addStretch(1);
        column->addLayout(line);
    }
    row->addLayout(column, 1);
}

void PlanCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the card cancels the click, as with a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PlanCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 20));
    p.drawRoundedRect(rect(), 8, 8);
    // A fixed point in the left margin, so the marker stays beside the card's first lines however
    // tall the card grows.
    const QPointF centre(22, 24);
    switch (_marker) {
    case Marker::taken:
        p.setBrush(QColor(255, 255, 255, 120));
        p.drawEllipse(centre, 9, 9);
        p.setPen(QPen(QColor(30, 30, 30), 2));
        p.drawLine(centre + QPointF(-4, 0), centre + QPointF(4, 0));
        break;
    case Marker::chosen:
        p.setBrush(Theme::accent());
        p.drawEllipse(centre, 7, 7);
        p.setPen(QPen(Qt::black, 2));
        // Three points make the tick: around (22, 24) it runs from (18.5, 24) down to (21, 26.5)
        // and up to (25.5, 21.5).
        p.drawPolyline(QPolygonF({centre + QPointF(-3.5, 0), centre + QPointF(-1, 2.5), centre + QPointF(3.5, -2.5)}));
        break;
    case Marker::open:
        p.setPen(QPen(QColor(255, 255, 255, 140), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 7, 7);
        break;
    case Marker::none:
        break;
    }
}

// ---- PlanSelectDialog ---------------------------------------------------

qint64 PlanSelectDialog::midnightOf(const QDate &day)
{
    // The time is local, so this is the start of the user's day and not of the UTC day: at UTC+8,
    // 2 January 1970 gives 57600000, eight hours short of 86400000.
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

PlanSelectDialog::PlanSelectDialog(QWidget *parent) : QWidget(parent), _day(Clock::now().date())
{
    setObjectName(QStringLiteral("planSelectDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(10);
    MyDatePicker::Options pick;
    pick.selected = QDateTime(_day, QTime(0, 0));
    pick.onChanged = [this](const QDateTime &date) { setDay(date.date()); };
    _picker = new MyDatePicker(pick);
    _picker->setFixedHeight(36);
    column->addWidget(_picker);
    _ring = new ProgressRing(28);
    column->addWidget(_ring, 0, Qt::AlignHCenter);
    _summary = Theme::label({}, 13, Theme::whiteAt(0.63));
    _summary->setWordWrap(true);
    column->addWidget(_summary);
    auto *scroll = new QScrollArea;
    _scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    _list = new QVBoxLayout(content);
    _list->setContentsMargins(0, 0, 6, 0);
    _list->setSpacing(10);
    // This stretch must stay the last item: _rebuild inserts cards just before it, which keeps
    // them in plan order and packed at the top.
    _list->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    _failed = new ReadFailedView([this] { _load(); });
    _failed->hide();
    column->addWidget(_failed, 1);
    auto *confirm = MessageDialog::makeButton(QStringLiteral("确定"), true, 38);
    _confirm = confirm;
    column->addWidget(confirm);
    connect(confirm, &QPushButton::clicked, this, &PlanSelectDialog::confirmed);
    // Comes last, because loading and the rebuild after it touch the ring, summary, scroll area,
    // failure view and button made above.
    _load();
}

void PlanSelectDialog::setDay(const QDate &day)
{
    // An invalid date changes nothing: the day, the list and a running request stay as they are.
    if (!day.isValid())
        return;
    _day = day;
    // Keeps the picker in step when the day is set by code and not picked in it.
    _picker->setSelected(QDateTime(day, QTime(0, 0)));
    _load();
}

// Each call takes a new number, and only the answer bearing the latest one counts. If request 5 is
// still out when 6 starts, the answer to 5 returns before touching _loading, so the ring keeps
// turning for 6.
void PlanSelectDialog::_load()
{
    // The earlier day's list stays until this one arrives; an answer for a
    // day no longer asked for is dropped.
    const quint64 generation = ++_generation;
    _loading = true;
    _ring->show();
    const QDate day = _day;
    ScheduleService().getPlanListByDay(midnightOf(day), this,
                                       [this, generation, day](QList<Plan> plans, const CallStatus &status) {
        if (generation != _generation)
            return;
        _loading = false;
        // Kept beyond this callback because _rebuild also runs after a tap and must still tell a
        // failed read from an empty day.
        _loadStatus = status;
        if (!status.ok()) {
            ReadFailedView::showErrorBar(status);
            // The day's plans shown stay; another day's are not this day's.
            if (_shownDay != day)
                _plans.clear();
        } else {
            _plans = std::move(plans);
            // Names the day of the last good answer. When the same day is read again and fails,
            // its cards stay and the error bar is the only sign of it.
            _shownDay = day;
        }
        _rebuild();
    });
}

// Remakes the whole list from _plans, _chosen and _loadStatus, after each accepted answer and each
// tap, so no card has to be updated in place.
void PlanSelectDialog::_rebuild()
{
    _ring->setVisible(_loading);
    // A card may be the one whose click led here.
    for (PlanCard *card : std::as_const(_cards)) {
        // Hiding takes the card out of the layout at once, while deletion waits for the event
        // loop, since the card's own mouse handler may still be running further up the stack.
        card->hide();
        card->deleteLater();
    }
    _cards.clear();
    // With no plans of the day read, a failed read shows as such, not as "no plans".
    const bool failed = _plans.isEmpty() && !_loadStatus.ok();
    _failed->setStatus(_loadStatus);
    _failed->setVisible(failed);
    _summary->setVisible(!failed);
    _scroll->setVisible(!failed);
    if (_plans.isEmpty()) {
        _summary->setText(failed ? QString() : QStringLiteral("本日暂无计划"));
        // With no plans there is nothing to confirm, so the button goes and the dialog can only be
        // dismissed.
        _confirm->hide();
        return;
    }
    _summary->setText(QStringLiteral("本日共") + QString::number(_plans.size())
                      + QStringLiteral("个计划（仅可绑定状态为「待拍摄」或「已拍摄」的计划）"));
    for (int i = 0; i < _plans.size(); ++i) {
        const Plan &plan = _plans[i];
        // The order of the tests matters: a plan with a project is shown as taken even if it is
        // the chosen one, and the chosen mark wins over the open one.
        PlanCard::Marker marker = PlanCard::Marker::none;
        if (plan.project)
            marker = PlanCard::Marker::taken;
        else if (_chosen && _chosen->id == plan.id)
            marker = PlanCard::Marker::chosen;
        else if (plan.status == 0 || plan.status == 1)
            marker = PlanCard::Marker::open;
        auto *card = new PlanCard(plan, marker);
        if (plan.project) {
            // The effect fades the card together with its labels and avatar, which a paler
            // background in paintEvent would not do.
            auto *fade = new QGraphicsOpacityEffect(card);
            fade->setOpacity(0.5);
            card->setGraphicsEffect(fade);
        }
        // The row number stays valid because cards and _plans change together: new plans are
        // followed by _rebuild within the same callback.
        connect(card, &PlanCard::clicked, this, [this, i] { tap(i); });
        _list->insertWidget(_list->count() - 1, card);
        _cards.append(card);
    }
    _confirm->show();
}

void PlanSelectDialog::tap(int row)
{
    if (row < 0 || row >= _plans.size())
        return;
    const Plan &plan = _plans[row];
    if (plan.project) {
        ViewUtil::showInfoBar(this, QStringLiteral("该计划已有关联的项目"), {}, InfoBarSeverity::warning);
        return;
    }
    if (plan.status == 2) {
        ViewUtil::showInfoBar(this, QStringLiteral("该计划已结束"), {}, InfoBarSeverity::warning);
        return;
    }
    // Compares ids, not rows, since the list is read anew for each day. Tapping the chosen plan
    // clears the choice, and tapping another replaces it. The choice is a copy, so it outlives the
    // list it came from.
    if (_chosen && _chosen->id == plan.id)
        _chosen.reset();
    else
        _chosen = plan;
    _rebuild();
}

DialogHandle PlanSelectDialog::open(QWidget *context, Done done)
{
    auto *body = new PlanSelectDialog;
    body->setFixedSize(460, 560);
    CommonDialogOptions frame;
    frame.title = QStringLiteral("选择档期计划");
    frame.maxWidth = 460;
    frame.maxHeight = 640;
    frame.showCloseButton = true;
    auto *dialog = new CommonDialog(body, frame);
    MyDialogOptions options;
    options.barrierDismissible = true;
    options.onClosed = [done](const QVariant &result) {
        // Closing the dialog without confirming, or confirming with nothing chosen, gives a result
        // that is not a Plan; done then receives nullopt and not a default-made plan.
        if (done)
            done(result.metaType() == QMetaType::fromType<Plan>() ? std::optional<Plan>(result.value<Plan>()) : std::nullopt);
    };
    // Shared, because the lambda below needs the handle after this function has returned its own
    // copy. With body as the connection's context, the lambda and its reference go when body does.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog, std::move(options)));
    connect(body, &PlanSelectDialog::confirmed, body, [handle, body] {
        handle->close(body->chosen() ? QVariant::fromValue(*body->chosen()) : QVariant());
    });
    return *handle;
}

void PlanSelectDialog::bindFor(ProjectDetailController *controller, QWidget *page)
{
    QPointer<ProjectDetailController> guard(controller);
    open(page, [guard](std::optional<Plan> plan) {
        // The project page may close while the dialog is open, taking the controller with it; a
        // missing plan means the user backed out.
        if (!guard || !plan)
            return;
        guard->bindPlan(*plan, [](WriteEnding ending) { DoneBar::tell(ending, QStringLiteral("绑定成功")); });
    });
}

// ---- ProjectPlanDialog --------------------------------------------------

ProjectPlanDialog::ProjectPlanDialog(ProjectDetailController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _plan(controller && controller->plan() ? *controller->plan() : Plan())
{
    setObjectName(QStringLiteral("projectPlanDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(16);
    // The plan was copied at construction, so the card and the later unbinding refer to the same
    // plan even if the controller's changes meanwhile.
    _card = new PlanCard(_plan, PlanCard::Marker::none);
    column->addWidget(_card);
    connect(_card, &PlanCard::clicked, this, [this] {
        // Until a screen has been installed a click does nothing; calling the empty function would
        // throw.
        if (planScreen())
            planScreen()(this, _plan);
    });
    auto *unbind = MessageDialog::makeButton(QStringLiteral("解除绑定"), false, 38);
    _unbind = unbind;
    column->addWidget(unbind);
    connect(unbind, &QPushButton::clicked, this, &ProjectPlanDialog::unbind);
}

// Returns a reference to one function shared by the whole process, so the same accessor serves to
// install the screen and to call it.
std::function<void(QWidget *, const Plan &)> &ProjectPlanDialog::planScreen()
{
    static std::function<void(QWidget *, const Plan &)> screen;
    return screen;
}

// Confirmation and the controller's answer both arrive later, so the dialog is checked anew at
// each step through a guarded pointer.
void ProjectPlanDialog::unbind()
{
    QPointer<ProjectPlanDialog> self(this);
    ConfirmDialogOptions options;
    options.content = QStringLiteral("解除后，项目状态与计划状态不再同步");
    options.callback = [self] {
        if (!self || !self->_controller)
            return;
        self->_controller->unBindPlan(self->_plan, [self](WriteEnding ending) {
            // If the unbinding was not carried out, the dialog stays open with the plan still
            // shown. Otherwise success is announced even when the dialog has gone, and unbound is
            // emitted only by a living one.
            if (!carriedOut(ending))
                return;
            DoneBar::tell(ending, QStringLiteral("解绑成功"));
            if (self)
                emit self->unbound();
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定解除吗？"), std::move(options));
}

DialogHandle ProjectPlanDialog::open(QWidget *context, ProjectDetailController *controller)
{
    // Without a controller or a linked plan nothing is shown and the caller gets an empty handle.
    if (!controller || !controller->plan())
        return {};
    auto *body = new ProjectPlanDialog(controller);
    body->setFixedWidth(420);
    CommonDialogOptions frame;
    frame.title = QStringLiteral("档期计划");
    frame.maxWidth = 420;
    frame.maxHeight = 420;
    frame.showCloseButton = true;
    auto *dialog = new CommonDialog(body, frame);
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog));
    connect(body, &ProjectPlanDialog::unbound, body, [handle] { handle->close(); });
    return *handle;
}

} // namespace vantrel
