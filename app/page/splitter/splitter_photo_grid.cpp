/*
 * Lays out one section's photos as square tiles, paints them, and turns mouse input into model
 * calls or signals. reload() takes the list from the splitter model into the row model, and
 * _relayout() then derives the tile size and the widget's height from its width. The delegate
 * paints from the grid's own hover and drag fields together with the model's mode, marking and
 * selection. While not marking, groupMode 1 numbers the tiles and answers double clicks, and
 * groupMode 2 selects by click and modifier keys. Creating and moving groups is left to the
 * receiver of the signals.
 */
#include "page/splitter/splitter_photo_grid.h"

#include "controller/splitter/splitter_model.h"
#include "page/splitter/splitter_dialogs.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/theme.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace vantrel {

// The rows of a grid: the section's photos as the model lists them.
class SplitterGridModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(photos.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.row() < photos.size())
            return photos[index.row()]->name;
        return {};
    }
    void reset(QList<PhotoItemPtr> list)
    {
        // The swap must sit between begin and end, so that the view drops its old indexes before
        // rows are asked for again.
        beginResetModel();
        photos = std::move(list);
        endResetModel();
    }
    QList<PhotoItemPtr> photos;
};

// Draws one tile: the photo whole on a dark square, the frame (accent when
// selected, white when hovered), the quick-grouping number veil and the
// marking badge.
class SplitterTileDelegate : public QStyledItemDelegate
{
public:
    explicit SplitterTileDelegate(SplitterPhotoGrid *grid) : QStyledItemDelegate(grid), _grid(grid) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {_grid->side() + kSplitterGap, _grid->side() + kSplitterGap};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        // value() gives a null photo for a row outside the list, which the next check turns into
        // painting nothing.
        const PhotoItemPtr photo = _grid->_rows->photos.value(row);
        if (!photo)
            return;
        const SplitterModel &m = *_grid->_model;
        // The option's rect is the whole cell. The tile is its top left part, and the gap to the
        // right and below stays bare.
        const QRect tile(option.rect.topLeft(), QSize(_grid->side(), _grid->side()));
        painter->save();
        SplitterThumb::paintPhoto(*painter, tile, photo->path, false);
        painter->setRenderHint(QPainter::Antialiasing);
        const bool quick = m.groupMode == 1 && !m.isMarking;
        // Section numbers match those hoverRow() hands to the model: 1 for waiting photos, 2 for
        // group photos.
        const int section = _grid->isMultiple() ? 2 : 1;
        // Tiles from the first up to the hovered one are veiled and numbered: with hover index 4,
        // rows 0 to 4 show 1 to 5. An index of -1 veils nothing.
        if (quick && m.hoverType() == section && row <= m.hoverIndex()) {
            painter->fillRect(tile, Theme::blackAt(0.59));
            painter->setPen(Qt::white);
            painter->setFont(Theme::font(40));
            painter->drawText(tile, Qt::AlignCenter, QString::number(row + 1));
        }
        if (m.isMarking && photo->isChecked) {
            painter->fillRect(tile, Theme::blackAt(0.51));
            const QRect badge(tile.center() - QPoint(18, 18), QSize(36, 36));
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::accent());
            painter->drawEllipse(badge);
            QPen tick(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(tick);
            const QPointF c = badge.center();
            const QPointF points[3] = {c + QPointF(-8, 0), c + QPointF(-2, 6), c + QPointF(9, -6)};
            painter->drawPolyline(points, 3);
        }
        const bool selected = m.isSelected(*photo, _grid->isMultiple());
        const bool hovered = row == _grid->hoveredRow() && (m.isMarking || m.groupMode == 2);
        if (selected || hovered) {
            painter->setPen(QPen(selected ? Theme::accent() : QColor(Qt::white), 1));
            painter->setBrush(Qt::NoBrush);
            // The half pixel inset puts the 1 wide line on pixel centres, so it stays sharp under
            // antialiasing and inside the tile.
            painter->drawRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (row == _grid->_dropRow && _grid->_dragging) {
            painter->setPen(QPen(Theme::accent(), 3));
            // The drop marker runs 10 left of the tile, the middle of the 20 gap.
            painter->drawLine(tile.topLeft() + QPoint(-10, 0), tile.bottomLeft() + QPoint(-10, 0));
        }
        painter->restore();
    }

private:
    SplitterPhotoGrid *_grid;
};

