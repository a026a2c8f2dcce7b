/*
 * Builds the sign-in widgets and keeps them a mirror of a LoginController. Edits and clicks are
 * passed to the controller, its changed signal runs _sync, and _sync writes the controller's state
 * back into the widgets. The constructor therefore makes the widgets first, then leases the
 * controller, connects both directions and calls _sync once for the first picture. The small
 * button classes at the top paint themselves and hold only display state. The controller is
 * reached through a QPointer, so the methods that use it test it for null first.
 */
#include "page/login/login_form.h"

#include "controller/login/login_controller.h"
#include "widget/dropped_chars.h"
#include "widget/theme.h"
#include "page/login/agreement_dialog.h"
#include "page/login/select_photog_account_dialog.h"
#include "page/login/tick_mark.h"
#include "page/login/user_agreement.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "widget/chevron.h"
#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/progress_ring.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace vantrel {

namespace {

constexpr int kFormWidth = 320;
constexpr int kBoxHeight = 46;
constexpr qreal kLoginPi = 3.14159265358979323846;

// A login-type tab: its title, and under it the accent bar that grows in
// when the tab is chosen and shrinks away when the other one is.
class LoginTab : public QAbstractButton
{
public:
    LoginTab(const QString &title, QWidget *parent) : QAbstractButton(parent), _grow(new QVariantAnimation(this))
    {
        setText(title);
        QFont font = Theme::font(20);
        font.setWeight(QFont::DemiBold);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        _grow->setDuration(300);
        // Each animation step stores the bar's share, from 0 to 1, and asks for a repaint;
        // paintEvent turns the share into a length.
        connect(_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _bar = v.toReal();
            update();
        });
        // At least 100 wide because the full bar is 100 long, so a shorter title still leaves room
        // for it. The 12 extra in height make the space under the title in which the bar is drawn.
        const QSize text = fontMetrics().size(Qt::TextSingleLine, title);
        setFixedSize(qMax(text.width(), 100), text.height() + 12);
    }

    void setSelected(bool selected)
    {
        // _sync calls this on every changed signal, so a choice that stays the same must end here,
        // or each signal would start the 300 ms run again.
        if (_selected == selected)
            return;
        _selected = selected;
        // start() does nothing on a running animation, so it is stopped first. Starting from the
        // present _bar lets a quick switch turn round midway: a bar at 0.4 shrinks from 0.4 to 0
        // without jumping to full length.
        _grow->stop();
        _grow->setStartValue(_bar);
        _grow->setEndValue(selected ? 1.0 : 0.0);
        _grow->start();
        update();
    }
    bool isSelected() const { return _selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font());
        p.setPen(_selected ? QColor(255, 255, 255) : QColor(255, 255, 255, 102));
        p.drawText(QRect(0, 0, width(), height() - 10), Qt::AlignLeft | Qt::AlignVCenter, text());
        // The bar grows from the left edge: at a share of 0.5 it is 50 long.
        if (_bar > 0)
            p.fillRect(QRectF(0, height() - 2.5, 100 * _bar, 2.5), Theme::accent());
    }

private:
    QVariantAnimation *_grow;
    qreal _bar = 0;
    bool _selected = false;
};

// "+86" with a small chevron, at the left of the number box.
class PrefixButton : public QAbstractButton
{
public:
    explicit PrefixButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(64, kBoxHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(Theme::font(14));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font());
        p.setPen(Theme::text());
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // The text, a gap of 4 and the chevron of 10 are centred together: a text 30 wide starts
        // at (64 - 30 - 14) / 2 = 10. One 50 wide would come out at 0 and starts at 4 instead.
        const int left = qMax(4, (width() - textWidth - 14) / 2);
        p.drawText(QRect(left, 0, textWidth, height()), Qt::AlignVCenter, text());
        Chevron::paint(p, QRectF(left + textWidth + 4, (height() - 10) / 2.0, 10, 10), Qt::DownArrow,
                       Theme::secondaryText());
        // The divider to the number box stays 14 clear of the top and bottom, so it is 18 long in
        // the 46 high box.
        p.fillRect(QRectF(width() - 1, 14, 1, height() - 28), Theme::divider());
    }
};

