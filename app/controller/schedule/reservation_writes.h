#pragma once

#include "service/call_status.h"

#include <QtGlobal>

#include <functional>

namespace vantrel {

// The handling of a booking (accept 1, reject 2): one write per booking in
// flight, answered whatever became of the screen that asked. When no answer
// says what happened (or the backend says it was handled already), the
// booking stays busy until the write has ended; then "reservationHandled"
// is announced, so every list reads its row again, and `done` gets false.
class ReservationWrites
{
public:
    static bool isBusy(qint64 id);
    // False when the booking is busy (nothing sent; `done` is not called).
    // `done` hears whether the backend took it, with the call's status.
    static bool handle(qint64 id, qint64 status, std::function<void(bool handled, const CallStatus &)> done);
};

} // namespace vantrel
