#include "controller/schedule/reservation_writes.h"

#include "service/reservation_service.h"

#include <QCoreApplication>
#include <QSet>

namespace vantrel {

namespace {

QSet<qint64> &reservationWritesBusy()
{
    static QSet<qint64> busy;
    return busy;
}

} // namespace

bool ReservationWrites::isBusy(qint64 id)
{
    return reservationWritesBusy().contains(id);
}

bool ReservationWrites::handle(qint64 id, qint64 status, std::function<void(WriteEnding)> done)
{
    if (reservationWritesBusy().contains(id))
        return false;
    reservationWritesBusy().insert(id);
    // The application as the context: the ending counts also when the
    // screen that asked has gone.
    ReservationService().handle(id, status, qApp, [id, done](const Written<NoData> &written) {
        // Free again whatever the ending: after "停止等待" the same handling
        // sends nothing while the first is on its way (the write runner),
        // and the lists read the booking again once it has ended.
        reservationWritesBusy().remove(id);
        if (done)
            done(written.ending);
    });
    return true;
}

} // namespace vantrel
