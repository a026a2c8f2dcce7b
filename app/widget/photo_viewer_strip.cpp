/*
 * Lays out and paints a row of thumbnails and turns clicks and scrolling into signals.
 * `PhotoStripModel` holds the items; `PhotoStripDelegate` paints each one from the caller's
 * picture source or, without one, from the thumbnail cache. `PhotoThumbnailStrip` keeps what the
 * delegate reads back while painting: the current index, the compare mode and the source. None of
 * these is in the model, so their setters repaint the viewport themselves. The place of a press is
 * stored first and read when the click arrives, to tell the compare box from the rest of the
 * thumbnail.
 */
#include "widget/photo_viewer_strip.h"

#include "widget/photo_thumb_cache.h"
#include "utils/common_util.h"
#include "widget/theme.h"

#include <QAbstractListModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <cmath>

namespace vantrel {

class PhotoStripModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(items.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= items.size())
            return {};
        // The delegate reads the address, the dot and the comparison tick under these three roles.
        if (role == Qt::UserRole)
            return items.at(index.row()).url;
        if (role == Qt::UserRole + 1)
            return items.at(index.row()).marked;
        if (role == Qt::UserRole + 2)
            return items.at(index.row()).compared;
        return {};
    }

    // Chooses the mildest change that the addresses allow. With a, b held, the list a, b, c
    // inserts row 2 alone; a, b again only reports changed data, for new marks or ticks; b, a
    // resets the model.
    void setItems(const QList<PhotoStripItem> &next)
    {
        const int held = int(items.size());
        bool prefix = next.size() > held;
        for (int i = 0; prefix && i < held; ++i)
            prefix = next.at(i).url == items.at(i).url;
        if (prefix) {
            // The last row is inclusive: growing from 2 items to 5 inserts rows 2 to 4.
            beginInsertRows({}, held, int(next.size()) - 1);
            items = next;
            endInsertRows();
            return;
        }
        if (next.size() == held) {
            bool same = true;
            for (int i = 0; same && i < held; ++i)
                same = next.at(i).url == items.at(i).url;
            if (same) {
                items = next;
                if (held > 0)
                    emit dataChanged(index(0), index(held - 1));
                return;
            }
        }
        beginResetModel();
        items = next;
        endResetModel();
    }

    QList<PhotoStripItem> items;
};

