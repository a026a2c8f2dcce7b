#pragma once

#include <QString>

#include <functional>

class QObject;

namespace vantrel {

// The calls a loading dialog waits for. A wait opened before the calls are
// started takes every call started until the event loop next runs (the
// calls the code that opened it starts). When the user stops waiting, the
// wait's reads still running are answered at once as stopped (their
// callbacks run, so whoever waits cleans up), their late answers dropped.
// A declared write runs on to its end whatever the wait does: the write
// runner (write_runner.h) tells its caller at once that the outcome is
// unknown and reads again once it has ended.
class CallWait
{
public:
    // Answers the wait's id (> 0).
    static int open();
    // The calls of the wait end now as stopped.
    static void stop(int id);
    // Forgets the wait; its calls run on as any other.
    static void close(int id);

    // The wait a call started now belongs to; 0 when none takes calls.
    static int taking();
    // Calls of the wait still running.
    static int running(int id);

    // Called by a call that starts (`stop` ends it as stopped) and by one
    // that ends; `call` is the call's own object.
    static void add(int id, QObject *call, std::function<void()> stop);
    static void remove(int id, QObject *call);

    // The code and message a stopped call answers.
    static QString stoppedCode() { return QStringLiteral("-2"); }
    static QString stoppedMessage() { return QStringLiteral("已停止等待"); }
};

} // namespace vantrel
