#pragma once

#include <QPainterPath>
#include <QSizeF>

class QPainter;

namespace vantrel {

// The badge of a group's member projects: wider at the top, black at 70 %.
class SlantedRectanglePainterForGroup
{
public:
    static QPainterPath path(const QSizeF &size);
    static void paint(QPainter &painter, const QSizeF &size);
    static bool shouldRepaint() { return false; }
};

} // namespace vantrel
