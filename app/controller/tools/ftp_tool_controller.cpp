/*
 * Runs an FTP receiver for camera photos and turns what it reports into state, info bars and bus
 * events. startServer() builds the receiver with callbacks, and these alone set _isRunning to
 * true, count connections, and record lock-outs, broken uploads and storage problems. Each of
 * those three troubles has a bar of its own on the page in view, hidden while an FTP dialog is
 * visible; _tellAll() shows them again when the page or dialog changes. Two timers run beside it,
 * one for the next lock-out to end and one watching the save folder. Sign-in data and save folder
 * are to be set before a start.
 */
#include "controller/tools/ftp_tool_controller.h"

#include "platform/event_bus.h"
#include "model/json_reader.h"
#include "platform/app_settings.h"
#include "platform/clipboard.h"
#include "platform/credential_store.h"
#include "platform/file_dialogs.h"
#include "platform/key_value_store.h"
#include "platform/platform_services.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "platform/stored_keys.h"
#include "utils/clock.h"
#include "utils/ip_util.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace vantrel {

namespace {

const QString ftpPasswordCredential = QStringLiteral("ftpPassword");
// How often a running receiver looks whether its save folder is still there.
constexpr int kFolderCheckMs = 1000;

} // namespace

FtpToolController::FtpToolController(QObject *parent)
    : Controller(parent), _lockoutEnd(new QTimer(this)), _folderCheck(new QTimer(this))
{
    // It fires once, for the earliest lock-out to end; _dropEndedLockouts() then sets it anew if
    // others remain.
    _lockoutEnd->setSingleShot(true);
    connect(_lockoutEnd, &QTimer::timeout, this, [this] {
        _dropEndedLockouts();
        _tellLockouts();
        emit changed();
    });
    _folderCheck->setInterval(kFolderCheckMs);
    connect(_folderCheck, &QTimer::timeout, this, &FtpToolController::_checkSaveFolder);
}

// The bars are children of a page's info bar layer, not of this object, and would outlast it. One
// that is already gone reads as null.
FtpToolController::~FtpToolController()
{
    for (InfoBar *bar : {_problemBar.data(), _lockoutBar.data(), _cutOffBar.data()})
        if (bar)
            bar->dismiss();
}

// The text also identifies the problem: _checkSaveFolder() compares it with the current one to
// know whether the missing folder is what is being told. Failures without a case of their own
// share the last text.
QString FtpToolController::storeProblemText(FileFailure why)
{
    switch (why) {
    case FileFailure::none:
        return {};
    case FileFailure::diskFull:
        return QStringLiteral("磁盘空间不足，相机照片无法保存，请清理磁盘后重试");
    case FileFailure::folderNotWritable:
        return QStringLiteral("照片保存文件夹无法写入，相机照片无法保存，请检查文件夹权限或更换保存位置");
    case FileFailure::folderMissing:
        return QStringLiteral("照片保存文件夹不存在，相机照片无法保存，请恢复该文件夹或停止FTP后重新选择保存位置");
    default:
        break;
    }
    return QStringLiteral("相机照片写入失败，无法保存，请检查磁盘后重试");
}

bool FtpToolController::isReceiving() const { return _isRunning && _ftpServer && _ftpServer->isReceiving(); }

