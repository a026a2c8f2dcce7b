/*
 * Sends writes so that one identity, the key from keyOf, has one request on its way at a time. A
 * caller joins the write already running under its key, has an unsettled create looked for first,
 * or gets a new WriteRun. The run turns the answer into an ending, tells its callers, then emits
 * the events of what the write touched and deletes itself. The maps of running writes and
 * unsettled creates are shared by all runs and have no lock, so these calls belong on one thread.
 */
#include "service/write_runner.h"

#include "platform/event_bus.h"
#include "service/base_service.h"
#include "service/call_wait.h"
#include "service/error_bar.h"
#include "service/service_rules.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <exception>
#include <utility>

namespace vantrel {

namespace {

WriteRunner::WaitHook &waitHook()
{
    static WriteRunner::WaitHook hook;
    return hook;
}

// The creates whose outcome is not known: a later send of the same identity
// looks first.
QHash<QString, bool> &unsettled()
{
    static QHash<QString, bool> keys;
    return keys;
}

// One party waiting for a write. hadContext tells a caller that never gave a context, which always
// counts as alive, from one whose context has since been destroyed; the null QPointer alone looks
// the same in both cases.
struct Caller
{
    QPointer<QObject> context;
    bool hadContext = false;
    WriteRunner::ReadData read;
    WriteRunner::Ended ended;
    bool told = false;

    bool alive() const { return !hadContext || context; }
};

// Builds the status for endings the runner decides itself, without an answer from the backend to
// take one from.
CallStatus unknownStatus(const QString &message)
{
    CallStatus status;
    status.code = QStringLiteral("-1");
    status.message = message;
    status.outcome = CallOutcome::Unknown;
    return status;
}

class WriteRun;
// Holds the runs by key without owning them; each run enters itself when constructed and leaves in
// _end, or in its destructor if it never got that far.
QHash<QString, WriteRun *> &runningWrites()
{
    static QHash<QString, WriteRun *> runs;
    return runs;
}

// One write on its way, with everyone who waits for it. A child of the
// application: it ends when its request and the read after it have ended.
class WriteRun : public QObject
{
public:
    WriteRun(const Write &write, Json sent, QString key)
        : QObject(QCoreApplication::instance()), _write(write), _sent(std::move(sent)), _key(std::move(key))
    {
        runningWrites().insert(_key, this);
    }

    ~WriteRun() override
    {
        // deleteLater leaves a gap between _end and this destructor, in which a new run may have
        // taken the same key. Removing without the comparison would drop that newer run from the
        // map.
        if (runningWrites().value(_key) == this)
            runningWrites().remove(_key);
        _closeWait();
    }

    void join(Caller caller)
    {
        if (_stopped) {
            // The earlier send is still on its way, and nobody waits for it:
            // nothing is sent again, and what it touched is read once it ends.
            ErrorBar::showWarning(WriteRunner::stillRunningMessage());
            if (caller.alive() && caller.ended)
                caller.ended(WriteEnding::StillUnknown, unknownStatus(WriteRunner::stillRunningMessage()));
            return;
        }
        // A caller joining here brings its own reader and callback but not its parameters: the
        // request already sent stands for both.
        _callers.append(std::move(caller));
    }

    void start()
    {
        if (_write.shown() == Write::Shows::Wait && waitHook()) {
            // The wait is opened before the request goes out, so its closer is in place when the
            // answer comes. Only after the hook has run can CallWait::taking say whether a wait
            // takes this call; 0 or less means none does, and _stop is then not registered.
            _closer = waitHook()(_write.waitText());
            const int wait = CallWait::taking();
            if (wait > 0) {
                QPointer<WriteRun> self(this);
                CallWait::add(wait, this, [self] {
                    if (self)
                        self->_stop();
                });
            }
        }
        QPointer<WriteRun> self(this);
        // The pointer is checked because the run is a child of the application and can be
        // destroyed with it before the answer comes.
        BaseService::sendWrite(_write, _sent, [self](BaseService::SharedAnswer answer, const AnswerOrigin &origin) {
            if (self)
                self->_answered(*answer, origin);
        });
    }

private:
    void _answered(const Json &answer, const AnswerOrigin &origin)
    {
        _closeWait();
        // Each caller reads the data as its method does; a reader that
        // cannot read it makes the answer malformed.
        const auto unwrapped = ServiceRules::unwrap<bool>(answer, origin, [this](const Json &data) {
            // The readers run inside unwrap, so an exception from one ends the loop and shapes the
            // single status that all callers then hear.
            for (const Caller &caller : std::as_const(_callers))
                if (caller.read)
                    caller.read(data);
            return true;
        });
        const CallStatus &status = unwrapped.status;
        switch (status.outcome) {
        case CallOutcome::Done:
            _end(WriteEnding::Done, status, true);
            return;
        case CallOutcome::Failed:
        case CallOutcome::Stopped:
            // It never reached the backend: nothing changed there.
            if (!_stopped)
                ErrorBar::titled(_write.refusalTitle()).show(status);
            // touched is false, so no events are sent and no screen reads again for a write that
            // changed nothing.
            _end(WriteEnding::Refused, status, false);
            return;
        case CallOutcome::Refused:
            // A refusal because the wanted state already holds counts as Settled, and no failure
            // bar is shown for it.
            if (_write.isAlreadyDone(status)) {
                _end(WriteEnding::Settled, status, true);
                return;
            }
            if (!_stopped)
                ErrorBar::titled(_write.refusalTitle()).show(status);
            _end(WriteEnding::Refused, status, true);
            return;
        case CallOutcome::Unknown:
            _unknown(status);
            return;
        }
    }

