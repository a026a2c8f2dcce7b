/*
 * Draws a title with a chevron beside it and opens a menu flyout on click. Press, move and release
 * drive the chevron through _slide(), whose animation writes _shift and repaints; the click goes
 * to open(), which builds a new menu from _items each time. The flyout is held by a QPointer, so
 * menu() gives null and isOpen() false once it is deleted.
 */
#include "widget/my_drop_down_button.h"

#include "widget/theme.h"
#include "widget/chevron.h"
#include "widget/flyout/flyout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace vantrel {

namespace {
constexpr int kChevron = 8;
constexpr int kArrowGap = 8;
} // namespace

MyDropDownButton::MyDropDownButton(QWidget *title, QList<MenuFlyoutItem> items, QWidget *parent)
    : QAbstractButton(parent), _title(title), _items(std::move(items))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    // The 16 pixels at the right keep the title off the strip where paintEvent() draws the
    // chevron.
    row->setContentsMargins(0, 0, kChevron + kArrowGap, 0);
    row->setSpacing(0);
    if (title) {
        // Lets presses on the title fall through to the button, which would otherwise not see
        // them.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(title);
    }
    _chevron = new QVariantAnimation(this);
    _chevron->setDuration(167);
    _chevron->setEasingCurve(QEasingCurve::InCirc);
    connect(_chevron, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _shift = v.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { _slide(true); });
    connect(this, &QAbstractButton::clicked, this, [this] { open(); });
}

QSize MyDropDownButton::sizeHint() const
{
    // A title of 60 x 18 gives 76 x 20: 8 for the gap, 8 for the chevron, and a height of at least
    // 20.
    const QSize title = _title ? _title->sizeHint() : QSize(0, 20);
    return {title.width() + kArrowGap + kChevron, std::max(title.height(), 20)};
}

MenuFlyout *MyDropDownButton::menu() const
{
    return _flyout ? qobject_cast<MenuFlyout *>(_flyout->content()) : nullptr;
}

void MyDropDownButton::mouseMoveEvent(QMouseEvent *event)
{
    // The base class updates isDown() as the pointer crosses the edge, so it has to run before the
    // comparison.
    QAbstractButton::mouseMoveEvent(event);
    // The press ends for the chevron when the pointer leaves the button.
    if (isDown() != _slidDown)
        _slide(isDown());
}

void MyDropDownButton::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractButton::mouseReleaseEvent(event);
    if (_slidDown)
        _slide(false);
}

void MyDropDownButton::_slide(bool down)
{
    _slidDown = down;
    _chevron->stop();
    // Starting from the current shift lets a release in mid-slide turn back without a jump. The
    // end is 0.8 pixels (8 / 10) or 0.
    _chevron->setStartValue(_shift);
    _chevron->setEndValue(down ? kChevron / 10.0 : 0.0);
    _chevron->start();
}

QColor MyDropDownButton::chevronColor() const
{
    if (!isEnabled())
        return Theme::disabledText();
    // Tested before the hover, since a pressed button is usually under the pointer too.
    if (isDown())
        return QColor(255, 255, 255, 140); // tertiary
    if (underMouse())
        return Theme::secondaryText();
    return Theme::text();
}

void MyDropDownButton::open(OpenOptions options)
{
    if (isOpen())
        return;
    auto *menu = new MenuFlyout(_items);
    FlyoutOptions flyout;
    flyout.placement = FlyoutPlacement::automatic;
    flyout.distance = 6;
    flyout.barrierDismissible = options.barrierDismissible;
    flyout.dismissWithEsc = options.dismissWithEsc;
    flyout.dismissOnPointerMoveAway = options.dismissOnPointerMoveAway;
    flyout.animated = true;
    flyout.onClosed = std::move(options.onClosed);
    _flyout = Flyout::show(this, menu, std::move(flyout));
    if (_flyout)
        menu->setFlyout(_flyout);
}

void MyDropDownButton::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void MyDropDownButton::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void MyDropDownButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // At a height of 20 the box starts at 6, and at 6.8 fully pressed.
    const QRectF box(width() - kChevron, (height() - kChevron) / 2.0 + _shift, kChevron, kChevron);
    Chevron::paint(p, box, Qt::DownArrow, chevronColor());
}

} // namespace vantrel