SplitterPhotoGrid::SplitterPhotoGrid(SplitterModel *model, bool multiple, QWidget *parent)
    : QListView(parent), _model(model), _multiple(multiple)
{
    setObjectName(multiple ? QStringLiteral("multipleGrid") : QStringLiteral("waitGrid"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    _rows = new SplitterGridModel(this);
    setModel(_rows);
    setItemDelegate(new SplitterTileDelegate(this));
    connect(&LocalThumbLoader::shared(), &LocalThumbLoader::ready, this, [this] { viewport()->update(); });
    connect(model, &SplitterModel::hoverChanged, this, [this] { viewport()->update(); });
}

int SplitterPhotoGrid::columnsFor(int width)
{
    // Width 980 gives (980 - 20) / 170 = 5 columns. Anything too narrow for one still gives 1, so
    // callers can divide by the result.
    return std::max(1, (width - kSplitterGap) / kSplitterStep);
}

void SplitterPhotoGrid::reload()
{
    _rows->reset(_model->list(_multiple));
    // The old hover row counted into the previous list and may mean another photo now.
    _hovered = -1;
    _relayout();
}

void SplitterPhotoGrid::_relayout()
{
    // Each cell is a tile and the gap to its right and below.
    const int width = std::max(kSplitterStep, this->width());
    const int columns = columnsFor(width);
    // The width left over by whole columns goes into the tiles: 980 / 5 - 20 = 176.
    _side = std::max(60, width / columns - kSplitterGap);
    setGridSize(QSize(_side + kSplitterGap, _side + kSplitterGap));
    // Rounds up to whole rows: 11 photos in 5 columns take (11 + 4) / 5 = 3 rows.
    const int rows = (int(_rows->photos.size()) + columns - 1) / columns;
    const int height = std::max(0, rows * (_side + kSplitterGap));
    // The check ends a loop: setting the height brings another resizeEvent and so another
    // _relayout(), and heightChanged makes the page lay out again. With an unchanged height
    // neither happens.
    if (this->height() != height) {
        setFixedHeight(height);
        emit heightChanged();
    }
    viewport()->update();
}

QRect SplitterPhotoGrid::tileRect(int row) const
{
    const QRect cell = visualRect(_rows->index(row));
    return {cell.topLeft(), QSize(_side, _side)};
}

// A point in the gap beside a tile counts as no row, although it lies in that tile's cell.
int SplitterPhotoGrid::_rowAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !tileRect(index.row()).contains(pos))
        return -1;
    return index.row();
}

QString SplitterPhotoGrid::hintText(int row) const
{
    return QStringLiteral("双击将这 %1 张照片").arg(row + 1)
         + (_multiple ? QStringLiteral("移动至已有分组") : QStringLiteral("分组"));
}

void SplitterPhotoGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    _relayout();
}

// Marking takes precedence over the group mode: a click then only toggles the check. In groupMode
// 1 a single click does nothing.
void SplitterPhotoGrid::clickRow(int row, Qt::KeyboardModifiers modifiers)
{
    const PhotoItemPtr photo = _rows->photos.value(row);
    if (!photo)
        return;
    if (_model->isMarking) {
        _model->toggleChecked(photo);
        return;
    }
    if (_model->groupMode != 2)
        return;
    // Either side's key counts; Command arrives as Control on macOS.
    _model->isCtrlDown = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    _model->isShiftDown = modifiers & Qt::ShiftModifier;
    if (_model->isShiftDown)
        _model->selectContinuously(row, _multiple);
    else
        _model->selectPhoto(photo, false, _multiple);
}

void SplitterPhotoGrid::doubleClickRow(int row)
{
    // The row comes from _rowAt() and is -1 for a double click in a gap.
    if (_model->isMarking || _model->groupMode != 1 || row < 0 || row >= _rows->photos.size())
        return;
    if (_multiple)
        emit moveRequested(true, row);
    else
        emit createRequested(false, row);
}

