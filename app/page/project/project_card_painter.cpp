/*
 * Draws a project card with a QPainter and answers pointer and address questions about it, keeping
 * no state for a card between calls. CardGeometry computes every box from the card's rectangle and
 * the project, so painting, hit testing and part lookup agree. paint() fills the background, then
 * lays the cover, badges, pill, lock, title and time line over it, and finishes with corners and
 * border. Fonts, laid-out text and corner pictures sit in static stores that later paints reuse.
 * Those stores carry no lock, so painting has to stay on one thread.
 */
#include "page/project/project_card_painter.h"

#include "iconfont/icon_font.h"
#include "model/project_enums.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "widget/avatar/avatar_initials.h"
#include "widget/avatar/char_avatar.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/painters/slanted_rectangle_painter_for_fast.h"
#include "widget/painters/slanted_rectangle_painter_for_group.h"
#include "widget/theme.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QCache>
#include <QPainterPath>
#include <QStaticText>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace vantrel {

namespace {

constexpr qreal kPadding = 10;
constexpr qreal kMoreSize = 24;
constexpr qreal kMoreOffset = 10;
constexpr qreal kLockSize = 28;
constexpr qreal kCoverInset = 8;
constexpr qreal kTitleLine = 22;
constexpr qreal kTimeLine = 18;
constexpr qreal kLineGap = 4;

// Where the pieces of a card lie; paint and hitTest share it.
struct CardGeometry
{
    QRectF card;
    QRectF cover;
    QRectF text;
    QRectF titleLine;
    QRectF timeLine;
    QRectF more;
    // Stays an empty rectangle unless statusLocked is above 0, so an unlocked project has no lock
    // area to hit or to draw.
    QRectF lock;
    QRectF avatar;

