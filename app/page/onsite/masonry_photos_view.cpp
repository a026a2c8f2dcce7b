/*
 * Lays photos out in columns and paints the scrolling grid by hand on one viewport. setPhotos and
 * resizeEvent both go through _relayout, which computes the tiles in content coordinates; the
 * scroll value is subtracted to draw them and added to the pointer's position to find them.
 * paintEvent takes pictures from the thumbnail cache, whose ready signal brings a repaint. One
 * index serves _photos, _urls, _layout.tiles and _prefetched, so the four have to change together;
 * hover and click signals carry the same index.
 */
#include "page/onsite/masonry_photos_view.h"

#include "widget/cached_image/application_owned.h"
#include "widget/photo_thumb_cache.h"
#include "utils/common_util.h"
#include "widget/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QVarLengthArray>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr qreal kMasonryRadius = 8;
constexpr qreal kMasonryTick = 22;
const QColor kMasonryYellow(0xFF, 0xEF, 0x81);
const QColor kMasonryTagGround(0x0B, 0x3D, 0x1F);

PhotoThumbCache &masonryThumbs()
{
    return applicationOwned<PhotoThumbCache>([] {
        return new PhotoThumbCache(nullptr, ImageBudget::onsiteThumbsKilobytes, nullptr, MasonryPhotosView::kRequestWidth);
    });
}

void masonryCheckMark(QPainter &p, const QRectF &r, const QColor &colour)
{
    QPainterPath check;
    check.moveTo(r.left() + r.width() * 0.28, r.top() + r.height() * 0.52);
    check.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.68);
    check.lineTo(r.left() + r.width() * 0.74, r.top() + r.height() * 0.36);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
}

// A tile on whole pixels, so that its picture is copied, never resampled.
QRect masonryCell(const QRectF &tile)
{
    // Each edge is rounded by itself, not the width, so tiles and gutters meet without gap or
    // overlap. With tiles 313.33 wide, the one from 343.33 to 656.67 becomes 343 to 657, 314 wide,
    // while the one from 15 to 328.33 comes out 313 wide.
    const int left = qRound(tile.left());
    const int top = qRound(tile.top());
    return QRect(left, top, std::max(1, qRound(tile.right()) - left), std::max(1, qRound(tile.bottom()) - top));
}

// The side its thumbnail is decoded to, in device pixels.
int masonryPixels(const QRectF &tile, qreal dpr)
{
    // The longer side decides, rounded up: a tile of 313.33 by 470 at a ratio of 1.5 gives 705.
    return int(std::ceil(std::max(tile.width(), tile.height()) * dpr));
}

} // namespace

// bottoms holds where the next tile of each column starts, gap included. At a width of 1000 there
// are 3 columns, the 4 gaps of 15 take 60, and each tile gets 940 / 3 = 313.33. Below 300 there is
// still one column.
MasonryPhotosView::Layout MasonryPhotosView::layout(int width, const QStringList &urls, bool topSpacing)
{
    Layout out;
    out.columns = std::max(1, width / kColumnWidth);
    out.tileWidth = std::max<qreal>(1, (width - (out.columns * kSpacing + kSpacing)) / qreal(out.columns));
    QList<qreal> bottoms(out.columns, topSpacing ? kSpacing : 0);
    out.tiles.reserve(urls.size());
    for (const QString &url : urls) {
        const int column = int(std::min_element(bottoms.cbegin(), bottoms.cend()) - bottoms.cbegin());
        const qreal height = CommonUtil::getPhotoHeight(url, out.tileWidth);
        const qreal x = kSpacing + column * (out.tileWidth + kSpacing);
        out.tiles.append(QRectF(x, bottoms[column], out.tileWidth, height));
        out.tallest = std::max(out.tallest, height);
        bottoms[column] += height + kSpacing;
    }
    out.height = *std::max_element(bottoms.cbegin(), bottoms.cend());
    // With no photos the columns would still count the top spacing as height.
    if (urls.isEmpty())
        out.height = 0;
    return out;
}

