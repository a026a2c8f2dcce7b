#pragma once

#include "platform/credential_store.h"

#include <QHash>

namespace vantrel {

// The credential store of the operating system (macOS keychain, the Secret
// Service on Linux) under the service name "Vantrel", with no plain-text
// fallback. When no credential service answers, the store keeps its values in
// memory for the rest of the run and says so once on the debug output.
// The service is spoken to on a thread of its own, so that its answers do not
// wait for the screens the UI thread builds meanwhile; the callbacks run on
// the UI thread.
class KeychainCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    explicit KeychainCredentialStore(QObject *parent = nullptr);
    explicit KeychainCredentialStore(const QString &serviceName, QObject *parent = nullptr);
    ~KeychainCredentialStore() override;

    void read(const QString &key, QObject *context, ReadCallback callback) override;
    void write(const QString &key, const QString &value, QObject *context,
               DoneCallback callback) override;
    void remove(const QString &key, QObject *context, DoneCallback callback) override;
    bool isPersistent() const override { return !_memoryOnly; }

    QString serviceName() const { return _serviceName; }

private:
    void _switchToMemory(const QString &reason);

    QString _serviceName;
    bool _memoryOnly = false;
    QHash<QString, QString> _memory;
};

} // namespace vantrel
