#include "widget/painters/disable_bg_painter.h"

#include <QPainter>

#include <cmath>

namespace vantrel {

QVector<QLineF> DisableBgPainter::lines(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QVector<QLineF> result{QLineF(w, 0, 0, h)};
    const int diagonal = int(std::sqrt(w * w + h * h));
    const int n = diagonal / 30 / 2;
    for (int i = 1; i <= n + 1; ++i)
        result.append(QLineF(w + 10 - 30 * i, -10, -30 * i, h));
    for (int i = 1; i <= n + 1; ++i)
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
