/*
 * Strokes a tick through three points scaled to the given box, and leaves the painter's state as
 * it was.
 */
#include "page/login/tick_mark.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace vantrel {

void TickMark::paint(QPainter &painter, const QRectF &box, const QColor &color, qreal width)
{
    // Takes shares of the box: in a 10 x 10 box at the origin, (0.12, 0.54) becomes (1.2, 5.4).
    const auto at = [&box](qreal x, qreal y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(at(0.12, 0.54));
    tick.lineTo(at(0.38, 0.80));
    tick.lineTo(at(0.88, 0.22));
    painter.drawPath(tick);
    painter.restore();
}

} // namespace vantrel
