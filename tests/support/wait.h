#pragma once

// The one wait of the tests: runs the event loop until `done` holds and
// answers whether it did before `timeoutMs` passed. A wait is for an event
// (an answer arrived, a bar shown, a worker done), never for a time; check
// its result, so that a wait that ran out fails there and names what it
// waited for:
//   ASSERT_TRUE(waitUntil([&] { return finished; })) << "the export never finished";
// The bound is generous: on a busy machine a sanitized process may take
// seconds for what takes milliseconds alone, and a wait that is met ends at once.
// A bound below kWaitMs is raised to it: how soon something should happen
// is not the question here, whether it happens is.

#include <functional>

namespace vantrel::test {

inline constexpr int kWaitMs = 15000;

[[nodiscard]] bool waitUntil(const std::function<bool()> &done, int timeoutMs = kWaitMs);

// For a case table whose rows differ in whether something happens at all:
// runs the event loop until `done` holds or `ms` have passed, with `ms` as
// given. Where a row expects it to happen, wait with waitUntil instead.
[[nodiscard]] bool seenWithin(const std::function<bool()> &done, int ms);

// Lets posted events, zero timers and deferred deletions run, `rounds`
// times (first frames, a layout, deleteLater): what the event loop does next
// without any time passing. Not for waiting on a timer, a thread or the network.
void handlePosted(int rounds = 5);

// For checking that something did not happen: runs the event loop until a
// timer of `ms` started now has fired. A thread's timers fire in the order
// they fall due, so every delay of the application that falls due before
// then (a notice 300 ms after a refusal, a debounce) has had its turn, however
// late a busy machine runs it; a plain pause may end before a late timer
// ran. Posted events and deferred deletions are handled after it.
void letTimersPass(int ms);

} // namespace vantrel::test
