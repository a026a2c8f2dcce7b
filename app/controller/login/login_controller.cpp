/*
 * Drives the login form: it keeps the typed values and progress flags, talks to the login service
 * and tells the views to read again through one signal. A text-message code is requested first and
 * starts a countdown; the sign-in then sends number, code and prefix. The main account signs in
 * directly, while a staff member's studios are read first and one is picked. Both ways meet in one
 * handler, which stores the account before permissions are loaded and success is reported. The
 * callbacks share the busy flags, so a path that ends without a sign-in has to reset them.
 */
#include "controller/login/login_controller.h"

#include "controller/main/main_controller.h"
#include "model/json_reader.h"
#include "platform/key_value_store.h"
#include "platform/registry.h"
#include "service/api_session.h"
#include "service/login_service.h"
#include "utils/common_util.h"
#include "widget/view_util.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantAnimation>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// The one prefix whose numbers get a format check; it is also the initial prefix of the
// controller.
const QString kMainland = QStringLiteral("86");

// Remembered values must outlive a crash: each change is saved at once.
void remember(StoredKey key, nlohmann::ordered_json value)
{
    // Without a store nothing is remembered, and the caller carries on as usual.
    KeyValueStore *store = KeyValueStore::shared();
    if (!store)
        return;
    store->setValue(key, std::move(value));
    store->save();
}

} // namespace

LoginController::LoginController(QWidget *context, QObject *parent)
    : Controller(parent), _context(context), _shake(new QVariantAnimation(this)),
      _prefixList(MobileNumPrefix::builtIn())
{
    _countdownTimer.setInterval(1000);
    connect(&_countdownTimer, &QTimer::timeout, this, &LoginController::_tick);
    _shake->setStartValue(0.0);
    _shake->setEndValue(1.0);
    _shake->setDuration(500);
    // Each animation step counts as a change, so views repaint by reading shakeValue() again.
    connect(_shake, &QVariantAnimation::valueChanged, this, &LoginController::changed);
}

LoginController::~LoginController() = default;

LoginController *LoginController::find()
{
    return Registry::shared().find<LoginController>();
}

void LoginController::onInit()
{
    // The shake ends back at rest.
    connect(_shake, &QVariantAnimation::finished, this, [this] {
        // A finished animation stays at its end value of 1.0; going back to time 0 makes
        // shakeValue() return 0.
        _shake->setCurrentTime(0);
        emit changed();
    });
    if (KeyValueStore *store = KeyValueStore::shared()) {
        if (store->contains(StoredKeys::lastLoginMobileNum))
            _mobileNum = store->stringValue(StoredKeys::lastLoginMobileNum);
        // An empty stored prefix is skipped and the default stays. With the same check in
        // setMobileNumPrefix(), the prefix is never empty.
        if (const QString prefix = store->stringValue(StoredKeys::lastLoginMobileNumPrefix); !prefix.isEmpty())
            _mobileNumPrefix = prefix;
    }
    connect(&ApiSession::shared(), &ApiSession::permissionNoticeRequested, this,
            &LoginController::showNoPermissionTips);
    // The built-in list from the constructor serves until this answer arrives.
    loadPrefixList();
    emit changed();
}

void LoginController::onReady()
{
    // Just a stored staff type selects the staff login; a missing, unreadable or different value
    // falls back to the main account.
    int type = mainAccount;
    if (KeyValueStore *store = KeyValueStore::shared()) {
        const auto stored = store->value(StoredKeys::lastLoginType);
        if (JsonReader::wholeNumber(stored) == staffAccount)
            type = staffAccount;
    }
    changeLoginType(type);
}

void LoginController::onClose()
{
    // Neither the countdown nor the shake may go on emitting changes once the page is closed.
    _countdownTimer.stop();
    _shake->stop();
}

void LoginController::changeLoginType(int type)
{
    // Any value other than the staff type becomes the main account, so 7 is stored as 1 and the
    // field holds one of the two types.
    _loginType = type == staffAccount ? staffAccount : mainAccount;
    emit changed();
}