    // Splits the card 3 to 1 into cover and text band and centres both text lines as one block in
    // the band. A card 200 high at top 0 has its cover down to 150 and a band of 50; the block is
    // 22 + 4 + 18 = 44, so the title starts at 153 and the time at 179.
    CardGeometry(const QRectF &rect, const Project &project)
        : card(rect)
    {
        cover = QRectF(rect.left(), rect.top(), rect.width(), rect.height() * 0.75);
        text = QRectF(rect.left() + kPadding, cover.bottom(), rect.width() - 2 * kPadding,
                      rect.bottom() - cover.bottom());
        const qreal block = kTitleLine + kLineGap + kTimeLine;
        // On a band lower than the block the offset stops at 0, so the lines run out at the bottom
        // and do not climb into the cover.
        const qreal top = text.top() + std::max<qreal>(0, (text.height() - block) / 2);
        titleLine = QRectF(text.left(), top, text.width(), kTitleLine);
        timeLine = QRectF(text.left(), titleLine.bottom() + kLineGap, text.width(), kTimeLine);
        more = QRectF(rect.right() - kMoreOffset - kMoreSize, rect.top() + kMoreOffset, kMoreSize, kMoreSize);
        if (project.statusLocked > 0)
            lock = QRectF(cover.left() + kCoverInset, cover.bottom() - kCoverInset - kLockSize, kLockSize, kLockSize);
        const qreal side = ProjectCardPainter::kAvatarSize;
        // Centred on the time line and flush with the right edge of the text; drawTimeText() ends
        // its box 8 before it.
        avatar = QRectF(text.right() - side, timeLine.center().y() - side / 2, side, side);
    }
};

// One of the few faces a card is written in: the theme's family at a pixel
// size and weight, with its line height, made once for the run.
struct CardFace
{
    QFont font;
    qreal height = 0;
    int pixelSize = 0;
    QFont::Weight weight = QFont::Normal;
};

// try_emplace() puts in an empty face when the size and weight are new, and only then is the font
// built and measured. Callers may keep the reference while asking for other faces.
const CardFace &cardFace(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    // A map: what it holds keeps its place as faces are added.
    static std::map<std::pair<int, int>, CardFace> faces;
    const auto [at, added] = faces.try_emplace({pixelSize, int(weight)});
    if (added) {
        QFont font = Theme::font(pixelSize);
        font.setWeight(weight);
        at->second = CardFace{font, QFontMetricsF(font).height(), pixelSize, weight};
    }
    return at->second;
}

// A line of a card's text as laid out once: the titles, tags and times of
// a grid are drawn many times over, and shaping them is the costly part.
// `width` at or above 0 elides it to that width. Looked up on every paint of
// a card: the key is made of the face's size and weight, not its description.
const QStaticText &cardLine(const QString &text, const CardFace &face, qreal width = -1)
{
    static QCache<QString, QStaticText> lines(4000);
    QString key;
    key.reserve(text.size() + 24);
    key += text;
    // The control character parts the text from the numbers, so a title ending in digits cannot
    // run into the pixel size and match another entry.
    key += QChar(0x1f);
    key += QString::number(face.pixelSize);
    key += QLatin1Char(',');
    key += QString::number(int(face.weight));
    key += QLatin1Char(',');
    key += QString::number(width);
    if (const QStaticText *held = lines.object(key))
        return *held;
    // Eliding happens once, when the line is laid out, so the width has to be in the key: the same
    // title in a narrower card is a separate entry.
    auto *laid = new QStaticText(width >= 0 ? QFontMetricsF(face.font).elidedText(text, Qt::ElideRight, width) : text);
    // Without this QStaticText guesses the format, and a title containing tags would be rendered
    // as rich text, not shown as typed.
    laid->setTextFormat(Qt::PlainText);
    laid->setPerformanceHint(QStaticText::AggressiveCaching);
    // Laying out with the face's font now makes size() right before the first draw;
    // drawCountPill() takes its width from it.
    laid->prepare(QTransform(), face.font);
    // The cache owns the line from here on. Each entry costs 1, so the limit of 4000 is a number
    // of lines.
    lines.insert(key, laid);
    return *lines.object(key);
}

// Draws the line where drawText() with this alignment would: centred
// vertically, at the left or centred across the box.
void drawCardLine(QPainter &p, const QRectF &box, Qt::Alignment align, const QStaticText &line, const CardFace &face)
{
    p.setFont(face.font);
    const qreal x = align & Qt::AlignHCenter ? box.left() + (box.width() - line.size().width()) / 2 : box.left();
    const qreal y = box.top() + (box.height() - face.height) / 2;
    p.drawStaticText(QPointF(x, y), line);
}

// The picture scaled to fill the frame, cut evenly where it overflows.
void drawCovering(QPainter &p, const QRectF &frame, const QPixmap &pixmap)
{
    const QSizeF own = pixmap.deviceIndependentSize();
    if (own.isEmpty() || frame.isEmpty())
        return;
    const qreal scale = std::max(frame.width() / own.width(), frame.height() / own.height());
    const QSizeF shown(frame.width() / scale, frame.height() / scale);
    const QRectF source((own.width() - shown.width()) / 2, (own.height() - shown.height()) / 2, shown.width(),
                        shown.height());
    // The cut was worked out in device-independent units, but drawPixmap() takes its source in the
    // pixmap's real pixels. Without the factor a picture with ratio 2 would show only part of the
    // cut.
    const qreal dpr = pixmap.devicePixelRatio();
    p.drawPixmap(frame, pixmap,
                 QRectF(source.x() * dpr, source.y() * dpr, source.width() * dpr, source.height() * dpr));
}

// The icon is requested for the painter's device ratio and its full pixel area is mapped onto the
// box, which keeps it sharp on dense screens. The box's width alone sets the requested size.
void drawIcon(QPainter &p, IconNames name, const QRectF &box, const QString &color)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = IconFont::pixmap(name, box.width(), color, dpr);
    p.drawPixmap(box, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

// Fills the frame first only where it can be seen, behind a missing cover or one with an alpha
// channel, and returns early once a cover is drawn. The placeholder icon is a third of the frame's
// height, at most 40.
void drawCover(QPainter &p, const CardGeometry &g, const QPixmap &cover)
{
    // An opaque cover hides the frame's own colour: large fills are not free.
    if (cover.isNull() || cover.hasAlphaChannel())
        p.fillRect(g.cover, QColor::fromRgba(0xFF26262A));
    if (!cover.isNull()) {
        drawCovering(p, g.cover, cover);
        return;
    }
    // The photo icon keeps its own colours: dimmed, it only marks the frame.
    const qreal side = std::min<qreal>(40, g.cover.height() / 3);
    p.save();
    p.setOpacity(0.3);
    drawIcon(p, IconNames::zhaopian, QRectF(g.cover.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), {});
    p.restore();
}

// Moves the origin to the badge's corner, so the numbers below are relative to the badge. The icon
// covers 5 to 17 and the text is centred in 17 to 42 of the 46, short of the right end.
void drawFastBadge(QPainter &p, const CardGeometry &g)
{
    const QSizeF size(46, 18);
    p.save();
    p.translate(g.cover.topLeft() + QPointF(kCoverInset, kCoverInset));
    SlantedRectanglePainterForFast::paint(p, size);
    drawIcon(p, IconNames::lightningbshandian, QRectF(5, 3, 12, 12), Theme::text().name());
    const CardFace &face = cardFace(11, QFont::DemiBold);
    p.setPen(Qt::white);
    drawCardLine(p, QRectF(17, 0, size.width() - 21, size.height()), Qt::AlignCenter,
                 cardLine(QStringLiteral("极速"), face), face);
    p.restore();
}

// The width is estimated from the title's length, not measured, so the line is elided to the box
// that is left. For a title of 4 characters the badge is 78 wide and the text gets 54, from 10 to
// 64.
void drawGroupBadge(QPainter &p, const CardGeometry &g, const QString &title)
{
    const QSizeF size(ProjectCardPainter::groupBadgeWidth(title), 24);
    p.save();
    p.translate(g.cover.topLeft());
    SlantedRectanglePainterForGroup::paint(p, size);
    const CardFace &face = cardFace(12);
    p.setPen(Qt::white);
    // The slant takes the right end: keep the text clear of it.
    const QRectF box(10, 0, size.width() - 24, size.height());
    drawCardLine(p, box, Qt::AlignVCenter | Qt::AlignLeft, cardLine(title, face, box.width()), face);
    p.restore();
}

void drawCountPill(QPainter &p, const CardGeometry &g, qint64 count)
{
    const CardFace &face = cardFace(12);
    const QString text = QString::number(count);
    const qreal height = 20;
    const QStaticText &line = cardLine(text, face);
    // Padding, icon, gap, number, padding: 32 plus the number's own width. The text box below
    // starts 24 in and is 32 narrower than the pill, so it is exactly as wide as the number.
    const qreal width = 8 + 12 + 4 + line.size().width() + 8;
    // Anchored at the right and bottom, so a longer number makes the pill grow to the left.
    const QRectF pill(g.cover.right() - kCoverInset - width, g.cover.bottom() - kCoverInset - height, width, height);
    QPainterPath path;
    path.addRoundedRect(pill, height / 2, height / 2);
    p.fillPath(path, Theme::blackAt(0.5));
    drawIcon(p, IconNames::zhaopian, QRectF(pill.left() + 8, pill.center().y() - 6, 12, 12), Theme::text().name());
    p.setPen(Qt::white);
    drawCardLine(p, QRectF(pill.left() + 24, pill.top(), width - 32, height), Qt::AlignCenter, line, face);
}

void drawLockButton(QPainter &p, const CardGeometry &g, const ProjectCardLook &look)
{
    const bool hovered = look.hoveredPart == ProjectCardPart::Lock;
    // Pressed wins over hovered: the backing is 80%, 60% or 30% black (204, 153 or 77 of 255).
    const int alpha = look.lockPressed ? 204 : hovered ? 153 : 77;
    QPainterPath path;
    path.addRoundedRect(g.lock, 4, 4);
    p.fillPath(path, QColor(0, 0, 0, alpha));
    // A padlock: the shackle over a rounded body with a key hole.
    const QPointF c = g.lock.center();
    const QColor color = hovered || look.lockPressed ? Theme::accent() : QColor(Qt::white);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counted from three o'clock: this is the upper half of
    // the ellipse. Its ends lie at c.y() - 3.5, where the two straight lines take over and run
    // down to the body's top edge.
    p.drawArc(QRectF(c.x() - 4, c.y() - 8, 8, 9), 0, 180 * 16);
    p.drawLine(QPointF(c.x() - 4, c.y() - 3.5), QPointF(c.x() - 4, c.y() - 1));
    p.drawLine(QPointF(c.x() + 4, c.y() - 3.5), QPointF(c.x() + 4, c.y() - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath body;
    body.addRoundedRect(QRectF(c.x() - 6, c.y() - 1, 12, 9), 2, 2);
    QPainterPath hole;
    hole.addEllipse(QRectF(c.x() - 1.2, c.y() + 2, 2.4, 2.4));
    // The key hole is cut out of the body, not painted over it, so the button's backing shows
    // through in each state.
    p.drawPath(body.subtracted(hole));
    p.restore();
}

void drawMoreButton(QPainter &p, const CardGeometry &g, bool hovered)
{
    QPainterPath path;
    path.addRoundedRect(g.more, 4, 4);
    p.fillPath(path, QColor(0, 0, 0, hovered ? 140 : 89));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPointF c = g.more.center();
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(c.x() + 5 * i, c.y()), 1.5, 1.5);
    p.restore();
}

// The rectangle less the rounded card, in the colour behind it: its four
// corners. On whole pixels each corner is the same picture, kept by colour
// and pixel ratio; elsewhere the outline is filled (odd-even fill).
void drawCorners(QPainter &p, const QRectF &rect, const QColor &colour)
{
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPointF device = p.transform().map(rect.topLeft());
    // The kept pieces are copied pixel for pixel, so they fit only when the painter does no more
    // than translate, the corner falls on a whole pixel, the size is whole and the device ratio is
    // 1. Otherwise they would be resampled and blur.
    const bool whole = p.transform().isAffine() && p.transform().type() <= QTransform::TxTranslate
                       && device == device.toPoint() && rect.size() == rect.size().toSize() && ratio == 1.0;
    // One pixel more than the radius, so a piece takes in the whole curve: 5 for the radius of 4.
    // A card under 10 wide or high uses the path, as its pieces would overlap.
    constexpr int side = int(ProjectCardPainter::kRadius) + 1;
    if (!whole || rect.width() < 2 * side || rect.height() < 2 * side) {
        QPainterPath corners;
        corners.addRect(rect);
        corners.addRoundedRect(rect, ProjectCardPainter::kRadius, ProjectCardPainter::kRadius);
        p.fillPath(corners, colour);
        return;
    }
    // One picture a corner, cut from the corners of a small card.
    static QCache<QRgb, std::array<QPixmap, 4>> kept(8);
    std::array<QPixmap, 4> *pieces = kept.object(colour.rgba());
    if (!pieces) {
        const QRectF small(0, 0, 2 * side, 2 * side);
        QImage image(small.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter q(&image);
        q.setRenderHint(QPainter::Antialiasing);
        QPainterPath corners;
        // Rectangle and rounded card go into one path, and its default odd-even rule leaves the
        // area inside both unfilled. The 10x10 image thus holds only the corners and is then cut
        // into four 5x5 pieces: top left, top right, bottom left, bottom right.
        corners.addRect(small);
        corners.addRoundedRect(small, ProjectCardPainter::kRadius, ProjectCardPainter::kRadius);
        q.fillPath(corners, colour);
        q.end();
        pieces = new std::array<QPixmap, 4>{
            QPixmap::fromImage(image.copy(0, 0, side, side)), QPixmap::fromImage(image.copy(side, 0, side, side)),
            QPixmap::fromImage(image.copy(0, side, side, side)), QPixmap::fromImage(image.copy(side, side, side, side))};
        // The cache takes ownership. At cost 1 against a limit of 8 the new entry is not evicted
        // by its own insertion, so pieces stays valid for the drawing below.
        kept.insert(colour.rgba(), pieces);
    }
    const QRect r = rect.toRect();
    p.drawPixmap(r.left(), r.top(), (*pieces)[0]);
    // QRect::right() is the last pixel inside, not the edge after it, hence the + 1. For a card
    // from 0 to 99 the piece starts at 95 and ends on pixel 99.
    p.drawPixmap(r.right() + 1 - side, r.top(), (*pieces)[1]);
    p.drawPixmap(r.left(), r.bottom() + 1 - side, (*pieces)[2]);
    p.drawPixmap(r.right() + 1 - side, r.bottom() + 1 - side, (*pieces)[3]);
}

// The tag comes first and pushes the title to the right by its own width plus 6; without a tag the
// title starts at the text's left edge. The title is elided to what remains, never to a negative
// width, which cardLine() would take as no limit.
void drawTitleLine(QPainter &p, const CardGeometry &g, const Project &project)
{
    qreal left = g.titleLine.left();
    if (ProjectCardPainter::showsStatusTag(project)) {
        const CardFace &face = cardFace(11);
        const QString text = projectStatusText(project.status);
        const QStaticText &line = cardLine(text, face);
        // A status without text still gets a coloured tag of a fixed width.
        const qreal width = text.isEmpty() ? 24 : line.size().width() + 8;
        const QRectF tag(left, g.titleLine.center().y() - 9, width, 18);
        QPainterPath path;
        path.addRoundedRect(tag, 2, 2);
        p.fillPath(path, project.statusColor());
        p.setPen(Qt::black);
        drawCardLine(p, tag, Qt::AlignCenter, line, face);
        left = tag.right() + 6;
    }
    const CardFace &face = cardFace(14, QFont::DemiBold);
    const QRectF box(left, g.titleLine.top(), g.titleLine.right() - left, g.titleLine.height());
    p.setPen(Theme::text());
    drawCardLine(p, box, Qt::AlignVCenter | Qt::AlignLeft, cardLine(project.title, face, std::max<qreal>(0, box.width())),
                 face);
}

// Shared by paint() and paintTimeText(), so a time written later lands exactly where a full paint
// would put it.
void drawTimeText(QPainter &p, const CardGeometry &g, const QString &text)
{
    const CardFace &face = cardFace(12);
    const QRectF box(g.timeLine.left(), g.timeLine.top(), g.avatar.left() - 8 - g.timeLine.left(),
                     g.timeLine.height());
    p.setPen(Theme::secondaryText());
    drawCardLine(p, box, Qt::AlignVCenter | Qt::AlignLeft, cardLine(text, face, std::max<qreal>(0, box.width())), face);
}

void drawTimeLine(QPainter &p, const CardGeometry &g, const Project &project, const QPixmap &avatar,
                  const QString &avatarName, bool withTime)
{
    if (withTime)
        drawTimeText(p, g, ProjectCardPainter::timeText(project));
    if (avatar.isNull()) {
        AvatarInitials::paint(p, g.avatar, avatarName);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(g.avatar);
    // Intersecting keeps the clip already set, such as the card's rounded outline; replacing it
    // would let the picture escape there.
    p.setClipPath(circle, Qt::IntersectClip);
    drawCovering(p, g.avatar, avatar);
    p.restore();
}

} // namespace

void ProjectCardPainter::paint(QPainter &painter, const QRectF &rect, const Project &project,
                               const ProjectCardImages &images, const ProjectCardLook &look)
{
    const CardGeometry g(rect, project);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // An invalid corners colour means the background is unknown, so the outline has to be clipped.
    // With a colour the pieces are drawn square and drawCorners() covers what sticks out.
    const bool clipped = !look.corners.isValid();
    if (clipped) {
        QPainterPath outline;
        outline.addRoundedRect(rect, kRadius, kRadius);
        painter.setClipPath(outline, Qt::IntersectClip);
    }
    const QColor veil = look.hovered ? QColor(255, 255, 255, 26) : QColor(255, 255, 255, 20);
    if (clipped) {
        painter.fillRect(rect, veil);
    } else {
        // Over a known colour the veil is one opaque colour, and the cover
        // frame is filled on its own: only the text band is filled here.
        const qreal a = veil.alphaF();
        const QColor &under = look.corners;
        // Ordinary alpha blending done by hand. Over black the hovered veil, alpha 26 of 255,
        // gives an opaque band with each channel at about 26.
        const QColor band = QColor::fromRgbF(under.redF() * (1 - a) + veil.redF() * a,
                                             under.greenF() * (1 - a) + veil.greenF() * a,
                                             under.blueF() * (1 - a) + veil.blueF() * a);
        painter.fillRect(QRectF(rect.left(), g.cover.bottom(), rect.width(), rect.bottom() - g.cover.bottom()), band);
    }

    drawCover(painter, g, images.cover);
    if (showsFastBadge(project))
        drawFastBadge(painter, g);
    if (showsGroupBadge(project, look.showGroupName))
        drawGroupBadge(painter, g, project.projectGroup->title);
    // A project without photos gets no pill, not one reading 0.
    if (const qint64 count = photoCount(project); count > 0)
        drawCountPill(painter, g, count);
    if (project.statusLocked > 0)
        drawLockButton(painter, g, look);
    drawTitleLine(painter, g, project);
    // A project of the main account shows the account's picture; until it
    // is there the circle stays plain.
    drawTimeLine(painter, g, project, images.avatar, project.staff ? project.staff->nickname : QString(),
                 look.withTime);
    if (look.hovered)
        drawMoreButton(painter, g, look.hoveredPart == ProjectCardPart::More);
    // The pieces are all drawn by now, so the outline clip may go before the border is stroked;
    // restore() brings back the caller's own clip. Corners must come after the cover and badges,
    // which reach into them, and before the border, which they would overpaint.
    if (clipped) {
        painter.setClipping(false);
    } else {
        drawCorners(painter, rect, look.corners);
    }
    if (look.hovered) {
        painter.setPen(QPen(Theme::accent(), 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inwards, the 1 wide pen covers the outermost pixel row of the card and is
        // not split over the edge.
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
    painter.restore();
}

QRectF ProjectCardPainter::partRect(const QRectF &rect, const Project &project, ProjectCardPart part)
{
    const CardGeometry g(rect, project);
    switch (part) {
    case ProjectCardPart::Body: return rect;
    case ProjectCardPart::More: return g.more;
    case ProjectCardPart::Lock: return g.lock;
    case ProjectCardPart::Avatar: return g.avatar;
    case ProjectCardPart::None: break;
    }
    return {};
}

// The first match wins: the buttons are tested before the avatar, and what is left of the card is
// Body. Testing Body earlier would hide the others, as it covers the whole rectangle.
ProjectCardPart ProjectCardPainter::hitTest(const QRectF &rect, const Project &project, const QPointF &pos)
{
    if (!rect.contains(pos))
        return ProjectCardPart::None;
    const CardGeometry g(rect, project);
    if (g.more.contains(pos))
        return ProjectCardPart::More;
    if (!g.lock.isEmpty() && g.lock.contains(pos))
        return ProjectCardPart::Lock;
    if (g.avatar.contains(pos))
        return ProjectCardPart::Avatar;
    return ProjectCardPart::Body;
}

QString ProjectCardPainter::coverUrl(const Project &project)
{
    if (project.cover.isEmpty())
        return {};
    return CustomCachedNetworkImage::addressFor(project.cover, kCoverWidth);
}

// A staff creator without a picture of their own yields an empty address and does not fall back to
// the account, whose picture would name the wrong person. The account counts only when the project
// has no staff.
QString ProjectCardPainter::avatarUrl(const Project &project, const std::optional<Photog> &account)
{
    if (project.staff) {
        if (!CharAvatar::isOwnPicture(project.staff->avatar))
            return {};
        return CustomCachedNetworkImage::addressFor(project.staff->avatar, kAvatarSize);
    }
    if (!account || account->avatar.isEmpty())
        return {};
    return CustomCachedNetworkImage::addressFor(account->avatar, kAccountAvatarWidth);
}

QString ProjectCardPainter::avatarName(const Project &project, const std::optional<Photog> &account)
{
    if (project.staff)
        return project.staff->nickname;
    return account ? account->nickname : QString();
}

QString ProjectCardPainter::avatarToolTip(const Project &project, const std::optional<Photog> &account)
{
    QString nickname;
    QString mobile;
    if (project.staff) {
        nickname = project.staff->nickname;
        mobile = project.staff->mobileNum;
    } else if (account) {
        nickname = account->nickname;
        mobile = account->mobileNum;
    }
    // createTime is in milliseconds since the epoch, and the date is taken in local time.
    const QString date = QDateTime::fromMSecsSinceEpoch(project.createTime).toString(QStringLiteral("yyyy-MM-dd"));
    return nickname + QLatin1Char('(') + CommonUtil::formatStarMobile(mobile) + QStringLiteral(")于") + date
           + QStringLiteral("创建该项目");
}

// Counts UTF-16 units, at 12 each: 4 give 78, 10 give exactly 150, and longer titles stay at 150
// and are elided in drawGroupBadge().
int ProjectCardPainter::groupBadgeWidth(const QString &title)
{
    return int(std::min<qint64>(qint64(title.size()) * 12 + 30, 150));
}

qint64 ProjectCardPainter::photoCount(const Project &project)
{
    return project.trailerPhotoCount + project.draftPhotoCount + project.finalPhotoCount;
}

// The fast and group badges share the cover's top left corner. They cannot meet, because each asks
// for a different project type.
bool ProjectCardPainter::showsFastBadge(const Project &project)
{
    return project.type == qint64(ProjectType::fast) && !project.groupId;
}

// Also guarantees that projectGroup is set, which paint() relies on when it reads the title.
bool ProjectCardPainter::showsGroupBadge(const Project &project, bool showGroupName)
{
    return showGroupName && project.type == qint64(ProjectType::standard) && project.groupId
           && project.projectGroup;
}

bool ProjectCardPainter::showsStatusTag(const Project &project)
{
    return project.status > 1;
}

namespace {

// Both wordings go with the time passed in, which the callers take from lastUpdateTime for removed
// projects too.
QString cardTimeText(const Project &project, const QString &relative)
{
    return (project.statusRemoved != 0 ? QStringLiteral("删除于") : QStringLiteral("更新于")) + QLatin1Char(' ')
           + relative;
}

} // namespace

QString ProjectCardPainter::timeText(const Project &project)
{
    return cardTimeText(project, DateFormatUtil::format(project.lastUpdateTime));
}

QString ProjectCardPainter::timeText(const Project &project, const QDateTime &now,
                                     const DateFormatUtil::LocalZone &zone)
{
    return cardTimeText(project, DateFormatUtil::format(project.lastUpdateTime, now, zone));
}

// Erases nothing: the card under it must have been painted with withTime off, or two texts would
// lie on top of each other.
void ProjectCardPainter::paintTimeText(QPainter &painter, const QRectF &rect, const Project &project,
                                       const QString &text)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawTimeText(painter, CardGeometry(rect, project), text);
    painter.restore();
}

} // namespace vantrel
