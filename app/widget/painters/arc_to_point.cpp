/*
 * Appends a circular arc from the path's current point to another, finding the centre from chord
 * and radius and turning both points into angles for arcTo().
 */
#include "widget/painters/arc_to_point.h"

#include <QPainterPath>

#include <cmath>

namespace vantrel {

void arcToPoint(QPainterPath &path, const QPointF &to, qreal radius, bool clockwise)
{
    const QPointF from = path.currentPosition();
    const QPointF d = to - from;
    const qreal chord = std::hypot(d.x(), d.y());
    if (chord <= 0 || radius <= 0) {
        path.lineTo(to);
        return;
    }
    // A smaller circle could not reach both points: chord 10 with radius 3 uses 5, a half circle.
    const qreal r = std::max(radius, chord / 2);
    // Chord 6 and radius 5 put the centre 4 from the chord's middle.
    const qreal offset = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
    // On screen (y down) the right-hand side of the way is (-dy, dx); a
    // clockwise turn has its centre there.
    QPointF normal(-d.y() / chord, d.x() / chord);
    if (!clockwise)
        normal = -normal;
    const QPointF centre = (from + to) / 2 + normal * offset;
    const auto angle = [&centre](const QPointF &p) {
        return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / M_PI;
    };
    const qreal start = angle(from);
    qreal sweep = angle(to) - start;
    // arcTo() turns clockwise for negative sweeps: from -170 to 170 the difference 340 becomes
    // -20.
    if (clockwise) {
        while (sweep > 0)
            sweep -= 360;
    } else {
        while (sweep < 0)
            sweep += 360;
    }
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), start, sweep);
}

} // namespace vantrel
