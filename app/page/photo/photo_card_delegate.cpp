/*
 * Paints the cells of the photo grid and answers their tooltips. paint() works from the bottom up:
 * the thumbnail or a placeholder, the marks of the card's kind, the frame, the hover button, then
 * the caption and stars. The kinds differ through the virtual methods for marks, caption and
 * tooltip, and create() picks the class. Text, stars and badges are drawn once into pixmaps held
 * in static caches, so a scroll mostly copies pictures. The caches hold QPixmap without a lock and
 * hand out references into themselves, so they belong to the GUI thread, and a reference should be
 * used before the same cache is asked again.
 */
#include "page/photo/photo_card_delegate.h"

#include "controller/photo/photo_tab_controller.h"

#include "page/photo/photo_grid_model.h"
#include "page/photo/photo_grid_view.h"
#include "widget/photo_thumb_cache.h"
#include "utils/common_util.h"
#include "widget/theme.h"

#include <QAbstractItemView>
#include <QHash>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QCache>
#include <QToolTip>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Space between square and caption. captionHeightOf() is taken to include it, as paint() subtracts
// it again to find the room left for text and stars.
constexpr int cardCaptionGap = 7;
constexpr int cardMoreSide = 24;
constexpr int cardMoreInset = 5;

const PhotoRecord *cardRecordOf(const QModelIndex &index)
{
    // The role carries the address of a PhotoRecordPtr as an untyped pointer, so the cast is right
    // only while the model stores exactly that type. The record is borrowed from the model and
    // must not be kept beyond the call.
    const auto *ptr = static_cast<const PhotoRecordPtr *>(index.data(PhotoGridModel::RecordRole).value<const void *>());
    return ptr && *ptr ? ptr->get() : nullptr;
}

// A missing or null entry gives an empty text. Strings are taken as they are, since dump() would
// put quotes around them; other values are written as JSON, so the number 100 becomes "100".
QString cardExifText(const ProjectPhoto &photo, const char *key)
{
    const Json exif = photo.exif.map();
    const auto it = exif.find(key);
    if (it == exif.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QString cardOrUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("未知") : text;
}

QString cardTooltip(const ProjectPhoto &photo, const QString &aperture)
{
    return QStringLiteral("设备：") + cardOrUnknown(cardExifText(photo, "Model")) + QLatin1Char('\n')
           + QStringLiteral("快门：") + cardOrUnknown(cardExifText(photo, "ExposureTime")) + QLatin1Char('\n')
           + QStringLiteral("光圈：") + cardOrUnknown(aperture) + QLatin1Char('\n') + QStringLiteral("ISO：")
           + cardOrUnknown(cardExifText(photo, "ISOSpeedRatings"));
}

// Drafts and trailers carry a score; any other record counts as 0, which makes paint() leave the
// stars out.
qint64 cardScoreOf(const PhotoRecord &record)
{
    if (const auto *draft = std::get_if<PhotoDraft>(&record))
        return draft->score;
    if (const auto *trailer = std::get_if<PhotoTrailer>(&record))
        return trailer->score;
    return 0;
}

// Ten corners at steps of 36 degrees, alternating between the full radius and 0.45 of it. The
// first lies at -90 degrees, which is straight up because y grows downwards.
void cardPaintStar(QPainter *painter, QPointF centre, qreal radius)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? radius : radius * 0.45;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(p);
        else
            star.lineTo(p);
    }
    star.closeSubpath();
    painter->fillPath(star, QColor(0x99, 0x99, 0x99));
}

