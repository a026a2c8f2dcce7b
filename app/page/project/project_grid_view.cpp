/*
 * Ties a scrolling list of month rows to the paged list that feeds it and to the pointer. Data
 * enters through attach(), which copies the paged list's groups into the month model; the model's
 * changes then repaint the viewport and start or stop the ring. Pointer positions go through
 * hitAt(), whose row, column and card part drive the hover state, the cursor, the tooltips and the
 * signals the card actions answer. A paint passes viewportEvent() first, where the delegate reads
 * the clock, then paintEvent(), which fills the background, before the base class draws the rows.
 */
#include "page/project/project_grid_view.h"

#include "controller/project/project_paged_list.h"
#include "page/project/project_card_actions.h"
#include "page/project/project_cover_cache.h"
#include "page/project/project_grid_columns.h"
#include "page/project/project_grid_delegate.h"
#include "page/project/project_month_model.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vantrel {

// The account is read once here, and the tooltips use that copy for as long as the view lives.
ProjectGridView::ProjectGridView(ProjectMonthModel *model, ProjectCoverCache *covers, Options options,
                                 QWidget *parent)
    : QListView(parent), _model(model), _covers(covers), _options(std::move(options)), _ring(new QTimer(this)),
      _failed(new ReadFailedView([this] {
          // Acts on the list attached at the time of the retry, not on one fixed at construction;
          // the QPointer is null when there is none or it has been destroyed.
          if (_list)
              _list->loadProjectList();
      }, this)),
      _actions(new ProjectCardActions(this)), _account(ProjectCardActions::signedInAccount())
{
    connect(this, &ProjectGridView::projectClicked, _actions, &ProjectCardActions::open);
    connect(this, &ProjectGridView::menuRequested, _actions, &ProjectCardActions::showMenu);
    connect(this, &ProjectGridView::unlockRequested, _actions, &ProjectCardActions::unlock);
    // Only the lock changes in place: the record of the list is told so.
    connect(_actions, &ProjectCardActions::projectUnlocked, this, [this](qint64 id) {
        for (const ProjectMonthGroup &group : _model->groups())
            for (const Project &project : group.projects)
                if (project.id == id) {
                    // The model hands its groups out as const, so the change is made on a copy and
                    // given back through replaceProject(). The return right after it also keeps
                    // the loops from going on over groups that the call may have changed.
                    Project unlocked = project;
                    unlocked.statusLocked = 0;
                    _model->replaceProject(unlocked);
                    return;
                }
    });
    setModel(_model);
    setItemDelegate(new ProjectGridDelegate(this));
    setViewMode(QListView::ListMode);
    // Headers, card rows and the footer differ in height, so one row's size must not be taken for
    // all of them.
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::SinglePass);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Hover follows mouse moves, which would otherwise arrive only while a button is held.
    setMouseTracking(true);
    if (_options.background.isValid()) {
        setStyleSheet(QStringLiteral("QListView { background: %1; border: none; }").arg(_options.background.name()));
        // The paint fills the background itself, around the cards it copies.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    } else {
        viewport()->setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    }
    verticalScrollBar()->setSingleStep(40);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { emit scrolled(value, verticalScrollBar()->maximum()); });
    // Whichever cover has arrived, the whole viewport is repainted; no row is looked up for it.
    connect(_covers, &ProjectCoverCache::ready, viewport(), [this] { viewport()->update(); });
    // Rows that change in place are repainted; the footer's ring spins only
    // while it can be seen.
    connect(_model, &QAbstractItemModel::dataChanged, viewport(), [this] { viewport()->update(); });
    _ring->setInterval(40);
    connect(_ring, &QTimer::timeout, this, [this] {
        // One tick adds 0.04 every 40 ms, so 25 ticks, about one second, make a full turn, and
        // fmod brings the phase back below 1. Only the last row is repainted, as that is where the
        // footer stands.
        _ringPhase = std::fmod(_ringPhase + 0.04, 1.0);
        const int last = _model->rowCount() - 1;
        if (last >= 0)
            viewport()->update(visualRect(_model->index(last)));
    });
    connect(_model, &QAbstractItemModel::rowsInserted, this, [this] { _updateRing(); });
    connect(_model, &QAbstractItemModel::rowsRemoved, this, [this] { _updateRing(); });
    connect(_model, &QAbstractItemModel::modelReset, this, [this] { _updateRing(); });
    connect(_model, &QAbstractItemModel::dataChanged, this, [this] { _updateRing(); });
    _failed->setObjectName(QStringLiteral("projectGridFailed"));
    _failed->hide();
}

ProjectGridView::~ProjectGridView() = default;

