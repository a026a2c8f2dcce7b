/*
 * Draws the local tools' photo grid and turns mouse input on it into selection, remark and open
 * requests. The controller's shown list is the single source of rows: the model, the delegate and
 * the hit tests each look a photo up there by row, so nothing is copied and a change in the
 * controller only needs a model reset. Tile size is worked out in _relayout and read by the
 * delegate through friendship. Pictures come from the shared thumbnail loader, whose ready signal
 * repaints the viewport, while the grid keeps telling it which paths are still wanted.
 */
#include "page/tools/local_photo_grid.h"

#include "controller/tools/local_photo_controller.h"
#include "iconfont/icon_font.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/theme.h"

#include <QAbstractListModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVariantAnimation>

namespace vantrel {

namespace {

constexpr int kTileGap = 15;
constexpr int kTileMark = 24;
const QColor kTileRibbon(0xFF, 0xEF, 0x81);

// Whether a tile shows its error view: no picture, and one that will not
// come (a placeholder's file is still arriving; a read one did not decode).
bool tileShowsError(const LocalPhoto &photo, const QImage &image, LocalThumbLoader::State state)
{
    // A decoded image wins over every flag. With no image and none of the three conditions met,
    // the photo is still being decoded and the tile stays plain.
    return image.isNull()
           && (state == LocalThumbLoader::State::failed || photo.isPlaceholder() || photo.unreadable);
}

} // namespace

// A flat view onto the controller's shown list. It stores no rows of its own, so it must be reset
// whenever that list changes.
class LocalPhotoGridModel : public QAbstractListModel
{
public:
    explicit LocalPhotoGridModel(LocalPhotoController *controller, QObject *parent)
        : QAbstractListModel(parent), _controller(controller)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent means a child of a tile, and tiles have none. Once the controller is gone
        // the grid is simply empty.
        return parent.isValid() || !_controller ? 0 : int(_controller->shownList().size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row check also guards the pointer: with no controller rowCount() is 0, so the
        // dereference below is not reached.
        if (role == Qt::DisplayRole && index.isValid() && index.row() < rowCount())
            return _controller->shownList().at(index.row())->name;
        return {};
    }
    // Nothing happens between begin and end because the data lives in the controller and has
    // already changed there. The pair makes the view drop its old indexes and layout.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QPointer<LocalPhotoController> _controller;
};

// Paints a tile from the grid's current side, hover state and options. It keeps no state of its
// own, so a change in the grid shows at the next repaint.
class LocalPhotoTileDelegate : public QStyledItemDelegate
{
public:
    explicit LocalPhotoTileDelegate(LocalPhotoGrid *grid) : QStyledItemDelegate(grid), _grid(grid) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // A cell is the tile plus one gap, kept on its left and top. The gap at the right edge
        // comes from _relayout, the one at the bottom from the viewport margin.
        return {_grid->_side + kTileGap, _grid->_side + kTileGap};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const LocalPhotoPtr photo = _grid->photoAt(index.row());
        if (!photo)
            return;
        // Must stay the same rectangle as tileRect(), which the mouse handlers test against;
        // otherwise clicks would miss what is drawn.
        const QRect tile(option.rect.topLeft() + QPoint(kTileGap, kTileGap), QSize(_grid->_side, _grid->_side));
        const bool hovered = _grid->_hovered == index.row();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(tile, 8, 8);
        // The clip is set before the hover transform, so it keeps the tile's size while the photo
        // grows. It also trims the veil and the ribbon to the rounded corners.
        painter->setClipPath(clip);
        painter->fillRect(tile, Theme::paneBackground());