namespace {

// The size of the photo fitted into the thumbnail, from the pixel size its
// address carries.
QSize stripFittedSize(const QString &url)
{
    // An address without a readable "width x height" falls back to the whole thumbnail box.
    const QStringList wh = CommonUtil::getSizeStr(url).split(QLatin1Char('x'));
    const int w = wh.size() == 2 ? wh.at(0).toInt() : 0;
    const int h = wh.size() == 2 ? wh.at(1).toInt() : 0;
    const QSize box(PhotoThumbnailStrip::kThumbWidth, PhotoThumbnailStrip::kThumbHeight);
    if (w <= 0 || h <= 0)
        return box;
    // 4000 x 3000 becomes 80 x 60. A 10000 x 50 panorama would come to a height of 0, hence the
    // floor of one pixel.
    return QSize(w, h).scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

class PhotoStripDelegate : public QStyledItemDelegate
{
public:
    PhotoStripDelegate(PhotoThumbnailStrip *strip) : QStyledItemDelegate(strip), _strip(strip) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The gap is part of the item, 85 wide in all, so a click in the gap counts for the
        // thumbnail on its left.
        return QSize(PhotoThumbnailStrip::kThumbWidth + PhotoThumbnailStrip::kGap, PhotoThumbnailStrip::kThumbHeight);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Leaves out the gap that `sizeHint` added.
        const QRect cell(option.rect.topLeft(), QSize(PhotoThumbnailStrip::kThumbWidth, PhotoThumbnailStrip::kThumbHeight));
        const bool hovered = option.state & QStyle::State_MouseOver;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QColor back = Theme::text();
        back.setAlphaF(hovered ? 0.2f : 0.1f);
        p->fillRect(cell, back);
        const QString url = index.data(Qt::UserRole).toString();
        QSize fitted;
        QPixmap picture;
        QImage local;
        // The source is called for each painted thumbnail on every repaint, so it has to answer
        // quickly.
        if (const auto &source = _strip->pictureSource()) {
            local = source(url);
            fitted = local.isNull() ? QSize()
                                    : local.size().scaled(cell.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        } else {
            fitted = stripFittedSize(url);
            // The grid's thumbnails: one held at another side is drawn scaled
            // until this size's arrives.
            const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
            // Device pixels, rounded up: 80 points at a ratio of 1.5 ask for 120. The width serves
            // as the limit for the longer side, since it is larger than the thumbnail's height.
            const int pixels = int(std::ceil(PhotoThumbnailStrip::kThumbWidth * ratio));
            picture = _strip->thumbs()->thumbnail(url, PhotoThumbnailStrip::kThumbWidth, pixels);
        }
        const QRect target(cell.x() + (cell.width() - fitted.width()) / 2, cell.y() + (cell.height() - fitted.height()) / 2,
                           fitted.width(), fitted.height());
        if (!picture.isNull())
            p->drawPixmap(target, picture);
        else if (!local.isNull())
            p->drawImage(target, local);
        QColor border = Theme::text();
        // The current thumbnail keeps the full text colour, the others a faint trace of it.
        if (index.row() != _strip->current())
            border.setAlphaF(0.05f);
        p->setPen(QPen(border, 1));
        p->setBrush(Qt::NoBrush);
        // Moved in by half a pixel, so that the one-wide pen fills whole pixels inside the cell.
        p->drawRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5));
        if (index.data(Qt::UserRole + 1).toBool()) {
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::accent());
            p->drawEllipse(QRectF(cell.x() + 4, cell.y() + 4, 8, 8));
        }
        // The same test decides on clicks, so a box reacts only where it can be seen.
        if (_strip->compareBoxShown(index.row(), hovered)) {
            const QRectF box = QRectF(PhotoThumbnailStrip::compareBoxRect(cell)).adjusted(0.5, 0.5, -0.5, -0.5);
            const bool ticked = index.data(Qt::UserRole + 2).toBool();
            p->setPen(QPen(Theme::text(), 1));
            p->setBrush(ticked ? Theme::text() : Theme::blackAt(0.46));
            p->drawRoundedRect(box, 3, 3);
            if (ticked) {
                p->setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                const QPointF o = box.topLeft();
                p->drawPolyline(QList<QPointF>{o + QPointF(4.5, 9.5), o + QPointF(8, 13), o + QPointF(14, 5.5)});
            }
        }
        p->restore();
    }

private:
    PhotoThumbnailStrip *_strip;
};

} // namespace

PhotoThumbnailStrip::PhotoThumbnailStrip(QWidget *parent, PhotoThumbCache *thumbs)
    : QListView(parent), _model(new PhotoStripModel(this)), _glide(nullptr),
      _thumbs(thumbs ? thumbs : &PhotoThumbCache::shared())
{
    setObjectName(QStringLiteral("photoThumbnailStrip"));
    setModel(_model);
    setItemDelegate(new PhotoStripDelegate(this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves with no button held would not reach the view, and the hover look
    // depends on them.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(kHeight);
    setViewportMargins(kEndInset, 0, kEndInset, 0);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _glide = new QPropertyAnimation(horizontalScrollBar(), "value", this);
    _glide->setDuration(kGlideMs);
    _glide->setEasingCurve(QEasingCurve::OutCubic);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const QRect cell(visualRect(index).topLeft(), QSize(kThumbWidth, kThumbHeight));
        // Passed as hovered, because the click itself puts the pointer on the thumbnail. Where the
        // box is not shown, as on the current thumbnail outside `always`, a click on its place
        // activates the photo.
        if (compareBoxShown(index.row(), true) && compareBoxRect(cell).contains(_pressAt))
            emit compareToggledAt(index.row());
        else
            emit activatedAt(index.row());
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Thumbnails just appended widen the range only once laid out: the
        // old end (the glide's target, say) is not the far end any more.
        executeDelayedItemsLayout();
        const QScrollBar *bar = horizontalScrollBar();
        // Value 0 is left out, so a strip whose thumbnails all fit, with a maximum of 0, does not
        // ask for more.
        if (bar->value() != 0 && bar->value() >= bar->maximum())
            emit reachedEnd();
    });
    // Any arrival repaints the whole visible strip, whichever photo it is for.
    connect(_thumbs, &PhotoThumbCache::ready, viewport(), [this](const QString &) { viewport()->update(); });
}

