/*
 * Works out the galleries' and slideshow's picking, layout and paging steps from the arguments
 * alone; nothing is kept between calls but a constant list of effect names. Callers pass in the
 * present state and store what comes back, such as the compare list or the next index.
 */
#include "controller/onsite/onsite_rules.h"

#include "model/selected_project_setting_tag.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Perspective 0.001: the eye 1000 pixels before the screen.
constexpr qreal kOnsiteEyeDistance = 1000.0;

QTransform onsiteAbout(QPointF pivot, const QTransform &inner)
{
    // Qt applies the left factor first: the pivot goes to the origin, inner acts there, and the
    // pivot is moved back.
    return QTransform::fromTranslate(-pivot.x(), -pivot.y()) * inner * QTransform::fromTranslate(pivot.x(), pivot.y());
}

// Turned about the vertical axis through the origin, seen from the eye.
QTransform onsiteTurnedY(qreal radians)
{
    // The third entry makes the divisor 1 - x * sin / 1000. At 0.785 radians a point 500 right of
    // the axis lands at about 354 / 0.647 = 547, so the near side grows.
    return QTransform(std::cos(radians), 0, -std::sin(radians) / kOnsiteEyeDistance, 0, 1, 0, 0, 0, 1);
}

} // namespace

OnsiteRules::CompareStep OnsiteRules::checkToCompare(QList<qint64> list, qint64 current, qint64 clicked)
{
    CompareStep step;
    if (list.contains(clicked)) {
        list.removeAll(clicked);
    } else {
        if (list.isEmpty())
            list.append(current);
        if (list.contains(clicked)) {
            // The current photo's own box: nothing to compare it with.
        } else if (list.size() >= kMaxCompare) {
            step.refused = true;
        } else {
            list.append(clicked);
        }
    }
    // With 7 on view and no list, clicking 9 gives 7 and 9; clicking 9 again leaves 7 alone, which
    // comes back as singleOn with an empty list. Clicking 7's own box first ends here too.
    if (list.size() == 1) {
        step.singleOn = list.first();
        list.clear();
    }
    step.list = list;
    return step;
}

QSizeF OnsiteRules::compareCellSize(QSizeF window, int n, bool stripShown)
{
    if (n <= 0)
        return {};
    // The cells share what 40 for the sides and 20 between neighbours leave: 1240 wide gives two
    // cells 590 each.
    const qreal width = (window.width() - 40 - (n - 1) * 20.0) / n;
    const qreal height = window.height() - kTitleBarHeight - kBottomBarHeight - (stripShown ? kStripHeight : 0) - 40 - 20;
    return {std::max<qreal>(0, width), std::max<qreal>(0, height)};
}

std::optional<qreal> OnsiteRules::zoomStep(qreal scale, bool in)
{
    if (in ? scale >= kMaxZoom : scale <= kMinZoom)
        return std::nullopt;
    return in ? scale + 1 : scale - 1;
}

QTransform OnsiteRules::zoomTarget(qreal scale, QSizeF window)
{
    QTransform t;
    // A point is scaled first and then moved: at scale 2 in a window 1000 wide, the centre goes
    // from 500 to 1000 and back to 500.
    t.translate(-window.width() / 2 * (scale - 1), -window.height() / 2 * (scale - 1));
    t.scale(scale, scale);
    return t;
}

int OnsiteRules::indexAfterRemoval(int current, int removed)
{
    if (removed < current)
        return current - 1;
    if (removed == current)
        return std::max(0, current - 1);
    return current;
}

std::optional<SelectedProjectSettingTag> OnsiteRules::verifyTagLimit(const QList<SelectedProjectSettingTag> &tally,
                                                                    const QString &name, const QStringList &savedTags)
{
    for (const SelectedProjectSettingTag &entry : tally) {
        if (entry.name != name)
            continue;
        // A missing or zero count sets no limit.
        const qint64 limit = entry.count.value_or(0);
        if (limit > 0 && entry.selectedCount >= limit && !savedTags.contains(name))
            return entry;
        return std::nullopt;
    }
    return std::nullopt;
}

QList<int> OnsiteRules::preloadIndices(int center, int n)
{
    QList<int> out;
    if (n <= 0)
        return out;
    for (int offset = -3; offset <= 3; ++offset) {
        // In C++ % keeps the sign, so n is added before the second %: centre 0 of 10 gives 7, 8,
        // 9, 0, 1, 2, 3.
        const int index = ((center + offset) % n + n) % n;
        if (!out.contains(index))
            out.append(index);
    }
    return out;
}

const QStringList &OnsiteRules::effects()
{
    static const QStringList list{QStringLiteral("cube"), QStringLiteral("fade"), QStringLiteral("slide"),
                                  QStringLiteral("zoom"), QStringLiteral("flip")};
    return list;
}

OnsiteRules::EffectFrame OnsiteRules::effectFrame(const QString &effect, qreal d, QSizeF screen)
{
    EffectFrame frame;
    const QPointF centre(screen.width() / 2, screen.height() / 2);
    const qreal a = std::abs(d);
    const bool inRange = a <= 1;
    if (effect == QLatin1String("cube")) {
        frame.transform = onsiteAbout(centre, onsiteTurnedY(d * 1.5));
    } else if (effect == QLatin1String("fade")) {
        frame.hidden = !inRange;
        frame.opacity = std::clamp(1 - a, 0.0, 1.0);
        const qreal s = std::clamp(0.5 + (1 - a) * 0.5, 0.5, 1.0);
        frame.transform = onsiteAbout(centre, QTransform::fromScale(s, s));
    } else if (effect == QLatin1String("slide")) {
        frame.transform = QTransform::fromTranslate(d * screen.width(), 0);
    } else if (effect == QLatin1String("zoom")) {
        frame.hidden = !inRange;
        frame.opacity = std::clamp(1 - a, 0.0, 1.0);
        const qreal s = std::clamp(1 - a, 0.0, 1.0);
        QTransform inner;
        inner.rotateRadians(d * 0.5);
        inner.scale(s, s);
        frame.transform = onsiteAbout(centre, inner);
    } else if (effect == QLatin1String("flip")) {
        frame.hidden = !inRange;
        // A page after the position turns about the left edge, otherwise about the right one. At d
        // 0.6 it has turned 0.94 radians and shows its back.
        const QPointF hinge(d > 0 ? 0.0 : screen.width(), centre.y());
        frame.transform = onsiteAbout(hinge, onsiteTurnedY(d * 1.57));
        frame.back = a > 0.5;
    }
    return frame;
}

} // namespace vantrel