// What stands in a card's square until its thumbnail is there (a photo just
// uploaded, a page just scrolled to): a dim picture sign on the square's
// background, so a new card never shows as an empty square. Drawn once per
// size and pixel ratio.
const QPixmap &cardPlaceholderSign(int side, qreal ratio)
{
    static QHash<std::pair<int, qreal>, QPixmap> made;
    // The lookup inserts a null pixmap for a new key, and null marks it as not drawn yet. A later
    // insertion may move the entries, so the returned reference is for immediate use.
    QPixmap &pixmap = made[{side, ratio}];
    if (pixmap.isNull()) {
        // Allocated in device pixels, while the ratio set next lets the painter work in points:
        // side 48 at 1.5 is 72 pixels wide.
        pixmap = QPixmap(QSize(side, side) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QColor ink(0x3A, 0x3A, 0x3E);
        const qreal pen = std::max(1.5, side / 16.0);
        // Moved in by half the pen's width, so the stroke stays inside the pixmap. At side 48 the
        // pen is 3 wide and the frame starts at x = 1.5 with a width of 45.
        const QRectF frame(pen / 2, side * 0.14 + pen / 2, side - pen, side * 0.72 - pen);
        painter.setPen(QPen(ink, pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, side * 0.08, side * 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.3),
                            side * 0.08, side * 0.08);
        QPainterPath hills;
        hills.moveTo(frame.left() + pen, frame.bottom() - pen);
        hills.lineTo(frame.left() + frame.width() * 0.36, frame.top() + frame.height() * 0.4);
        hills.lineTo(frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.7);
        hills.lineTo(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.56);
        hills.lineTo(frame.right() - pen, frame.bottom() - pen);
        hills.closeSubpath();
        painter.drawPath(hills);
    }
    return pixmap;
}

// A score's row of stars, `side` high, drawn once per score and pixel ratio.
const QPixmap &cardStars(int score, int side, qreal ratio)
{
    static QHash<std::pair<int, qreal>, QPixmap> made;
    // The key leaves out `side`, so every call has to pass the same one; paint() passes 10.
    QPixmap &pixmap = made[{score, ratio}];
    if (pixmap.isNull()) {
        // No gap follows the last star: a score of 5 at side 10 gives 5 * 12 - 2 = 58. The score
        // must be at least 1, or the width turns negative.
        pixmap = QPixmap(QSize(score * (side + 2) - 2, side) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (int i = 0; i < score; ++i)
            cardPaintStar(&painter, QPointF(i * (side + 2) + side / 2.0, side / 2.0), side / 2.0);
    }
    return pixmap;
}

// The marks every card shows alike, painted once per kind and pixel ratio and then copied:
// the corner band "推荐" (text turned by 315 degrees is slow to draw) and the pick badge.
enum class CardBadge
{
    recommend,
    picked,
    mustPick,
};
// The band's corner farthest to the right lies at 15 + (35 + 12) / sqrt(2), about 48.2, and by
// symmetry it reaches as far down. A larger band or a moved centre needs a larger corner, or the
// picture cuts it off.
constexpr int cardBandCorner = 50; // the band's part inside the square lies within this corner
// PhotoDraftItem::pickBadgeRect() repeats these two numbers, so a change here has to be made there
// as well.
constexpr QSize cardPillSize(56, 20);

void cardPaintBadge(QPainter *painter, CardBadge badge)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (badge == CardBadge::recommend) {
        // Across the top-left corner, turned by 315 degrees; the square clips its ends.
        painter->translate(15, 3 + 12);
        // The origin was moved to the band's centre first, so it turns in place and its rectangle
        // can be given symmetrically around zero.
        painter->rotate(315);
        const QRect band(-35, -12, 70, 24);
        painter->fillRect(band, QColor(0xFF, 0xEF, 0x81));
        painter->setPen(Qt::black);
        painter->setFont(Theme::font(11));
        painter->drawText(band, Qt::AlignCenter, QStringLiteral("推荐"));
        return;
    }
    const QRect pill(QPoint(0, 0), cardPillSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::blackAt(0.6));
    painter->drawRoundedRect(pill, 10, 10);
    const QRectF icon(pill.left() + 7, pill.top() + 5, 10, 10);
    painter->setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    if (badge == CardBadge::picked) {
        QPainterPath tick;
        tick.moveTo(icon.left(), icon.center().y());
        tick.lineTo(icon.left() + 3.5, icon.bottom() - 1);
        tick.lineTo(icon.right(), icon.top() + 1);
        painter->drawPath(tick);
    } else {
        // Arc angles count in sixteenths of a degree, so this is a half circle from the right over
        // the top to the left.
        painter->drawArc(QRectF(icon.left() + 2, icon.top() - 1, 6, 7), 0, 180 * 16);
        painter->setBrush(Qt::white);
        painter->drawRect(QRectF(icon.left() + 0.5, icon.top() + 3.5, 9, 6));
    }
    painter->setPen(Qt::white);
    painter->setFont(Theme::font(11));
    // The icon takes x = 7 to 17, so the text is centred in what follows, from 20 to 52 of the 56.
    painter->drawText(QRect(pill.left() + 20, pill.top(), pill.width() - 24, pill.height()), Qt::AlignCenter,
                      badge == CardBadge::picked ? QStringLiteral("已选") : QStringLiteral("必选"));
}

const QPixmap &cardBadgePixmap(CardBadge badge, qreal ratio)
{
    static QHash<std::pair<int, qreal>, QPixmap> made;
    QPixmap &pixmap = made[{int(badge), ratio}];
    if (pixmap.isNull()) {
        const QSize size = badge == CardBadge::recommend ? QSize(cardBandCorner, cardBandCorner) : cardPillSize;
        pixmap = QPixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        cardPaintBadge(&painter, badge);
    }
    return pixmap;
}

// A caption cut into lines of at most `side`, the last one elided, each centred, drawn
// once into a picture of its own and then copied: drawing the text of every card on
// every frame costs a scroll dearly. `x` is where the picture starts in the cell.
struct CardCaption
{
    int x = 0;
    int height = 0; // of its lines, in points
    QPixmap pixmap;
};

// The caption's lines drawn into one picture, each at its own left edge.
QPixmap cardCaptionPicture(const QStringList &shown, const QList<int> &lefts, const QFont &font, QSize size,
                           qreal ratio)
{
    // A caption can have no width, and a painter cannot work on a pixmap without area, so each
    // side is at least 1.
    const QFontMetrics metrics(font);
    QPixmap pixmap(size.expandedTo(QSize(1, 1)) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(Theme::secondaryText());
    for (int i = 0; i < shown.size(); ++i) {
        QStaticText laid(shown.at(i));
        // Otherwise QStaticText guesses the format, and a name that contains something like <b>
        // could be read as rich text.
        laid.setTextFormat(Qt::PlainText);
        painter.drawStaticText(QPoint(lefts.at(i), i * metrics.height()), laid);
    }
    return pixmap;
}

qsizetype cardKilobytes(const QPixmap &pixmap)
{
    // Four bytes a pixel, counted in device pixels, so a higher ratio costs more: 100 x 15 gives
    // 5. The least is 1, so that even tiny pictures count towards a cache's limit.
    return std::max<qsizetype>(1, qsizetype(pixmap.width()) * pixmap.height() * 4 / 1024);
}

const CardCaption &cardCaption(const QString &caption, const QFont &font, int side, int lines, qreal ratio)
{
    // About 7 KB a caption: the captions of a few thousand cards. A caption on one line
    // is the same picture at every side, so a change of columns draws no text again.
    static QCache<QString, CardCaption> placed(24 * 1024);
    // Costs are in kilobytes, so this holds about 12 MB. A cached caption shares its pixels with
    // the entry here and keeps them if this entry is evicted.
    static QCache<QString, QPixmap> oneLine(12 * 1024);
    const QFontMetrics metrics(font);
    // What the look of a line depends on, without the width of the cell. Of the font only the DPI
    // is included, so callers must keep to one family and size, as paint() does with
    // Theme::font(12).
    const QString drawing = QString::number(metrics.fontDpi()) + QLatin1Char('/') + QString::number(ratio)
                            + QLatin1Char('/') + caption;
    const QString key = QString::number(side) + QLatin1Char('/') + QString::number(lines) + QLatin1Char('/') + drawing;
    if (const CardCaption *held = placed.object(key))
        return *held;
    auto *made = new CardCaption;
    const int whole = metrics.horizontalAdvance(caption);
    if (caption.isEmpty() || lines <= 0) {
        // Nothing to show.
    } else if (whole <= side) {
        // Centred in the cell: a text 80 wide at side 200 starts at 60.
        made->x = (side - whole) / 2;
        made->height = metrics.height();
        if (const QPixmap *picture = oneLine.object(drawing)) {
            made->pixmap = *picture;
        } else {
            made->pixmap = cardCaptionPicture({caption}, {0}, font, QSize(whole, metrics.height()), ratio);
            oneLine.insert(drawing, new QPixmap(made->pixmap), cardKilobytes(made->pixmap));
        }
    } else {
        QStringList shown;
        QString rest = caption;
        // Breaks at characters, not words. With characters 10 wide, a side of 50, two lines and a
        // name of 12, the first line takes 5; the remaining 7 do not fit, so the last line is
        // elided.
        for (int line = 0; line < lines && !rest.isEmpty(); ++line) {
            int take = int(rest.size());
            // At least one character is taken even if it is wider than the side, so `rest` shrinks
            // on every pass.
            while (take > 1 && metrics.horizontalAdvance(rest.left(take)) > side)
                --take;
            if (line == lines - 1 && take < rest.size()) {
                shown << metrics.elidedText(rest, Qt::ElideRight, side);
                rest.clear();
            } else {
                shown << rest.left(take);
                rest = rest.mid(take);
            }
        }
        int right = 0;
        made->x = side;
        QList<int> lefts;
        for (const QString &text : std::as_const(shown)) {
            const int width = metrics.horizontalAdvance(text);
            lefts << (side - width) / 2;
            made->x = std::min(made->x, lefts.last());
            right = std::max(right, lefts.last() + width);
        }
        for (int &left : lefts)
            left -= made->x;
        made->height = int(shown.size()) * metrics.height();
        made->pixmap = cardCaptionPicture(shown, lefts, font, QSize(right - made->x, made->height), ratio);
    }
    // The cache owns `made` from here on and deletes it on eviction, so the returned reference may
    // end with a later insertion. An empty caption is cached too, at a cost of 1.
    placed.insert(key, made, made->pixmap.isNull() ? 1 : cardKilobytes(made->pixmap));
    return *made;
}

// A card's tag chips, laid out in rows of at most `maxWidth` and drawn once per
// text, width and pixel ratio: text drawn on every card of every frame costs a
// scroll dearly. Row r lies at r * cardTagPitch.
constexpr int cardTagHeight = 18;
// The chip's height of 18 plus a gap of 5 to the next row.
constexpr int cardTagPitch = 23;
struct CardTagRows
{
    qsizetype rows = 0;
    QPixmap pixmap;
};

const CardTagRows &cardTagRows(const QString &tags, int maxWidth, qreal ratio)
{
    // Each entry costs 1, so the limit is 2000 entries whatever their size.
    static QCache<QString, CardTagRows> drawn(2000);
    const QString key = QString::number(maxWidth) + QLatin1Char('/') + QString::number(ratio) + QLatin1Char('/') + tags;
    if (const CardTagRows *held = drawn.object(key))
        return *held;
    const QFont font = Theme::font(11);
    const QFontMetrics metrics(font);
    // Begins with one empty row, so rows.last() is valid before any tag is placed.
    QList<QList<QPair<QRect, QString>>> rows{{}};
    int x = 0;
    for (const QString &tag : tags.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The text plus 5 on either side, but no wider than a row; the text of a capped chip is
        // elided when drawn.
        const int w = std::max(1, std::min(maxWidth, metrics.horizontalAdvance(tag) + 10));
        // A chip at the start of a row never wraps, so no row stays empty in between. With a width
        // of 100, a chip of 60 leaves x at 65: one of 35 still fits, one of 36 starts a new row.
        if (x > 0 && x + w > maxWidth) {
            rows.append(QList<QPair<QRect, QString>>());
            x = 0;
        }
        rows.last().append({QRect(x, 0, w, cardTagHeight), tag});
        x += w + 5;
    }
    auto *made = new CardTagRows;
    // Only a text without tags, such as ",", leaves the last row empty, and it then counts as no
    // rows.
    made->rows = rows.last().isEmpty() ? 0 : rows.size();
    // Kept at 1 x 1 or more, so there is a pixmap to paint on even without rows or on a very
    // narrow cell.
    const QSize size(std::max(1, maxWidth), std::max<int>(1, int(made->rows) * cardTagPitch));
    made->pixmap = QPixmap(size * ratio);
    made->pixmap.setDevicePixelRatio(ratio);
    made->pixmap.fill(Qt::transparent);
    QPainter painter(&made->pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    for (int r = 0; r < made->rows; ++r) {
        for (const auto &[chip, text] : std::as_const(rows.at(r))) {
            const QRect placed = chip.translated(0, r * cardTagPitch);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x0B, 0x3D, 0x1E));
            painter.drawRoundedRect(placed, 3, 3);
            painter.setPen(Theme::accent());
            painter.drawText(placed, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, placed.width() - 6));
        }
    }
    painter.end();
    drawn.insert(key, made, 1);
    return *made;
}

} // namespace

