/*
 * Keeps one process-wide table from wait ids to the calls registered under them. A starting call
 * asks for the newest wait that still takes calls, adds itself with a function that stops it, and
 * removes itself at its end. Stopping or closing a wait erases its entry, and later uses of that
 * id do nothing. The table has no lock, so everything here must run on one thread.
 */
#include "service/call_wait.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace vantrel {

namespace {

struct WaitedCall
{
    QPointer<QObject> call;
    std::function<void()> stop;
};

struct OpenWait
{
    bool taking = true;
    QList<WaitedCall> calls;
};

QHash<int, OpenWait> &openWaits()
{
    static QHash<int, OpenWait> waits;
    return waits;
}

int &lastWaitId()
{
    static int id = 0;
    return id;
}

} // namespace

int CallWait::open()
{
    const int id = ++lastWaitId();
    openWaits().insert(id, OpenWait{});
    // The calls of the code that opened it are started before the event
    // loop runs again.
    QTimer::singleShot(0, QCoreApplication::instance(), [id] {
        // Looked up again by id, since the wait may have been stopped or closed before the timer
        // fires.
        const auto it = openWaits().find(id);
        if (it != openWaits().end())
            it->taking = false;
    });
    return id;
}

void CallWait::stop(int id)
{
    const auto it = openWaits().find(id);
    if (it == openWaits().end())
        return;
    // Copied and erased before the loop, because a stop function may come back into `remove` or
    // `open` and change the table under it.
    const QList<WaitedCall> calls = it->calls;
    openWaits().erase(it);
    for (const WaitedCall &waited : calls)
        if (waited.call && waited.stop)
            waited.stop();
}

void CallWait::close(int id)
{
    openWaits().remove(id);
}

int CallWait::taking()
{
    // Ids only grow, so the highest is the newest: with 3 and 5 both taking, a call joins 5.
    int newest = 0;
    for (auto it = openWaits().cbegin(); it != openWaits().cend(); ++it)
        if (it->taking && it.key() > newest)
            newest = it.key();
    return newest;
}

int CallWait::running(int id)
{
    const auto it = openWaits().constFind(id);
    if (it == openWaits().cend())
        return 0;
    int count = 0;
    for (const WaitedCall &waited : it->calls)
        count += waited.call ? 1 : 0;
    return count;
}

void CallWait::add(int id, QObject *call, std::function<void()> stop)
{
    const auto it = openWaits().find(id);
    if (it != openWaits().end())
        it->calls.append(WaitedCall{call, std::move(stop)});
}

void CallWait::remove(int id, QObject *call)
{
    const auto it = openWaits().find(id);
    // Entries whose call object has already been destroyed are swept out too.
    if (it != openWaits().end())
        it->calls.removeIf([call](const WaitedCall &waited) { return !waited.call || waited.call == call; });
}

} // namespace vantrel