MasonryPhotosView::MasonryPhotosView(QWidget *parent, PhotoThumbCache *thumbs)
    : QAbstractScrollArea(parent), _thumbs(thumbs ? thumbs : &masonryThumbs()), _growth(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("masonryPhotosView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the viewport before painting, so paintEvent has to cover every pixel of
    // the exposed rectangle itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    _sprites.setMaxCost(kSpriteKilobytes);
    verticalScrollBar()->setSingleStep(40);
    _growth->setDuration(kHoverMs);
    _growth->setStartValue(0.0);
    _growth->setEndValue(1.0);
    // Growth is clipped to the hovered tile, so each step redraws just that tile's rectangle with
    // a small margin.
    connect(_growth, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _grow = v.toReal();
        if (_hovered >= 0)
            viewport()->update(tileRect(_hovered).toAlignedRect().adjusted(-2, -2, 2, 2));
    });
    connect(_thumbs, &PhotoThumbCache::ready, this, [this](const QString &url) {
        const int index = int(_urls.indexOf(url));
        if (index >= 0)
            viewport()->update(masonryCell(tileRect(index)));
    });
}

MasonryPhotosView::~MasonryPhotosView() = default;

// The photos must be non-null, as each is dereferenced for its url. The hover is kept by position,
// not by photo, and dropped if it lies past the new end.
void MasonryPhotosView::setPhotos(const OnsitePhotos &photos, bool topSpacing, bool remarkButton)
{
    _photos = photos;
    _urls.clear();
    _urls.reserve(photos.size());
    for (const OnsitePhoto &photo : photos)
        _urls.append(photo->url);
    _topSpacing = topSpacing;
    _remarkButton = remarkButton;
    if (_hovered >= _photos.size())
        _hovered = -1;
    _relayout();
}

// The prefetch marks and _reach are reset together with the tiles: paintEvent indexes _prefetched
// with the _reach of the paint before, which could run past the end of a shorter list.
void MasonryPhotosView::_relayout()
{
    _layout = layout(viewport()->width(), _urls, _topSpacing);
    _prefetched.fill(0, _layout.tiles.size());
    _reach = {0, 0};
    const int content = int(std::ceil(_layout.height));
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    viewport()->update();
}

QRectF MasonryPhotosView::tileRect(int index) const
{
    if (index < 0 || index >= _layout.tiles.size())
        return {};
    return _layout.tiles.at(index).translated(0, -verticalScrollBar()->value());
}

QRectF MasonryPhotosView::tickRect(const QRectF &tile)
{
    return QRectF(tile.right() - 10 - kMasonryTick, tile.top() + 10, kMasonryTick, kMasonryTick);
}

QRectF MasonryPhotosView::remarkRect(const QRectF &tile)
{
    const QPointF c = tile.center();
    return QRectF(c.x() - 36, c.y() + 18, 72, 30);
}

// Reverses the shift of tileRect: the scroll value is added to the point, which is then compared
// with the unscrolled tiles. A point in a gutter gives -1.
int MasonryPhotosView::tileAt(QPointF point) const
{
    const QPointF content = point + QPointF(0, verticalScrollBar()->value());
    for (int i = 0; i < _layout.tiles.size(); ++i)
        if (_layout.tiles.at(i).contains(content))
            return i;
    return -1;
}

// Mouse moves within one tile arrive with the same index and must not restart the growth. The
// whole viewport is repainted because the tile left and the tile entered both change.
void MasonryPhotosView::setHovered(int index)
{
    if (index == _hovered)
        return;
    _hovered = index;
    _growth->stop();
    _grow = 0;
    if (index >= 0)
        _growth->start();
    viewport()->update();
}

void MasonryPhotosView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    _relayout();
}

void MasonryPhotosView::scrollContentsBy(int, int)
{
    viewport()->update();
    QScrollBar *bar = verticalScrollBar();
    // The value must also be above 0: when the content fits, value and maximum are both 0 and the
    // end would count as reached.
    if (bar->value() > 0 && bar->value() >= bar->maximum())
        emit reachedEnd();
}

