/*
 * Builds the badge's outline as a closed path and fills it with a horizontal gradient. The
 * gradient stretches with the width, while the corner offsets stay fixed.
 */
#include "widget/painters/slanted_rectangle_painter_for_fast.h"

#include "widget/painters/arc_to_point.h"

#include <QLinearGradient>
#include <QPainter>

namespace vantrel {

QPainterPath SlantedRectanglePainterForFast::path(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(w - 8, 0);
    // In a 100 x 24 box the top edge ends at 92, this arc leads to (96, 2), and the side then
    // slants out to (100, 20).
    arcToPoint(p, QPointF(w - 4, 2), 4, true);
    p.lineTo(w, h - 4);
    arcToPoint(p, QPointF(w - 4, h), 4, true);
    p.lineTo(0, h);
    p.closeSubpath();
    return p;
}

void SlantedRectanglePainterForFast::paint(QPainter &painter, const QSizeF &size)
{
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor::fromRgba(0xFF00F6C7));
    gradient.setColorAt(1, QColor::fromRgba(0xFF0087E9));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(size), gradient);
    painter.restore();
}

} // namespace vantrel
