/*
 * Holds back a screen's next step until a write whose answer settled nothing has really ended,
 * then lets it read again. reread and settleCreate both go through afterSettled, which runs the
 * step at once when no request is pending, or else when the settling object is destroyed.
 * settleCreate turns the two flags of the read into one ending, and press repeats such a look
 * before sending while an earlier create is unsettled. A context destroyed meanwhile drops the
 * waiting step.
 */
#include "service/write_outcome.h"

#include "service/error_bar.h"

#include <QPointer>

#include <memory>
#include <utility>

namespace vantrel {

void WriteOutcome::afterSettled(const CallStatus &status, QObject *context, std::function<void()> then)
{
    QPointer<QObject> target(context);
    if (!status.settling) {
        if (target && then)
            then();
        return;
    }
    // The call's object goes when its request has ended, answered or not.
    auto once = std::make_shared<std::function<void()>>(std::move(then));
    // Passing context also ends the connection with that object. The callback is emptied before it
    // runs, so it cannot run twice.
    QObject::connect(status.settling.data(), &QObject::destroyed, context, [target, once] {
        if (target && *once)
            std::exchange(*once, {})();
    });
}

bool WriteOutcome::reread(const CallStatus &status, QObject *context, std::function<void()> reread)
{
    if (!status.needsReread())
        return false;
    afterSettled(status, context, std::move(reread));
    return true;
}

void WriteOutcome::settleCreate(const CallStatus &status, QObject *context, std::function<void(Answer)> look,
                                std::function<void(Created)> done)
{
    QPointer<QObject> target(context);
    afterSettled(status, context, [target, look = std::move(look), done = std::move(done)] {
        look([target, done](bool readOk, bool found) {
            if (!target)
                return;
            // readOk is tested first: a failed read is ReadFailed whatever found says, so the user
            // is not told that the save did not arrive.
            Created ending = !readOk ? Created::ReadFailed : found ? Created::Found : Created::Missing;
            if (ending == Created::Missing)
                ErrorBar::titled(QStringLiteral("失败：")).show(CallStatus::notArrivedMessage());
            else if (ending == Created::ReadFailed)
                ErrorBar::showWarning(stillUnknownMessage());
            if (done)
                done(ending);
        });
    });
}

void WriteOutcome::PendingCreate::press(QObject *context, std::function<void(Answer)> look,
                                       std::function<void()> send, std::function<void()> found,
                                       std::function<void()> notSent)
{
    if (!_unsettled) {
        send();
        return;
    }
    QPointer<QObject> target(context);
    // The answer uses this and is guarded only by target, so context must not outlive the object
    // that holds this PendingCreate.
    look([this, target, send = std::move(send), found = std::move(found), notSent = std::move(notSent)](bool readOk,
                                                                                                     bool there) {
        if (!target)
            return;
        if (!readOk) {
            ErrorBar::showWarning(stillUnknownMessage());
            if (notSent)
                notSent();
            return;
        }
        // Only a read that came clears the flag; after a failed one the next press looks again.
        _unsettled = false;
        if (there)
            found();
        else
            send();
    });
}

} // namespace vantrel
