#pragma once

#include <QPainterPath>
#include <QSizeF>

class QPainter;

namespace vantrel {

// The badge of fast projects: wider at the bottom, filled with a gradient
// from 0xFF00F6C7 at the left to 0xFF0087E9 at the right.
class SlantedRectanglePainterForFast
{
public:
    static QPainterPath path(const QSizeF &size);
    static void paint(QPainter &painter, const QSizeF &size);
    static bool shouldRepaint() { return false; }
};

} // namespace vantrel
