#include "platform/keychain_credential_store.h"

#include <QDebug>
#include <QPointer>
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

template <typename Job>
Job *makeJob(const QString &service, const QString &key)
{
    auto *job = new Job(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Runs the callback on the next turn of the event loop, as the keychain's own
// answers come, unless the context is gone by then.
template <typename Callback, typename Value>
void answerCredentialLater(QObject *context, Callback callback, Value value)
{
    QTimer::singleShot(0, context, [callback = std::move(callback), value] { callback(value); });
}

// The keychain is there but stays locked: the user declined to unlock it, or
// no prompt could be shown. Writing then keeps the secret in memory for this
// run, as without a service, so that signing in still works.
bool lockedAway(QKeychain::Error error)
{
    return error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser;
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
    auto *job = makeJob<QKeychain::ReadPasswordJob>(_serviceName, key);
    QPointer<KeychainCredentialStore> self(this);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [self, job, key, callback = std::move(callback)](QKeychain::Job *) {
                         const QKeychain::Error error = job->error();
                         if (error == QKeychain::NoError) {
                             callback(job->textData());
                             return;
                         }
                         if (error != QKeychain::EntryNotFound) {
                             if (self && serviceUnavailable(error)) {
                                 self->_switchToMemory(job->errorString());
                                 if (self->_memory.contains(key)) {
                                     callback(self->_memory.value(key));
                                     return;
                                 }
                             } else {
                                 qDebug().noquote() << "credential store: reading" << key
                                                    << "failed -" << job->errorString();
                             }
                         }
                         callback(std::nullopt);
                     });
    job->start();
}

void KeychainCredentialStore::write(const QString &key, const QString &value, QObject *context,
                                    DoneCallback callback)
{
    if (_memoryOnly) {
        _memory.insert(key, value);
        answerCredentialLater(context, std::move(callback), true);
        return;
    }
    auto *job = makeJob<QKeychain::WritePasswordJob>(_serviceName, key);
    job->setTextData(value);
    QPointer<KeychainCredentialStore> self(this);
    // The value goes with the lambda only for the fallback; it is never printed.
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [self, job, key, value, callback = std::move(callback)](QKeychain::Job *) {
                         const QKeychain::Error error = job->error();
                         if (error == QKeychain::NoError) {
                             callback(true);
                             return;
                         }
                         if (self && (serviceUnavailable(error) || lockedAway(error))) {
                             self->_switchToMemory(job->errorString());
                             self->_memory.insert(key, value);
                             callback(true);
                             return;
                         }
                         qDebug().noquote() << "credential store: writing" << key << "failed -"
                                            << job->errorString();
                         callback(false);
                     });
    job->start();
}

void KeychainCredentialStore::remove(const QString &key, QObject *context, DoneCallback callback)
{
    _memory.remove(key);
    if (_memoryOnly) {
        answerCredentialLater(context, std::move(callback), true);
        return;
    }
    auto *job = makeJob<QKeychain::DeletePasswordJob>(_serviceName, key);
    QPointer<KeychainCredentialStore> self(this);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [self, job, key, callback = std::move(callback)](QKeychain::Job *) {
                         const QKeychain::Error error = job->error();
                         if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) {
                             callback(true);
                             return;
                         }
                         if (self && serviceUnavailable(error)) {
                             self->_switchToMemory(job->errorString());
                             callback(true);
                             return;
                         }
                         qDebug().noquote() << "credential store: removing" << key << "failed -"
                                            << job->errorString();
                         callback(false);
                     });
    job->start();
}

} // namespace vantrel
