#pragma once

#include <QPointF>

class QPainterPath;

namespace vantrel {

// Continues the path from its current point to `to` along the shorter arc of
// the given radius, turning clockwise or counter-clockwise on screen.
void arcToPoint(QPainterPath &path, const QPointF &to, qreal radius, bool clockwise);

} // namespace vantrel
