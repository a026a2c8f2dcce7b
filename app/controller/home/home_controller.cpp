/*
 * Keeps the signed-in account's state up to date for the home page and runs its live link and its
 * sign-out. Startup subscribes to events, then starts several reads; their answers arrive in no
 * fixed order, are stored in members and are normally followed by changed(), on which views read
 * again. A successful account read also opens the socket. Failure and deliberate closing both
 * discard the socket through one step, but a link closed on purpose is not retried. Sign-out
 * closes the link, removes the stored account, shows the login page and last unregisters the
 * controller, which destroys it.
 */
#include "controller/home/home_controller.h"

#include "controller/home/ws_message_util.h"
#include "controller/login/login_controller.h"
#include "controller/main/main_controller.h"
#include "model/json.h"
#include "model/json_reader.h"
#include "model/ws_message.h"
#include "platform/app_settings.h"
#include "platform/key_value_store.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "platform/stored_settings.h"
#include "service/api_session.h"
#include "service/auth_service.h"
#include "service/photog_mp_service.h"
#include "service/photog_service.h"
#include "service/project_service.h"
#include "service/version_service.h"
#include "widget/done_bar.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QDebug>
#include <QUrl>
#include <QWebSocket>

#include <exception>

namespace vantrel {

namespace {

// A read's answer into the copy held: a success replaces it, a failure
// keeps it (what was read before, or nothing) and holds the failed status.
template <class V> void takeRead(V &held, std::optional<CallStatus> &failure, V value, const CallStatus &status)
{
    if (!status.ok()) {
        failure = status;
        return;
    }
    // A successful answer may itself be empty: the copy then becomes none with no failure held,
    // which is how "there is none" differs from "not known".
    held = std::move(value);
    failure.reset();
}

// A stored value as text (a number in decimal).
QString storedSetting(StoredKey key)
{
    KeyValueStore *store = KeyValueStore::shared();
    if (!store)
        return {};
    const Json stored = store->value(key);
    if (const std::optional<qint64> number = JsonReader::wholeNumber(stored))
        return QString::number(*number);
    return store->stringValue(key);
}

// The link's address: the endpoint with the signed-in account's query. It
// carries the session token, so it is never written to the debug output.
QUrl webSocketAddress(const Photog &account)
{
    // Encoding keeps a character such as "&" or "+" inside a value from changing the query: "a+b"
    // is sent as "a%2Bb".
    const auto value = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    const QString platform = storedSetting(StoredKeys::platform);
    const QString version = storedSetting(StoredKeys::version);
    QString query = QStringLiteral("gid=") + QString::number(account.id) + QStringLiteral("&token=")
                    + value(account.sessionToken.value_or(QString())) + QStringLiteral("&platform=")
                    + value(platform) + QStringLiteral("&version=") + value(version);
    if (account.staff)
        query += QStringLiteral("&sid=") + QString::number(account.staff->id);
    QUrl url(AppSettings::shared().wsUrl());
    // The values are already percent-encoded, so strict mode takes the query as it stands.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

} // namespace

HomeController::HomeController(QWidget *context, int index, QObject *parent)
    : Controller(parent), _context(context), _index(index)
{
    // The timers are members and also children. As members they are destroyed before the QObject
    // base deletes its children, and they leave the parent then, so none is deleted twice.
    _pingTimer.setParent(this);
    _reconnectTimer.setParent(this);
    _reconnectTimer.setSingleShot(true);
    _versionTimer.setParent(this);
    connect(&_pingTimer, &QTimer::timeout, this, [this] {
        if (_ws)
            _ws->sendTextMessage(QStringLiteral("ping"));
    });
    connect(&_reconnectTimer, &QTimer::timeout, this, [this] {
        // The sign-in may have ended while the retry waited.
        if (_isManualClose || !ApiSession::shared().account())
            return;
        connectWebSocket();
    });
    connect(&_versionTimer, &QTimer::timeout, this, &HomeController::loadVersion);
}

HomeController::~HomeController()
{
    // Cuts the socket's connections while the members are still whole, so that its closing cannot
    // call back into a half-destroyed controller.
    _dropSocket();
}

HomeController *HomeController::find()
{
    return Registry::shared().find<HomeController>();
}

void HomeController::onInit()
{
    if (_context)
        ViewUtil::setGlobalContext(_context);
    // Connected before the reads below start, so a sign-out requested while they run is heard.
    connect(&ApiSession::shared(), &ApiSession::signOutRequested, this,
            [this](const QString &reason) { logout(reason); });

    EventBus &events = bus();
    // Refreshes the record only. Unlike loadPhotog(), a failure here does not sign the user out,
    // and a success leaves the storage figures, the message setting and the link alone.
    const auto readAccount = [this](const QVariant &) {
        _readAccount([this](std::optional<Photog> account, const CallStatus &status) {
            // A failed read keeps the account shown so far, marked as
            // possibly stale.
            _accountReadFailed = !account;
            // A read that reports success but brings no record is held as a malformed read, so the
            // stored status does not say "done" for a failed read.
            _accountReadStatus = account ? CallStatus::done() : status.ok() ? CallStatus::malformedRead() : status;
            if (!account) {
                ReadFailedView::showErrorBar(_accountReadStatus);
                emit changed();
                return;
            }
            // A new object is made rather than the old one overwritten, so whoever still holds the
            // earlier shared pointer keeps an unchanged record.
            _photog = std::make_shared<Photog>(std::move(*account));
            emit changed();
        });
    };
    _listeners.push_back(events.on(Events::photogUpdated, readAccount, this));
    _listeners.push_back(events.on(Events::staffRoleUpdated, readAccount, this));
    _listeners.push_back(events.on(
        Events::storageUpdated,
        [this](const QVariant &) {
            // Takes only the storage figures from the fresh account; the record held stays as it
            // was, and a failed read passes without a message.
            _readAccount([this](std::optional<Photog> account, const CallStatus &) {
                if (account)
                    _setStorage(*account);
            });
        },
        this));
    const auto countAgain = [this](const QVariant &) { loadProjectCount(); };
    _listeners.push_back(events.on(Events::projectCreated, countAgain, this));
    _listeners.push_back(events.on(Events::projectDeleted, countAgain, this));
    _listeners.push_back(events.on(Events::projectUnDeleted, countAgain, this));
    _listeners.push_back(events.on(Events::authUpdated, [this](const QVariant &) { loadAuthStatus(); }, this));
    // New permissions may hide the pane shown: back to the first.
    _listeners.push_back(events.on(Events::permissionsRead, [this](const QVariant &) { changeIndex(0); }, this));

    loadPhotog();
    loadProjectCount();
    loadAuthStatus();
    checkVersion(true);

    // The repeated read, every 300000 ms (5 minutes) by default, only renews the version and emits
    // changed(); the dialog is asked for by checkVersion().
    _versionTimer.start(_timing.versionReloadMs);
}

void HomeController::onReady()
{
    initDrawerOpen();
    if (_uploadOverlayScheduled)
        return;
    // Set once and not cleared, so a further onReady() does not schedule the tab a second time.
    _uploadOverlayScheduled = true;
    QTimer::singleShot(_timing.uploadOverlayMs, this, [this] { emit uploadOverlayDue(); });
}

void HomeController::onClose()
{
    for (EventBus::ListenerId id : _listeners)
        bus().off(id);
    _listeners.clear();
    closeWebSocket();
    _versionTimer.stop();
    disconnect(&ApiSession::shared(), nullptr, this, nullptr);
    // Cleared only while it is still this page: another page may have set its own context since,
    // and that one must stay.
    if (ViewUtil::globalContext() == _context.data())
        ViewUtil::setGlobalContext(nullptr);
}

void HomeController::changeIndex(int index)
{
    _index = index;
    emit changed();
}

void HomeController::setDrawerOpen(bool open)
{
    _isDrawerOpen = open;
    emit changed();
}

void HomeController::setDrawerExpanded(bool expanded)
{
    _isDrawerExpanded = expanded;
    emit changed();
}

void HomeController::initDrawerOpen()
{
    KeyValueStore *store = KeyValueStore::shared();
    const Json stored = store ? store->value(StoredKeys::isHomeDrawerOpen) : Json();
    // A stored value that is not a boolean counts as open, just like a missing one.
    const bool open = stored.is_boolean() ? stored.get<bool>() : true;
    _isDrawerOpen = open;
    _isDrawerExpanded = open;
    emit changed();
}

namespace {

// Why the first account read signed the user out, in the user's words.
QString signOutReason(const CallStatus &status)
{
    const QString signInAgain = QStringLiteral("请重新登录");
    QString why = status.malformed ? QString() : status.message.trimmed();
    // The backend's own "登录已失效，请重新登录" already asks for a new
    // sign-in: the sentence below asks once, not twice.
    if (why.endsWith(signInAgain)) {
        // "登录已失效，请重新登录" loses its ending and then the comma, which leaves "登录已失效" and gives
        // "读取账号信息失败（登录已失效），请重新登录".
        why.chop(signInAgain.size());
        while (why.endsWith(QChar(u'，')) || why.endsWith(QLatin1Char(',')) || why.endsWith(QLatin1Char(' ')))
            why.chop(1);
    }
    // Reached for a malformed answer, a blank message, or one that held nothing but the request to
    // sign in again.
    if (why.isEmpty())
        why = QStringLiteral("数据无法识别");
    return QStringLiteral("读取账号信息失败（%1），%2").arg(why, signInAgain);
}

} // namespace

// Stores nothing itself; each caller decides what a missing record means, from ignoring it to
// ending the sign-in.
void HomeController::_readAccount(std::function<void(std::optional<Photog>, const CallStatus &)> then)
{
    PhotogService().getInfo(this, [then = std::move(then)](std::optional<Photog> account, const CallStatus &status) {
        then(std::move(account), status);
    });
}

void HomeController::_setStorage(const Photog &account)
{
    _storage = account.storage;
    _storageUsed = account.storageUsed;
    emit storageChanged();
}

void HomeController::loadPhotog(std::function<void(bool ok)> done)
{
    _readAccount([this, done = std::move(done)](std::optional<Photog> account, const CallStatus &status) {
        // Marked as failed only when an earlier record exists to be stale; without one the failure
        // leads to sign-out instead.
        _accountReadFailed = !account && _photog;
        _accountReadStatus = account ? CallStatus::done() : status.ok() ? CallStatus::malformedRead() : status;
        if (!account) {
            // The first read failed: the stored sign-in is no longer good.
            if (!_photog) {
                logout(signOutReason(status));
            } else {
                ReadFailedView::showErrorBar(_accountReadStatus);
                emit changed();
            }
            if (done)
                done(false);
            return;
        }
        _photog = std::make_shared<Photog>(std::move(*account));
        // The record and its storage figures are in place before changed() is emitted, so views
        // see both from the same read. Connecting does nothing when a link already exists, so this
        // path can run again at any time.
        _setStorage(*_photog);
        loadMp();
        emit changed();
        connectWebSocket();
        if (done)
            done(true);
    });
}

void HomeController::loadProjectCount()
{
    ProjectService().getCount(this, [this](qint64 count, const CallStatus &status) {
        // The count that comes with a failed read is dropped by takeRead(), so it cannot replace a
        // number read earlier.
        takeRead(_projectCount, _projectCountFailure, std::optional<int>(int(count)), status);
        emit changed();
    });
}

void HomeController::loadAuthStatus()
{
    AuthService().getLastInfo(this, [this](std::optional<AuthApplyment> applyment, const CallStatus &status) {
        takeRead(_authApplyment, _authFailure, std::move(applyment), status);
        emit changed();
    });
}

void HomeController::switchMessages(bool on, QObject *context)
{
    const QString told = on ? QStringLiteral("已开启") : QStringLiteral("已关闭");
    // The answer arrives after this function has returned, so the text is captured by value. Being
    // static, the function needs no controller, only a context for the call.
    const WriteDone<> done = [told](const Written<NoData> &w) { DoneBar::tell(w.ending, told); };
    if (on)
        PhotogMpService().openMsg(context, done);
    else
        PhotogMpService().closeMsg(context, done);
}

void HomeController::loadMp()
{
    PhotogMpService().getInfo(this, [this](std::optional<PhotogMp> mp, const CallStatus &status) {
        takeRead(_photogMp, _mpFailure, std::move(mp), status);
        emit changed();
    });
}

void HomeController::_readVersion(std::function<void()> then)
{
    VersionService().getLastVersion(this, [this, then = std::move(then)](std::optional<Version> version,
                                                                          const CallStatus &) {
        // Unlike the other reads, this one ignores the status and takes whatever came, none
        // included; hasNewerVersion() is then false until a later read brings a version.
        _version = std::move(version);
        emit changed();
        if (then)
            then();
    });
}

bool HomeController::isNewer(std::optional<qint64> running, const std::optional<Version> &latest)
{
    // Both sides must be known: build 41 against 42 is older, while 42 against 42, or an
    // unreadable running build, gives false.
    return latest && running && *running < latest->version;
}

bool HomeController::hasNewerVersion() const
{
    return isNewer(StoredSettings::runningBuild(KeyValueStore::shared()), _version);
}

void HomeController::loadVersion()
{
    _readVersion({});
}

void HomeController::checkVersion(bool silent)
{
    _readVersion([this, silent] {
        if (!_context)
            return;
        // The silent flag affects only the message below; a newer build is announced either way.
        if (hasNewerVersion()) {
            emit newVersionAvailable();
            return;
        }
        if (!silent)
            ViewUtil::showInfoBar(_context, QString(), QStringLiteral("当前已经是最新版本"), InfoBarSeverity::success);
    });
}

void HomeController::toWallet()
{
    const QString wallet = QStringLiteral("我的收入");
    MainController *main = MainController::find();
    // The pane is found by its label, and its position in the menu is the index to select: a label
    // at position 4 leads to changeIndex(4). No navigation or no such label gives -1 and the
    // message below.
    const int position = main ? int(main->menuLabels().indexOf(wallet)) : -1;
    if (position < 0) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("没有相关权限，请联系管理员"));
        return;
    }
    // The dialog that asked goes first.
    if (OverlayHost *host = _context ? OverlayHost::of(_context) : nullptr) {
        if (const int top = host->topmost())
            host->close(top);
    }
    changeIndex(position);
}