    void _unknown(const CallStatus &status)
    {
        // Registered before the look starts, so the key is already marked while the look is under
        // way. _end takes it out again if the look settles the matter.
        if (_write.isCreate())
            unsettled().insert(_key, true);
        // Without a look the run cannot find out more itself. It ends as StillUnknown but touched,
        // leaving the fresh read to whichever screens listen for the events.
        if (!_write.look()) {
            if (!_stopped && _write.shown() != Write::Shows::AsTyped) {
                if (!_write.unknownText().isEmpty())
                    ErrorBar::showWarning(_write.unknownText());
                else
                    ErrorBar::showWarning(_anyoneRereads() ? WriteRunner::unknownRereadMessage()
                                                           : WriteRunner::unknownNoReadMessage());
            }
            _end(WriteEnding::StillUnknown, status, true);
            return;
        }
        QPointer<WriteRun> self(this);
        _write.look()(_sent, this, [self, status](Write::Looked looked) {
            if (!self)
                return;
            const bool quiet = self->_stopped || self->_write.shown() == Write::Shows::AsTyped;
            if (!looked.readOk) {
                if (!quiet)
                    ErrorBar::showWarning(WriteRunner::stillUnknownMessage());
                self->_end(WriteEnding::StillUnknown, status, true);
            } else if (looked.found) {
                if (!quiet)
                    ErrorBar::showWarning(WriteRunner::settledMessage());
                self->_end(WriteEnding::Settled, CallStatus::done(), true);
            } else {
                if (!quiet)
                    ErrorBar::titled(QStringLiteral("失败：")).show(CallStatus::notArrivedMessage());
                // Keeps the code and outcome of the unknown answer and replaces only the message,
                // so callers read the same words as the bar shows.
                CallStatus missing = status;
                missing.message = CallStatus::notArrivedMessage();
                self->_end(WriteEnding::NotArrived, missing, true);
            }
        });
    }

    // The user stopped waiting: the callers hear at once that the outcome
    // is not known; the request runs on, and what follows it happens when it
    // ends, with no bar over whatever the user does by then.
    void _stop()
    {
        if (_stopped)
            return;
        _stopped = true;
        // Dropped without being called, so the _closeWait that runs when the answer comes finds
        // nothing to close.
        _closer = {};
        if (_write.isCreate())
            unsettled().insert(_key, true);
        ErrorBar::showWarning(CallStatus::stoppedUnknownMessage());
        // The run stays in runningWrites after this. A new send of the same key therefore meets
        // the _stopped branch of join instead of starting a second request.
        _tell(WriteEnding::StillUnknown, unknownStatus(CallStatus::stoppedUnknownMessage()));
    }

    void _end(WriteEnding ending, const CallStatus &status, bool touched)
    {
        if (_write.isCreate()) {
            // Settled for whoever still waits; one told already (after a
            // stopped wait) looks again before a second send.
            const bool everyoneHears = !_stopped;
            // For example, a create that was stopped and then ends as Refused matches no branch
            // here and keeps the key that _stop registered, while the same refusal heard by a
            // waiting caller removes it. NotArrived removes it in both cases, since a fresh read
            // has shown that nothing is there to find.
            if (ending == WriteEnding::NotArrived || (carriedOut(ending) && everyoneHears))
                unsettled().remove(_key);
            else if (ending == WriteEnding::StillUnknown || carriedOut(ending))
                unsettled().insert(_key, true);
            else if (ending == WriteEnding::Refused && everyoneHears)
                unsettled().remove(_key);
        }
        // The key goes before the callers are told: a callback that sends the same write again
        // must start a new run, not join this one, which has nothing more to tell. It also keeps
        // join from growing _callers while _tell walks through it.
        runningWrites().remove(_key);
        _tell(ending, status);
        if (touched)
            for (const Write::Touch &touch : _write.touches())
                bus().emitEvent(touch.event, touch.argument ? touch.argument(_sent) : QVariant());
        // Deferred because this runs inside the run's own callbacks, which still use its members
        // while they unwind.
        deleteLater();
    }