void MasonryPhotosView::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(tileAt(event->position()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

void MasonryPhotosView::leaveEvent(QEvent *event)
{
    setHovered(-1);
    QAbstractScrollArea::leaveEvent(event);
}

void MasonryPhotosView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const int index = tileAt(event->position());
    if (index < 0)
        return;
    const QRectF tile = tileRect(index);
    // The tick goes first, its target widened by 4 on each side to 30 by 30; what neither it nor
    // an offered remark button takes opens the photo.
    if (tickRect(tile).adjusted(-4, -4, 4, 4).contains(event->position()))
        emit tickClicked(index);
    else if (_remarkButton && remarkRect(tile).contains(event->position()))
        emit remarkClicked(index);
    else
        emit openClicked(index);
}

// Goes over the tiles near the view twice, first to see whether those on screen have their
// pictures, then to paint or prefetch each one, and last fills what remains of the columns. Only
// tiles touching the exposed rectangle are painted, yet all within reach are visited, since
// retainOnly has to be given every url worth keeping.
void MasonryPhotosView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const QRect visible = event->rect();
    const QColor ground = Theme::pageBackground();
    const qreal scroll = verticalScrollBar()->value();
    const qreal dpr = devicePixelRatioF();
    const int columns = _layout.columns;
    const qreal pitch = _layout.tileWidth + kSpacing;
    // The ground is filled only between the tiles, which cover the rest: the
    // gutters beside the columns, then in each column what lies between the
    // tiles drawn from top to bottom.
    for (int c = 0; c <= columns; ++c) {
        // Past the first gutter, c * pitch is the right edge of the column before, so gutters and
        // tiles round alike. At a width of 1000 the pitch of 328.33 gives gutters 0 to 15, 328 to
        // 343, 657 to 672 and 985 to 1000.
        const int left = qRound(c * pitch);
        const int right = c < columns ? qRound(kSpacing + c * pitch) : viewport()->width();
        p.fillRect(QRect(left, visible.top(), right - left, visible.height()), ground);
    }
    // The first y in each column that is not yet covered.
    QVarLengthArray<int, 16> filledTo(columns, visible.top());
    const auto fillColumn = [&](int c, int bottom) {
        if (bottom > filledTo[c]) {
            const int left = qRound(kSpacing + c * pitch);
            p.fillRect(QRect(left, filledTo[c], qRound(kSpacing + c * pitch + _layout.tileWidth) - left,
                             bottom - filledTo[c]),
                       ground);
        }
        filledTo[c] = std::max(filledTo[c], bottom);
    };
    QSet<QString> onScreen;
    // A screen above and below the view is asked for before it shows.
    const qreal from = scroll - height();
    const qreal to = scroll + 2 * height();
    // Each tile goes to the shortest column, so the tiles' tops never fall from one to the
    // next: those within reach lie between two searches, not among all the photos.
    const auto tops = [](const QRectF &tile, qreal y) { return tile.top() < y; };
    // A tile can start above from and still hang into reach, by at most the tallest height, so the
    // search begins that much higher. With from at 2000 and a tallest of 600, tiles whose top is
    // less than 1400 are skipped, as they end before 2000.
    const int begin = int(std::lower_bound(_layout.tiles.cbegin(), _layout.tiles.cend(), from - _layout.tallest, tops)
                          - _layout.tiles.cbegin());
    // nextafter keeps a tile whose top equals to, in line with the > test in the loop below.
    const int end = int(std::lower_bound(_layout.tiles.cbegin() + begin, _layout.tiles.cend(), std::nextafter(to, 1e18),
                                         tops)
                        - _layout.tiles.cbegin());
    // Tiles out of reach since the last paint are asked for again when they come back.
    for (int i = _reach.first; i < _reach.second; ++i)
        if (i < begin || i >= end)
            _prefetched[i] = 0;
    _reach = {begin, end};
    // The tiles beyond the view are asked for once those in view are in: their decodes
    // would hold up the ones on screen.
    const QRect screen = viewport()->rect();
    bool screenIn = true;
    for (int i = begin; i < end && screenIn; ++i) {
        const QRectF tile = _layout.tiles.at(i).translated(0, -scroll);
        if (masonryCell(tile).intersects(screen) && !_thumbs->holds(_urls.at(i), masonryPixels(tile, dpr)))
            screenIn = false;
    }
    for (int i = begin; i < end; ++i) {
        const QRectF &placed = _layout.tiles.at(i);
        if (placed.bottom() < from || placed.top() > to) {
            _prefetched[i] = 0;
            continue;
        }
        const QRectF tile = placed.translated(0, -scroll);
        const QRect cell = masonryCell(tile);
        const int pixels = masonryPixels(tile, dpr);
        onScreen.insert(_urls.at(i));
        if (!cell.intersects(visible)) {
            // A tile in the viewport but outside the exposed rectangle gets past this test, so its
            // picture is asked for without waiting.
            if (!screenIn && !cell.intersects(screen))
                continue;
            // Asked for once while it stays within reach (the cache drops what leaves it).
            if (_prefetched[i] != pixels)
                _thumbs->prefetch(_urls.at(i), int(tile.width()), pixels);
            _prefetched[i] = pixels;
            continue;
        }
        // Recovers the column from the left edge: 343.33 less 15, over a pitch of 328.33, is 1.
        // Rounding absorbs floating-point error.
        const int column = std::clamp(int(std::lround((placed.left() - kSpacing) / pitch)), 0, columns - 1);
        // The gap above is filled first, then the mark moves past the tile. This relies on the
        // tiles of a column coming from top to bottom; otherwise ground would be filled over a
        // painted tile.
        fillColumn(column, cell.top());
        _paintTile(p, i, cell, i == _hovered, _thumbs->thumbnail(_urls.at(i), int(tile.width()), pixels));
        filledTo[column] = std::max(filledTo[column], cell.bottom() + 1);
    }
    for (int c = 0; c < columns; ++c)
        fillColumn(c, visible.bottom() + 1);
    _thumbs->retainOnly(onScreen);
}

