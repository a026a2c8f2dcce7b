#pragma once

#include "model/plan.h"
#include "model/reservation.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace vantrel {

class XlsxSheet;

// The plan summaries the studio copies to send on, and the reservation
// spreadsheet the schedule and the wallet export.
class ScheduleUtil
{
public:
    // The eleven lines of a plan (ten without a person in charge): name,
    // phone, package, price, payment, paid amount, person in charge, time,
    // place, remark and when it was entered.
    static QString copyPlanText(const Plan &plan);
    // The same on the clipboard; callers show "已复制".
    static void copyPlan(const Plan &plan);
    // The text of a payment state: "未付款", "已付定金", "已付全款", else "".
    static QString payText(qint64 payStatus);
    // "￥" and the amount in yuan.
    static QString yuan(qint64 cents);

    // The plan spreadsheet: row 1 the titles, then one row per plan; an
    // undated plan leaves its time empty.
    static XlsxSheet planSheet(const QList<Plan> &plans);
    // Asks for a save location under `fileName` and writes the plans there
    // in a worker; `done` as for exportReservations.
    static void exportPlanExcel(const QString &fileName, const QList<Plan> &plans, QObject *context,
                                std::function<void(bool written, const QString &error)> done = {});

    // "周一" ... "周日" of a moment's local date.
    static QString weekdayName(qint64 ms);
    // The date ("2024-05-01"), or date and time off midnight; at midnight
    // the slot's hours follow ("2024-05-01 09:00 - 10:00"). "暂不确定时间"
    // without a time.
    static QString reservationTimeText(const Reservation &reservation);
    // The list rows' payment text: "待付款", "已付定金", "已付全款", "已退款",
    // "无需付款", else "".
    static QString reservationPayText(qint64 payStatus);
    // The tiles' and the detail's: 1 to 3 followed by " ￥" and the amount
    // (the text alone without one); 0 and -1 as in the rows.
    static QString reservationPayTextWithAmount(const Reservation &reservation);

    // "预约订单-" + epoch ms + ".xlsx".
    static QString reservationFileName(qint64 nowMs);
    // Row 1 the titles, then one row per reservation in list order.
    static XlsxSheet reservationSheet(const QList<Reservation> &reservations);
    // Asks for a save location and writes the sheet there in a worker; a
    // cancelled dialog writes nothing. `done` gets whether a file was written
    // and, for a failed write, the writer's reason (empty when cancelled).
    static void exportReservations(const QList<Reservation> &reservations, QObject *context,
                                   std::function<void(bool written, const QString &error)> done = {});
};

} // namespace vantrel