void HomeController::logout(const QString &reason)
{
    // A sign-out under way (the backend's own code for an ended session)
    // still tells the reason found meanwhile.
    if (_logoutReason.isEmpty())
        _logoutReason = reason;
    if (_loggingOut)
        return;
    // Not reset, since the controller is removed at the end; later calls can only add a reason if
    // none was given, and the first one given wins.
    _loggingOut = true;
    closeWebSocket();
    // The reason is read when the removal answers, not when it starts, so one found in between is
    // still shown. If the page is already gone, navigation is skipped but the controller is
    // removed all the same.
    ApiSession::shared().removeAccount(this, [this](bool) {
        const bool pageShown = _context != nullptr;
        if (pageShown) {
            // The login page comes first, so that its controller can be found below to take the
            // reason.
            if (Router *router = Router::shared())
                router->clearAndReplace(QStringLiteral("login"));
            if (!_logoutReason.isEmpty())
                if (LoginController *login = LoginController::find())
                    login->showSignOutReason(_logoutReason);
        }
        // Deletes this controller: nothing may touch it afterwards.
        Registry::shared().remove<HomeController>();
    });
}

void HomeController::connectWebSocket()
{
    if (_ws)
        return;
    const auto account = ApiSession::shared().account();
    if (!account)
        return;
    // A retry still waiting is dropped, as this call takes its place.
    _reconnectTimer.stop();
    _ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Each handler remembers its own socket and compares it with the current one, so a late signal
    // from a discarded socket cannot disturb its successor.
    QWebSocket *socket = _ws;
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket != _ws)
            return;
        socket->sendTextMessage(QStringLiteral("connect"));
        _pingTimer.start(_timing.pingMs);
    });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
        if (socket == _ws)
            _onWsFrame(text);
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket] {
        if (socket == _ws)
            _onWsFailure(true);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == _ws)
            _onWsFailure(false);
    });
    // Opened last, once all handlers are connected, so no signal of the attempt is missed.
    socket->open(webSocketAddress(*account));
}

