/*
 * Collects a status and a range of days and exports the bookings that match. The widgets only
 * write _status, _start and _end; nothing is fetched until exportNow() has passed them through
 * check(). The list that comes back goes to ScheduleUtil, which does the export.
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
#include "service/reservation_service.h"
#include "utils/clock.h"
#include "widget/common_dialog.h"
#include "widget/picker/my_date_picker.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPointer>

namespace vantrel {

// --- "导出Excel" ---

ExportReservationDialog::ExportReservationDialog(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(30, 20, 30, 24);
    grid->setVerticalSpacing(14);
    grid->addWidget(Theme::label(QStringLiteral("状态：        ")), 0, 0);
    auto *box = new QComboBox;
    // The status travels as item data because it differs from the index: "待处理" sits at index 1 but
    // carries 0.
    const std::pair<const char *, qint64> statuses[] = {{"全部预约", 99}, {"待处理", 0}, {"已接受", 1}, {"已拒绝", 2}};
    for (const auto &[text, value] : statuses)
        box->addItem(QString::fromUtf8(text), value);
    // activated fires only on a user's choice, so until then _status keeps its initial value.
    connect(box, &QComboBox::activated, this,
            [this, box](int index) { setStatus(index < 0 ? 99 : box->itemData(index).toLongLong()); });
    grid->addWidget(box, 0, 1);
    QPointer<ExportReservationDialog> self(this);
    for (int which = 0; which < 2; ++which) {
        grid->addWidget(Theme::label(which ? QStringLiteral("结束时间：") : QStringLiteral("开始时间：")), which + 1, 0);
        MyDatePicker::Options options;
        // The callback must be in the options before the picker exists. Both share this slot,
        // filled right after construction; the QPointer inside owns nothing and turns null if the
        // picker is destroyed.
        auto picker = std::make_shared<QPointer<MyDatePicker>>();
        options.onChanged = [self, which, picker](const QDateTime &day) {
            if (!self)
                return;
            which ? self->pickEnd(day.date()) : self->pickStart(day.date());
            // The field shows the day chosen.
            if (*picker)
                (*picker)->setSelected(day);
        };
        *picker = new MyDatePicker(options);
        grid->addWidget(*picker, which + 1, 1);
    }
    grid->addWidget(scheduleListButton(QStringLiteral("导出"), true, [this] { exportNow(); }), 3, 1, Qt::AlignRight);
}

DialogHandle ExportReservationDialog::open(QWidget *context)
{
    CommonDialogOptions options;
    options.title = QStringLiteral("导出Excel");
    options.maxWidth = 420;
    options.maxHeight = 320;
    options.showCloseButton = true;
    auto *body = new ExportReservationDialog;
    body->setFixedWidth(420);
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("exportReservationDialog"));
    return ViewUtil::showMyDialog(context, dialog);
}

void ExportReservationDialog::pickStart(const QDate &day)
{
    // startOfDay gives the first valid moment of the day, even where a clock change skips
    // midnight.
    _start = day.startOfDay();
}

void ExportReservationDialog::pickEnd(const QDate &day)
{
    // Ending at the last second lets one day serve as both start and end: 00:00:00 is before
    // 23:59:59.
    _end = QDateTime(day, QTime(23, 59, 59));
}

QString ExportReservationDialog::check(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end,
                                       const QDateTime &now)
{
    // Each date is tested for presence before it is dereferenced, and the first failing rule
    // supplies the message. Empty text means the range is accepted.
    if (!start)
        return QStringLiteral("请选择开始时间");
    if (*start > now)
        return QStringLiteral("开始时间不能大于当前时间");
    if (!end)
        return QStringLiteral("请选择结束时间");
    if (*start >= *end)
        return QStringLiteral("开始时间不能大于或等于结束时间");
    // The division drops part days. A range of 365 days 23:59:59 counts as 365 and passes; one day
    // longer counts as 366 and is refused.
    if (start->msecsTo(*end) / 86400000 >= 366)
        return QStringLiteral("时间范围不能超过一年");
    return {};
}

void ExportReservationDialog::exportNow()
{
    const QString error = check(_start, _end, Clock::now());
    if (!error.isEmpty())
        return void(ViewUtil::showGlobalInfoBar(error));
    const DialogHandle loading = ViewUtil::showLoading();
    // Both dates can be dereferenced here because check() has refused a missing one.
    ReservationService().getListByTime(_status, _start->toMSecsSinceEpoch(), _end->toMSecsSinceEpoch(), this,
                                       [this, loading](QList<Reservation> list, const CallStatus &status) {
        ViewUtil::hideLoading(loading);
        // The fetch that failed is told on this dialog's screen, which stays
        // open for another try.
        if (!status.ok()) {
            // A stopped call ends silently; other failures show their message.
            if (status.outcome != CallOutcome::Stopped)
                ViewUtil::showInfoBar(this, QStringLiteral("失败："), status.message);
            return;
        }
        // Only the error text is looked at, so a finished export shows nothing from here. The
        // callback captures nothing and reports globally, so it doesn't need this dialog.
        ScheduleUtil::exportReservations(list, this, [](bool, const QString &error) {
            if (!error.isEmpty())
                ViewUtil::showGlobalInfoBar(QStringLiteral("导出失败："), error);
        });
    });
}

} // namespace vantrel
