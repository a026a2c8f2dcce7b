#include "platform/keychain_credential_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace vantrel {

namespace {

// The service itself is missing or does not answer (no keychain, no
// Secret Service on the session bus), as opposed to a refusal or a missing
// entry.
bool serviceUnavailable(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
           || error == QKeychain::OtherError;
}

// The keychain is there but stays locked: the user declined to unlock it, or
// no prompt could be shown. Writing then keeps the secret in memory for this
// run, as without a service, so that signing in still works.
bool lockedAway(QKeychain::Error error)
{
    return error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser;
}

// Runs the callback on the next turn of the event loop, as the keychain's own
// answers come, unless the context is gone by then.
template <typename Callback, typename Value>
void answerCredentialLater(QObject *context, Callback callback, Value value)
{
    QTimer::singleShot(0, context, [callback = std::move(callback), value] { callback(value); });
}

// The keychain's conversation with the credential service (D-Bus round trips
// on Linux) advances only when the event loop of the thread that started it
// turns. On the UI thread it would wait for whatever the screen builds and
// paints meanwhile (a signed-in start's first page), and every API read of
// that start waits for the session token. So every job of the process runs
// on one thread of its own, the same for the whole run, so that the
// keychain's jobs, which it runs one after another, all belong to it.
class CredentialThread
{
public:
    // Runs `work` on the credential thread, started on first use and ended
    // when the application object goes.
    static void run(std::function<void()> work)
    {
        QObject *worker = nullptr;
        {
            QMutexLocker lock(&_mutex);
            if (!_worker) {
                _thread = new QThread;
                _thread->setObjectName(QStringLiteral("credentials"));
                _worker = new QObject;
                _worker->moveToThread(_thread);
                _thread->start();
                qAddPostRoutine(&CredentialThread::stop);
            }
            worker = _worker;
        }
        QMetaObject::invokeMethod(worker, std::move(work), Qt::QueuedConnection);
    }

private:
    static void stop()
    {
        QMutexLocker lock(&_mutex);
        if (!_thread)
            return;
        _thread->quit();
        _thread->wait();
        delete _worker;
        delete _thread;
        _worker = nullptr;
        _thread = nullptr;
    }

    static inline QMutex _mutex;
    static inline QThread *_thread = nullptr;
    static inline QObject *_worker = nullptr;
};

// What a finished job says, taken on the credential thread, where the job
// lives and is deleted.
struct JobOutcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text; // the value read; empty for a write or a removal
};

// Starts a job of the given kind on the credential thread; `finished` runs on
// the UI thread with what the job said, unless the context has gone by then.
// A store that has gone by then is passed as nullptr.
template <typename Job>
void startJob(KeychainCredentialStore *store, const QString &key, QObject *context,
              std::function<void(Job &)> prepare,
              std::function<void(KeychainCredentialStore *, const JobOutcome &)> finished)
{
    QPointer<KeychainCredentialStore> self(store);
    QPointer<QObject> receiver(context);
    const QString service = store->serviceName();
    CredentialThread::run([self, receiver, service, key, prepare = std::move(prepare),
                           finished = std::move(finished)] {
        auto *job = new Job(service);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        if (prepare)
            prepare(*job);
        QObject::connect(job, &QKeychain::Job::finished, job, [self, receiver, job, finished](QKeychain::Job *) {
            JobOutcome outcome{job->error(), job->errorString(), {}};
            if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
                outcome.text = job->textData();
            QMetaObject::invokeMethod(
                qApp,
                [self, receiver, finished, outcome] {
                    // A store that has gone answers as it would have, but
                    // keeps nothing.
                    if (receiver)
                        finished(self.data(), outcome);
                },
                Qt::QueuedConnection);
        });
        job->start();
    });
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QObject *parent)
    : KeychainCredentialStore(QStringLiteral("Vantrel"), parent)
{
}

KeychainCredentialStore::KeychainCredentialStore(const QString &serviceName, QObject *parent)
    : CredentialStore(parent), _serviceName(serviceName)
{
}

KeychainCredentialStore::~KeychainCredentialStore() = default;

void KeychainCredentialStore::_switchToMemory(const QString &reason)
{
    if (_memoryOnly)
        return;
    _memoryOnly = true;
    qDebug().noquote() << "credential store: no credential service answers or it stays locked (" + reason
                              + "); secrets are kept in memory for this run only";
}

void KeychainCredentialStore::read(const QString &key, QObject *context, ReadCallback callback)
{
    if (_memoryOnly) {
        std::optional<QString> value;
        if (_memory.contains(key))
            value = _memory.value(key);
        answerCredentialLater(context, std::move(callback), value);
        return;
    }
    startJob<QKeychain::ReadPasswordJob>(
        this, key, context, {},
        [key, callback = std::move(callback)](KeychainCredentialStore *self, const JobOutcome &outcome) {
            if (outcome.error == QKeychain::NoError) {
                callback(outcome.text);
                return;
            }
            if (outcome.error != QKeychain::EntryNotFound) {
                if (self && serviceUnavailable(outcome.error)) {
                    self->_switchToMemory(outcome.errorString);
                    if (self->_memory.contains(key)) {
                        callback(self->_memory.value(key));
                        return;
                    }
                } else {
                    qDebug().noquote() << "credential store: reading" << key << "failed -" << outcome.errorString;
                }
            }
            callback(std::nullopt);
        });
}

void KeychainCredentialStore::write(const QString &key, const QString &value, QObject *context,
                                    DoneCallback callback)
{
    if (_memoryOnly) {
        _memory.insert(key, value);
        answerCredentialLater(context, std::move(callback), true);
        return;
    }
    // The value goes with the answer only for the fallback; it is never printed.
    startJob<QKeychain::WritePasswordJob>(
        this, key, context, [value](QKeychain::WritePasswordJob &job) { job.setTextData(value); },
        [key, value, callback = std::move(callback)](KeychainCredentialStore *self, const JobOutcome &outcome) {
            if (outcome.error == QKeychain::NoError) {
                callback(true);
                return;
            }
            if (self && (serviceUnavailable(outcome.error) || lockedAway(outcome.error))) {
                self->_switchToMemory(outcome.errorString);
                self->_memory.insert(key, value);
                callback(true);
                return;
            }
            qDebug().noquote() << "credential store: writing" << key << "failed -" << outcome.errorString;
            callback(false);
        });
}

void KeychainCredentialStore::remove(const QString &key, QObject *context, DoneCallback callback)
{
    _memory.remove(key);
    if (_memoryOnly) {
        answerCredentialLater(context, std::move(callback), true);
        return;
    }
    startJob<QKeychain::DeletePasswordJob>(
        this, key, context, {},
        [key, callback = std::move(callback)](KeychainCredentialStore *self, const JobOutcome &outcome) {
            if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound) {
                callback(true);
                return;
            }
            if (self && serviceUnavailable(outcome.error)) {
                self->_switchToMemory(outcome.errorString);
                callback(true);
                return;
            }
            qDebug().noquote() << "credential store: removing" << key << "failed -" << outcome.errorString;
            callback(false);
        });
}

} // namespace vantrel
