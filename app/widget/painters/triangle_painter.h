#pragma once

#include <QSizeF>

class QPainter;

namespace vantrel {

// The pointer under a pop-up label: a filled triangle whose base is the top
// edge and whose tip is the bottom centre, in 0xFF00F55F.
class TrianglePainter
{
public:
    static void paint(QPainter &painter, const QSizeF &size);
    static bool shouldRepaint() { return false; }
};

} // namespace vantrel