// Takes the caller's pointer by reference and replaces the bar behind it. Without a page, or with
// an FTP dialog in view, the old bar goes and the pointer becomes null; the trouble itself stays
// recorded, so _tellAll() can bring the bar back.
void FtpToolController::_showBar(QPointer<InfoBar> &bar, const QString &text, const QString &content)
{
    QWidget *page = ViewUtil::globalContext();
    OverlayHost *host = page ? ViewUtil::hostFor(page) : nullptr;
    // The FTP dialog in view says it in its own lines.
    _dialogs.removeIf([](const QPointer<QWidget> &dialog) { return !dialog; });
    const bool dialogInView = std::any_of(_dialogs.cbegin(), _dialogs.cend(),
                                          [](const QPointer<QWidget> &dialog) { return dialog->isVisible(); });
    if (dialogInView)
        host = nullptr;
    // An equal bar still showing on the same layer is left alone, so repeated calls, such as those
    // of the folder check, do not make it flicker. After a page change the layer differs and the
    // bar is built anew there.
    if (bar && !bar->isHidden() && bar->title() == text && bar->content() == content && host
        && bar->parentWidget() == host->infoBarLayer())
        return;
    if (bar)
        bar->dismiss();
    // It stays until what it tells is over (or its cross is clicked).
    bar = host ? new InfoBar(text, content, InfoBarSeverity::error, 0, QPointF(0, 0.7), host->infoBarLayer()) : nullptr;
}

// The filter is a child of the dialog and dies with it. It holds the controller weakly, since the
// dialog may be the one that lives longer, and lets every event pass on.
void FtpToolController::followDialog(QWidget *dialog)
{
    // Shown, the page's bars go; hidden (another page on top) or gone, they
    // come back.
    struct Shows : QObject
    {
        std::function<void()> changed;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                changed();
            return false;
        }
    };
    auto *shows = new Shows;
    shows->setParent(dialog);
    shows->changed = [controller = QPointer<FtpToolController>(this)] {
        // Put off to the event loop, so that isVisible() is read after the show or hide has been
        // carried out.
        if (controller)
            QTimer::singleShot(0, controller, &FtpToolController::_tellAll);
    };
    dialog->installEventFilter(shows);
    _dialogs.append(dialog);
    connect(dialog, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &FtpToolController::_tellAll); });
}

void FtpToolController::_tellAll()
{
    if (!_storeProblem.isEmpty())
        _showBar(_problemBar, _storeProblem);
    _tellLockouts();
    _tellCutOff();
}

QString FtpToolController::cutOffText() const
{
    if (_cutOff.isEmpty())
        return {};
    // The names as the camera sent them, below the save folder.
    QStringList names;
    for (qsizetype i = 0; i < _cutOff.size() && i < 2; ++i) {
        const QString relative = QDir(_saveDirectory).relativeFilePath(_cutOff.at(i));
        // A path outside the save folder would come out as "../..", so just its file name is
        // shown.
        names << (relative.startsWith(QLatin1String("..")) ? QFileInfo(_cutOff.at(i)).fileName() : relative);
    }
    QString which = names.join(QStringLiteral("、"));
    // At most two names are written out. One file gets no count, two get "共 2 张", and five get the
    // first two names and "等 5 张", the count covering all five.
    if (_cutOff.size() > names.size())
        which += QStringLiteral(" 等 %1 张").arg(_cutOff.size());
    else if (_cutOff.size() > 1)
        which += QStringLiteral(" 共 %1 张").arg(_cutOff.size());
    return QStringLiteral("相机照片 %1 传输中断，未保存，请在相机上重新发送").arg(which);
}

void FtpToolController::_tellCutOff()
{
    if (_cutOff.isEmpty()) {
        if (_cutOffBar)
            _cutOffBar->dismiss();
        return;
    }
    // Remembered to tell a new bar from one that _showBar() kept. Connecting again on a kept bar
    // would run the handler several times for one click.
    const InfoBar *before = _cutOffBar;
    _showBar(_cutOffBar, cutOffText());
    // A new bar closed by the user: read, and forgotten.
    auto *close = _cutOffBar && _cutOffBar != before ? qobject_cast<QAbstractButton *>(_cutOffBar->closeButton())
                                                     : nullptr;
    if (close)
        connect(close, &QAbstractButton::clicked, this, [this] {
            _cutOff.clear();
            emit changed();
        });
}

void FtpToolController::_uploadDropped(const QString &path)
{
    // Removing the path first keeps a photo that breaks off twice from being counted twice; it
    // moves to the end of the list.
    _cutOff.removeAll(path);
    _cutOff.append(path);
    _tellCutOff();
    emit changed();
}

