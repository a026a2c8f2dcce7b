#include "support/memory_credential_store.h"

#include <QPointer>
#include <QTimer>

namespace vantrel {

MemoryCredentialStore::MemoryCredentialStore(QObject *parent) : CredentialStore(parent) {}

MemoryCredentialStore::~MemoryCredentialStore() = default;

void MemoryCredentialStore::read(const QString &key, QObject *context, ReadCallback callback)
{
    std::optional<QString> value;
    if (!_failing && _values.contains(key))
        value = _values.value(key);
    QTimer::singleShot(0, context, [callback = std::move(callback), value] { callback(value); });
}

void MemoryCredentialStore::write(const QString &key, const QString &value, QObject *context,
                                  DoneCallback callback)
{
    if (!_failing)
        _values.insert(key, value);
    const bool ok = !_failing;
    QTimer::singleShot(0, context, [callback = std::move(callback), ok] { callback(ok); });
}

void MemoryCredentialStore::remove(const QString &key, QObject *context, DoneCallback callback)
{
    if (!_failing)
        _values.remove(key);
    const bool ok = !_failing;
    QTimer::singleShot(0, context, [callback = std::move(callback), ok] { callback(ok); });
}

} // namespace vantrel