void ProjectGridView::attach(ProjectPagedList *list)
{
    if (_list)
        disconnect(_list, nullptr, this, nullptr);
    _list = list;
    if (!list)
        return;
    // Brings the model fully in line with the list. It runs on resets and appends, and once at the
    // end of attach(), because the list may already hold projects whose signals were sent before
    // these connections existed.
    const auto sync = [this] {
        _model->setGroups(_list->groups());
        _model->setHasMore(_list->hasMore());
        _syncFailed();
        viewport()->update();
    };
    connect(list, &ProjectPagedList::listReset, this, sync);
    connect(list, &ProjectPagedList::listAppended, this, sync);
    connect(list, &ProjectPagedList::projectReplaced, this, [this](int index) {
        // The index comes from the signal, so it is checked against the list as it is now;
        // QList::at() must not be given one out of range.
        if (index >= 0 && index < _list->projects().size())
            _model->replaceProject(_list->projects().at(index));
    });
    // A change of state touches only the footer's flag and the failed view; the groups are left as
    // they are.
    connect(list, &ProjectPagedList::stateChanged, this, [this] {
        _model->setHasMore(_list->hasMore());
        _syncFailed();
    });
    connect(this, &ProjectGridView::scrolled, list, &ProjectPagedList::scrolled);
    sync();
}

// Shares the width left of the scroll bar among the columns after taking out the gaps between
// them. With room for 1000 pixels, 4 columns and a gap of 20, a cell is (1000 - 60) / 4 = 235 wide
// and 235 / 0.755, rounded to 311, high. In a very narrow view the width stops at the column
// count, so it never reaches zero or below.
QSize ProjectGridView::cellSize() const
{
    const int columns = std::max(1, _model->columns());
    // The scroll bar lies over the viewport's right edge: the cards keep clear of it.
    const int room = viewport()->width() - Theme::scrollBarWidth() - 4;
    const int width = std::max(columns, (room - ProjectGridColumns::gap * (columns - 1)) / columns);
    return QSize(width, int(std::round(width / ProjectGridColumns::aspect)));
}

QRect ProjectGridView::cellRect(const QRect &rowRect, int column) const
{
    const QSize size = cellSize();
    return QRect(rowRect.left() + column * (size.width() + ProjectGridColumns::gap), rowRect.top(), size.width(),
                 size.height());
}

// Finds the cell by testing the rectangles that cellRect() gives, so hits agree with that layout.
// Headers, the footer, gaps between cards and empty cells past cellCount all give the default Hit,
// with row and column -1. The project pointer is the model's own, so use it at once and do not
// keep it across a change of the model.
ProjectGridView::Hit ProjectGridView::hitAt(const QPoint &pos) const
{
    Hit hit;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return hit;
    const ProjectMonthModel::Row &row = _model->rowAt(index.row());
    if (row.kind != ProjectMonthModel::Kind::cards)
        return hit;
    const QRect rowRect = visualRect(index);
    for (int column = 0; column < row.cellCount; ++column) {
        const QRect cell = cellRect(rowRect, column);
        if (!cell.contains(pos))
            continue;
        const ProjectMonthModel::Cell c = _model->cell(index.row(), column);
        hit.row = index.row();
        hit.column = column;
        hit.cellRect = cell;
        if (c.creationTile) {
            hit.part = Hit::Part::creationTile;
        } else if (c.project) {
            hit.project = c.project;
            hit.part = ProjectGridDelegate::hitCard(cell, *c.project, pos);
        }
        return hit;
    }
    return hit;
}

void ProjectGridView::scrollToPixel(int y)
{
    verticalScrollBar()->setValue(y);
}

// Records the hovered cell and repaints the row left and the row entered; -1 means no cell. The
// old row is checked against the current row count because the model may have shrunk since it was
// stored.
void ProjectGridView::_setHover(int row, int column)
{
    if (row == _hoverRow && column == _hoverColumn)
        return;
    const int oldRow = _hoverRow;
    _hoverRow = row;
    _hoverColumn = column;
    if (oldRow >= 0 && oldRow < _model->rowCount())
        viewport()->update(visualRect(_model->index(oldRow)));
    if (row >= 0 && row < _model->rowCount())
        viewport()->update(visualRect(_model->index(row)));
}

// Safe to call at any time: a running timer is not started again, which would restart its
// interval.
void ProjectGridView::_updateRing()
{
    const bool spinning = _model->rowCount() > 0 && _model->hasMore() && isVisible();
    if (spinning && !_ring->isActive())
        _ring->start();
    else if (!spinning)
        _ring->stop();
}

