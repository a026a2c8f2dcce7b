/*
 * Wraps a content widget in a rounded card that reacts to hover, clicks and right clicks. Entering
 * and leaving the card set one hover flag that drives the default fill, the optional border and
 * the corner button. A left press is remembered until the release, which decides between the click
 * action and the menu. The button and the right click share openMenuAt(), which keeps at most one
 * flyout open for the card.
 */
#include "widget/container_with_more.h"

#include "widget/theme.h"
#include "widget/flyout/flyout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace vantrel {

namespace {

// Draws three white dots at normal and double density, so the icon stays sharp on dense screens.
// Their centres are at x = 3, 8 and 13 of 16; at ratio 2 that is 6, 16 and 26 of 32.
QIcon moreIcon()
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pm(int(16 * ratio), int(16 * ratio));
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF((3 + 5 * i) * ratio, 8 * ratio), 1.5 * ratio, 1.5 * ratio);
        p.end();
        // Set only after painting: the coordinates above are already multiplied by the ratio, and
        // a painter opened on a pixmap with this ratio would scale them a second time.
        pm.setDevicePixelRatio(ratio);
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

ContainerWithMore::ContainerWithMore(QWidget *content, Options options, QWidget *parent)
    : QWidget(parent), _options(std::move(options))
{
    setAttribute(Qt::WA_Hover);
    setCursor(_options.cursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(_options.padding);
    layout->addWidget(content);
    if (_options.fullWidth)
        setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
    if (!_options.noMenu) {
        _more = new QToolButton(this);
        _more->setIcon(moreIcon());
        _more->setIconSize(QSize(16, 16));
        _more->setFixedSize(24, 24);
        _more->setCursor(Qt::PointingHandCursor);
        _more->setToolTip(QStringLiteral("更多"));
        _more->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 4px; background: rgba(0,0,0,0.35); }"
                                            "QToolButton:hover { background: rgba(0,0,0,0.55); }"));
        _more->hide();
        connect(_more, &QToolButton::clicked, this, [this] {
            openMenuAt(_more->mapTo(window(), QPoint(0, 24)));
        });
    }
}

void ContainerWithMore::openMenuAt(const QPoint &windowPoint)
{
    // _flyout is a QPointer and turns null once the flyout is deleted, which is what lets the menu
    // open again.
    if (_options.noMenu || _flyout)
        return;
    auto *menu = new MenuFlyout(_options.menu);
    FlyoutOptions options;
    options.at = windowPoint;
    options.barrierColor = QColor(0, 0, 0, 26);
    _flyout = Flyout::show(this, menu, std::move(options));
    if (_flyout)
        menu->setFlyout(_flyout);
}

void ContainerWithMore::_placeMore()
{
    if (!_more)
        return;
    const int offset = int(_options.moreOffset);
    _more->move(width() - offset - _more->width(), offset);
    _more->raise();
}

void ContainerWithMore::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeMore();
}

void ContainerWithMore::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    if (_more) {
        _placeMore();
        _more->show();
    }
    update();
    QWidget::enterEvent(event);
}

void ContainerWithMore::leaveEvent(QEvent *event)
{
    _hovered = false;
    if (_more)
        _more->hide();
    update();
    QWidget::leaveEvent(event);
}

void ContainerWithMore::mousePressEvent(QMouseEvent *event)
{
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ContainerWithMore::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    // Cleared on the release of any button, so a press that ends outside the card cannot pair with
    // a later release.
    const bool pressed = std::exchange(_pressed, false);
    event->accept();
    if (event->button() == Qt::RightButton && inside) {
        if (!_options.noMenu)
            openMenuAt(mapTo(window(), event->position().toPoint()));
    } else if (event->button() == Qt::LeftButton && pressed && inside && _options.onPressed) {
        // Last: what it opens may take this card away (a page pushed over
        // the list, the list rebuilt), so nothing of it is touched after.
        const std::function<void()> onPressed = _options.onPressed;
        // Runs the local copy, because the one in _options would be destroyed in the middle of its
        // own call if the card is deleted.
        onPressed();
    }
}

void ContainerWithMore::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half pixel inset centres the one pixel outline on whole pixels and keeps it inside the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _options.radius, _options.radius);
    QColor fill = _options.background;
    if (!fill.isValid())
        fill = QColor(255, 255, 255, _hovered ? 26 : 20);
    p.fillPath(path, fill);
    if (_options.highlightBorder && _hovered) {
        p.setPen(QPen(Theme::accent(), 1));
        p.drawPath(path);
    }
}

} // namespace vantrel
