#pragma once

#include "platform/event_bus.h"
#include "model/auth_applyment.h"
#include "model/photog.h"
#include "model/photog_mp.h"
#include "model/version.h"
#include "platform/controller.h"
#include "service/call_status.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace vantrel {

// The signed-in studio's state while the home page is shown: the account as
// the backend last gave it, storage figures, project count, merchant
// application, mini-program message setting and the latest version. Owns
// the live-notice link and performs sign-out. Its context is the home page,
// on which global info bars and dialogs appear.
class HomeController : public Controller
{
    Q_OBJECT
public:
    // The delays and periods of the controller; tests shorten them before
    // the controller is registered.
    struct Timing
    {
        int pingMs = 2000;            // "ping" while the link is open
        int reconnectMs = 2000;       // a new link after a failed one
        int versionReloadMs = 300000; // the latest version read again
        int uploadOverlayMs = 2000;   // the task-centre tab after the page is ready
    };

    HomeController(QWidget *context, int index, QObject *parent = nullptr);
    ~HomeController() override;

    // The registered one, or nullptr when nobody is signed in.
    static HomeController *find();

    void setTiming(const Timing &timing) { _timing = timing; }
    const Timing &timing() const { return _timing; }

    void onInit() override;
    void onReady() override;
    void onClose() override;

    QWidget *context() const { return _context; }

    int index() const { return _index; }
    void changeIndex(int index);

    const std::shared_ptr<Photog> &photog() const { return _photog; }
    // The last read of the account failed: the record held is the one read
    // before, and its figures (balances) may be stale.
    bool accountReadFailed() const { return _accountReadFailed; }
    // How the last read of the account failed (its reason for the screen).
    const CallStatus &accountReadStatus() const { return _accountReadStatus; }
    qint64 storage() const { return _storage; }
    qint64 storageUsed() const { return _storageUsed; }
    const std::optional<PhotogMp> &photogMp() const { return _photogMp; }
    const std::optional<Version> &version() const { return _version; }
    // True when the latest is known, the running build is readable and
    // lower than the latest's build number.
    static bool isNewer(std::optional<qint64> running, const std::optional<Version> &latest);
    // The same for the build this run stored at start and the latest read.
    bool hasNewerVersion() const;
    const std::optional<AuthApplyment> &authApplyment() const { return _authApplyment; }
    // The project count; none until a read answered.
    std::optional<int> projectCount() const { return _projectCount; }
    // The status of the last read of each of these when it failed; none
    // once one answered. A failed read keeps what was read before: with
    // nothing read, the record's absence means "not known", never "not
    // certified", "not bound" or 0.
    const std::optional<CallStatus> &authFailure() const { return _authFailure; }
    const std::optional<CallStatus> &mpFailure() const { return _mpFailure; }
    const std::optional<CallStatus> &projectCountFailure() const { return _projectCountFailure; }

    bool isDrawerOpen() const { return _isDrawerOpen; }
    bool isDrawerExpanded() const { return _isDrawerExpanded; }
    void setDrawerOpen(bool open);
    void setDrawerExpanded(bool expanded);
    // Both flags from "isHomeDrawerOpen" (true when missing).
    void initDrawerOpen();

    // Reads the account; a first read that fails ends the sign-in, a later
    // one keeps what was read. Each successful read opens the live link
    // unless it is open. `done` gets whether a record arrived.
    void loadPhotog(std::function<void(bool ok)> done = {});
    void loadProjectCount();
    void loadAuthStatus();
    void loadMp();
    // Switches the reminders through the official account; "已开启" or
    // "已关闭" when the backend answered it did. Every switch that reached
    // the backend has the record read again ("mpUpdated").
    static void switchMessages(bool on, QObject *context);
    void loadVersion();
    // Reads the latest version; opens the version dialog when it is newer
    // than the running build, else (unless silent) says it is the latest.
    void checkVersion(bool silent);
    // Selects the income pane from a dialog over the home page, when the
    // navigation has one.
    void toWallet();
    // Closes the link, removes the stored account, shows the login page
    // alone and removes this controller. A reason is told on the login page.
    void logout(const QString &reason = {});

    // The live link to the backend: "connect" once open, "ping" every 2 s,
    // a new link 2 s after a failure unless it was closed here.
    void connectWebSocket();
    void closeWebSocket();
    void onWsMessage(const QString &text);
    bool isWebSocketOpen() const { return _ws != nullptr; }
    bool isReconnectPending() const { return _reconnectTimer.isActive(); }
    bool isManualClose() const { return _isManualClose; }
    bool isVersionReloadRunning() const { return _versionTimer.isActive(); }
    // A newer build is out (the version check or the live link said so).
    void announceNewVersion() { emit newVersionAvailable(); }

signals:
    // Any field changed; views read what they show again.
    void changed();
    void storageChanged();
    // The page opens the version dialog.
    void newVersionAvailable();
    // A while after the page is ready: the page shows the task centre's tab.
    void uploadOverlayDue();

private:
    void _readAccount(std::function<void(std::optional<Photog>, const CallStatus &)> then);
    void _setStorage(const Photog &account);
    void _readVersion(std::function<void()> then);
    void _onWsFrame(const QString &text);
    void _onWsFailure(bool error);
    void _dropSocket();

    QPointer<QWidget> _context;
    int _index = 0;
    Timing _timing;
    std::shared_ptr<Photog> _photog;
    bool _accountReadFailed = false;
    CallStatus _accountReadStatus = CallStatus::done();
    qint64 _storage = 0;
    qint64 _storageUsed = 0;
    std::optional<PhotogMp> _photogMp;
    std::optional<Version> _version;
    std::optional<AuthApplyment> _authApplyment;
    std::optional<int> _projectCount;
    std::optional<CallStatus> _authFailure;
    std::optional<CallStatus> _mpFailure;
    std::optional<CallStatus> _projectCountFailure;
    bool _isDrawerOpen = true;
    bool _isDrawerExpanded = true;

    std::vector<EventBus::ListenerId> _listeners;
    QTimer _versionTimer;
    bool _uploadOverlayScheduled = false;
    bool _loggingOut = false;
    QString _logoutReason;

    QWebSocket *_ws = nullptr;
    QTimer _pingTimer;
    QTimer _reconnectTimer;
    bool _isManualClose = false;
};

} // namespace vantrel