void ProjectGridView::mouseMoveEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position().toPoint());
    _hoverPoint = event->position().toPoint();
    _setHover(hit.row, hit.column);
    // _setHover() does nothing while the pointer stays within one cell, yet hoverPoint() has
    // moved, so the row is repainted for each move over a card.
    if (hit.row >= 0)
        viewport()->update(visualRect(_model->index(hit.row)));
    viewport()->setCursor(hit.part == Hit::Part::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void ProjectGridView::mousePressEvent(QMouseEvent *event)
{
    // Any other button stores an empty Hit, whose row of -1 matches no cell on release.
    _pressed = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : Hit();
    event->accept();
}

void ProjectGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = hitAt(event->position().toPoint());
    const Hit pressed = _pressed;
    _pressed = {};
    // A click needs press and release in the same cell, but not on the same part: the part under
    // the release decides what happens. Only the row and column of the stored press are read, not
    // its project pointer.
    if (hit.part == Hit::Part::none || hit.row != pressed.row || hit.column != pressed.column)
        return;
    switch (hit.part) {
    case Hit::Part::creationTile:
        emit createRequested();
        break;
    case Hit::Part::more:
        emit menuRequested(*hit.project, viewport()->mapToGlobal(hit.cellRect.topRight()));
        break;
    case Hit::Part::lock:
        emit unlockRequested(*hit.project);
        break;
    case Hit::Part::card:
    case Hit::Part::avatar:
        emit projectClicked(*hit.project);
        break;
    case Hit::Part::none:
        break;
    }
}

// Qt sends the second press of a double click here instead of to mousePressEvent(). The first
// release has already cleared _pressed, so the second release finds row -1 there and emits
// nothing: a double click opens a card once.
void ProjectGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void ProjectGridView::leaveEvent(QEvent *event)
{
    _setHover(-1, -1);
    QListView::leaveEvent(event);
}

// A right click anywhere on a card opens the menu at the pointer, while the card's own menu part
// opens it at the cell's top right corner. Elsewhere the event is ignored and so passes on to the
// parent widget.
void ProjectGridView::contextMenuEvent(QContextMenuEvent *event)
{
    const Hit hit = hitAt(event->pos());
    if (hit.project) {
        emit menuRequested(*hit.project, event->globalPos());
        event->accept();
        return;
    }
    event->ignore();
}

bool ProjectGridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitAt(help->pos());
        const QString text =
            hit.project ? ProjectGridDelegate::tooltipAt(hit.cellRect, *hit.project, help->pos(), _account) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    // Waits for the event loop, so that _updateRing() asks isVisible() after the show or hide is
    // over.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        QTimer::singleShot(0, this, [this] { _updateRing(); });
    // The times of every card of this paint are written against one clock reading.
    if (event->type() == QEvent::Paint) {
        if (auto *delegate = qobject_cast<ProjectGridDelegate *>(itemDelegate()))
            delegate->beginPaint();
    }
    return QListView::viewportEvent(event);
}

void ProjectGridView::paintEvent(QPaintEvent *event)
{
    // Over an opaque background most of a paint is cards copied from their
    // kept pictures: the background is filled only around them, not under
    // them first.
    if (_options.background.isValid()) {
        auto *delegate = qobject_cast<ProjectGridDelegate *>(itemDelegate());
        QRegion fill = event->region();
        const QRect area = event->rect();
        const qreal ratio = viewport()->devicePixelRatioF();
        // Walks down from the row at the top of the damaged area and stops at the first one below
        // it. If no row lies there, the loop does not run and the whole region is filled.
        for (QModelIndex index = indexAt(QPoint(0, area.top())); index.isValid();
             index = _model->index(index.row() + 1, 0)) {
            const QRect row = visualRect(index);
            if (row.top() > area.bottom())
                break;
            if (delegate && ProjectMonthModel::Kind(index.data(ProjectMonthModel::KindRole).toInt())
                                == ProjectMonthModel::Kind::cards)
                fill -= delegate->planKeptCards(row, index.row(), ratio);
        }
        // The viewport is marked as painting itself opaquely, so Qt does not clear it first and
        // whatever is left out of the fill must be covered by the cards. This painter ends with
        // the block, before the base class opens its own on the same viewport.
        QPainter painter(viewport());
        for (const QRect &rect : fill)
            painter.fillRect(rect, _options.background);
    }
    QListView::paintEvent(event);
}

bool ProjectGridView::showsFailed() const
{
    return _list && _list->hasFailed();
}

void ProjectGridView::_syncFailed()
{
    if (showsFailed())
        _failed->setStatus(_list->lastLoadStatus());
    // The failed view is a child of this view and not of the viewport, so it is placed by the
    // viewport's geometry here and again on each resize.
    _failed->setGeometry(viewport()->geometry());
    _failed->setVisible(showsFailed());
    if (_failed->isVisible())
        _failed->raise();
}

void ProjectGridView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    _failed->setGeometry(viewport()->geometry());
    // Every row's height follows the width.
    scheduleDelayedItemsLayout();
}

} // namespace vantrel
