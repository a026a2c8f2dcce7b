/*
 * Builds the account box in one of three forms, chosen once in the constructor: an empty spacer
 * without an account, a lone avatar button when compact, or a card when wide. With a staff member
 * the card gets a second row under a divider, and the menu button moves down to it. Presses leave
 * through the callbacks in Actions, and the user menu receives the pressed button as its target.
 * Nothing is updated in place, so a changed account or width needs a new card.
 */
#include "page/home/account_card.h"

#include "widget/theme.h"
#include "widget/avatar/staff_avatar.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/chevron.h"
#include "widget/view_util.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A round button holding a view (an avatar) or drawing the chevron.
class RoundButton : public QPushButton
{
public:
    // Null content selects the chevron. Other content is reparented by the layout, so the button
    // then owns it.
    RoundButton(int diameter, QWidget *content, QWidget *parent) : QPushButton(parent), _chevron(!content)
    {
        setFixedSize(diameter, diameter);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // Half the diameter as the radius turns the square into a circle: 11px for a button of 22,
        // 16px for one of 32.
        setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: %2px; padding: 0; }"
                                     "QPushButton:hover { background: %3; }")
                          .arg(content ? QStringLiteral("transparent") : Theme::css(Theme::whiteAt(0.08)))
                          .arg(diameter / 2)
                          .arg(Theme::css(Theme::whiteAt(0.16))));
        if (content) {
            auto *layout = new QVBoxLayout(this);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(content);
            // Lets presses and hovering on the avatar reach the button underneath.
            content->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints the styled background first; the chevron goes on top of it.
        QPushButton::paintEvent(event);
        if (!_chevron)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // For a diameter of 22 the chevron's box is 8.8 wide, with 6.6 left on each side.
        const qreal side = width() * 0.4;
        Chevron::paint(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side), Qt::DownArrow,
                       Theme::text());
    }

private:
    bool _chevron;
};


// A label that cuts its text with an ellipsis to the width it is given.
class ElidingLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // The cut is worked out again at each paint, so it follows the width while text() keeps the
    // full string.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(foregroundRole()));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

QLabel *oneLine(const QString &text, int size, const QColor &colour, QWidget *parent)
{
    auto *label = new ElidingLabel(text, parent);
    Theme::styleLabel(label, size, colour);
    label->setToolTip(text);
    // With the width hint ignored, the layout may make the label narrower than its text. Otherwise
    // a long name would claim its full width and never be cut.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Presses anywhere on it run the action (the member's avatar and name).
class PressArea : public QWidget
{
public:
    PressArea(std::function<void()> action, QWidget *parent) : QWidget(parent), _action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release counts only inside the area, and an empty action is skipped.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _action)
            _action();
    }

private:
    std::function<void()> _action;
};

} // namespace

AccountCard::AccountCard(std::shared_ptr<Photog> photog, bool expanded, Actions actions, QWidget *parent)
    : QWidget(parent), _photog(std::move(photog)), _actions(std::move(actions))
{
    // Tests the member, because the parameter has been moved from. Without an account just the
    // height is reserved, and both button getters return nullptr.
    if (!_photog) {
        setFixedHeight(expanded ? 60 : 40);
        return;
    }
    if (expanded)
        _buildWide();
    else
        _buildCompact();
}

QWidget *AccountCard::studioAvatar(const Photog &photog, int diameter, QWidget *context)
{
    CachedImageOptions options;
    options.url = photog.avatar;
    // The request does not depend on the diameter: at a pixel ratio of 2, avatars of 22, 32 and 36
    // all ask for 200.
    options.requestWidth = 100 * ViewUtil::getPxRatio(context);
    options.width = diameter;
    options.height = diameter;
    options.circular = true;
    // Created without a parent, so the caller must place it in a layout or a parent that takes
    // ownership.
    auto *avatar = new CustomCachedNetworkImage(options);
    avatar->setFixedSize(diameter, diameter);
    return avatar;
}

void AccountCard::_buildCompact()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    // The compact form has room for one picture, so a staff member's avatar takes the place of the
    // studio's.
    QWidget *avatar = _photog->staff ? static_cast<QWidget *>(new StaffAvatar(*_photog->staff, 32))
                                     : studioAvatar(*_photog, 32, this);
    auto *button = new RoundButton(32, avatar, this);
    connect(button, &QPushButton::clicked, this, [this, button] {
        if (_actions.userMenu)
            _actions.userMenu(button);
    });
    layout->addWidget(button, 0, Qt::AlignHCenter);
    _menuButton = button;
}

void AccountCard::_buildWide()
{
    setFixedWidth(wideWidth - 16);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("accountCard"));
    // The name selector limits the fill to this frame; a bare style would also reach the widgets
    // inside it.
    card->setStyleSheet(QStringLiteral("#accountCard { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.05), 10)));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 10, 10);
    column->setSpacing(8);

    // Made before the rows because either of them may take it: the studio's row for the main
    // account, the member's row for staff.
    auto *menu = new RoundButton(22, nullptr, card);
    connect(menu, &QPushButton::clicked, this, [this, menu] {
        if (_actions.userMenu)
            _actions.userMenu(menu);
    });
    _menuButton = menu;

    auto *studio = new QHBoxLayout;
    studio->setSpacing(10);
    const bool staff = _photog->staff.has_value();
    // For staff the studio is secondary, with a 22 avatar and faint text of 12; alone it gets 36
    // and 14.
    studio->addWidget(studioAvatar(*_photog, staff ? 22 : 36, card));
    studio->addWidget(oneLine(_photog->nickname, staff ? 12 : 14, staff ? Theme::faintText() : Theme::text(), card), 1);
    // The main account's card ends here, which leaves _staffButton null.
    if (!staff) {
        studio->addWidget(menu);
        column->addLayout(studio);
        return;
    }
    column->addLayout(studio);
    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(Theme::fillStyle(Theme::divider()));
    column->addWidget(divider);

    auto *member = new QHBoxLayout;
    member->setSpacing(10);
    auto *press = new PressArea(_actions.staffInfo, card);
    auto *pressRow = new QHBoxLayout(press);
    pressRow->setContentsMargins(0, 0, 0, 0);
    pressRow->setSpacing(10);
    auto *staffAvatar = new StaffAvatar(*_photog->staff, 36, press);
    // The avatar and both labels let the mouse through, so the press area handles the whole row.
    staffAvatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    pressRow->addWidget(staffAvatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *nickname = oneLine(_photog->staff->nickname, 14, Theme::text(), press);
    QLabel *roles = oneLine(_photog->staff->roles, 12, Theme::faintText(), press);
    for (QLabel *label : {nickname, roles})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    names->addWidget(nickname);
    names->addWidget(roles);
    pressRow->addLayout(names, 1);
    // The press area takes the spare width, and the menu button stays outside it so that its
    // clicks do not also run staffInfo.
    member->addWidget(press, 1);
    member->addWidget(menu);
    column->addLayout(member);
    _staffButton = press;
}

} // namespace vantrel
