#pragma once

#include "model/json.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QString>

#include <functional>

class QObject;

namespace vantrel {

// Runs every write the same way, from its declaration (write.h), so that no
// screen has to remember a duty:
// - the shared wait opens in the same turn as the send (unless the write
//   shows a busy sign of its own, or shows the change first); a second send
//   of the same write while it runs sends nothing and hears the first one's
//   ending;
// - the request lives with the application: closing the screen that sent it
//   aborts neither the request nor what follows it; the screen's context
//   only guards its callback;
// - a refusal is told on the failure bar, in the backend's words; an unknown
//   outcome is told as a warning, in words that say a read was started only
//   when one was;
// - an unknown outcome is read again: a create, or a write with a look,
//   through its look (Settled, NotArrived or StillUnknown); a create still
//   unknown stays registered by its identity, and the next send of it looks
//   first, from whichever screen;
// - when the request has really ended (also after "停止等待", also when the
//   screen is gone), the events it touches are sent, so every screen that
//   shows it reads again;
// - after "停止等待" its caller hears StillUnknown at once; the rest happens
//   when the request ends, without a bar over whatever the user does then.
class WriteRunner
{
public:
    // Reads the data of a Done answer; throws when it cannot (the write may
    // have been done: an unknown outcome).
    using ReadData = std::function<void(const Json &data)>;
    using Ended = std::function<void(WriteEnding ending, const CallStatus &status)>;

    static void run(const Write &write, const Json &params, QObject *context, ReadData read, Ended ended);

    // Opens the shared wait on the page in view and answers what closes it.
    // The application plugs in its loading dialog at start (tests may count
    // instead); without one no wait is shown. A wait opened by the hook takes
    // the write's call (CallWait), so its "停止等待" ends the wait, not the
    // write.
    // The hook gets the declaration's words for the wait (empty for none).
    using WaitHook = std::function<std::function<void()>(const QString &text)>;
    static void setWaitHook(WaitHook hook);

    // The warnings the runner shows, in the user's words.
    static QString unknownRereadMessage() { return CallStatus::unknownMessage(); }
    static QString unknownNoReadMessage() { return QStringLiteral("网络异常，结果未知，请稍后刷新查看"); }
    static QString settledMessage() { return QStringLiteral("网络异常，重新读取后确认已完成"); }
    // A write of unknown outcome whose fresh read failed too.
    static QString stillUnknownMessage() { return QStringLiteral("网络异常，结果仍未知，请稍后刷新查看"); }
    static QString stillRunningMessage() { return QStringLiteral("上一次的操作仍在进行，完成后将重新读取"); }

    // Writes on their way and creates still unsettled (for tests).
    static int running();
    static int unsettledCreates();
    // Forgets the unsettled creates (a sign-out; tests).
    static void forgetUnsettled();
};

} // namespace vantrel
