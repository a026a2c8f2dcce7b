#pragma once

#include "service/call_status.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

// What a screen does after a write whose answer did not say what happened:
// its outcome is unknown (sent, no answer, a cut or unreadable answer, the
// user stopped waiting), or the backend refused it because what it asks for
// is the state already (an earlier try whose answer was lost did it). The
// screen may then say nothing definite until it has read again what the
// write touched (the row, the list, the record, the figures beside them).
//
//   ComboService().create(combo, this, [this](Result<Combo> r, const CallStatus &status) {
//       if (WriteOutcome::reread(status, this, [this] { reload(); }))
//           return;                       // the read that follows tells
//       ...                               // done or refused, as ever
//   });
//
// A create looks for what it made in the fresh read (`settleCreate`): found,
// it ends as a success; not found, the form stays as typed with
// "网络异常，保存未送达，请重试".
//
// The rules of service_rules.h have shown the warning bar already; these
// helpers show only what the fresh read settles.
class WriteOutcome
{
public:
    // True when `status` needs the fresh read; `reread` then runs, while
    // `context` lives: at once, or, for a write the user stopped waiting for
    // that is still on its way, as soon as it has ended.
    static bool reread(const CallStatus &status, QObject *context, std::function<void()> reread);
    // Runs `then` while `context` lives: at once, or once the stopped write
    // of `status` has ended.
    static void afterSettled(const CallStatus &status, QObject *context, std::function<void()> then);

    // How a create whose outcome was unknown ended, once read again.
    enum class Created {
        // The fresh read holds it: the screen shows it as created.
        Found,
        // The fresh read came and does not hold it: the save did not arrive.
        Missing,
        // The fresh read failed too: still not known.
        ReadFailed,
    };
    // `look` reads again and answers whether it read (`readOk`) and found
    // what the create sent. `done` gets the ending; for Missing the error bar
    // "网络异常，保存未送达，请重试" has been shown, for ReadFailed the warning
    // that the result is still not known.
    using Answer = std::function<void(bool readOk, bool found)>;
    static void settleCreate(const CallStatus &status, QObject *context, std::function<void(Answer)> look,
                             std::function<void(Created)> done);

    // `settleCreate` for a look that finds the record itself: `done` gets it
    // with a success status when found, else none with `status`.
    template <class T>
    static void settleFound(const CallStatus &status, QObject *context,
                            std::function<void(std::function<void(bool readOk, std::optional<T> hit)>)> look,
                            Done<std::optional<T>> done)
    {
        auto found = std::make_shared<std::optional<T>>();
        settleCreate(
            status, context,
            [look = std::move(look), found](Answer answer) {
                look([found, answer](bool readOk, std::optional<T> hit) {
                    *found = std::move(hit);
                    answer(readOk, found->has_value());
                });
            },
            [found, status, done = std::move(done)](Created created) {
                if (created == Created::Found && *found)
                    done(*found, CallStatus::done());
                else
                    done(std::nullopt, status);
            });
    }

    static QString stillUnknownMessage() { return QStringLiteral("网络异常，结果仍未知，请稍后刷新查看"); }

    // A form's create whose outcome stayed unknown (the fresh read failed
    // too): the form keeps one of these, and its next press looks for what
    // the last try sent before it sends again, so a second press never
    // makes a twin.
    class PendingCreate
    {
    public:
        // After `settleCreate` has ended.
        void settled(Created ending) { _unsettled = ending == Created::ReadFailed; }
        bool unsettled() const { return _unsettled; }
        // Sends at once when nothing is unsettled. Otherwise `look` first:
        // found, `found` runs; not there, `send`; the read failing again, the
        // warning "网络异常，结果仍未知，请稍后刷新查看" and `notSent`.
        void press(QObject *context, std::function<void(Answer)> look, std::function<void()> send,
                   std::function<void()> found, std::function<void()> notSent = {});

    private:
        bool _unsettled = false;
    };
};

} // namespace vantrel