PhotoThumbnailStrip::~PhotoThumbnailStrip() = default;

void PhotoThumbnailStrip::setItems(const QList<PhotoStripItem> &items)
{
    _model->setItems(items);
}

int PhotoThumbnailStrip::itemCount() const
{
    return _model->rowCount();
}

void PhotoThumbnailStrip::setCurrent(int index)
{
    // Moves the outline only; bringing the thumbnail into view is left to `scrollToIndex`.
    _current = index;
    viewport()->update();
}

int PhotoThumbnailStrip::offsetFor(int index, int viewWidth) const
{
    // Index 10 in a view 800 wide gives 850 - 5 - 400 + 40 = 485; index 0 gives -365, which is
    // raised to 0.
    const int offset = (kThumbWidth + kGap) * index - kGap - viewWidth / 2 + kThumbWidth / 2;
    return std::clamp(offset, 0, std::max(0, horizontalScrollBar()->maximum()));
}

void PhotoThumbnailStrip::scrollToIndex(int index, int viewWidth, bool needAnimation)
{
    // A hidden strip ignores the call, so the caller has to ask again once it shows.
    if (!isVisible())
        return;
    // Items just set must be laid out before `offsetFor` reads the scroll bar's maximum, or the
    // target would be cut to the old range.
    doItemsLayout();
    const int target = offsetFor(index, viewWidth);
    // A glide still running would overwrite the value set below.
    _glide->stop();
    if (!needAnimation) {
        horizontalScrollBar()->setValue(target);
        return;
    }
    _glide->setStartValue(horizontalScrollBar()->value());
    _glide->setEndValue(target);
    _glide->start();
}

} // namespace vantrel

namespace vantrel {

void PhotoThumbnailStrip::setPictureSource(PictureSource source)
{
    // An empty source puts the strip back on the thumbnail cache.
    _pictureSource = std::move(source);
    viewport()->update();
}

void PhotoThumbnailStrip::refreshPictures()
{
    viewport()->update();
}

void PhotoThumbnailStrip::setCompareBoxes(bool enabled, bool always)
{
    if (_compareBoxes == enabled && _compareAlways == always)
        return;
    _compareBoxes = enabled;
    _compareAlways = always;
    viewport()->update();
}

bool PhotoThumbnailStrip::compareBoxShown(int index, bool hovered) const
{
    // While `always` holds, the current thumbnail has its box too; otherwise it never shows one.
    return _compareBoxes && (_compareAlways || (hovered && index != _current));
}

QRect PhotoThumbnailStrip::compareBoxRect(const QRect &thumbnail)
{
    // `right()` is the last column inside the rectangle, hence the + 1: for a thumbnail at x 0 the
    // box covers columns 59 to 77 and leaves 2 free.
    return QRect(thumbnail.right() - 2 - 19 + 1, thumbnail.top() + 2, 19, 19);
}

QRect PhotoThumbnailStrip::thumbnailRect(int index) const
{
    // In viewport coordinates, so the answer changes as the strip scrolls.
    return QRect(visualRect(_model->index(index)).topLeft(), QSize(kThumbWidth, kThumbHeight));
}

void PhotoThumbnailStrip::mousePressEvent(QMouseEvent *event)
{
    // The view's `clicked` signal carries only the index, so the point is kept here, in the
    // viewport coordinates that `visualRect` also uses.
    _pressAt = event->position().toPoint();
    QListView::mousePressEvent(event);
}

} // namespace vantrel
