/*
 * Fills a triangle that spans the whole given size: a 12 x 6 box has its base from (0, 0) to (12,
 * 0) and its tip at (6, 6).
 */
#include "widget/painters/triangle_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace vantrel {

void TrianglePainter::paint(QPainter &painter, const QSizeF &size)
{
    QPainterPath path;
    path.moveTo(size.width() / 2, size.height());
    path.lineTo(0, 0);
    path.lineTo(size.width(), 0);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, QColor::fromRgba(0xFF00F55F));
    painter.restore();
}

} // namespace vantrel
