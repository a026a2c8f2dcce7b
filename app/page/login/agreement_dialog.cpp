/*
 * Shows the consent dialog and reports agreement along two paths: the button ticks the
 * controller's box, then closes the dialog with true, and that result makes the close handler run
 * the caller's callback. Closing it any other way leaves both untouched.
 */
#include "page/login/agreement_dialog.h"

#include "controller/login/login_controller.h"
#include "widget/theme.h"
#include "page/login/user_agreement.h"
#include "platform/overlay_host.h"
#include "widget/view_util.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

const QString kAgreeName = QStringLiteral("agreeButton");

CommonDialogOptions agreementDialogOptions()
{
    CommonDialogOptions options;
    options.maxWidth = 340;
    options.maxHeight = 300;
    options.title = QStringLiteral("用户协议");
    return options;
}

QWidget *buildBody()
{
    auto *body = new QWidget;
    body->setFixedWidth(340);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto *text = new QLabel(body);
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    text->setFont(Theme::font(14));
    text->setText(QStringLiteral("<span style=\"color:%1;\">为了更好地保障您的合法权益，请仔细阅读并同意以下协议</span>"
                                 "<a href=\"agreement\" style=\"color:%2; text-decoration:none;\">《用户协议》</a>")
                      .arg(Theme::text().name(), Theme::accent().name()));
    // The href is only a marker: the label hands the click to this handler, which opens the
    // agreement.
    QObject::connect(text, &QLabel::linkActivated, text, [] { UserAgreement::open(); });
    column->addWidget(text);
    auto *agree = new QPushButton(QStringLiteral("同意并继续"), body);
    agree->setObjectName(kAgreeName);
    agree->setProperty("primary", true);
    agree->setFixedHeight(45);
    agree->setCursor(Qt::PointingHandCursor);
    column->addWidget(agree);
    return body;
}

} // namespace

// The base class is constructed first and receives the body, so the button can then be found by
// its object name in the dialog's tree.
AgreementDialog::AgreementDialog(LoginController *controller, QWidget *parent)
    : CommonDialog(buildBody(), agreementDialogOptions(), parent),
      _agree(findChild<QPushButton *>(kAgreeName)), _controller(controller)
{
    connect(_agree, &QPushButton::clicked, this, [this] {
        // The controller is held weakly and may be gone by the time of the click; the dialog still
        // closes with true.
        if (_controller)
            _controller->setAgreed(true);
        if (OverlayHost *host = OverlayHost::of(this))
            host->closeDialog(this, true);
    });
}

DialogHandle AgreementDialog::open(QWidget *context, LoginController *controller, std::function<void()> agreed)
{
    MyDialogOptions options;
    // Closing without an answer gives an invalid result, which counts as no consent. An empty
    // callback is allowed.
    options.onClosed = [agreed = std::move(agreed)](const QVariant &result) {
        if (result.isValid() && result.toBool() && agreed)
            agreed();
    };
    return ViewUtil::showMyDialog(context, new AgreementDialog(controller), std::move(options));
}

} // namespace vantrel