void LoginController::setAgreed(bool agreed)
{
    if (_isAgreed == agreed)
        return;
    _isAgreed = agreed;
    emit changed();
}

void LoginController::setMobileNum(const QString &text)
{
    // An unchanged text emits nothing, so a view that writes its box back when told of a change
    // does not start an endless loop.
    if (_mobileNum == text)
        return;
    _mobileNum = text;
    emit changed();
}

void LoginController::setCode(const QString &text)
{
    if (_code == text)
        return;
    _code = text;
    emit changed();
}

void LoginController::setMobileNumPrefix(const QString &prefix)
{
    if (prefix.isEmpty() || _mobileNumPrefix == prefix)
        return;
    _mobileNumPrefix = prefix;
    emit changed();
}

qreal LoginController::shakeValue() const
{
    return _shake->currentValue().toReal();
}

bool LoginController::_checkNumber(bool errorWhenEmpty)
{
    // Both the code request and the sign-in come through here. An empty number is a warning for
    // the first and an error for the second.
    if (_mobileNum.isEmpty()) {
        if (errorWhenEmpty)
            _error({}, QStringLiteral("请填写手机号码"));
        else
            _warn(QStringLiteral("请填写手机号码"));
        return false;
    }
    // With prefix 86 the number must pass the format check; with another prefix any text that is
    // not empty goes to the backend.
    if (_mobileNumPrefix == kMainland && !CommonUtil::isValidMobileNum(_mobileNum)) {
        _warn(QStringLiteral("无效的手机号码"));
        return false;
    }
    return true;
}

void LoginController::getValidateCode()
{
    if (!_checkNumber(false))
        return;
    // The number is saved before the busy check, so it is remembered even when no new code is
    // requested.
    remember(StoredKeys::lastLoginMobileNum, _mobileNum.toStdString());
    remember(StoredKeys::lastLoginMobileNumPrefix, _mobileNumPrefix.toStdString());
    // A second request while one is on its way would void the first code
    // the user may already be typing.
    if (_isCountingDown || _isSendingCode)
        return;
    // Set before the request starts, so that a second click already meets the check above;
    // _onCodeRequested() clears it.
    _isSendingCode = true;
    emit changed();
    auto answered = [this](const Written<NoData> &written) { _onCodeRequested(written.ending); };
    if (_loginType == staffAccount)
        LoginService().getStaffCode(_mobileNum, _mobileNumPrefix, this, answered);
    else
        LoginService().getCode(_mobileNum, _mobileNumPrefix, this, answered);
}

void LoginController::_onCodeRequested(WriteEnding ending)
{
    // Cleared for all endings; left set, it would make getValidateCode() return early from then
    // on.
    _isSendingCode = false;
    switch (ending) {
    case WriteEnding::Done:
    case WriteEnding::Settled:
    // The answer was lost: a code may be on its way (the runner says so), and
    // a new request at once would void it.
    case WriteEnding::StillUnknown:
        break;
    case WriteEnding::Refused:
    case WriteEnding::NotArrived:
        // The runner showed the backend's message.
        emit changed();
        return;
    }
    // Restarting gives the first step its full interval. The fields are complete before the
    // signals go out, so views read 60 and a running countdown together.
    _countdownTimer.stop();
    _countdown = countdownSeconds;
    _countdownTimer.start();
    _isCountingDown = true;
    emit codeFocusRequested();
    emit changed();
}

void LoginController::_tick()
{
    // From 60, the 60th tick brings the number to 0 and the 61st ends the countdown and restores
    // 60 for the next one. The end is therefore a step of its own, during which 0 is shown.
    if (_countdown < 1) {
        _countdownTimer.stop();
        _isCountingDown = false;
        _countdown = countdownSeconds;
    } else {
        --_countdown;
    }
    emit changed();
}