void SplitterPhotoGrid::rightClickRow(int row, const QPoint &windowPos, Qt::KeyboardModifiers modifiers)
{
    const PhotoItemPtr photo = _rows->photos.value(row);
    if (!photo || _model->isMarking)
        return;
    // In groupMode 2 the photo goes through selectPhoto() before the menu is requested, so the
    // selection is settled by the time an entry is picked.
    if (_model->groupMode == 2) {
        _model->isCtrlDown = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
        _model->selectPhoto(photo, true, _multiple);
    }
    emit menuRequested(_multiple, row, windowPos);
}

void SplitterPhotoGrid::hoverRow(int row)
{
    // Here hover is only a frame on one tile, so the grid keeps it and repaints on change. In
    // quick grouping it goes through the model, because the numbers depend on it.
    if (_model->isMarking || _model->groupMode == 2) {
        if (_hovered != row) {
            _hovered = row;
            viewport()->update();
        }
        return;
    }
    _hovered = row;
    // Passing over a gap hides the bubble but leaves the model's hover, so the numbers don't
    // flicker between tiles.
    if (row < 0) {
        emit hintRequested(this, -1);
        return;
    }
    _model->setHover(_multiple ? 2 : 1, row);
    emit hintRequested(this, row);
}

void SplitterPhotoGrid::mousePressEvent(QMouseEvent *event)
{
    const int row = _rowAt(event->pos());
    if (event->button() == Qt::RightButton) {
        if (row >= 0)
            rightClickRow(row, mapTo(window(), event->pos()), event->modifiers());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (row < 0) {
        event->ignore(); // the background takes it
        return;
    }
    // A press only records where it began. Whether it is a click or a drag is settled by the later
    // move and release.
    _pressRow = row;
    _pressPos = event->pos();
    _dragging = false;
    event->accept();
}

void SplitterPhotoGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (_pressRow >= 0 && (event->buttons() & Qt::LeftButton)) {
        // A drag starts once the pointer has moved the platform's drag distance, and not while
        // marking. Selection, numbers and bubble are cleared first, leaving just the drop marker.
        if (!_dragging && (event->pos() - _pressPos).manhattanLength() >= QApplication::startDragDistance()
            && !_model->isMarking) {
            _dragging = true;
            _model->clearSelections();
            _model->notify();
            _model->setHoverIndex(-1);
            emit hintRequested(this, -1);
            setCursor(Qt::ClosedHandCursor);
        }
        if (_dragging) {
            // indexAt() is used instead of _rowAt(), so the gap beside a tile is a valid drop
            // target too.
            const QModelIndex index = indexAt(event->pos());
            _dropRow = index.isValid() ? index.row() : -1;
            viewport()->update();
        }
        return;
    }
    hoverRow(_rowAt(event->pos()));
}

void SplitterPhotoGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || _pressRow < 0)
        return;
    const int from = _pressRow;
    const bool dragged = _dragging;
    // The press state is copied and cleared before the model is called, so a reload or repaint set
    // off by that call finds no drag in progress.
    _pressRow = -1;
    _dragging = false;
    setCursor(Qt::PointingHandCursor);
    if (dragged) {
        const QModelIndex index = indexAt(event->pos());
        _dropRow = -1;
        if (index.isValid())
            _model->reorder(_multiple, from, index.row());
        viewport()->update();
        return;
    }
    // Letting go over another tile or a gap cancels the click.
    if (_rowAt(event->pos()) == from)
        clickRow(from, event->modifiers());
}

void SplitterPhotoGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler isn't called and no press is recorded, so the release after a double click
    // finds _pressRow at -1 and doesn't click again.
    if (event->button() == Qt::LeftButton)
        doubleClickRow(_rowAt(event->pos()));
}

void SplitterPhotoGrid::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    if (_hovered >= 0) {
        _hovered = -1;
        viewport()->update();
    }
    // The bubble stays 100 ms after the pointer leaves, and is kept if a tile is hovered again by
    // then.
    QTimer::singleShot(100, this, [this] {
        if (_hovered < 0)
            emit hintRequested(this, -1);
    });
}

} // namespace vantrel
