#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vantrel {

class KeyValueStore;
class Photog;

// The signed-in account as the requests need it, held in memory: the record
// stored under "photog" and its session token from the credential store, read
// once and refreshed when the account is stored or removed. The token lives
// only here and in the credential store; it is never written to the
// key-value store or the debug output.
//
// Also the seam between the HTTP base and the shell: the home page connects
// signOutRequested to its sign-out while it is open, the login page
// permissionNoticeRequested to its notice.
class ApiSession : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool ok)>;

    static ApiSession &shared();

    // The credential-store entry of the session token.
    static QString tokenKey();

    // The signed-in account with its session token, or none. A stored
    // account that cannot be read is removed.
    std::shared_ptr<Photog> account();

    // Runs the function once the stored account and its token are in memory
    // (at once when they already are); never once the context is gone.
    void whenReady(QObject *context, std::function<void()> function);

    // The sign-in: keeps the account in memory, stores it under "photog"
    // (without password and token) and its token in the credential store.
    void storeAccount(std::shared_ptr<Photog> account, QObject *context, Done done);
    // The sign-out: forgets the account, removes "photog" and the token entry.
    void removeAccount(QObject *context, Done done);

    // The request headers: "version", "platform", "gid", "sid", "sessiontoken".
    QList<QPair<QByteArray, QByteArray>> headers();

    // Emits signOutRequested on the next turn of the event loop, with the
    // reason the login page is to show (empty: none to tell).
    void requestSignOut(const QString &reason = {});
    // Emits permissionNoticeRequested 300 ms from now.
    void requestPermissionNotice();

signals:
    void signOutRequested(const QString &reason);
    void permissionNoticeRequested();
    // The signed-in account was stored, removed or replaced.
    void accountChanged();

private:
    ApiSession();
    void _sync();
    void _reload();
    void _readToken();
    void _onStoreChanged(const QString &key);
    void _setReady();
    void _dropStoredAccount();
    bool _writeStore(const std::function<void(KeyValueStore &)> &change);
    void _writeToken(QObject *context, Done done, bool saved);

    QPointer<KeyValueStore> _store;
    bool _attached = false;
    std::shared_ptr<Photog> _account;
    QString _token;
    QByteArray _version;
    QByteArray _platform;
    bool _ready = true;
    quint64 _generation = 0;  // a token read that a newer change overtook is dropped
    bool _writing = false;    // our own writes to the store
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> _waiting;
};

} // namespace vantrel
