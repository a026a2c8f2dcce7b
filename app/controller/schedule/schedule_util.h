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