// A hit returns the stored picture without calling draw, so key has to tell apart drawings that
// differ in size or content; the pixel ratio is added here.
QPixmap MasonryPhotosView::_sprite(const QString &key, QSizeF size, const std::function<void(QPainter &)> &draw)
{
    const qreal dpr = devicePixelRatioF();
    const QString held = key + QLatin1Char('@') + QString::number(dpr);
    if (const QPixmap *sprite = _sprites.object(held))
        return *sprite;
    const QSize pixels = (size * dpr).toSize().expandedTo(QSize(1, 1));
    QPixmap sprite(pixels);
    sprite.setDevicePixelRatio(dpr);
    sprite.fill(Qt::transparent);
    QPainter q(&sprite);
    q.setRenderHint(QPainter::Antialiasing);
    q.setRenderHint(QPainter::TextAntialiasing);
    draw(q);
    q.end();
    // The cost is in kilobytes at 4 bytes a pixel: 313 by 24 at ratio 1 costs 29. QCache owns the
    // inserted copy and may delete it at once if it costs too much, so the local pixmap is what
    // gets returned.
    _sprites.insert(held, new QPixmap(sprite), std::max(1, pixels.width() * pixels.height() * 4 / 1024));
    return sprite;
}

// Redraws the marks when the ratio differs from the one they were drawn for; the initial 0 makes
// the first call draw them.
const MasonryPhotosView::Marks &MasonryPhotosView::_marksFor(qreal dpr)
{
    if (_marks.dpr == dpr)
        return _marks;
    const auto drawn = [dpr](QSizeF size, const std::function<void(QPainter &)> &draw) {
        QPixmap sprite((size * dpr).toSize());
        sprite.setDevicePixelRatio(dpr);
        sprite.fill(Qt::transparent);
        QPainter q(&sprite);
        q.setRenderHint(QPainter::Antialiasing);
        draw(q);
        return sprite;
    };
    _marks.dpr = dpr;
    // The tick, with the must-pick mark beside it on a darker pill.
    const QSizeF pill(kMasonryTick + 29, kMasonryTick + 6);
    for (int kind = 0; kind < 4; ++kind) {
        _marks.ticks[kind] = drawn(pill, [&](QPainter &q) {
            // _paintTile subtracts this same offset of 26, 3 when it places the pill, so the two
            // have to change together.
            const QRectF tick(26, 3, kMasonryTick, kMasonryTick);
            if (kind & 2) {
                q.setPen(Qt::NoPen);
                q.setBrush(Theme::blackAt(0.59));
                q.drawRoundedRect(QRectF(QPointF(), pill), pill.height() / 2, pill.height() / 2);
                q.setPen(Theme::accent());
                q.setFont(Theme::font(12));
                q.drawText(QRectF(4, 0, 20, pill.height()), Qt::AlignCenter, QStringLiteral("\u2691"));
            }
            if (kind & 1) {
                q.setPen(Qt::NoPen);
                q.setBrush(Theme::accent());
                q.drawEllipse(tick);
                masonryCheckMark(q, tick, Qt::black);
            } else {
                q.setPen(QPen(Theme::text(), 1.5));
                q.setBrush(Theme::blackAt(0.302));
                q.drawEllipse(tick.adjusted(1, 1, -1, -1));
            }
        });
    }
    _marks.ribbon = drawn(QSizeF(60, 60), [](QPainter &q) {
        // Turning by 315 degrees about 22, 22 lays the band across the top left corner; its ends
        // run past the 60 by 60 picture and are cut off.
        q.translate(22, 22);
        q.rotate(315);
        const QRectF ribbon(-40, -10, 80, 20);
        q.fillRect(ribbon, kMasonryYellow);
        q.setPen(Qt::black);
        q.setFont(Theme::font(11));
        q.drawText(ribbon, Qt::AlignCenter, QStringLiteral("推荐"));
    });
    // The page's ground outside a quarter circle.
    for (int corner = 0; corner < 4; ++corner) {
        _marks.corners[corner] = drawn(QSizeF(kMasonryRadius, kMasonryRadius), [corner](QPainter &q) {
            QPainterPath outside;
            outside.addRect(0, 0, kMasonryRadius, kMasonryRadius);
            // The path's default odd-even fill leaves the square without the circle. The centre is
            // the square's inner corner: for corner 3, bottom right, that is 0, 0.
            outside.addEllipse(QPointF(corner & 1 ? 0 : kMasonryRadius, corner & 2 ? 0 : kMasonryRadius),
                               kMasonryRadius, kMasonryRadius);
            q.fillPath(outside, Theme::pageBackground());
        });
    }
    return _marks;
}

