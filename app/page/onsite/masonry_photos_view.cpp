#include "page/onsite/masonry_photos_view.h"

#include "page/photo/photo_thumb_cache.h"
#include "utils/common_util.h"
#include "widget/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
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
    static PhotoThumbCache *cache = new PhotoThumbCache(nullptr, 192 * 1024, nullptr, MasonryPhotosView::kRequestWidth);
    return *cache;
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
    const int left = qRound(tile.left());
    const int top = qRound(tile.top());
    return QRect(left, top, std::max(1, qRound(tile.right()) - left), std::max(1, qRound(tile.bottom()) - top));
}

// The side its thumbnail is decoded to, in device pixels.
int masonryPixels(const QRectF &tile, qreal dpr)
{
    return int(std::ceil(std::max(tile.width(), tile.height()) * dpr));
}

} // namespace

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
        bottoms[column] += height + kSpacing;
    }
    out.height = *std::max_element(bottoms.cbegin(), bottoms.cend());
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
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    _tiles.setMaxCost(kTileCacheKilobytes);
    verticalScrollBar()->setSingleStep(40);
    _growth->setDuration(kHoverMs);
    _growth->setStartValue(0.0);
    _growth->setEndValue(1.0);
    connect(_growth, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _grow = v.toReal();
        if (_hovered >= 0)
            viewport()->update(tileRect(_hovered).toAlignedRect().adjusted(-2, -2, 2, 2));
    });
    connect(_thumbs, &PhotoThumbCache::ready, this, [this](const QString &url) {
        const int index = int(_urls.indexOf(url));
        if (index < 0)
            return;
        const QRectF tile = tileRect(index);
        const QRect cell = masonryCell(tile);
        if (cell.intersects(viewport()->rect())) {
            viewport()->update(cell);
        } else if (tile.bottom() >= -height() && tile.top() <= 2 * height()) {
            // A tile a screen ahead is drawn now, so that scrolling to it only copies it.
            _tilePixmap(index, cell.size(), masonryPixels(tile, devicePixelRatioF()));
        }
    });
}

MasonryPhotosView::~MasonryPhotosView() = default;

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

void MasonryPhotosView::_relayout()
{
    _layout = layout(viewport()->width(), _urls, _topSpacing);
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

int MasonryPhotosView::tileAt(QPointF point) const
{
    const QPointF content = point + QPointF(0, verticalScrollBar()->value());
    for (int i = 0; i < _layout.tiles.size(); ++i)
        if (_layout.tiles.at(i).contains(content))
            return i;
    return -1;
}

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
    if (tickRect(tile).adjusted(-4, -4, 4, 4).contains(event->position()))
        emit tickClicked(index);
    else if (_remarkButton && remarkRect(tile).contains(event->position()))
        emit remarkClicked(index);
    else
        emit openClicked(index);
}

void MasonryPhotosView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const QRect visible = event->rect();
    p.fillRect(visible, Theme::pageBackground());
    const qreal scroll = verticalScrollBar()->value();
    const qreal dpr = devicePixelRatioF();
    QSet<QString> onScreen;
    // The tiles lie in columns from top to bottom: the first one within a
    // screen above the view starts the search.
    const qreal from = scroll - height();
    const qreal to = scroll + 2 * height();
    for (int i = 0; i < _layout.tiles.size(); ++i) {
        const QRectF &placed = _layout.tiles.at(i);
        if (placed.bottom() < from || placed.top() > to)
            continue;
        const QRectF tile = placed.translated(0, -scroll);
        const QRect cell = masonryCell(tile);
        const int pixels = masonryPixels(tile, dpr);
        onScreen.insert(_urls.at(i));
        // A screen ahead either way is asked for before it shows.
        if (!cell.intersects(visible)) {
            _thumbs->prefetch(_urls.at(i), int(tile.width()), pixels);
            continue;
        }
        if (i == _hovered) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            _paintTile(p, i, QRectF(cell), true, _thumbs->thumbnail(_urls.at(i), int(tile.width()), pixels));
            p.setRenderHints(QPainter::RenderHints());
            continue;
        }
        p.drawPixmap(cell.topLeft(), _tilePixmap(i, cell.size(), pixels));
    }
    _thumbs->retainOnly(onScreen);
}

