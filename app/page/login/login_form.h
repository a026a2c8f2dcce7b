#pragma once

#include "controller/login/login_controller.h"
#include "platform/registry.h"
#include "widget/flyout/menu_flyout.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel {

class ProgressRing;

// The sign-in form, 320 wide: the two login-type tabs, the number box with
// its prefix menu, the code box with its send button, the sign-in button and
// the agreement row. It creates and registers the page's LoginController and
// shows what the controller holds.
class LoginForm : public QWidget
{
    Q_OBJECT
public:
    explicit LoginForm(QWidget *parent = nullptr);
    ~LoginForm() override;

    LoginController *controller() const { return _controller; }

    QAbstractButton *tab(int loginType) const;
    QAbstractButton *prefixButton() const { return _prefix; }
    QLineEdit *mobileBox() const { return _mobile; }
    QLineEdit *codeBox() const { return _code; }
    QPushButton *codeButton() const { return _codeButton; }
    QPushButton *loginButton() const { return _login; }
    ProgressRing *loginRing() const { return _ring; }
    QAbstractButton *agreementBox() const { return _agreeBox; }
    QAbstractButton *agreementLink() const { return _agreeLink; }
    QWidget *agreementRow() const { return _agreeRow; }

    // What a click on the code button and on the sign-in button do.
    void requestCode();
    void signIn();
    // Opens the prefix menu below its button: one entry per prefix, the
    // chosen one marked.
    void openPrefixMenu();
    QList<MenuFlyoutItem> prefixMenuItems() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_buildMobileBox();
    QWidget *_buildCodeBox();
    QWidget *_buildAgreement();
    void _sync();
    void _placeAgreementRow();

    // The form's controller: a later login page's form takes the place over,
    // and this one then leaves it alone.
    Lease<LoginController> _lease;
    QPointer<LoginController> _controller;
    QAbstractButton *_tabs[2] = {nullptr, nullptr};
    QAbstractButton *_prefix = nullptr;
    QLineEdit *_mobile = nullptr;
    QLineEdit *_code = nullptr;
    QPushButton *_codeButton = nullptr;
    QPushButton *_login = nullptr;
    ProgressRing *_ring = nullptr;
    QLabel *_loginText = nullptr;
    QWidget *_agreeHolder = nullptr;
    QWidget *_agreeRow = nullptr;
    QAbstractButton *_agreeBox = nullptr;
    QAbstractButton *_agreeLink = nullptr;
    bool _focusedOnce = false;
};

} // namespace vantrel