        LocalThumbLoader::State state = LocalThumbLoader::State::loading;
        const QImage image = LocalThumbLoader::shared().thumbnail(photo->path, &state);
        if (!image.isNull()) {
            // The whole photo is fitted, not cropped. A 500 x 250 picture in a tile of 280 becomes
            // 280 x 140, with 70 of background above and below.
            const QSizeF size = QSizeF(image.size()).scaled(QSizeF(tile.size()), Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            const QPointF centre = QRectF(tile).center();
            target.moveCenter(centre);
            painter->save();
            if (hovered) {
                // The photo grows about the tile's centre, inside its rounded clip.
                const qreal scale = _grid->_hoverScale;
                // The steps apply to a point from last to first: move the centre to the origin,
                // scale, move back. The final true combines this with the painter's existing
                // transform instead of replacing it.
                painter->setTransform(QTransform::fromTranslate(centre.x(), centre.y())
                                          .scale(scale, scale)
                                          .translate(-centre.x(), -centre.y()),
                                      true);
            }
            painter->drawImage(target, image);
            painter->restore();
        } else if (tileShowsError(*photo, image, state)) {
            _paintError(painter, tile, *photo);
        }
        if (hovered) {
            painter->fillRect(tile, Theme::blackAt(0.5));
            painter->setPen(Qt::white);
            painter->setFont(Theme::font(14));
            // An empty std::function throws when called, so it is tested before it is asked.
            const bool remark = _grid->_options.remarkButton && _grid->_options.remarkButton();
            QRect text = tile;
            if (remark)
                text.translate(0, -20);
            painter->drawText(text, Qt::AlignCenter, QStringLiteral("点击看大图"));
            if (remark) {
                const QRect button = LocalPhotoGrid::remarkRect(tile);
                painter->setPen(QPen(Qt::white, 1));
                painter->setBrush(Qt::NoBrush);
                // The half-pixel inset puts the middle of the 1 wide pen on pixel centres, which
                // keeps the straight edges crisp.
                painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
                const QPixmap edit = IconFont::pixmap(IconNames::bianjisekuai, 12, Theme::text().name(),
                                                      painter->device()->devicePixelRatioF());
                painter->drawPixmap(button.x() + 14, button.center().y() - 6, edit);
                painter->setFont(Theme::font(12));
                painter->drawText(button.adjusted(30, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                  QStringLiteral("备注"));
            }
        } else if (_grid->_options.showTags && photo->tags && !photo->tags->isEmpty()) {
            _paintTags(painter, tile, photo->tags->split(QLatin1Char(',')));
        }
        // Ribbon and mark come after the veil, so hovering does not darken them. The mark is drawn
        // for a complete photo only, matching the test in mouseReleaseEvent.
        _paintRibbon(painter, tile, *photo);
        if (photo->complete == 1)
            _paintMark(painter, LocalPhotoGrid::markRect(tile), photo->status != 0);
        painter->restore();
    }

private:
    // A photo not shown: a placeholder is still arriving; a file read whole
    // that does not decode is told as unreadable, the same way each time.
    void _paintError(QPainter *painter, const QRect &tile, const LocalPhoto &photo) const
    {
        const QPixmap icon = IconFont::pixmap(IconNames::zhaopian, 40, QStringLiteral("#80FFFFFF"),
                                              painter->device()->devicePixelRatioF());
        // The icon fills the 40 above the tile's centre; the text starts 8 below it and has 36 for
        // its two lines.
        const int top = tile.center().y() - 40;
        painter->drawPixmap(tile.center().x() - 20, top, icon);
        painter->setPen(QColor(255, 255, 255, 128));
        painter->setFont(Theme::font(12));
        const QRect lines(tile.x() + 8, top + 48, tile.width() - 16, 36);
        // Cutting in the middle keeps the start of the name and its extension readable.
        const QString name = painter->fontMetrics().elidedText(photo.name, Qt::ElideMiddle, lines.width());
        painter->drawText(lines, Qt::AlignHCenter | Qt::AlignTop,
                          LocalPhotoGrid::errorText(photo) + QLatin1Char('\n') + name);
    }

    void _paintTags(QPainter *painter, const QRect &tile, const QStringList &tags) const
    {
        painter->setFont(Theme::font(10));
        const QFontMetrics metrics = painter->fontMetrics();
        // Chips wrap upwards from the bottom-left corner, 5 apart, 300 wide at most.
        const int maxWidth = qMin(300, tile.width() - 20);
        // Starts with one empty row so that rows.last() is valid for the first tag. Each chip
        // keeps its measured width for the drawing pass.
        QList<QList<QPair<QString, int>>> rows{{}};
        int used = 0;
        for (const QString &tag : tags) {
            const int width = metrics.horizontalAdvance(tag) + 12;
            // For a tile of 285 the limit is 265. Chips of 100 and 90 bring used to 200, so a
            // third of 80 would reach 280 and opens a new row. The used > 0 test lets a tag wider
            // than the limit sit alone without leaving an empty row before it.
            if (used > 0 && used + width > maxWidth) {
                rows.append(QList<QPair<QString, int>>());
                used = 0;
            }
            rows.last().append(qMakePair(tag, width));
            used += width + 5;
        }
        int y = tile.bottom() - 10 - 18;
        // Drawing starts with the last row at the bottom and climbs 23 per row, so the tags still
        // read from top to bottom. Rows that climb past the tile's top are cut by the clip.
        for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
            int x = tile.x() + 10;
            for (const auto &chip : *row) {
                const QRectF rect(x, y, chip.second, 18);
                painter->setPen(QPen(Theme::accent(), 1));
                painter->setBrush(Theme::blackAt(0.43));
                painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
                painter->drawText(rect, Qt::AlignCenter, chip.first);
                x += chip.second + 5;
            }
            y -= 18 + 5;
        }
    }