void LoginController::login(std::function<void(bool)> done)
{
    // `done` is optional; this wrapper lets the paths below call it without checking.
    auto answer = [done](bool signedIn) {
        if (done)
            done(signedIn);
    };
    // The login type is remembered at the attempt, whether or not it succeeds.
    remember(StoredKeys::lastLoginType, _loginType);
    // A second call during a running sign-in is answered with false and leaves the first one and
    // its flag untouched.
    if (_isLoggingIn)
        return answer(false);
    if (!_checkNumber(true))
        return answer(false);
    if (_code.isEmpty()) {
        _error({}, QStringLiteral("请填写验证码"));
        return answer(false);
    }
    if (!_isAgreed) {
        // Stopping first makes a shake that is still running begin again, because starting a
        // running animation does nothing. The shake is the whole feedback here; no bar is shown.
        _shake->stop();
        _shake->start();
        return answer(false);
    }
    // From here on the answers arrive later, so a failing path must clear this flag before it
    // calls `done`.
    _isLoggingIn = true;
    emit changed();
    if (_loginType == staffAccount) {
        _loginStaff(answer);
        return;
    }
    LoginService().loginByCode(_mobileNum, _code, _mobileNumPrefix, this,
                               [this, answer](const Written<Photog> &written) { _onSignedIn(written, answer); });
}

void LoginController::_loginStaff(std::function<void(bool)> done)
{
    // The first of two steps: number and code yield the studios, and _loginStaffTo() then signs in
    // to one of them with a second request.
    LoginService().getPhotogByStaff(
        _mobileNum, _code, _mobileNumPrefix, this,
        [this, done](const Result<QList<PhotogSimple>> &result, const CallStatus &status) {
            if (!status.ok())
                return _signInFailed(status.message, done);
            // An answer without data is treated like an empty list: the account does not exist.
            const QList<PhotogSimple> studios = result.data.value_or(QList<PhotogSimple>());
            if (studios.isEmpty()) {
                _isLoggingIn = false;
                emit changed();
                _error({}, QStringLiteral("账号不存在"));
                return done(false);
            }
            // A single studio leaves nothing to choose, so the question is skipped.
            if (studios.size() == 1)
                return _loginStaffTo(studios.first().id, done);
            _chooseStudio(studios, done);
        });
}

void LoginController::_chooseStudio(const QList<PhotogSimple> &studios, std::function<void(bool)> done)
{
    auto notChosen = [this, done] {
        _isLoggingIn = false;
        emit changed();
        done(false);
    };
    // With the form hidden or no chooser set nobody can answer, so the sign-in ends here and the
    // code stays in its box.
    if (!_isShown() || !_studioChooser)
        return notChosen();
    // The chooser may answer after the controller is gone. `self` is tested before `notChosen` is
    // used, because that one holds a plain `this`.
    QPointer<LoginController> self(this);
    const bool asked = _studioChooser(studios, [self, done, notChosen](std::optional<PhotogSimple> chosen) {
        if (!self)
            return;
        // A form hidden in the meantime counts as no choice, even if a studio was picked.
        if (!chosen || !self->_isShown())
            return notChosen();
        self->_loginStaffTo(chosen->id, done);
    });
    // When the question could not be asked no answer will follow, so the attempt is ended here.
    if (!asked)
        notChosen();
}

void LoginController::_loginStaffTo(qint64 gid, std::function<void(bool)> done)
{
    LoginService().loginStaffByCode(gid, _mobileNum, _code, _mobileNumPrefix, this,
                                    [this, done](const Written<Photog> &written) { _onSignedIn(written, done); });
}

