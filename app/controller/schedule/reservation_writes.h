#pragma once

#include "service/write.h"

#include <QtGlobal>

#include <functional>

namespace vantrel {

// The handling of a booking (accept 1, reject 2): one write per booking in
// flight, answered whatever became of the screen that asked. The write
// itself tells its failures and has every list read the booking again
// ("reservationHandled") once its request has ended.
class ReservationWrites
{
public:
    static bool isBusy(qint64 id);
    // False when the booking is busy (nothing sent; `done` is not called).
    // `done` hears how the write ended.
    static bool handle(qint64 id, qint64 status, std::function<void(WriteEnding ending)> done);
};

} // namespace vantrel