    void _paintRibbon(QPainter *painter, const QRect &tile, const LocalPhoto &photo) const
    {
        // A photo without a rating has no ribbon, under either rule.
        if (!photo.rating)
            return;
        const int rating = *photo.rating;
        const bool shown = _grid->_options.ribbon == LocalPhotoGrid::Ribbon::fiveOnly ? rating == 5 : rating > 0;
        if (!shown)
            return;
        painter->save();
        painter->translate(tile.topLeft());
        // The origin moves to (15, 25) inside the tile and becomes the band's centre. Turned by
        // 315 degrees, the band rises to the right across the top-left corner, and the clip cuts
        // off the end that sticks out.
        painter->translate(-20 + 35, 3 + 12 + 10);
        painter->rotate(315);
        const QRectF band(-35, -12, 70, 24);
        painter->fillRect(band, kTileRibbon);
        painter->setPen(Qt::black);
        painter->setFont(Theme::font(12));
        painter->drawText(band, Qt::AlignCenter, QString::number(rating) + QStringLiteral("星"));
        painter->restore();
    }

    void _paintMark(QPainter *painter, const QRect &mark, bool selected) const
    {
        // Half of the 1.5 pen lies outside the path, so the inset of 0.75 keeps the ring within
        // the mark's square.
        const QRectF circle = QRectF(mark).adjusted(0.75, 0.75, -0.75, -0.75);
        if (selected) {
            painter->setPen(QPen(Theme::accent(), 1.5));
            painter->setBrush(Theme::accent());
            painter->drawEllipse(circle);
            QPen check(Qt::black, 2);
            check.setCapStyle(Qt::RoundCap);
            check.setJoinStyle(Qt::RoundJoin);
            painter->setPen(check);
            const QPointF o = circle.topLeft();
            painter->drawPolyline(QPolygonF{o + QPointF(6.5, 12), o + QPointF(10.5, 16), o + QPointF(17, 8)});
        } else {
            painter->setPen(QPen(Qt::white, 1.5));
            painter->setBrush(Theme::blackAt(0.302));
            painter->drawEllipse(circle);
        }
    }

