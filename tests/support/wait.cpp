/*
 * Runs the event loop for tests, either until a condition holds, for a number of rounds, or until
 * a timer fires.
 */
#include "support/wait.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace vantrel::test {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // A bound of 2000 becomes 15000 here; seenWithin keeps its own.
    return QTest::qWaitFor(done, std::max(timeoutMs, kWaitMs));
}

bool seenWithin(const std::function<bool()> &done, int ms)
{
    return QTest::qWaitFor(done, ms);
}

void handlePosted(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        // processEvents leaves deferred deletions alone, so they are sent separately.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void letTimersPass(int ms)
{
    QEventLoop loop;
    // Precise, because a coarse timer may fire a little early.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace vantrel::test