// Paints in layers, the corners last because they hide the square corners of everything beneath.
void MasonryPhotosView::_paintTile(QPainter &p, int index, const QRect &cell, bool hovered, const QPixmap &picture)
{
    const PhotoDraft &photo = *_photos.at(index);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const Marks &marks = _marksFor(dpr);
    const QRectF tile(cell);
    const QSizeF shown = QSizeF(picture.size()) / dpr;
    // A thumbnail of the tile's own size is copied pixel for pixel (a pixel
    // or two more of it cut off); another one, or the hovered tile's growing
    // one, is drawn scaled to cover the tile, clipped to it.
    const bool exact = !picture.isNull() && std::abs(shown.width() - tile.width()) <= 2.0
                       && std::abs(shown.height() - tile.height()) <= 2.0;
    // The ribbon is 60 by 60, so a smaller tile needs the clip too. A hovered tile is always
    // clipped, and the restore at the end then also undoes the pen, brush and font set for its
    // veil.
    const bool clipped = hovered || !exact || cell.width() < 60 || cell.height() < 60;
    if (clipped) {
        p.save();
        p.setClipRect(cell);
        p.fillRect(cell, Theme::pageBackground());
        p.fillRect(cell, QColor(255, 255, 255, 18));
    }
    if (exact && !hovered) {
        // Both sizes are in device pixels. A picture of 315 by 470 in a cell of 313 by 470 at
        // ratio 1 gives a source starting at 1, 0, so the surplus goes evenly from both sides.
        const QSize whole = (QSizeF(cell.size()) * dpr).toSize();
        const QSize part = whole.boundedTo(picture.size());
        if (part != whole)
            p.fillRect(cell, Theme::pageBackground());
        const QRect source(QPoint((picture.width() - part.width()) / 2, (picture.height() - part.height()) / 2), part);
        p.drawPixmap(cell.topLeft(), picture, source);
    } else if (!picture.isNull()) {
        // A _grow of 0.5 gives 1.025. The picture then covers the target in both directions:
        // without hover, 450 by 300 over a 300 by 300 tile keeps its size and the clip cuts 75 off
        // each side.
        const qreal grow = hovered ? 1 + (kHoverScale - 1) * _grow : 1.0;
        QRectF target(QPointF(), shown.scaled(tile.size() * grow, Qt::KeepAspectRatioByExpanding));
        target.moveCenter(tile.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(target, picture, QRectF(picture.rect()));
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    if (!hovered)
        _paintBottomText(p, photo, cell);
    if (photo.isRecommend > 0)
        p.drawPixmap(cell.topLeft(), marks.ribbon);
    if (hovered) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(tile, Theme::blackAt(0.5));
        p.setPen(Theme::text());
        p.setFont(Theme::font(14));
        p.drawText(QRectF(tile.left(), tile.center().y() - 24, tile.width(), 24), Qt::AlignCenter,
                   QStringLiteral("点击看大图"));
        if (_remarkButton) {
            const QRectF button = remarkRect(tile);
            p.setPen(QPen(Theme::text(), 1));
            p.setBrush(QColor(255, 255, 255, 30));
            p.drawRoundedRect(button, 15, 15);
            p.setFont(Theme::font(13));
            p.drawText(button, Qt::AlignCenter, QStringLiteral("备注"));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    const QPointF tick = tickRect(tile).topLeft();
    p.drawPixmap(QPointF(tick.x() - 26, tick.y() - 3),
                 marks.ticks[(photo.status > 0 ? 1 : 0) + (photo.lockStatus == 1 ? 2 : 0)]);
    // The rounded corners laid over the tile's own.
    const int r = int(kMasonryRadius);
    p.drawPixmap(cell.left(), cell.top(), marks.corners[0]);
    p.drawPixmap(cell.right() + 1 - r, cell.top(), marks.corners[1]);
    p.drawPixmap(cell.left(), cell.bottom() + 1 - r, marks.corners[2]);
    p.drawPixmap(cell.right() + 1 - r, cell.bottom() + 1 - r, marks.corners[3]);
    if (clipped)
        p.restore();
}


// The tags, then a picked photo's remark, along the tile's bottom edge.
void MasonryPhotosView::_paintBottomText(QPainter &p, const PhotoDraft &photo, const QRect &cell)
{
    const QRectF tile(cell);
    const QFont small = Theme::font(11);
    // The remark band takes the lowest 24 and moves bottom up, so the tags land above it; without
    // a band they end 6 above the tile's edge.
    int bottom = cell.bottom() + 1;
    if (photo.status > 0 && photo.remark && !photo.remark->isEmpty()) {
        const QSizeF band(tile.width(), 24);
        const QString key = QStringLiteral("band#") + QString::number(cell.width()) + QLatin1Char('#') + *photo.remark;
        p.drawPixmap(cell.left(), bottom - 24, _sprite(key, band, [&](QPainter &q) {
            q.fillRect(QRectF(QPointF(), band), Theme::blackAt(0.5));
            q.setFont(small);
            q.setPen(Theme::text());
            const QString text = q.fontMetrics().elidedText(*photo.remark, Qt::ElideRight, int(band.width() - 16));
            q.drawText(QRectF(8, 0, band.width() - 16, band.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        }));
        bottom -= 24;
    }
    if (photo.tags && !photo.tags->isEmpty()) {
        const QSizeF row(std::max(1.0, tile.width() - 16), 20);
        const QString key = QStringLiteral("tags#") + QString::number(cell.width()) + QLatin1Char('#') + *photo.tags;
        p.drawPixmap(cell.left() + 8, bottom - 26, _sprite(key, row, [&](QPainter &q) {
            q.setFont(small);
            qreal x = 0;
            for (const QString &tag : photo.tags->split(QLatin1Char(','))) {
                // The first chip that doesn't fit ends the row, later ones included. Text widths
                // of 40 and 50 give chips at 0 to 52 and 56 to 118.
                const qreal w = q.fontMetrics().horizontalAdvance(tag) + 12;
                if (x + w > row.width())
                    break;
                const QRectF chip(x, 0, w, 20);
                q.setPen(Qt::NoPen);
                q.setBrush(kMasonryTagGround);
                q.drawRoundedRect(chip, 4, 4);
                q.setPen(Theme::accent());
                q.drawText(chip, Qt::AlignCenter, tag);
                x += w + 4;
            }
        }));
    }
}
} // namespace vantrel
