/*
 * Builds the badge's outline as a closed path and fills it with one translucent colour, leaving
 * the painter's state as it was.
 */
#include "widget/painters/slanted_rectangle_painter_for_group.h"

#include "widget/painters/arc_to_point.h"

#include <QPainter>

namespace vantrel {

QPainterPath SlantedRectanglePainterForGroup::path(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(w, 0);
    p.lineTo(w - 6, h - 2);
    // In a 100 x 24 box the side slants in from (100, 0) to (94, 22), and the arc ends at (92,
    // 24).
    arcToPoint(p, QPointF(w - 8, h), 4, false);
    p.lineTo(0, h);
    p.closeSubpath();
    return p;
}

void SlantedRectanglePainterForGroup::paint(QPainter &painter, const QSizeF &size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(size), QColor(0, 0, 0, 179));
    painter.restore();
}

} // namespace vantrel
