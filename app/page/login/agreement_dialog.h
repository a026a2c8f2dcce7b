#pragma once

#include "widget/common_dialog.h"
#include "widget/dialog_handle.h"

#include <QPointer>

#include <functional>

class QPushButton;

namespace vantrel {

class LoginController;

// Asks for consent to the user agreement before a code is requested.
// "同意并继续" ticks the agreement box and closes the dialog with true; its
// own close button closes it without an answer.
class AgreementDialog : public CommonDialog
{
    Q_OBJECT
public:
    explicit AgreementDialog(LoginController *controller, QWidget *parent = nullptr);

    // Opens it over the context's page; `agreed` runs only when the user agreed.
    static DialogHandle open(QWidget *context, LoginController *controller, std::function<void()> agreed);

    QPushButton *agreeButton() const { return _agree; }

private:
    QPushButton *_agree;
    QPointer<LoginController> _controller;
};

} // namespace vantrel
