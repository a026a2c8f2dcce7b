/*
 * Strokes a two-line arrowhead around the centre of a box and builds icons from the same drawing.
 * The icon builder calls the painter once for each pixel ratio and state.
 */
#include "widget/chevron.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vantrel {

void Chevron::paint(QPainter &painter, const QRectF &box, Qt::ArrowType arrow, const QColor &color)
{
    // The shorter side sets the scale, so a wide box does not stretch the arrow: for 20 x 10, s is
    // 10, half 4 and depth 2.2.
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const qreal half = s * 0.4;
    const qreal depth = s * 0.22;
    QPainterPath path;
    switch (arrow) {
    case Qt::UpArrow:
        path.moveTo(c.x() - half, c.y() + depth);
        path.lineTo(c.x(), c.y() - depth);
        path.lineTo(c.x() + half, c.y() + depth);
        break;
    case Qt::LeftArrow:
        path.moveTo(c.x() + depth, c.y() - half);
        path.lineTo(c.x() - depth, c.y());
        path.lineTo(c.x() + depth, c.y() + half);
        break;
    case Qt::RightArrow:
        path.moveTo(c.x() - depth, c.y() - half);
        path.lineTo(c.x() + depth, c.y());
        path.lineTo(c.x() - depth, c.y() + half);
        break;
    // Qt::DownArrow lands here, and so does Qt::NoArrow.
    default:
        path.moveTo(c.x() - half, c.y() - depth);
        path.lineTo(c.x(), c.y() + depth);
        path.lineTo(c.x() + half, c.y() - depth);
        break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, std::max(1.2, s / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

QIcon Chevron::icon(Qt::ArrowType arrow, int size, const QColor &color, const QColor &disabledColor)
{
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        for (const bool disabled : {false, true}) {
            // With no valid disabled colour only normal pixmaps are added, and QIcon derives the
            // disabled look.
            if (disabled && !disabledColor.isValid())
                continue;
            QPixmap pm(int(size * ratio), int(size * ratio));
            pm.fill(Qt::transparent);
            {
                QPainter painter(&pm);
                paint(painter, QRectF(0, 0, pm.width(), pm.height()), arrow, disabled ? disabledColor : color);
            }
            // Set after painting, so the drawing above uses raw pixels: size 12 at ratio 2 is
            // painted as 24 x 24.
            pm.setDevicePixelRatio(ratio);
            result.addPixmap(pm, disabled ? QIcon::Disabled : QIcon::Normal);
        }
    }
    return result;
}

} // namespace vantrel
