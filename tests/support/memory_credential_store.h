#pragma once

#include "platform/credential_store.h"

#include <QHash>

namespace vantrel {

// A credential store that keeps its values in memory; answers on the next
// turn of the event loop, like the real one. For tests.
class MemoryCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    explicit MemoryCredentialStore(QObject *parent = nullptr);
    ~MemoryCredentialStore() override;

    void read(const QString &key, QObject *context, ReadCallback callback) override;
    void write(const QString &key, const QString &value, QObject *context,
               DoneCallback callback) override;
    void remove(const QString &key, QObject *context, DoneCallback callback) override;
    bool isPersistent() const override { return false; }

    // Synchronous look at the content, for assertions.
    QHash<QString, QString> values() const { return _values; }
    // Makes every following call fail (false / nothing), to test error paths.
    void setFailing(bool failing) { _failing = failing; }

private:
    QHash<QString, QString> _values;
    bool _failing = false;
};

} // namespace vantrel
