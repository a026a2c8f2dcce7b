#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace vantrel {

// The tick of the login page (feature list, agreement box): one stroke
// with round ends, scaled into the box.
class TickMark
{
public:
    static void paint(QPainter &painter, const QRectF &box, const QColor &color, qreal width);
};

} // namespace vantrel
