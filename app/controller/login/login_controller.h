#pragma once

#include "model/mobile_num_prefix.h"
#include "model/photog.h"
#include "model/photog_simple.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/result.h"
#include "service/write.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <memory>

class QVariantAnimation;

namespace vantrel {

// The state of the login page and the sign-in by text-message code, as the
// studio's main account (login type 1) or as a staff member (login type 2).
// A staff number that belongs to several studios chooses one first. The
// last number, prefix and login type are remembered for the next start.
//
// The login form creates it with its own widget as context and registers
// it; the window's close confirmation looks it up for its context.
class LoginController : public Controller
{
    Q_OBJECT
public:
    static constexpr int mainAccount = 1;
    static constexpr int staffAccount = 2;
    static constexpr int countdownSeconds = 60;

    explicit LoginController(QWidget *context, QObject *parent = nullptr);
    ~LoginController() override;

    // The registered one, or nullptr while no login page is shown.
    static LoginController *find();
    // Why a sign-in the backend accepted could not be kept: a data folder
    // that cannot be written (named, with what to do), or the generic
    // "无法保存登录信息，请重试".
    static QString notStoredText();

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // The login form; nullptr once it is gone.
    QWidget *context() const { return _context; }

    // Asks the user to choose one of the studios a staff member works for,
    // answering once with the chosen one or nothing; false when it could not
    // ask. The page that shows the form sets it; without it nothing is chosen.
    using StudioChooser = std::function<bool(const QList<PhotogSimple> &studios,
                                             std::function<void(std::optional<PhotogSimple>)> chosen)>;
    void setStudioChooser(StudioChooser chooser) { _studioChooser = std::move(chooser); }

    int loginType() const { return _loginType; }
    void changeLoginType(int type);

    bool isCountingDown() const { return _isCountingDown; }
    bool isSendingCode() const { return _isSendingCode; }
    bool isLoggingIn() const { return _isLoggingIn; }
    int countdown() const { return _countdown; }

    bool isAgreed() const { return _isAgreed; }
    void setAgreed(bool agreed);

    // The texts of the number and code boxes.
    QString mobileNum() const { return _mobileNum; }
    void setMobileNum(const QString &text);
    QString code() const { return _code; }
    void setCode(const QString &text);

    const QList<MobileNumPrefix> &prefixList() const { return _prefixList; }
    QString mobileNumPrefix() const { return _mobileNumPrefix; }
    void setMobileNumPrefix(const QString &prefix);

    // The agreement row's shake: runs from 0 to 1 in 500 ms, then rests at 0.
    QVariantAnimation *shakeAnimation() const { return _shake; }
    qreal shakeValue() const;

    // Asks the backend to text a code to the number, then counts down.
    void getValidateCode();
    // Signs in; `done` gets true once the account is stored and the
    // permissions are set (never after the controller is gone).
    void login(std::function<void(bool signedIn)> done = {});
    void loadPrefixList();
    // The warning after a sign-out caused by changed permissions.
    void showNoPermissionTips();
    // Why the application signed the user out (a failed read of the account,
    // not a wrong code); the warning stays until the user signs in or closes it.
    void showSignOutReason(const QString &reason);

    // How long one countdown step takes (1 s; tests shorten it).
    void setCountdownTickInterval(int milliseconds) { _countdownTimer.setInterval(milliseconds); }
    bool isCountdownTimerActive() const { return _countdownTimer.isActive(); }

signals:
    // Any field changed: the views read what they show again.
    void changed();
    // The code was sent: the code box takes the focus.
    void codeFocusRequested();

private:
    bool _checkNumber(bool errorWhenEmpty);
    void _rememberNumber();
    void _rememberLoginType();
    void _onCodeRequested(WriteEnding ending);
    void _tick();
    void _loginStaff(std::function<void(bool)> done);
    void _chooseStudio(const QList<PhotogSimple> &studios, std::function<void(bool)> done);
    void _loginStaffTo(qint64 gid, std::function<void(bool)> done);
    void _onSignedIn(const Written<Photog> &written, std::function<void(bool)> done);
    // A failure told here (the write's own are told by the runner).
    void _signInFailed(const QString &message, std::function<void(bool)> done);
    void _signInEnded(bool clearCode, std::function<void(bool)> done);
    void _warn(const QString &content);
    void _error(const QString &title, const QString &content);
    bool _isShown() const;

    QPointer<QWidget> _context;
    StudioChooser _studioChooser;
    int _loginType = mainAccount;
    bool _isCountingDown = false;
    bool _isSendingCode = false;
    bool _isAgreed = false;
    bool _isLoggingIn = false;
    int _countdown = countdownSeconds;
    QString _mobileNum;
    QString _code;
    QTimer _countdownTimer;
    QVariantAnimation *_shake;
    QList<MobileNumPrefix> _prefixList;
    QString _mobileNumPrefix = QStringLiteral("86");
};

} // namespace vantrel
