#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// Protected storage of secrets (the session token). Every call is
// asynchronous: the callback runs on the UI thread, and never once the
// context object is gone. A secret never reaches the debug output.
class CredentialStore : public QObject
{
    Q_OBJECT
public:
    using ReadCallback = std::function<void(std::optional<QString> value)>;
    using DoneCallback = std::function<void(bool ok)>;

    explicit CredentialStore(QObject *parent = nullptr);
    ~CredentialStore() override;

    // Answers the stored value, or nothing when there is none (or it can't be read).
    virtual void read(const QString &key, QObject *context, ReadCallback callback) = 0;
    virtual void write(const QString &key, const QString &value, QObject *context,
                       DoneCallback callback) = 0;
    // Removing an absent key succeeds.
    virtual void remove(const QString &key, QObject *context, DoneCallback callback) = 0;
    // False while the values live in memory only (lost when the program ends).
    virtual bool isPersistent() const = 0;

    // The store the application installed at start; nullptr until then.
    static CredentialStore *shared();
    static void setShared(CredentialStore *store);
};

} // namespace vantrel