// The agreement box: 16 x 16, its border white at 70 % (white while
// hovered), filled in the accent colour with a dark tick when ticked.
class AgreementBox : public QAbstractButton
{
public:
    explicit AgreementBox(QWidget *parent) : QAbstractButton(parent)
    {
        // A checkable button flips its own state on a click, so the form only has to listen to
        // toggled and pass the new state on.
        setCheckable(true);
        setFixedSize(16, 16);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt send the hover events that event() turns into repaints; without them the border
        // would not follow the pointer.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts the 1 wide border on pixel centres, which keeps it sharp and
        // wholly inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::accent());
            p.drawRoundedRect(box, 3, 3);
            TickMark::paint(p, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), QColor(0, 0, 0), 1.8);
            return;
        }
        p.setPen(QPen(underMouse() ? QColor(255, 255, 255) : QColor(255, 255, 255, 179), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 3, 3);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(event);
    }
};

// A white link text without a frame.
class LinkButton : public QAbstractButton
{
public:
    LinkButton(const QString &text, int pixelSize, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setFont(Theme::font(pixelSize));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // QAbstractButton has no size hint for its text, so a layout would have nothing to go by
    // without this.
    QSize sizeHint() const override
    {
        return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(2, 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(QColor(255, 255, 255, underMouse() ? 255 : 230));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The frame rule goes by object name, so only the outer frame gets the background. The QLineEdit
// rule reaches the box inside and makes it see-through, so that the frame's colour and round
// corners show.
QString boxStyle()
{
    return QStringLiteral("QFrame#inputBox { background: %1; border-radius: 4px; }"
                          "QLineEdit { background: transparent; border: none; color: %2; padding: 0 12px; }")
        .arg(Theme::css(Theme::surfaceRaised()), Theme::css(Theme::text()));
}

QFrame *inputFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("inputBox"));
    frame->setFixedHeight(kBoxHeight);
    frame->setStyleSheet(boxStyle());
    return frame;
}

// The pattern starts at zero digits so that the box can also be emptied; for a length of 6 it
// reads \d{0,6}.
QLineEdit *digitsBox(int maxLength, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setMaxLength(maxLength);
    DroppedChars::allowOnly(box, QRegularExpression(QStringLiteral("\\d{0,%1}").arg(maxLength)));
    box->setFont(Theme::font(14));
    box->setFixedHeight(kBoxHeight);
    box->setAttribute(Qt::WA_MacShowFocusRect, false);
    return box;
}

} // namespace

LoginForm::LoginForm(QWidget *parent) : QWidget(parent)
{
    setFixedWidth(kFormWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(37);
    _tabs[0] = new LoginTab(QStringLiteral("主账号登录"), this);
    _tabs[1] = new LoginTab(QStringLiteral("子账号登录"), this);
    tabs->addWidget(_tabs[0]);
    tabs->addWidget(_tabs[1]);
    tabs->addStretch();
    column->addLayout(tabs);
    column->addSpacing(30);
    column->addWidget(_buildMobileBox());
    column->addSpacing(24);
    column->addWidget(_buildCodeBox());
    column->addSpacing(36);

    _login = new QPushButton(this);
    _login->setProperty("primary", true);
    _login->setFixedHeight(kBoxHeight);
    _login->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own: the ring and the caption lie in a layout on it, centred
    // by the two stretches. A hidden ring takes no room, so the caption alone is centred when
    // nothing is running.
    auto *inside = new QHBoxLayout(_login);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(8);
    inside->addStretch();
    _ring = new ProgressRing(15, _login);
    _ring->hide();
    inside->addWidget(_ring);
    _loginText = Theme::label(QStringLiteral("登录"), 15, Qt::black, false, _login);
    // Lets the pointer pass through the caption to the button beneath it.
    _loginText->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(_loginText);
    inside->addStretch();
    column->addWidget(_login);
    column->addSpacing(30);
    column->addWidget(_buildAgreement());

    _lease = Registry::shared().leaseNew<LoginController>(this);
    // The lease stays a member while the code works through this QPointer, which turns null by
    // itself if the controller is deleted.
    _controller = _lease.get();
    // Lets the controller ask for a studio without knowing a widget: it hands over the list and a
    // callback, and gets back the dialog handle as a bool.
    _controller->setStudioChooser([this](const QList<PhotogSimple> &studios,
                                         std::function<void(std::optional<PhotogSimple>)> chosen) {
        return bool(SelectPhotogAccountDialog::open(this, studios, std::move(chosen)));
    });
    connect(_controller, &LoginController::changed, this, &LoginForm::_sync);
    connect(_controller, &LoginController::codeFocusRequested, this, [this] { _code->setFocus(); });
    // A click does not select the tab itself. The controller changes the type, and _sync then
    // moves the bar to the tab that matches.
    for (int type : {LoginController::mainAccount, LoginController::staffAccount})
        connect(tab(type), &QAbstractButton::clicked, this, [this, type] {
            if (_controller)
                _controller->changeLoginType(type);
        });
    // textEdited fires for the user's edits but not for setText, so what _sync writes into the
    // boxes does not come back to the controller as an edit.
    connect(_mobile, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_controller)
            _controller->setMobileNum(text);
    });
    connect(_code, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_controller)
            _controller->setCode(text);
    });
    connect(_prefix, &QAbstractButton::clicked, this, &LoginForm::openPrefixMenu);
    connect(_codeButton, &QPushButton::clicked, this, &LoginForm::requestCode);
    connect(_login, &QPushButton::clicked, this, &LoginForm::signIn);
    // Return in the code box signs in, as the button would.
    connect(_code, &QLineEdit::returnPressed, this, [this] {
        // Return does not go through the button, so its disabled state has to be tested here, or a
        // second sign-in could start while one is running.
        if (_login->isEnabled())
            signIn();
    });
    connect(_agreeBox, &QAbstractButton::toggled, this, [this](bool on) {
        if (_controller)
            _controller->setAgreed(on);
    });
    connect(_agreeLink, &QAbstractButton::clicked, this, [] { UserAgreement::open(); });
    _sync();
}

