#include "widget/painters/disable_bg_painter.h"

#include <QPainter>

#include <cmath>

namespace vantrel {

QVector<QLineF> DisableBgPainter::lines(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QVector<QLineF> result{QLineF(w, 0, 0, h)};
    // The strokes are 30 apart along the width, and the corners off the main
    // stroke lie a whole width from it on each side: enough strokes to pass
    // them in a box of any shape.
    const int n = int(std::ceil(w / 30)) + 1;
    for (int i = 1; i <= n; ++i)
        result.append(QLineF(w + 10 - 30 * i, -10, -30 * i, h));
    for (int i = 1; i <= n; ++i)
        result.append(QLineF(w + 30 * i, 0, 30 * i - 10, h + 10));
    return result;
}

void DisableBgPainter::paint(QPainter &painter, const QSizeF &size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour(Qt::white);
    colour.setAlphaF(0.1f);
    painter.setPen(QPen(colour, 10));
    painter.drawLines(lines(size));
    painter.restore();
}

} // namespace vantrel
