#pragma once

#include "model/auth_applyment.h"
#include "model/photog.h"
#include "model/photog_mp.h"
#include "model/version.h"
#include "platform/controller.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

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
    HomeController(QWidget *context, int index, QObject *parent = nullptr);
    ~HomeController() override;

    // The registered one, or nullptr when nobody is signed in.
    static HomeController *find();

    void onInit() override;
    void onReady() override;
    void onClose() override;

    QWidget *context() const { return _context; }

    int index() const { return _index; }
    void changeIndex(int index);

    const std::shared_ptr<Photog> &photog() const { return _photog; }
    qint64 storage() const { return _storage; }
    qint64 storageUsed() const { return _storageUsed; }
    const std::optional<PhotogMp> &photogMp() const { return _photogMp; }
    const std::optional<Version> &version() const { return _version; }
    const std::optional<AuthApplyment> &authApplyment() const { return _authApplyment; }
    int projectCount() const { return _projectCount; }

    bool isDrawerOpen() const { return _isDrawerOpen; }
    bool isDrawerExpanded() const { return _isDrawerExpanded; }
    void setDrawerOpen(bool open);
    void setDrawerExpanded(bool expanded);
    void initDrawerOpen();

    void loadPhotog();
    void loadProjectCount();
    void loadAuthStatus();
    void loadMp();
    void loadVersion();
    void checkVersion(bool silent);
    void toWallet();
    void logout();

    void connectWebSocket();
    void closeWebSocket();
    void onWsMessage(const QString &text);

signals:
    // Any field changed; views read what they show again.
    void changed();
    void storageChanged();

private:
    QPointer<QWidget> _context;
    int _index = 0;
    std::shared_ptr<Photog> _photog;
    qint64 _storage = 0;
    qint64 _storageUsed = 0;
    std::optional<PhotogMp> _photogMp;
    std::optional<Version> _version;
    std::optional<AuthApplyment> _authApplyment;
    int _projectCount = 0;
    bool _isDrawerOpen = true;
    bool _isDrawerExpanded = true;
};

} // namespace vantrel