void FtpToolController::_setStoreProblem(const QString &text)
{
    if (text.isEmpty()) {
        if (_problemBar)
            _problemBar->dismiss();
    } else {
        // Called even for an unchanged text, as the bar may have been closed or belong to another
        // page. The changed signal below is sent only when the text differs.
        _showBar(_problemBar, text);
    }
    if (text == _storeProblem)
        return;
    _storeProblem = text;
    emit changed();
}

void FtpToolController::_checkSaveFolder()
{
    if (!_isRunning || _saveDirectory.isEmpty())
        return;
    const bool there = QFileInfo(_saveDirectory).isDir();
    const QString missing = storeProblemText(FileFailure::folderMissing);
    if (!there)
        _setStoreProblem(missing);
    else if (_storeProblem == missing)
        _setStoreProblem({});
}

void FtpToolController::_tellLockouts()
{
    const QMap<QString, QDateTime> locked = lockedOut();
    if (locked.isEmpty()) {
        if (_lockoutBar)
            _lockoutBar->dismiss();
        return;
    }
    // The latest lock-out, and how many more there are.
    auto last = locked.cbegin();
    // Finds the lock-out that ends last; on equal ends the first address in map order stays. With
    // three addresses locked, the bar names this one and mentions 2 more.
    for (auto it = locked.cbegin(); it != locked.cend(); ++it)
        if (it.value() > last.value())
            last = it;
    QString text = QStringLiteral("相机 %1 密码错误次数过多，已锁定至 %2，请核对相机中的FTP用户名和密码")
                       .arg(last.key(), last.value().toString(QStringLiteral("HH:mm")));
    if (locked.size() > 1)
        text += QStringLiteral("（另有 %1 个地址被锁定）").arg(locked.size() - 1);
    _showBar(_lockoutBar, text);
}

// Hands out the one registered instance, so that its callers share the same receiver and its
// state.
FtpToolController *FtpToolController::findOrPut()
{
    if (auto *found = Registry::shared().find<FtpToolController>())
        return found;
    return Registry::shared().emplace<FtpToolController>();
}

void FtpToolController::onInit()
{
    // The sign-in the user chose last time; the built-in defaults otherwise.
    if (KeyValueStore *store = KeyValueStore::shared()) {
        if (store->contains(StoredKeys::ftpPort)) {
            const auto value = store->value(StoredKeys::ftpPort);
            // A stored port outside 1 to 65535 is passed over and the current setting stays.
            if (const std::optional<qint64> port = JsonReader::wholeNumberIn(value, 1, 65535))
                AppSettings::shared().setFtpPort(int(*port));
        }
        if (store->contains(StoredKeys::ftpUsername))
            AppSettings::shared().setFtpUsername(store->stringValue(StoredKeys::ftpUsername));
    }
    if (CredentialStore *credentials = CredentialStore::shared())
        credentials->read(ftpPasswordCredential, this, [this](std::optional<QString> value) {
            // The password arrives later through a callback. If the receiver is already running it
            // is ignored, because that receiver was built with the earlier one.
            if (value && !_isRunning && AppSettings::shared().setFtpPassword(*value))
                emit changed();
        });
}

void FtpToolController::onClose() { stopServer(); }

int FtpToolController::port() const { return AppSettings::shared().ftpPort(); }
QString FtpToolController::username() const { return AppSettings::shared().ftpUsername(); }
QString FtpToolController::password() const { return AppSettings::shared().ftpPassword(); }

