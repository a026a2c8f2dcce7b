#pragma once

#include "model/reservation.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace vantrel {

class XlsxSheet;

// The reservation spreadsheet, shared by the schedule and the wallet.
namespace ScheduleUtil {

// "预约订单-" + epoch ms + ".xlsx".
QString reservationFileName(qint64 nowMs);
// Row 1 the titles, then one row per reservation in list order.
XlsxSheet reservationSheet(const QList<Reservation> &reservations);
// Asks for a save location and writes the sheet there in a worker; a
// cancelled dialog writes nothing. `done` gets whether a file was written
// and, for a failed write, the writer's reason (empty when cancelled).
void exportReservations(const QList<Reservation> &reservations, QObject *context,
                        std::function<void(bool written, const QString &error)> done = {});

} // namespace ScheduleUtil

} // namespace vantrel