LoginForm::~LoginForm() = default;

// A type other than staffAccount gives the first tab, so the index stays within the two.
QAbstractButton *LoginForm::tab(int loginType) const
{
    return _tabs[loginType == LoginController::staffAccount ? 1 : 0];
}

// Sets _prefix and _mobile as well as returning the frame. The constructor connects them later, so
// the build methods have to run before its connect calls.
QWidget *LoginForm::_buildMobileBox()
{
    QFrame *frame = inputFrame(this);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _prefix = new PrefixButton(frame);
    row->addWidget(_prefix);
    _mobile = digitsBox(12, frame);
    // The stretch gives the number all the width the prefix leaves: 320 - 64 = 256.
    row->addWidget(_mobile, 1);
    return frame;
}

QWidget *LoginForm::_buildCodeBox()
{
    QFrame *frame = inputFrame(this);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 14, 0);
    row->setSpacing(0);
    _code = digitsBox(6, frame);
    _code->setPlaceholderText(QStringLiteral("输入短信中的验证码"));
    row->addWidget(_code, 1);
    _codeButton = new QPushButton(frame);
    _codeButton->setFlat(true);
    _codeButton->setCursor(Qt::PointingHandCursor);
    // A click on the button leaves the keyboard focus where it is, so typing can go on in the box.
    _codeButton->setFocusPolicy(Qt::NoFocus);
    _codeButton->setFont(Theme::font(14));
    _codeButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; padding: 0; }"
                                              "QPushButton:hover { color: %2; }")
                                   .arg(Theme::css(Theme::text()), Theme::css(Theme::accent())));
    row->addWidget(_codeButton);
    return frame;
}