// Changes nothing unless all three values pass: a port from 1 to 65535, and a user name and
// password that are not empty and hold no space. It is refused while running, since the receiver
// gets its sign-in when it is built.
bool FtpToolController::setLogin(int port, const QString &username, const QString &password)
{
    if (_isRunning || port < 1 || port > 65535 || username.trimmed().isEmpty() || password.isEmpty()
        || username.contains(QLatin1Char(' ')) || password.contains(QLatin1Char(' ')))
        return false;
    AppSettings &settings = AppSettings::shared();
    settings.setFtpPort(port);
    settings.setFtpUsername(username);
    settings.setFtpPassword(password);
    if (KeyValueStore *store = KeyValueStore::shared()) {
        store->setValue(StoredKeys::ftpPort, port);
        store->setValue(StoredKeys::ftpUsername, username.toStdString());
        store->save();
    }
    // The password goes to the credential store, apart from the port and user name in the
    // key-value store.
    if (CredentialStore *credentials = CredentialStore::shared())
        credentials->write(ftpPasswordCredential, password, this, [](bool) {});
    emit changed();
    return true;
}

void FtpToolController::setSaveDirectory(const QString &path)
{
    // startServer() passes the last part of the path to the receiver as a name. "/" has no such
    // part, while "/FTP" gives "FTP".
    _saveDirectory = path == QLatin1String("/") ? QStringLiteral("/FTP") : path;
    emit changed();
}

void FtpToolController::startServer()
{
    if (_isRunning)
        return;
    if (_saveDirectory.isEmpty()) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("请先选择照片要保存的位置"));
        return;
    }
    if (!QDir().mkpath(_saveDirectory)) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("启动失败"));
        return;
    }
    // A start still under way (no answer yet) is replaced.
    if (_ftpServer)
        _ftpServer->deleteLater();
    _loading.close();
    _loading = ViewUtil::showLoading();
    _ipAddress = IpUtil::getIpAddress().value_or(QString());
    const QString folder = _saveDirectory;
    // A new receiver remembers no failed sign-ins, and finds its folder.
    _lockedOut.clear();
    _lockoutEnd->stop();
    _tellLockouts();
    _setStoreProblem({});
    _cutOff.clear();
    _tellCutOff();
    // What stands is told again on the page that comes on top.
    if (Router *router = Router::shared(); router && !_followedRouter) {
        // Kept so that a later start does not connect a second time and run _tellAll() twice for
        // each page change.
        _followedRouter = router;
        connect(router, &Router::currentChanged, this, &FtpToolController::_tellAll);
    }
    FtpServer::Callbacks callbacks;
    callbacks.onStarted = [this, folder] {
        // Set on the receiver's answer, not after start(). Until then a second startServer() gets
        // past its first check and replaces the receiver.
        _isRunning = true;
        _folderCheck->start();
        emit changed();
        _loading.close();
        bus().emitEvent(Events::ftpStarted, folder);
    };
    callbacks.onStartError = [this] {
        ViewUtil::showGlobalInfoBar(QStringLiteral("启动失败"));
        _loading.close();
    };
    callbacks.onStopped = [this] {
        // Clears what belonged to this receiver before the bus event goes out, so its listeners
        // find no old cameras, lock-outs or problems.
        _isRunning = false;
        _folderCheck->stop();
        _connectedCameras.clear();
        _lockedOut.clear();
        _lockoutEnd->stop();
        _tellLockouts();
        _setStoreProblem({});
        _cutOff.clear();
        _tellCutOff();
        emit changed();
        bus().emitEvent(Events::ftpStop);
    };
    callbacks.onLogin = [this](const QString &address) {
        // Counts sign-ins per address, as a camera may hold several connections. Two sign-ins give
        // 2, the first disconnect leaves 1, and the second removes the address.
        ++_connectedCameras[address];
        emit changed();
    };
    callbacks.onDisconnect = [this](const QString &address) {
        const auto found = _connectedCameras.find(address);
        // A disconnect from an address with no counted sign-in is ignored, which keeps counts from
        // going below 1.
        if (found == _connectedCameras.end())
            return;
        if (*found > 1)
            --*found;
        else
            _connectedCameras.erase(found);
        emit changed();
    };
    callbacks.onFileStored = [this](const QString &path) {
        // A photo stored: the disk takes them again; one cut off before
        // came whole this time.
        _setStoreProblem({});
        if (_cutOff.removeAll(path) > 0) {
            _tellCutOff();
            emit changed();
        }
        bus().emitEvent(Events::ftpTransferComplete, path);
    };
    callbacks.onUploadStarted = [](const QString &path) { bus().emitEvent(Events::ftpTransferStarted, path); };
    callbacks.onUploadDropped = [this](const QString &path, bool cutOff) {
        bus().emitEvent(Events::ftpTransferDropped, path);
        if (cutOff)
            _uploadDropped(path);
    };
    callbacks.onStoreFailed = [this](FileFailure why, const QString &) { _setStoreProblem(storeProblemText(why)); };
    callbacks.onLockedOut = [this](const QString &address, const QDateTime &until) {
        // A new lock-out of the same address replaces its earlier end. The timer is set again
        // next, because this one may end before the others.
        _lockedOut.insert(address, until);
        _dropEndedLockouts();
        _tellLockouts();
        emit changed();
    };
    auto *server = new FtpServer([](const QString &line) { qDebug().noquote() << line; }, std::move(callbacks),
                                 {folder}, folder.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty),
                                 port(), username(), password(), this);
    server->setLimits(_limits);
    _ftpServer = server;
    server->start();
    // Without a listening socket the receiver is of no use. It is let go through the event loop,
    // and the pointer is cleared so that nothing here calls it.
    if (!server->isListening()) {
        server->deleteLater();
        _ftpServer = nullptr;
    }
}