PhotoCardDelegate::PhotoCardDelegate(PhotoGridView *view) : QStyledItemDelegate(view), _view(view) {}

PhotoCardDelegate::~PhotoCardDelegate() = default;

// A value outside the three kinds gets the plain base delegate. The view becomes the parent and so
// deletes the delegate along with itself.
PhotoCardDelegate *PhotoCardDelegate::create(int kind, PhotoGridView *view)
{
    switch (PhotoCardKind(kind)) {
    case PhotoCardKind::draft:
        return new PhotoDraftItem(view);
    case PhotoCardKind::final:
        return new PhotoFinalItem(view);
    case PhotoCardKind::trailer:
        return new PhotoTrailerItem(view);
    }
    return new PhotoCardDelegate(view);
}

QRect PhotoCardDelegate::moreButtonRect(int side)
{
    // Relative to the square, not the view, so callers translate it. At side 200 it is 24 x 24 at
    // (171, 171).
    return QRect(side - cardMoreInset - cardMoreSide, side - cardMoreInset - cardMoreSide, cardMoreSide,
                 cardMoreSide);
}

QString PhotoCardDelegate::tooltipOf(const PhotoRecord &record) const
{
    const ProjectPhoto &photo = photoOf(record);
    // Shows FNumber as stored; PhotoDraftItem overrides this to convert it first.
    return cardTooltip(photo, cardExifText(photo, "FNumber"));
}

