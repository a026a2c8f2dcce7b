#include "controller/schedule/reservation_writes.h"

#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/reservation_service.h"
#include "service/write_outcome.h"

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

bool ReservationWrites::handle(qint64 id, qint64 status, std::function<void(bool, const CallStatus &)> done)
{
    if (reservationWritesBusy().contains(id))
        return false;
    reservationWritesBusy().insert(id);
    // The application as the context: the answer counts also when the
    // screen that asked has gone.
    ReservationService().handle(id, status, qApp, [id, done](bool ok, const CallStatus &call) {
        if (!ok && WriteOutcome::reread(call, qApp, [id, done, call] {
                reservationWritesBusy().remove(id);
                bus().emitEvent(Events::reservationHandled, id);
                if (done)
                    done(false, call);
            }))
            return;
        reservationWritesBusy().remove(id);
        if (done)
            done(ok, call);
    });
    return true;
}

} // namespace vantrel
