/*
 * Draws a house and, on a click, goes back by the first way that applies: the overlay host's
 * topmost entry, then the closing set by the page, then the shared router. Hover events only ask
 * for a repaint, since the paint reads the highlight state itself.
 */
#include "widget/home_btn.h"

#include "platform/overlay_host.h"
#include "platform/router.h"

#include <QPainter>
#include <QPainterPath>

namespace vantrel {

HomeBtn::HomeBtn(QWidget *parent) : QAbstractButton(parent)
{
    setFixedWidth(60);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("首页"));
    connect(this, &QAbstractButton::clicked, this, &HomeBtn::_goBack);
}

void HomeBtn::_goBack()
{
    // Each step that applies returns, so one click closes one thing; otherwise a dialog and the
    // page behind it could go together.
    if (OverlayHost *host = OverlayHost::of(this); host && host->topmost() > 0) {
        host->close(host->topmost());
        return;
    }
    if (_close) {
        _close();
        return;
    }
    // With no router, or nothing to pop, the click does nothing.
    if (Router *router = Router::shared(); router && router->canPop())
        router->pop();
}

void HomeBtn::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void HomeBtn::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void HomeBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = isHighlighted();
    if (lit)
        p.fillRect(rect(), QColor(255, 255, 255, 26));
    // A 20-pixel house: roof, walls and a door.
    const QRectF box((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20);
    // Each moveTo() starts a separate open line. At 60 by 44 the box begins at (20, 12), which
    // puts the roof's peak at (30, 14).
    QPainterPath house;
    house.moveTo(box.left() + 2, box.top() + 9);
    house.lineTo(box.center().x(), box.top() + 2);
    house.lineTo(box.right() - 2, box.top() + 9);
    house.moveTo(box.left() + 4.5, box.top() + 7.5);
    house.lineTo(box.left() + 4.5, box.bottom() - 2);
    house.lineTo(box.right() - 4.5, box.bottom() - 2);
    house.lineTo(box.right() - 4.5, box.top() + 7.5);
    house.moveTo(box.center().x() - 2.2, box.bottom() - 2);
    house.lineTo(box.center().x() - 2.2, box.bottom() - 7.5);
    house.lineTo(box.center().x() + 2.2, box.bottom() - 7.5);
    house.lineTo(box.center().x() + 2.2, box.bottom() - 2);
    QColor colour(Qt::white);
    colour.setAlphaF(lit ? 1.0f : 0.5f);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(house);
}

} // namespace vantrel