QString PhotoCardDelegate::captionOf(const PhotoRecord &record) const
{
    return photoOf(record).originalName;
}

QSize PhotoCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const int side = _view->cellSide();
    return QSize(side + PhotoGridView::kGap, side + PhotoGridView::captionHeightOf(_view->cardKind()) + PhotoGridView::kGap);
}

void PhotoCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int side = _view->cellSide();
    if (side <= 0)
        return;
    // The square sits at the cell's top left, which leaves the kGap that sizeHint() adds at the
    // right and bottom edges.
    const QRect image(option.rect.topLeft(), QSize(side, side));
    const int photoIndex = index.data(PhotoGridModel::PhotoIndexRole).toInt();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A negative photo index stands for the add cell. A photo cell whose record is missing is
    // painted the same way, so the code below can rely on a record.
    const PhotoRecord *record = photoIndex >= 0 ? cardRecordOf(index) : nullptr;
    if (!record) {
        _paintAdd(painter, image);
        painter->restore();
        return;
    }
    const bool hovered = _view->hoveredIndex() == photoIndex;
    const PhotoTabController *controller = _view->controller();
    const bool selected = controller && controller->isSelectedAt(photoIndex);

    _paintImage(painter, image, *record);
    paintMarks(painter, image, *record);

    // Selection wins over hovering, so a selected card keeps its accent frame under the mouse.
    const QColor frame = selected ? Theme::accent() : hovered ? QColor(Qt::white) : QColor(0x22, 0x22, 0x24);
    // The frame as four solid strips along the square's edges: an antialiased stroke
    // around every card costs a scroll frame dearly.
    constexpr int frameWidth = 2;
    painter->fillRect(QRect(image.left(), image.top(), image.width(), frameWidth), frame);
    // QRect::bottom() is the last row inside, hence the + 1: for a square from 0 to 199 the strip
    // starts at 198. The two upright strips leave out the corners that the level ones already
    // cover.
    painter->fillRect(QRect(image.left(), image.bottom() + 1 - frameWidth, image.width(), frameWidth), frame);
    painter->fillRect(QRect(image.left(), image.top() + frameWidth, frameWidth, image.height() - 2 * frameWidth), frame);
    painter->fillRect(QRect(image.right() + 1 - frameWidth, image.top() + frameWidth, frameWidth,
                            image.height() - 2 * frameWidth),
                      frame);

    if (hovered) {
        const QRect more = moreButtonRect(side).translated(image.topLeft());
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::blackAt(0.59));
        painter->drawEllipse(more);
        painter->setBrush(Qt::white);
        for (int i = -1; i <= 1; ++i)
            painter->drawEllipse(QPointF(more.center().x() + 0.5 + i * 6, more.center().y() + 0.5), 1.8, 1.8);
    }

    // The caption: the name, and the score's stars on the line beneath.
    const int captionTop = image.bottom() + 1 + cardCaptionGap;
    const int captionHeight = PhotoGridView::captionHeightOf(_view->cardKind()) - cardCaptionGap;
    const qint64 score = cardScoreOf(*record);
    // Three lines of room: stars use one of them, leaving two for the name. Finals get two in
    // either case.
    const int lines = _view->cardKind() == PhotoCardKind::final ? 2 : (score > 0 ? 2 : 3);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A reference into the caption cache. It stays valid below because nothing there asks that
    // cache again; the stars come from another one.
    const CardCaption &caption = cardCaption(captionOf(*record), Theme::font(12), side, lines, ratio);
    painter->drawPixmap(image.left() + caption.x, captionTop, caption.pixmap);
    if (score > 0) {
        const int starSide = 10;
        const int starsWidth = int(score) * (starSide + 2) - 2;
        const qreal y = captionTop + caption.height + starSide / 2.0 + 1;
        // Stars follow the lines actually used, so they move up under a short name. They are left
        // out when their middle would fall below the caption's area.
        if (y < captionTop + captionHeight)
            painter->drawPixmap(QPointF(image.center().x() - starsWidth / 2.0, y - starSide / 2.0),
                                cardStars(int(score), starSide, ratio));
    }
    painter->restore();
}

