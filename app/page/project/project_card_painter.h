#pragma once

#include "model/photog.h"
#include "model/project.h"
#include "utils/date_format_util.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace vantrel {

// The parts of a project card that react to the pointer.
enum class ProjectCardPart { None, Body, More, Lock, Avatar };

// The pictures a card shows; a null one is drawn as its placeholder (the
// cover's dark frame, the avatar's initials).
struct ProjectCardImages
{
    QPixmap cover;
    QPixmap avatar;
};

// The state a card is drawn in.
struct ProjectCardLook
{
    bool hovered = false;
    ProjectCardPart hoveredPart = ProjectCardPart::None;
    bool lockPressed = false;
    bool showGroupName = true;
    // When set, the rounding is painted in this colour over the card's
    // corners (the colour behind the card) instead of clipping every piece
    // to the rounded outline: the same picture, drawn much faster.
    QColor corners;
    // The time of the last change is written; without it the card is the
    // same picture at any time of day and paintTimeText() writes it over.
    bool withTime = true;
};

// Draws one project card into a rectangle, without a widget of its own, so
// a single card and a delegate of a grid of cards look alike: the cover in
// the upper three quarters with the kind badges, the photo count and the
// lock button; below it the status tag, the title, the time of the last
// change and the creator's avatar; the accent border and the "more" button
// while hovered.
class ProjectCardPainter
{
public:
    static void paint(QPainter &painter, const QRectF &rect, const Project &project,
                      const ProjectCardImages &images, const ProjectCardLook &look);

    // The part under a point of the card (None outside it). The lock button
    // counts only on a locked project; the "more" button wherever the
    // pointer is over the card, since it shows while hovered.
    static ProjectCardPart hitTest(const QRectF &rect, const Project &project, const QPointF &pos);
    // Where a part lies (an empty rectangle for a part the project lacks).
    static QRectF partRect(const QRectF &rect, const Project &project, ProjectCardPart part);

    // The cover's address, requested 450 wide; empty without a cover.
    static QString coverUrl(const Project &project);
    // The creator's avatar: the staff member's own picture, else (no staff)
    // the account's picture requested 200 wide; empty when initials show.
    static QString avatarUrl(const Project &project, const std::optional<Photog> &account);
    // The name whose initials stand in for a missing avatar.
    static QString avatarName(const Project &project, const std::optional<Photog> &account);
    // "nickname(masked mobile)于yyyy-MM-dd创建该项目" of the creator.
    static QString avatarToolTip(const Project &project, const std::optional<Photog> &account);

    // The group badge's width for a title: 12 a character plus 30, at most 150.
    static int groupBadgeWidth(const QString &title);
    // The photo count pill's number: trailers, drafts and finals together.
    static qint64 photoCount(const Project &project);
    // Whether a fast badge, a group badge and a status tag are drawn.
    static bool showsFastBadge(const Project &project);
    static bool showsGroupBadge(const Project &project, bool showGroupName);
    static bool showsStatusTag(const Project &project);
    // "删除于 …" or "更新于 …" with the relative time of the last change.
    static QString timeText(const Project &project);
    // Against one clock reading, converted in `zone`.
    static QString timeText(const Project &project, const QDateTime &now, const DateFormatUtil::LocalZone &zone);
    // Writes that text where a card painted without its time shows it.
    static void paintTimeText(QPainter &painter, const QRectF &rect, const Project &project, const QString &text);

    static constexpr qreal kRadius = 4;
    static constexpr qreal kAvatarSize = 18;
    static constexpr qreal kCoverWidth = 450;
    static constexpr qreal kAccountAvatarWidth = 200;
};

} // namespace vantrel