void HomeController::_onWsFrame(const QString &text)
{
    if (text == QLatin1String("pong"))
        return;
    if (text == QLatin1String("connected")) {
        // The backend's greeting lifts the manual-close mark; a link lost after this is retried.
        _isManualClose = false;
        qDebug().noquote() << QStringLiteral("###########WS连接成功");
        return;
    }
    onWsMessage(text);
}

void HomeController::_onWsFailure(bool error)
{
    qDebug().noquote() << (error ? QStringLiteral("###########WS连接发生错误，正在重连...")
                                 : QStringLiteral("###########WS连接已关闭， 正在重连..."));
    _pingTimer.stop();
    // One failure can raise both an error and a disconnect. Dropping the socket clears _ws, so the
    // second signal no longer matches and the retry is not started twice.
    _dropSocket();
    if (!_isManualClose)
        _reconnectTimer.start(_timing.reconnectMs);
}

void HomeController::_dropSocket()
{
    if (!_ws)
        return;
    QWebSocket *socket = _ws;
    // The order matters: _ws is cleared and the handlers are cut before abort(), which can itself
    // signal a disconnect. Deletion is deferred because this may run inside one of the socket's
    // own signals.
    _ws = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void HomeController::closeWebSocket()
{
    qDebug().noquote() << QStringLiteral("###########WS连接已被手动关闭");
    // Also set when no link is open, and the waiting retry is stopped with it, so nothing reopens
    // the link on its own.
    _isManualClose = true;
    _pingTimer.stop();
    _reconnectTimer.stop();
    _dropSocket();
}

void HomeController::onWsMessage(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Parsing is told not to throw: bad text comes back as discarded. Text that is not JSON, or
    // JSON such as [1] that is not an object, is dropped without a message.
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return;
    WsMessage message;
    try {
        // An object whose fields do not fit throws here and is skipped, so one odd notice does not
        // end the link.
        message = WsMessage::fromJson(json);
    } catch (const std::exception &) {
        return;
    }
    WsMessageUtil::handle(_context, message);
}

} // namespace vantrel