void PhotoCardDelegate::_paintAdd(QPainter *painter, const QRect &cell) const
{
    painter->fillRect(cell, Theme::surface());
    const QPoint centre = cell.center();
    painter->setPen(QPen(Theme::accent(), 3, Qt::SolidLine, Qt::RoundCap));
    // A tenth of the cell on each side of the centre, but at least 8: a cell of 200 gets arms of
    // 20.
    const int arm = std::max(8, cell.width() / 10);
    painter->drawLine(centre - QPoint(arm, 0), centre + QPoint(arm, 0));
    painter->drawLine(centre - QPoint(0, arm), centre + QPoint(0, arm));
}

void PhotoCardDelegate::_paintImage(QPainter *painter, const QRect &image, const PhotoRecord &record) const
{
    PhotoThumbCache *thumbs = _view->thumbs();
    const ProjectPhoto &photo = photoOf(record);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Rounded up, so a fractional ratio never asks for too few pixels: 181 at 1.25 gives 227.
    const int pixels = int(std::ceil(image.width() * ratio));
    bool exact = false;
    const QPixmap pixmap = thumbs->thumbnail(photo.url, image.width(), pixels, &exact);
    const QColor background(0x1E, 0x1E, 0x20);
    if (pixmap.isNull()) {
        painter->fillRect(image, background);
        // A quarter of the square within 16 to 48: a side of 200 gets 48, a side of 40 gets 16.
        const int sign = std::clamp(image.width() / 4, 16, 48);
        painter->drawPixmap(image.left() + (image.width() - sign) / 2, image.top() + (image.height() - sign) / 2,
                            cardPlaceholderSign(sign, ratio));
        return;
    }
    // Fitted into the square and centred on whole pixels, so a thumbnail made for this
    // side is copied as it is. One made for another side (the columns just changed)
    // stands in unsmoothed for the moment until its own arrives: smoothing a whole
    // screen of them would stall the frame.
    const QSize drawn = pixmap.size().scaled(image.size(), Qt::KeepAspectRatio);
    const QRect target(image.left() + (image.width() - drawn.width()) / 2,
                       image.top() + (image.height() - drawn.height()) / 2, drawn.width(), drawn.height());
    // The square's background where the picture leaves it bare (the whole square under a
    // translucent one): filling all of it beneath every picture costs a frame dearly.
    if (pixmap.hasAlphaChannel()) {
        painter->fillRect(image, background);
    } else {
        // A 3:2 picture in a square of 200 is 133 high and starts at 33, so the strip above is 33
        // and the one below 34 high. The strips at the sides are then empty and draw nothing.
        painter->fillRect(QRect(image.left(), image.top(), image.width(), target.top() - image.top()), background);
        painter->fillRect(QRect(image.left(), target.bottom() + 1, image.width(), image.bottom() - target.bottom()),
                          background);
        painter->fillRect(QRect(image.left(), target.top(), target.left() - image.left(), target.height()), background);
        painter->fillRect(QRect(target.right() + 1, target.top(), image.right() - target.right(), target.height()),
                          background);
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Smooths only a picture made for this side whose width still differs from the target's in
    // device pixels. One that fits needs no scaling, and one for another side is scaled
    // unsmoothed.
    painter->setRenderHint(QPainter::SmoothPixmapTransform,
                           exact && pixmap.width() != int(std::ceil(target.width() * ratio)));
    painter->drawPixmap(target, pixmap, pixmap.rect());
    // Switched back on because the marks and the round hover button, painted next with the same
    // painter, need it.
    painter->setRenderHint(QPainter::Antialiasing, true);
}

// The base card has no marks; kinds that have some override this.
void PhotoCardDelegate::paintMarks(QPainter *, const QRect &, const PhotoRecord &) const {}

bool PhotoCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Only tooltips are handled here; other help events keep the standard behaviour.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const PhotoRecord *record = index.data(PhotoGridModel::PhotoIndexRole).toInt() >= 0 ? cardRecordOf(index) : nullptr;
    if (!record) {
        // Removes a tooltip left over from a neighbouring card, and the event still counts as
        // handled.
        QToolTip::hideText();
        return true;
    }
    QString text = tooltipOf(*record);
    if (const PhotoDraft *draft = draftOf(*record); draft && draft->status > 0) {
        // The same rectangle that paintMarks() draws the badge at, so the area that explains it
        // and the picture agree. Elsewhere on the card the camera data is shown.
        const QRect badge = PhotoDraftItem::pickBadgeRect(option.rect.topLeft(), _view->cellSide());
        if (badge.contains(event->pos()))
            text = draft->lockStatus ? QStringLiteral("必选照片默认已经被选中，且在选片时无法被取消")
                                     : QStringLiteral("该照片已被客户选中");
    }
    QToolTip::showText(event->globalPos(), text, view);
    return true;
}