void LoginController::_onSignedIn(const Written<Photog> &written, std::function<void(bool)> done)
{
    // Both login types end here, and only Done goes on past the switch.
    switch (written.ending) {
    case WriteEnding::Done:
        break;
    case WriteEnding::Refused:
    case WriteEnding::NotArrived:
        // The runner showed the backend's message ("验证码错误"): the code is
        // typed again.
        return _signInEnded(true, done);
    case WriteEnding::Settled:
    case WriteEnding::StillUnknown:
        // No account arrived, and the code may have been used up: the code
        // stays for one more try, and a new one may be asked for at once.
        _countdownTimer.stop();
        _isCountingDown = false;
        _countdown = countdownSeconds;
        return _signInEnded(false, done);
    }
    // A finished write that carries no account cannot be stored, so it is a failure with a message
    // of its own.
    if (!written.value)
        return _signInFailed(QStringLiteral("未知错误"), done);
    auto account = std::make_shared<Photog>(*written.value);
    ApiSession::shared().storeAccount(account, this, [this, done](bool stored) {
        if (!stored) {
            // Half a sign-in (record without its token, or the reverse) would
            // leave the next start signed in without a session: undo it.
            ApiSession::shared().removeAccount(this, {});
            _isLoggingIn = false;
            emit changed();
            _error(QStringLiteral("登录失败："), notStoredText());
            return done(false);
        }
        auto finish = [this, done] {
            emit changed();
            done(true);
        };
        // Permissions come after storing because setPermissions() reads the account from the
        // session. `done` waits for them, so whatever it opens finds the menu ready. Without a
        // main controller it runs at once.
        if (MainController *main = MainController::find())
            main->setPermissions(this, finish);
        else
            finish();
    });
}

QString LoginController::notStoredText()
{
    // A data folder that cannot be written keeps no sign-in: retrying does
    // not help until the folder can be written.
    const KeyValueStore *store = KeyValueStore::shared();
    // Only a store that reports failing writes leads to the text naming the folder; a missing
    // store gets the generic one.
    if (store && store->isFailing())
        return QStringLiteral("数据文件夹无法写入，登录信息无法保存。请检查该文件夹的权限后重新登录：%1")
            .arg(QDir::toNativeSeparators(QFileInfo(store->filePath()).absolutePath()));
    return QStringLiteral("无法保存登录信息，请重试");
}

void LoginController::_signInFailed(const QString &message, std::function<void(bool)> done)
{
    _error({}, message);
    _signInEnded(true, done);
}

void LoginController::_signInEnded(bool clearCode, std::function<void(bool)> done)
{
    // The code is cleared when it has to be typed again and kept when one more try with it makes
    // sense.
    if (clearCode)
        _code.clear();
    _isLoggingIn = false;
    // Views hear of the end before `done` runs, so the form is usable again by then.
    emit changed();
    done(false);
}

void LoginController::loadPrefixList()
{
    LoginService().getMobileNumPrefixList(this, [this](const QList<MobileNumPrefix> &list, const CallStatus &) {
        // An empty list, as after a failed read, keeps the current one, so the user still has
        // prefixes to choose from.
        if (list.isEmpty())
            return;
        _prefixList = list;
        emit changed();
    });
}

void LoginController::showNoPermissionTips()
{
    if (!_isShown())
        return;
    ViewUtil::showInfoBar(_context, QStringLiteral("权限发生变更，请重新登录"), {}, InfoBarSeverity::warning, 5);
}

void LoginController::showSignOutReason(const QString &reason)
{
    // This needs just an existing form, not a visible one, unlike the other notices here, so a
    // reason given before the form is on screen is not dropped.
    if (_context)
        ViewUtil::showInfoBar(_context, QStringLiteral("已退出登录"), reason, InfoBarSeverity::warning, 0);
}

void LoginController::_warn(const QString &content)
{
    // Messages for a hidden or destroyed form are dropped, since late answers can arrive after the
    // user has left it.
    if (_isShown())
        ViewUtil::showInfoBar(_context, {}, content, InfoBarSeverity::warning);
}

void LoginController::_error(const QString &title, const QString &content)
{
    if (_isShown())
        ViewUtil::showInfoBar(_context, title, content, InfoBarSeverity::error);
}

bool LoginController::_isShown() const
{
    // The guarded pointer is null once the form is destroyed. A widget inside a hidden parent is
    // not visible either.
    return _context && _context->isVisible();
}

} // namespace vantrel