QPixmap MasonryPhotosView::_tilePixmap(int index, QSize size, int pixels)
{
    // A tile at rest is drawn once into its own picture, kept while its photo,
    // its marks and its thumbnail stay as they are; a scroll only copies them.
    const PhotoDraft &photo = *_photos.at(index);
    const qreal dpr = devicePixelRatioF();
    const QPixmap picture = _thumbs->thumbnail(photo.url, size.width(), pixels);
    const QString key = photo.url + QLatin1Char('#') + QString::number(size.width()) + QLatin1Char('x')
                        + QString::number(size.height()) + QLatin1Char('#') + QString::number(picture.cacheKey())
                        + QLatin1Char('#') + QString::number(photo.status) + QString::number(photo.lockStatus)
                        + QString::number(photo.isRecommend) + QLatin1Char('#') + photo.tags.value_or(QString())
                        + QLatin1Char('#') + photo.remark.value_or(QString());
    if (const QPixmap *held = _tiles.object(key))
        return *held;
    QPixmap drawn(size * dpr);
    drawn.setDevicePixelRatio(dpr);
    drawn.fill(Theme::pageBackground());
    QPainter q(&drawn);
    q.setRenderHint(QPainter::Antialiasing);
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    _paintTile(q, index, QRectF(QPointF(), QSizeF(size)), false, picture);
    q.end();
    _tiles.insert(key, new QPixmap(drawn), std::max<qsizetype>(1, qsizetype(size.width() * size.height() * dpr * dpr * 4 / 1024)));
    return drawn;
}

void MasonryPhotosView::_paintTile(QPainter &p, int index, const QRectF &tile, bool hovered, const QPixmap &picture)
{
    const PhotoDraft &photo = *_photos.at(index);
    // Square-clipped while drawing; the rounded corners are laid over at the end,
    // which costs far less than clipping every stroke to the rounded outline.
    p.save();
    p.setClipRect(tile);
    p.fillRect(tile, QColor(255, 255, 255, 18));
    if (!picture.isNull()) {
        const qreal grow = hovered ? 1 + (kHoverScale - 1) * _grow : 1.0;
        QSizeF size = QSizeF(picture.size()).scaled(tile.size() * grow, Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), size);
        target.moveCenter(tile.center());
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const bool resampled = std::abs(target.width() * dpr - picture.width()) > 1.0
                               || std::abs(target.height() * dpr - picture.height()) > 1.0;
        p.setRenderHint(QPainter::SmoothPixmapTransform, resampled);
        if (resampled)
            p.drawPixmap(target, picture, QRectF(picture.rect()));
        else
            p.drawPixmap(target.topLeft().toPoint(), picture);
    }
    QFont small = Theme::font(11);
    if (!hovered) {
        // The tags, then a picked photo's remark, along the bottom edge.
        qreal bottom = tile.bottom();
        const bool remark = photo.status > 0 && photo.remark && !photo.remark->isEmpty();
        if (remark) {
            const QRectF band(tile.left(), bottom - 24, tile.width(), 24);
            p.fillRect(band, QColor(0, 0, 0, 128));
            p.setFont(small);
            p.setPen(Theme::text());
            const QString text = p.fontMetrics().elidedText(*photo.remark, Qt::ElideRight, int(band.width() - 16));
            p.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            bottom = band.top();
        }
        if (photo.tags && !photo.tags->isEmpty()) {
            p.setFont(small);
            qreal x = tile.left() + 8;
            for (const QString &tag : photo.tags->split(QLatin1Char(','))) {
                const qreal w = p.fontMetrics().horizontalAdvance(tag) + 12;
                if (x + w > tile.right() - 8)
                    break;
                const QRectF chip(x, bottom - 26, w, 20);
                p.setPen(Qt::NoPen);
                p.setBrush(kMasonryTagGround);
                p.drawRoundedRect(chip, 4, 4);
                p.setPen(Theme::accent());
                p.drawText(chip, Qt::AlignCenter, tag);
                x += w + 4;
            }
        }
    }
    if (photo.isRecommend > 0) {
        p.save();
        p.translate(tile.topLeft() + QPointF(22, 22));
        p.rotate(315);
        const QRectF ribbon(-40, -10, 80, 20);
        p.fillRect(ribbon, kMasonryYellow);
        p.setPen(Qt::black);
        p.setFont(small);
        p.drawText(ribbon, Qt::AlignCenter, QStringLiteral("推荐"));
        p.restore();
    }
    if (hovered) {
        p.fillRect(tile, QColor(0, 0, 0, 128));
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
    }
    // The tick, with the must-pick mark beside it on a darker pill.
    const QRectF tick = tickRect(tile);
    if (photo.lockStatus == 1) {
        const QRectF pill(tick.left() - 26, tick.top() - 3, tick.width() + 29, tick.height() + 6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setPen(Theme::accent());
        p.setFont(Theme::font(12));
        p.drawText(QRectF(pill.left() + 4, pill.top(), 20, pill.height()), Qt::AlignCenter, QStringLiteral("\u2691"));
    }
    if (photo.status > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accent());
        p.drawEllipse(tick);
        masonryCheckMark(p, tick, Qt::black);
    } else {
        p.setPen(QPen(Theme::text(), 1.5));
        p.setBrush(QColor(0, 0, 0, 77));
        p.drawEllipse(tick.adjusted(1, 1, -1, -1));
    }
    QPainterPath corners;
    corners.addRect(tile);
    corners.addRoundedRect(tile, kMasonryRadius, kMasonryRadius);
    p.fillPath(corners, Theme::pageBackground());
    p.restore();
}

} // namespace vantrel