    void _tell(WriteEnding ending, const CallStatus &status)
    {
        for (Caller &caller : _callers) {
            if (caller.told || !caller.alive() || !caller.ended)
                continue;
            // Set before the call, so a caller told by _stop is passed over when _end tells the
            // rest. An exception from one callback is logged and the others still hear the ending.
            caller.told = true;
            try {
                caller.ended(ending, status);
            } catch (const std::exception &e) {
                qWarning() << "write callback failed:" << _write.path() << e.what();
            } catch (...) {
                qWarning() << "write callback failed:" << _write.path();
            }
        }
    }

    // Decides between the two warnings: the text that speaks of a fresh read is used only if some
    // listener would start one.
    bool _anyoneRereads() const
    {
        for (const Write::Touch &touch : _write.touches())
            if (bus().listenerCount(touch.event) > 0)
                return true;
        return false;
    }

    void _closeWait()
    {
        // Emptying _closer first makes repeated calls harmless: the answer closes the wait, and
        // the destructor then finds none.
        if (auto close = std::exchange(_closer, {}))
            close();
    }

    // A reference, not a copy: the declaration must outlive the run, which may last longer than
    // the screen that sent it.
    const Write &_write;
    Json _sent;
    QString _key;
    QList<Caller> _callers;
    std::function<void()> _closer;
    bool _stopped = false;
};

void startRun(const Write &write, const Json &params, const QString &key, Caller caller)
{
    auto *run = new WriteRun(write, params, key);
    // Joined before start, so the caller is in the list however soon the answer comes.
    run->join(std::move(caller));
    run->start();
}

// A create of unknown outcome is looked for before it is sent again.
void lookFirst(const Write &write, const Json &params, const QString &key, Caller caller)
{
    std::function<void()> close =
        waitHook() && write.shown() == Write::Shows::Wait ? waitHook()(write.waitText()) : nullptr;
    // Serves as the context of the look and belongs to the application, so closing the screen does
    // not cut the look short.
    auto *looking = new QObject(QCoreApplication::instance());
    write.look()(params, looking, [&write, params, key, caller, close, looking](Write::Looked looked) mutable {
        looking->deleteLater();
        if (close)
            close();
        // Another send may have started a run while this look was under way. For example, two
        // presses can both be looking; the first to find nothing starts the run, and the second
        // joins it here instead of sending a twin.
        if (runningWrites().contains(key)) {
            runningWrites().value(key)->join(std::move(caller));
            return;
        }
        // The key stays registered after a failed read, so the next send looks again.
        if (!looked.readOk) {
            ErrorBar::showWarning(WriteRunner::stillUnknownMessage());
            if (caller.alive() && caller.ended)
                caller.ended(WriteEnding::StillUnknown, unknownStatus(WriteRunner::stillUnknownMessage()));
            return;
        }
        unsettled().remove(key);
        if (looked.found) {
            if (caller.alive() && caller.ended)
                caller.ended(WriteEnding::Settled, CallStatus::done());
            for (const Write::Touch &touch : write.touches())
                bus().emitEvent(touch.event, touch.argument ? touch.argument(params) : QVariant());
            return;
        }
        startRun(write, params, key, std::move(caller));
    });
}

} // namespace

void WriteRunner::run(const Write &write, const Json &params, QObject *context, ReadData read, Ended ended)
{
    const QString key = write.keyOf(params);
    Caller caller{context, context != nullptr, std::move(read), std::move(ended)};
    // Checked before the unsettled creates, because a stopped create is in both maps: while its
    // request is still on its way, a look could miss what it is about to make.
    if (WriteRun *running = runningWrites().value(key)) {
        running->join(std::move(caller));
        return;
    }
    if (write.isCreate() && write.look() && unsettled().contains(key)) {
        lookFirst(write, params, key, std::move(caller));
        return;
    }
    startRun(write, params, key, std::move(caller));
}

void WriteRunner::setWaitHook(WaitHook hook)
{
    waitHook() = std::move(hook);
}

int WriteRunner::running()
{
    return int(runningWrites().size());
}

int WriteRunner::unsettledCreates()
{
    return int(unsettled().size());
}

void WriteRunner::forgetUnsettled()
{
    // After this the next send of such a create goes out without a look. Runs still on their way
    // are not touched and may register their keys again.
    unsettled().clear();
}

} // namespace vantrel