QString PhotoDraftItem::tooltipOf(const PhotoRecord &record) const
{
    const ProjectPhoto &photo = photoOf(record);
    const QString fnumber = cardExifText(photo, "FNumber");
    // A missing value is passed as nullopt rather than as an empty string.
    return cardTooltip(photo, CommonUtil::convertLightCircle(fnumber.isEmpty() ? std::nullopt
                                                                                : std::optional<QString>(fnumber)));
}

QString PhotoDraftItem::captionOf(const PhotoRecord &record) const
{
    return photoOf(record).originalName;
}

QRect PhotoDraftItem::pickBadgeRect(const QPoint &cellTopLeft, int side)
{
    const int width = 56;
    // For a cell at the origin with side 200 this is 56 x 20 at (139, 5), in the coordinates of
    // cellTopLeft.
    return QRect(cellTopLeft.x() + side - 5 - width, cellTopLeft.y() + 5, width, 20);
}

void PhotoDraftItem::paintMarks(QPainter *painter, const QRect &image, const PhotoRecord &record) const
{
    const PhotoDraft *draft = draftOf(record);
    if (!draft)
        return;
    // The marks lie inside the square; only a square narrower than the corner band and
    // the pick badge clips them (a clip per card costs a frame dearly).
    const bool clipped = image.width() < 2 * cardBandCorner;
    if (clipped) {
        painter->save();
        painter->setClipRect(image);
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (draft->isRecommend >= 1)
        painter->drawPixmap(image.topLeft(), cardBadgePixmap(CardBadge::recommend, ratio));
    if (draft->status > 0)
        painter->drawPixmap(pickBadgeRect(image.topLeft(), image.width()).topLeft(),
                            cardBadgePixmap(draft->lockStatus == 0 ? CardBadge::picked : CardBadge::mustPick, ratio));
    // Tags above the remark strip, wrapping upwards from the bottom edge.
    const bool remark = draft->status > 0 && draft->remark && !draft->remark->isEmpty();
    // The edge just below the lowest chip. In a square from 0 to 199 it is 195, or 162 above a
    // remark strip that starts at 167.
    int bottom = image.bottom() - 5 + 1 - (remark ? 28 + 5 : 0);
    if (draft->tags && !draft->tags->isEmpty()) {
        const CardTagRows &tags = cardTagRows(*draft->tags, image.width() - 10, ratio);
        // The rows wrap upwards from above the remark strip; rows that would reach the
        // badges at the top are left out on small cells.
        const int rows = int(tags.rows);
        int first = 0;
        // Drops rows from the top until the first one left starts 30 or more below the square's
        // edge. At side 100 without a remark, five rows would start at -15; leaving out two starts
        // the rest at 31.
        while (first < rows && bottom - (rows - first) * cardTagPitch + 5 < image.top() + 30)
            ++first;
        if (first < rows) {
            const int y = bottom - (rows - first) * cardTagPitch + 5;
            // A source rectangle counts in the pixmap's device pixels, hence the ratio. The gap
            // after the last row is cut off: three rows are 3 * 23 - 5 = 64 points high.
            const QRectF source(0, first * cardTagPitch * ratio, tags.pixmap.width(),
                                ((rows - first) * cardTagPitch - (cardTagPitch - cardTagHeight)) * ratio);
            painter->drawPixmap(QPointF(image.left() + 5, y), tags.pixmap, source);
        }
    }
    if (remark) {
        const QRect strip(image.left() + 2, image.bottom() - 5 - 28 + 1, image.width() - 5, 28);
        painter->fillRect(strip, Theme::blackAt(0.5));
        painter->setPen(Qt::white);
        painter->setFont(Theme::font(12));
        // The text keeps 6 free at both ends, so it is elided to the strip's width less 12.
        painter->drawText(strip.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(painter->font()).elidedText(*draft->remark, Qt::ElideRight, strip.width() - 12));
    }
    // Pairs with the save above under the same condition, so the clip does not reach the frame and
    // caption painted afterwards.
    if (clipped)
        painter->restore();
}

QString PhotoFinalItem::captionOf(const PhotoRecord &record) const
{
    return photoOf(record).originalName;
}

// Trailers show no marks on the picture; their score appears as stars beneath the caption in
// paint().
void PhotoTrailerItem::paintMarks(QPainter *, const QRect &, const PhotoRecord &) const {}

} // namespace vantrel