    // Also the delegate's parent, which deletes it, so the raw pointer holds for the delegate's
    // working life.
    LocalPhotoGrid *_grid;
};

LocalPhotoGrid::LocalPhotoGrid(LocalPhotoController *controller, Options options, QWidget *parent)
    : QListView(parent), _controller(controller), _options(std::move(options))
{
    setObjectName(QStringLiteral("localPhotoGrid"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    // Lets the view measure one item for all; true here because sizeHint() ignores the row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setDragEnabled(false);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events arrive only while a button is held and hovering would not be
    // noticed.
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, kTileGap);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    _model = new LocalPhotoGridModel(controller, this);
    setModel(_model);
    setItemDelegate(new LocalPhotoTileDelegate(this));
    _hoverGrow = new QVariantAnimation(this);
    _hoverGrow->setDuration(kHoverGrowMs);
    _hoverGrow->setEasingCurve(QEasingCurve::OutCubic);
    _hoverGrow->setStartValue(1.0);
    _hoverGrow->setEndValue(kHoverScale);
    // Each animation step repaints just the hovered tile, not the whole viewport.
    connect(_hoverGrow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _hoverScale = value.toReal();
        if (_hovered >= 0)
            viewport()->update(visualRect(_model->index(_hovered)));
    });
    connect(controller, &LocalPhotoController::changed, this, [this] {
        // The scroll position is read before the reset so it can be put back after it. The hover
        // is cleared because the same row may now be another photo.
        const int position = verticalScrollBar()->value();
        _setHovered(-1);
        _model->reload();
        verticalScrollBar()->setValue(position);
        if (isVisible())
            _retainVisible();
        else
            _prefetchFirstScreen();
    });
    connect(&LocalThumbLoader::shared(), &LocalThumbLoader::ready, viewport(), [this] { viewport()->update(); });
    // The position is kept in the controller, so a grid built later on the same controller can
    // return to it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) {
                if (_controller)
                    _controller->setScrollPosition(value);
            });
    // Gives _side a real value before the first layout; it starts at 0.
    _relayout();
    // The position the grid had when the page was last open.
    QTimer::singleShot(0, this, [this] {
        // Deferred to the event loop because a scroll bar clamps to its range, and the tiles are
        // not laid out while the constructor runs.
        if (_controller)
            verticalScrollBar()->setValue(_controller->scrollPosition());
    });
}

LocalPhotoGrid::~LocalPhotoGrid() = default;

int LocalPhotoGrid::columnsFor(int windowWidth)
{
    // Whole division: 1280 gives 4 columns and 250 gives 0, raised to 1 so that _relayout can
    // divide by it.
    return qMax(1, windowWidth / 300);
}

int LocalPhotoGrid::columns() const
{
    return columnsFor(window()->width());
}

int LocalPhotoGrid::tileSide() const
{
    return _side;
}

QRect LocalPhotoGrid::tileRect(int row) const
{
    const QRect cell = visualRect(_model->index(row));
    return QRect(cell.topLeft() + QPoint(kTileGap, kTileGap), QSize(_side, _side));
}

QString LocalPhotoGrid::errorText(const LocalPhoto &photo)
{
    return photo.isPlaceholder() ? QStringLiteral("正在传输...") : QStringLiteral("无法读取");
}

// Uses the same loader call and the same test as the painting, so its answer matches the tile. It
// is empty for a row outside the list too.
QString LocalPhotoGrid::shownError(int row) const
{
    const LocalPhotoPtr photo = photoAt(row);
    if (!photo)
        return {};
    LocalThumbLoader::State state = LocalThumbLoader::State::loading;
    const QImage image = LocalThumbLoader::shared().thumbnail(photo->path, &state);
    return tileShowsError(*photo, image, state) ? errorText(*photo) : QString();
}

QRect LocalPhotoGrid::markRect(const QRect &tile)
{
    // QRect::right() is the last pixel inside, hence the + 1. A tile at x 15 and 285 wide ends at
    // 300, so the mark starts at 266 and leaves 10 free.
    return QRect(tile.right() + 1 - 10 - kTileMark, tile.top() + 10, kTileMark, kTileMark);
}

QRect LocalPhotoGrid::remarkRect(const QRect &tile)
{
    return QRect(tile.center().x() - 37, tile.center().y() + 4, 75, 26);
}

LocalPhotoPtr LocalPhotoGrid::photoAt(int row) const
{
    if (!_controller)
        return nullptr;
    const LocalPhotoList &list = _controller->shownList();
    // Rows outside the list, such as the -1 of no hover, give null, so callers must check the
    // result.
    return row >= 0 && row < list.size() ? list.at(row) : nullptr;
}

