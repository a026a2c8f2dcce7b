#pragma once

#include <QLineF>
#include <QSizeF>
#include <QVector>

class QPainter;

namespace vantrel {

// The hatch over schedule days that cannot be booked: the anti-diagonal and
// parallel strokes 30 apart on each side of it, white at 10 %, 10 wide. It
// does not clip; its owner clips to the cell.
class DisableBgPainter
{
public:
    static QVector<QLineF> lines(const QSizeF &size);
    static void paint(QPainter &painter, const QSizeF &size);
    static bool shouldRepaint() { return true; }
};

} // namespace vantrel
