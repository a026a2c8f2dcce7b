#include "controller/schedule/reservation_writes.h"

#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/reservation_service.h"

#include <QCoreApplication>
#include <QSet>

#include <memory>

namespace vantrel {

namespace {

QSet<qint64> &reservationWritesBusy()
{
    static QSet<qint64> busy;
    return busy;
}

// The booking is busy until its write has ended: the write announces the
// booking once its request is over, also after "停止等待".
void reservationWritesFreeWhenEnded(qint64 id)
{
    auto listener = std::make_shared<EventBus::ListenerId>(0);
    *listener = bus().on(Events::reservationHandled, [id, listener](const QVariant &argument) {
        if (argument.toLongLong() != id)
            return;
        reservationWritesBusy().remove(id);
        bus().off(*listener);
    }, qApp);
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
        switch (written.ending) {
        case WriteEnding::Done:
        case WriteEnding::Settled:
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            reservationWritesBusy().remove(id);
            break;
        case WriteEnding::StillUnknown:
            reservationWritesFreeWhenEnded(id);
            break;
        }
        if (done)
            done(written.ending);
    });
    return true;
}

} // namespace vantrel