void LocalPhotoGrid::_relayout()
{
    const int cols = columns();
    const int width = viewport()->width() - kTileGap;
    // One gap is set aside for the right edge, then each column pays for its own. A viewport of
    // 1200 with 4 columns gives (1185 - 60) / 4 = 281; four cells of 296 plus 15 make 1199.
    // Rounding down keeps the last column from wrapping.
    _side = qMax(40, (width - kTileGap * cols) / cols);
    setGridSize(QSize(_side + kTileGap, _side + kTileGap));
    _retainVisible();
}

void LocalPhotoGrid::_retainVisible()
{
    // Decodes still queued for tiles scrolled away are dropped; the screen
    // in view and the one below stay wanted.
    if (!_controller)
        return;
    QSet<QString> wanted;
    // Doubling the height downwards adds the screen below. Rectangles from visualRect() are in
    // viewport coordinates, so the scroll offset is already in them.
    const QRect area = viewport()->rect().adjusted(0, 0, 0, viewport()->height());
    const LocalPhotoList &list = _controller->shownList();
    for (int row = 0; row < list.size(); ++row) {
        if (visualRect(_model->index(row)).intersects(area))
            wanted.insert(list.at(row)->path);
    }
    LocalThumbLoader::shared().retainOnly(wanted);
}

void LocalPhotoGrid::_prefetchFirstScreen()
{
    // A hidden page of the stack is not laid out: the first screen is
    // counted from the size of the stack it will fill.
    if (!_controller || _controller->scrollPosition() != 0)
        return;
    const QSize area = parentWidget() ? parentWidget()->size() : size();
    const int cols = columns();
    // The same arithmetic as in _relayout, and it must change with it. A stack of 1200 x 800 with
    // 4 columns has cells of 296, so 800 / 296 + 1 = 3 rows and 12 photos are requested.
    const int cell = qMax(40, (area.width() - kTileGap - kTileGap * cols) / cols) + kTileGap;
    const int count = cols * (area.height() / cell + 1);
    const LocalPhotoList &list = _controller->shownList();
    for (int row = 0; row < count && row < list.size(); ++row) {
        if (!list.at(row)->isPlaceholder())
            LocalThumbLoader::shared().thumbnail(list.at(row)->path);
    }
}

void LocalPhotoGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    _relayout();
}

void LocalPhotoGrid::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Scrolling changes which tiles are near, so the wanted set is rebuilt each time.
    _retainVisible();
}

void LocalPhotoGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // indexAt() answers for the whole cell, including its gap; the extra test makes the gap
    // between tiles count as no tile.
    const int row = index.isValid() && tileRect(index.row()).contains(event->position().toPoint()) ? index.row() : -1;
    _setHovered(row);
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LocalPhotoGrid::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    _setHovered(-1);
}

void LocalPhotoGrid::_setHovered(int row)
{
    // Moves within one tile end here; otherwise each would restart the growth.
    if (row == _hovered)
        return;
    // Set before the animation starts, because its handler repaints the row held here. A tile that
    // is left snaps back to full size without an animation.
    _hovered = row;
    _hoverGrow->stop();
    _hoverScale = 1.0;
    if (row >= 0)
        _hoverGrow->start();
    viewport()->update();
}

void LocalPhotoGrid::mousePressEvent(QMouseEvent *event)
{
    // The press is kept from QListView, whose own handling is not wanted; clicks act on release.
    event->accept();
}

void LocalPhotoGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return;
    const int row = index.row();
    const QRect tile = tileRect(row);
    const LocalPhotoPtr photo = photoAt(row);
    if (!photo || !tile.contains(point))
        return;
    // The mark and the remark button lie on the tile, so they are tested first and return;
    // otherwise a click on them would also open the photo.
    if (photo->complete == 1 && markRect(tile).contains(point) && _controller) {
        _controller->check(this, photo);
        return;
    }
    if (_options.remarkButton && _options.remarkButton() && remarkRect(tile).contains(point)) {
        emit remarkRequested(photo);
        return;
    }
    // The row is a position in the shown list, valid as long as that list does not change.
    if (photo->complete == 1)
        emit openRequested(row);
}

} // namespace vantrel