QWidget *LoginForm::_buildAgreement()
{
    // The holder takes the fixed place in the form's column, while the row inside it is in no
    // layout and can be moved freely for the shake. A layout would put it back.
    _agreeHolder = new QWidget(this);
    _agreeHolder->setFixedHeight(22);
    _agreeRow = new QWidget(_agreeHolder);
    auto *row = new QHBoxLayout(_agreeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _agreeBox = new AgreementBox(_agreeRow);
    row->addWidget(_agreeBox);
    row->addSpacing(10);
    QLabel *text = Theme::label(QStringLiteral("已阅读并同意Vantrel"), 13, Theme::secondaryText(), false, _agreeRow);
    row->addWidget(text);
    _agreeLink = new LinkButton(QStringLiteral("《用户协议》"), 13, _agreeRow);
    row->addWidget(_agreeLink);
    // With no layout around it, the row has to take its size from its contents here;
    // _placeAgreementRow reads that height to centre it.
    _agreeRow->adjustSize();
    return _agreeHolder;
}

void LoginForm::_placeAgreementRow()
{
    const qreal t = _controller ? _controller->shakeValue() : 0;
    // Four full waves while the shake value runs from 0 to 1, up to 10 pixels each way, and back
    // in place at both ends. A value of 0.0625 gives sin(pi / 2) * 10 = 10, 0.125 gives 0 and
    // 0.1875 gives -10.
    const int shift = int(std::lround(std::sin(8 * kLoginPi * t) * 10));
    _agreeRow->move(shift, (_agreeHolder->height() - _agreeRow->height()) / 2);
}

void LoginForm::_sync()
{
    if (!_controller)
        return;
    const LoginController &c = *_controller;
    for (int type : {LoginController::mainAccount, LoginController::staffAccount})
        static_cast<LoginTab *>(tab(type))->setSelected(c.loginType() == type);
    _mobile->setPlaceholderText(c.loginType() == LoginController::mainAccount
                                    ? QStringLiteral("输入手机号直接登录（无需注册）")
                                    : QStringLiteral("输入手机号直接登录"));
    // Setting a text moves the cursor to the end, which would disturb an edit in the middle of the
    // number, so the box is written only when the controller holds something else.
    if (_mobile->text() != c.mobileNum())
        _mobile->setText(c.mobileNum());
    if (_code->text() != c.code())
        _code->setText(c.code());
    _prefix->setText(QStringLiteral("+") + c.mobileNumPrefix());
    _prefix->update();
    // Sending comes before the countdown if both should hold. With 12 seconds left the button
    // reads 12秒后获取.
    if (c.isSendingCode())
        _codeButton->setText(QStringLiteral("发送中"));
    else if (c.isCountingDown())
        _codeButton->setText(QString::number(c.countdown()) + QStringLiteral("秒后获取"));
    else
        _codeButton->setText(QStringLiteral("获取验证码"));
    _login->setEnabled(!c.isLoggingIn());
    _ring->setVisible(c.isLoggingIn());
    // The caption is a label and not the button's text, so it has to be greyed by hand along with
    // the button.
    Theme::styleLabel(_loginText, 15, c.isLoggingIn() ? Theme::disabledText() : QColor(Qt::black));
    if (_agreeBox->isChecked() != c.isAgreed()) {
        // setChecked would emit toggled and so call setAgreed from within an update that came from
        // the controller; the blocker keeps the flow one way.
        const QSignalBlocker quiet(_agreeBox);
        _agreeBox->setChecked(c.isAgreed());
    }
    _placeAgreementRow();
}

void LoginForm::requestCode()
{
    if (!_controller)
        return;
    if (_controller->isAgreed()) {
        _controller->getValidateCode();
        return;
    }
    // The callback holds a guarded pointer and not the form, so it does nothing if the controller
    // is gone by the time it runs.
    QPointer<LoginController> controller = _controller;
    AgreementDialog::open(this, _controller, [controller] {
        if (controller)
            controller->getValidateCode();
    });
}

void LoginForm::signIn()
{
    if (!_controller)
        return;
    // The answer may come after the form is gone, so the callback holds a guarded pointer. A
    // failed sign-in, or a form that is deleted or hidden by then, leaves the router alone.
    QPointer<LoginForm> self(this);
    _controller->login([self](bool signedIn) {
        if (!signedIn || !self || !self->isVisible())
            return;
        Router *router = Router::shared();
        if (!router)
            return;
        // Pops all that can be popped before the last page is replaced, so no earlier page is left
        // under home. Only the router is used from here on, as the form may go away with its page.
        while (router->canPop())
            router->pop();
        router->replace(QStringLiteral("home"));
    });
}

QList<MenuFlyoutItem> LoginForm::prefixMenuItems() const
{
    QList<MenuFlyoutItem> items;
    if (!_controller)
        return items;
    for (const MobileNumPrefix &entry : _controller->prefixList()) {
        // The action can run long after this loop, so it keeps its own copy of the prefix and a
        // guarded pointer to the controller.
        MenuFlyoutItem item = MenuFlyoutItem::entry(
            QStringLiteral("+%1（%2）").arg(entry.prefix, entry.name), [controller = _controller, prefix = entry.prefix] {
                if (controller)
                    controller->setMobileNumPrefix(prefix);
            });
        item.selected = entry.prefix == _controller->mobileNumPrefix();
        items.append(item);
    }
    return items;
}

void LoginForm::openPrefixMenu()
{
    if (!_controller)
        return;
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomLeft;
    options.distance = 6;
    options.animated = true;
    // The entries are built anew for each opening, so the mark follows the prefix chosen at that
    // moment.
    MenuFlyout::open(_prefix, prefixMenuItems(), options);
}

void LoginForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show sets the focus; a later one, such as after the window was minimised,
    // leaves it where the user had it.
    if (!_focusedOnce) {
        _focusedOnce = true;
        _mobile->setFocus();
    }
}

} // namespace vantrel
