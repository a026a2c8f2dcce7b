#pragma once

#include "model/selected_project_setting_tag.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The arithmetic of the on-site galleries and the slideshow, kept apart
// from their screens: comparison, cell sizes, zoom steps, the place after an
// unpick, the tag limit, preloading, the transition effects and when the
// slideshow's controls show.
class OnsiteRules
{
public:
    static constexpr int kMaxCompare = 4;
    static constexpr int kTitleBarHeight = 44;
    static constexpr int kBottomBarHeight = 40;
    static constexpr int kStripHeight = 86;
    static constexpr qreal kMinZoom = 1.0;
    static constexpr qreal kMaxZoom = 5.0;

    // One compare-box click on `clicked` while `current` is shown. The
    // comparison starts with the current photo and the clicked one, holds
    // at most four (refused says a fifth was asked), and ends on the photo
    // left alone (`singleOn`).
    struct CompareStep
    {
        QList<qint64> list;
        bool refused = false;
        std::optional<qint64> singleOn;
    };
    static CompareStep checkToCompare(QList<qint64> list, qint64 current, qint64 clicked);

    // The size of each of n compare cells in a window of this size.
    static QSizeF compareCellSize(QSizeF window, int n, bool stripShown);

    // The level after one zoom step from `scale`; none when that button is disabled.
    static std::optional<qreal> zoomStep(qreal scale, bool in);
    // The transform of that level about the window's centre.
    static QTransform zoomTarget(qreal scale, QSizeF window);

    // The current index after the photo at `removed` left the shown list:
    // it keeps to the photo it showed, and from the unpicked current photo
    // it moves to the one before (the first: the next, at the same place).
    static int indexAfterRemoval(int current, int removed);

    // The tally whose limit the tag reached for a photo whose saved tags are
    // `savedTags`; none when the tag may be chosen.
    static std::optional<SelectedProjectSettingTag> verifyTagLimit(const QList<SelectedProjectSettingTag> &tally,
                                                                   const QString &name, const QStringList &savedTags);

    // The photos fetched ahead around `center` of n: offsets -3 to 3 wrapped
    // round, each photo once.
    static QList<int> preloadIndices(int center, int n);

    static const QStringList &effects();
    // How a page of the slideshow is drawn at d (its page minus the pager's
    // position) in a screen of this size: the transform, its opacity, and
    // whether it is drawn at all or as its black back.
    struct EffectFrame
    {
        QTransform transform;
        qreal opacity = 1.0;
        bool hidden = false;
        bool back = false;
    };
    static EffectFrame effectFrame(const QString &effect, qreal d, QSizeF screen);

    // The slideshow's controls (and the pointer) show.
    static bool controlsVisible(bool touched, bool shown, bool playing) { return touched && (shown || !playing); }
};

} // namespace vantrel