// Filters a copy by the present time, so callers see no ended lock-out even if the timer has not
// fired yet. One ending exactly now counts as ended.
QMap<QString, QDateTime> FtpToolController::lockedOut() const
{
    QMap<QString, QDateTime> current = _lockedOut;
    const QDateTime now = Clock::now();
    current.removeIf([&now](const auto &entry) { return entry.value() <= now; });
    return current;
}

void FtpToolController::_dropEndedLockouts()
{
    _lockedOut = lockedOut();
    if (_lockedOut.isEmpty()) {
        _lockoutEnd->stop();
        return;
    }
    // With lock-outs ending in 40 and 90 seconds, the timer is set to 40000 ms, and after that to
    // about 50000. The limit of one day, 86400000 ms, fits an int; if it cuts a longer wait short,
    // the timeout finds nothing ended and sets the timer again.
    const QDateTime first = *std::min_element(_lockedOut.cbegin(), _lockedOut.cend());
    _lockoutEnd->start(int(std::clamp<qint64>(Clock::now().msecsTo(first), 0, 24 * 3600 * 1000)));
}

// Marks the receiver as stopped before asking it to stop, so isReceiving() is false at once.
// Cameras, lock-outs and bars are cleared in onStopped. Closing the loading dialog covers a start
// that has not been answered yet.
void FtpToolController::stopServer()
{
    _isRunning = false;
    if (_ftpServer)
        _ftpServer->stop();
    _loading.close();
}

void FtpToolController::selectDirectory()
{
    if (_isRunning) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("请停止FTP服务后，再更改保存位置"));
        return;
    }
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    dialogs->openFolder(QStringLiteral("照片保存位置"), _saveDirectory, this,
                                        [this](const QString &path) {
                                            // Asked again, as the receiver may have been started
                                            // while the folder dialog was open.
                                            if (!path.isEmpty() && !_isRunning)
                                                setSaveDirectory(path);
                                        });
}

QString FtpToolController::connectionText() const
{
    return QStringLiteral("IP：") + (_ipAddress.isEmpty() ? QStringLiteral("未知") : _ipAddress)
           + QStringLiteral("\n端口：") + QString::number(port()) + QStringLiteral("\n用户名：") + username()
           + QStringLiteral("\n密码：") + password();
}

void FtpToolController::copy()
{
    if (auto *service = platform::clipboard())
        service->setText(connectionText());
    ViewUtil::showGlobalInfoBar(QStringLiteral("已复制"), {}, InfoBarSeverity::success);
}

} // namespace vantrel
