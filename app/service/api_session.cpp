/*
 * Keeps the signed-in account, its token and the header values in memory, in step with two stores:
 * the key-value store holds the account without its secrets, the credential store holds the token.
 * Public reads and changes go through _sync first, which loads from the current store when needed.
 * Because the token is read asynchronously, _ready tells whether loading has ended, and whenReady
 * holds callers back until then. _generation marks each change of account, so that an answer to an
 * older token read is ignored.
 */
#include "service/api_session.h"

#include "model/photog.h"
#include "platform/credential_store.h"
#include "platform/key_value_store.h"
#include "service/form_encoder.h"

#include <QDebug>
#include <QTimer>

#include <exception>

namespace vantrel {

namespace {

using Json = nlohmann::ordered_json;

QByteArray storedBytes(KeyValueStore *store, StoredKey key)
{
    // No store and no stored value both give a null array, which headers() later turns into an
    // empty one.
    if (!store)
        return {};
    const Json value = store->value(key);
    return value.is_null() ? QByteArray() : FormEncoder::textForm(value).toUtf8();
}

// The stored copy of an account: never its password, never its token.
Json storedForm(const Photog &account)
{
    Json json = account.toJson();
    json.erase("password");
    json.erase("sessionToken");
    return json;
}

} // namespace

ApiSession::ApiSession() = default;

ApiSession &ApiSession::shared()
{
    // Made on first use and never deleted, so no destructor runs at program exit.
    static ApiSession *instance = new ApiSession;
    return *instance;
}

QString ApiSession::tokenKey()
{
    return QStringLiteral("sessionToken");
}

std::shared_ptr<Photog> ApiSession::account()
{
    _sync();
    return _account;
}

void ApiSession::whenReady(QObject *context, std::function<void()> function)
{
    _sync();
    // When ready, the function runs before whenReady returns; otherwise it runs later from
    // _setReady, which skips it if its context is gone by then. Callers must cope with both
    // orders.
    if (_ready) {
        function();
        return;
    }
    _waiting.emplace_back(QPointer<QObject>(context), std::move(function));
}

void ApiSession::storeAccount(std::shared_ptr<Photog> account, QObject *context, Done done)
{
    if (!account) {
        removeAccount(context, std::move(done));
        return;
    }
    _sync();
    // Outdates a token read still under way, whose answer would otherwise overwrite the new token.
    ++_generation;
    _account = std::move(account);
    _token = _account->sessionToken.value_or(QString());
    // The token is left out here and goes to the credential store alone, which is why _reload has
    // to fetch it separately.
    const Json stored = storedForm(*_account);
    const bool saved = _writeStore([&](KeyValueStore &store) { store.setValue(StoredKeys::photog, stored); });
    // The dropped token read will no longer release the waiting functions, so this must. Memory is
    // already up to date here, while the token may still be on its way to its store; only done
    // tells of that.
    _setReady();
    emit accountChanged();
    _writeToken(context, std::move(done), saved);
}

void ApiSession::removeAccount(QObject *context, Done done)
{
    _sync();
    ++_generation;
    _account.reset();
    // The empty token makes _writeToken remove the stored one instead of writing.
    _token.clear();
    const bool saved = _writeStore([](KeyValueStore &store) { store.remove(StoredKeys::photog); });
    _setReady();
    emit accountChanged();
    _writeToken(context, std::move(done), saved);
}

bool ApiSession::_writeStore(const std::function<void(KeyValueStore &)> &change)
{
    if (!_store)
        return false;
    // Set around both the change and the save, so that _onStoreChanged ignores signals sent
    // meanwhile. Otherwise our own write would cause a reload and replace the account just set.
    _writing = true;
    change(*_store);
    const bool saved = _store->save();
    _writing = false;
    return saved;
}

void ApiSession::_writeToken(QObject *context, Done done, bool saved)
{
    QObject *receiver = context ? context : this;
    auto finished = [done = std::move(done), saved](bool ok) {
        // True only if both stores succeeded: a failed save gives false even when the token was
        // written.
        if (done)
            done(saved && ok);
    };
    CredentialStore *credentials = CredentialStore::shared();
    // With no credential store the result rests on the save alone. It still comes from the event
    // loop, so done does not run inside the call.
    if (!credentials)
        QTimer::singleShot(0, receiver, [finished] { finished(true); });
    else if (_token.isEmpty())
        credentials->remove(tokenKey(), receiver, finished);
    else
        credentials->write(tokenKey(), _token, receiver, finished);
}

QList<QPair<QByteArray, QByteArray>> ApiSession::headers()
{
    _sync();
    // Empty, not null: Qt leaves out a header whose value is null.
    QByteArray gid("");
    // Stays empty for an account without staff: an account with id 12 and no staff sends gid "12"
    // and an empty sid.
    QByteArray sid("");
    if (_account) {
        gid = QByteArray::number(_account->id);
        if (_account->staff)
            sid = QByteArray::number(_account->staff->id);
    }
    const auto text = [](const QByteArray &value) { return value.isNull() ? QByteArray("") : value; };
    return {
        {"version", text(_version)},
        {"platform", text(_platform)},
        {"gid", gid},
        {"sid", sid},
        {"sessiontoken", text(_token.toUtf8())},
    };
}

void ApiSession::requestSignOut(const QString &reason)
{
    // Queued, so the caller's work finishes before any listener starts to sign out.
    QMetaObject::invokeMethod(this, [this, reason] { emit signOutRequested(reason); }, Qt::QueuedConnection);
}

void ApiSession::requestPermissionNotice()
{
    // Emitted after 300 ms; the timer is bound to this session.
    QTimer::singleShot(300, this, [this] { emit permissionNoticeRequested(); });
}

void ApiSession::_sync()
{
    KeyValueStore *current = KeyValueStore::shared();
    // The flag makes the first call load even when there is no store, and forces a new load after
    // a store was destroyed, even if its successor has the same address.
    if (_attached && current == _store)
        return;
    if (_store)
        disconnect(_store, nullptr, this, nullptr);
    _store = current;
    _attached = true;
    if (_store) {
        connect(_store, &KeyValueStore::changed, this, &ApiSession::_onStoreChanged);
        // A store that goes takes its account with it.
        connect(_store, &QObject::destroyed, this, [this] { _attached = false; });
    }
    _reload();
}

void ApiSession::_reload()
{
    ++_generation;
    _account.reset();
    _token.clear();
    _version = storedBytes(_store, StoredKeys::version);
    _platform = storedBytes(_store, StoredKeys::platform);
    const Json stored = _store ? _store->value(StoredKeys::photog) : Json();
    if (stored.is_null()) {
        // Without an account there is no token to wait for.
        _setReady();
        return;
    }
    try {
        // Thrown into the handler below, so data of the wrong kind and a failing fromJson end the
        // same way.
        if (!stored.is_object())
            throw std::runtime_error("not a JSON object");
        _account = std::make_shared<Photog>(Photog::fromJson(stored));
    } catch (const std::exception &e) {
        qDebug().noquote() << "the stored account cannot be read and is removed:" << e.what();
        _account.reset();
        // Removed from both stores, so that the next load does not meet the same unreadable
        // account.
        _dropStoredAccount();
        _setReady();
        return;
    }
    _readToken();
}

void ApiSession::_readToken()
{
    CredentialStore *credentials = CredentialStore::shared();
    if (!credentials) {
        _setReady();
        return;
    }
    // From here until the answer, whenReady queues its functions and headers() sends an empty
    // token.
    _ready = false;
    const quint64 generation = _generation;
    credentials->read(tokenKey(), this, [this, generation](std::optional<QString> token) {
        // The account was changed or reloaded since this read began. Whatever raised the
        // generation also sees to readiness, so nothing is left waiting.
        if (generation != _generation)
            return;
        _token = token.value_or(QString());
        if (_account)
            _account->sessionToken = token;
        _setReady();
    });
}

void ApiSession::_onStoreChanged(const QString &key)
{
    if (_writing)
        return;
    if (key == StoredKeys::photog.toString()) {
        _reload();
        // The token may still be loading at this point; a listener that needs it should go through
        // whenReady.
        emit accountChanged();
    } else if (key == StoredKeys::version.toString()) {
        _version = storedBytes(_store, StoredKeys::version);
    } else if (key == StoredKeys::platform.toString()) {
        _platform = storedBytes(_store, StoredKeys::platform);
    }
}

void ApiSession::_setReady()
{
    _ready = true;
    // Moved out first, because a function may call back into the session and add to _waiting,
    // which would upset a loop running over it.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto &[context, function] : waiting) {
        if (context)
            function();
    }
}

void ApiSession::_dropStoredAccount()
{
    _writeStore([](KeyValueStore &store) { store.remove(StoredKeys::photog); });
    if (CredentialStore *credentials = CredentialStore::shared())
        credentials->remove(tokenKey(), this, [](bool) {});
}

} // namespace vantrel
