/*
 * Lays the photos of a controller out as square cells in an exact number of columns and turns
 * pointer, key and wheel input into calls on that controller, signals or stored callbacks. A
 * change of size, controller or column count runs through _relayout(), which derives the cell side
 * that painting, hit testing and thumbnail requests share. The list's hidden scroll bar remains
 * the one that scrolls; the overlay bar mirrors it in both directions. Scrolling, arriving
 * thumbnails and model changes lead to _requestVisible(), which asks the cache for what is on
 * screen and then for the screen below. The hover follows the last known pointer place, so it
 * stays right when the cards move and the mouse does not.
 */
#include "page/photo/photo_grid_view.h"

#include "controller/photo/photo_tab_controller.h"
#include "page/photo/photo_card_delegate.h"
#include "page/photo/photo_grid_model.h"
#include "widget/photo_thumb_cache.h"
#include "platform/file_drop_target.h"
#include "utils/clock.h"
#include "utils/common_util.h"
#include "widget/image_files.h"
#include "widget/theme.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vantrel {

// A null cache means the shared one, so _thumbs can be used without a check. The model and the
// overlay bar are children of the view and go with it.
PhotoGridView::PhotoGridView(PhotoCardKind kind, PhotoThumbCache *thumbs, QWidget *parent)
    : QListView(parent), _kind(kind), _thumbs(thumbs ? thumbs : &PhotoThumbCache::shared()),
      _model(new PhotoGridModel(this)), _bar(new QScrollBar(Qt::Vertical, this))
{
    setViewMode(QListView::ListMode);
    // Left to right with wrapping fills a row before starting the next one, an order the row
    // arithmetic in _rangeAhead() depends on.
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list's own bar would take a column's room; the overlay in the right margin stands in.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // The cells lie on the page's own ground, filled by the viewport itself: a transparent
    // viewport would have every scroll frame repaint the page behind the grid first.
    QPalette ground = viewport()->palette();
    ground.setColor(QPalette::Base, Theme::pageBackground());
    viewport()->setPalette(ground);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setModel(_model);
    setItemDelegate(PhotoCardDelegate::create(int(kind), this));

    _bar->setFixedWidth(Theme::scrollBarWidth());
    _bar->hide();
    QScrollBar *own = verticalScrollBar();
    connect(own, &QScrollBar::rangeChanged, this, [this](int, int) { _syncBar(); });
    // Keeps the overlay in step, then asks for the thumbnails now in view and finds the card that
    // slid under the still pointer. The controller hears the position together with the maximum,
    // so it can tell how near the end is.
    connect(own, &QScrollBar::valueChanged, this, [this](int value) {
        if (_bar->value() != value)
            _bar->setValue(value);
        _requestVisible();
        _followPointer();
        if (_controller)
            _controller->scrolled(value, verticalScrollBar()->maximum());
    });
    // The way back: dragging the overlay moves the real bar. The two do not call each other
    // forever, since a scroll bar set to the value it already has emits nothing.
    connect(_bar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    // An arrived thumbnail repaints only the cells that show it.
    connect(_thumbs, &PhotoThumbCache::ready, viewport(), [this](const QString &url) {
        _repaintUrl(url);
        _requestVisible();
    });
    // The old index belongs to the list before the reset, so it is dropped without repainting its
    // cell. The next layout finds the card under the pointer again.
    connect(_model, &QAbstractItemModel::modelReset, this, [this] {
        _hovered = -1;
        _requestVisible();
    });
    connect(_model, &QAbstractItemModel::rowsInserted, this, [this] { _requestVisible(); });
}

PhotoGridView::~PhotoGridView() = default;

PhotoTabController *PhotoGridView::controller() const
{
    return _controller;
}

// The old connections are cut through their stored handles because one of them has the viewport as
// its context, which a disconnect by `this` would miss. A null controller leaves an empty model
// and the default column count.
void PhotoGridView::setController(PhotoTabController *controller)
{
    for (const QMetaObject::Connection &c : std::as_const(_connections))
        disconnect(c);
    _connections.clear();
    _controller = controller;
    _model->setController(controller);
    if (controller) {
        _connections << connect(controller, &PhotoTabController::columnNumChanged, this, [this] { _relayout(); });
        _connections << connect(controller, &PhotoTabController::selectionChanged, viewport(),
                                [this] { viewport()->update(); });
    }
    _relayout();
}

// With a window of 1280, the navigation open and 5 columns: 1280 - 210 - 230 - 50 - 40 = 750, so a
// side of 150. No columns give 0 instead of a division by zero.
qreal PhotoGridView::cellSideFor(int windowWidth, bool navigationOpen, int columns)
{
    if (columns <= 0)
        return 0;
    const int navigation = navigationOpen ? kNavigationOpen : kNavigationCompact;
    return qreal(windowWidth - navigation - kDrawerWidth - 2 * kMargin - kGap * (columns - 1)) / columns;
}

// Rounds down to whole pixels: a width of 843 with 5 columns leaves 843 - 50 - 40 = 753, a side of
// 150 and 3 pixels over, which _relayout() puts into the right margin. A grid too narrow for its
// gaps gives 0.
int PhotoGridView::cellSideForWidth(int gridWidth, int columns)
{
    if (columns <= 0)
        return 0;
    return std::max(0, (gridWidth - 2 * kMargin - kGap * (columns - 1)) / columns);
}

// The size comes from the side and the caption, not from the item's own rectangle, so the gap
// around the card is left out. An index outside the list gives an empty rectangle, which callers
// can pass to update() as it is.
QRect PhotoGridView::cellRectOf(int photoIndex) const
{
    if (!_controller || photoIndex < 0 || photoIndex >= _controller->count())
        return {};
    const QRect rect = visualRect(_model->index(_model->rowOf(photoIndex)));
    return QRect(rect.topLeft(), QSize(_side, _side + captionHeightOf(_kind)));
}

// Narrows the item found down to the card itself, so a point in the gap between two cards counts
// as empty space. Only photo hits carry an index; the add cell keeps -1.
PhotoGridView::Hit PhotoGridView::hitAt(const QPoint &viewportPos) const
{
    Hit hit;
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return hit;
    const QRect rect = visualRect(index);
    const QRect cell(rect.topLeft(), QSize(_side, _side + captionHeightOf(_kind)));
    if (!cell.contains(viewportPos))
        return hit;
    const int photo = _model->photoIndexOf(index.row());
    if (photo < 0) {
        // The add cell is its square alone.
        if (QRect(rect.topLeft(), QSize(_side, _side)).contains(viewportPos))
            hit.part = Hit::Part::add;
        return hit;
    }
    hit.index = photo;
    hit.part = Hit::Part::photo;
    // The button counts only on the hovered card, the one it is shown on; elsewhere the same spot
    // is part of the photo.
    if (_hovered == photo && PhotoCardDelegate::moreButtonRect(_side).translated(rect.topLeft()).contains(viewportPos))
        hit.part = Hit::Part::more;
    return hit;
}

void PhotoGridView::setAddCell(bool shown)
{
    _model->setAddCell(shown);
}

bool PhotoGridView::hasAddCell() const
{
    return _model->hasAddCell();
}

void PhotoGridView::setSlider(std::function<int()> position, std::function<void(int)> change)
{
    _sliderPosition = std::move(position);
    _changeSlider = std::move(change);
}

void PhotoGridView::setDropTarget(std::function<bool()> allowed, std::function<void(const QStringList &)> dropped)
{
    // The drop target is made by the first call alone. Its handler reads the two members at the
    // time of the drop, so a later call only swaps the callbacks and adds no second target.
    const bool first = !_dropped;
    _dropAllowed = std::move(allowed);
    _dropped = std::move(dropped);
    if (!first)
        return;
    auto *target = new FileDropTarget(this);
    connect(target, &FileDropTarget::dropped, this, [this](const QStringList &paths) {
        // The permission is asked before anything is read from the disk.
        if (_dropAllowed && !_dropAllowed())
            return;
        const QStringList files = ImageFiles::dropped(paths);
        if (!files.isEmpty() && _dropped)
            _dropped(files);
    });
}

void PhotoGridView::setMenuCallback(std::function<void(int, const QPoint &)> menu)
{
    _menu = std::move(menu);
}

void PhotoGridView::scrollToPixel(int y)
{
    verticalScrollBar()->setValue(y);
}

// Derives the cell side from the full width and fits the viewport to it. For a width of 840 and 5
// columns the side is 150, the cells use 5 * 160 + 1 = 801 pixels and the right margin gets 840 -
// 25 - 801 = 14. One pixel less in the viewport and the fifth cell would wrap.
void PhotoGridView::_relayout()
{
    // The new margins resize the viewport, whose resize comes back here.
    if (_relayingOut)
        return;
    _relayingOut = true;
    const int columns = _controller ? _controller->columnNum() : 5;
    _side = cellSideForWidth(width(), columns);
    // Exactly `columns` grid cells fit the viewport (the list wraps at its last pixel,
    // hence the one more); what is left lies in the right margin.
    const int used = columns * (_side + kGap) + 1;
    const int right = std::max(0, width() - kMargin - used);
    // The grid first: it asks for the one layout, which the viewport's resize then finds pending.
    setGridSize(QSize(_side + kGap, _side + captionHeightOf(_kind) + kGap));
    // The first row keeps clear of the bar above the grid.
    setViewportMargins(kMargin, kTopPadding, right, 0);
    _relayingOut = false;
    _syncBar();
    scheduleDelayedItemsLayout();
    viewport()->update();
    // The cells on screen are asked for by their paint; the screen ahead once it is shown.
    QTimer::singleShot(0, this, [this] { _requestVisible(); });
}

void PhotoGridView::_syncBar()
{
    QScrollBar *own = verticalScrollBar();
    // The range goes before the value, because a scroll bar clamps a value to the range it has at
    // that moment.
    _bar->setRange(own->minimum(), own->maximum());
    _bar->setPageStep(own->pageStep());
    _bar->setSingleStep(own->singleStep());
    _bar->setValue(own->value());
    // Centres the bar in the outer kMargin pixels on the right, over the full height of the view
    // and not just that of the viewport.
    _bar->setGeometry(width() - kMargin / 2 - _bar->width() / 2, 0, _bar->width(), height());
    _bar->setVisible(own->maximum() > 0);
}

void PhotoGridView::_setHovered(int index)
{
    if (_hovered == index)
        return;
    // Both cards are repainted, the one losing the hover and the one gaining it; -1 on either side
    // stands for no card.
    const int old = _hovered;
    _hovered = index;
    if (old >= 0)
        viewport()->update(cellRectOf(old));
    if (index >= 0)
        viewport()->update(cellRectOf(index));
}

// Counts whole rows, with the add cell shifting each photo by one place. With a side of 150, a
// caption of 49, 5 columns, the add cell and a scroll of 418 in a viewport 600 high, a row is 209:
// rows 2 to 4 give photos 9 to 23 for one screen, and two screens reach photo 38. An empty list
// gives 0 and -1, so a loop over the range does nothing.
bool PhotoGridView::_rangeAhead(int screens, int *first, int *last) const
{
    if (!_controller || _side <= 0)
        return false;
    const int rowHeight = _side + captionHeightOf(_kind) + kGap;
    const int columns = std::max(1, _controller->columnNum());
    const int offset = _model->hasAddCell() ? 1 : 0;
    const int top = verticalScrollBar()->value();
    const int screen = viewport()->height();
    const int firstRow = std::max(0, top / rowHeight);
    const int lastRow = (top + screens * screen) / rowHeight;
    *first = std::max(0, firstRow * columns - offset);
    *last = std::min(_controller->count() - 1, (lastRow + 1) * columns - 1 - offset);
    return true;
}

void PhotoGridView::_repaintUrl(const QString &url)
{
    int first = 0;
    int last = -1;
    if (!isVisible() || !_rangeAhead(1, &first, &last))
        return;
    // Goes on after a match, since two photos may have the same address. A hidden grid is skipped
    // above, as nothing of it is on view.
    for (int i = first; i <= last; ++i)
        if (photoOf(*_controller->photos().at(i)).url == url)
            viewport()->update(cellRectOf(i));
}

// Works in two stages: the screen on view first, the one below it only when each photo on view is
// already held. An arriving thumbnail calls this again, and that is how the second stage gets
// started. Without a visible grid or a cell side nothing is asked for and the cache is left alone.
void PhotoGridView::_requestVisible()
{
    int first = 0;
    int last = -1;
    int ahead = -1;
    if (!isVisible() || !_rangeAhead(1, &first, &last) || !_rangeAhead(2, &first, &ahead))
        return;
    const qreal ratio = devicePixelRatioF();
    // Device pixels, rounded up: a side of 150 at a ratio of 1.25 is 187.5 and asks for 188.
    const int pixels = int(std::ceil(_side * ratio));
    QSet<QString> keep;
    // Asks for the photo's thumbnail unless held; true when held.
    const auto ask = [&](int i) {
        const QString &url = photoOf(*_controller->photos().at(i)).url;
        keep.insert(url);
        if (_thumbs->holds(url, pixels))
            return true;
        _thumbs->prefetch(url, _side, pixels);
        return false;
    };
    bool screenIn = true;
    // ask() stands before the && on purpose: the other way round, the first missing thumbnail
    // would stop the requests for the rest of the screen.
    for (int i = first; i <= last; ++i)
        screenIn = ask(i) && screenIn;
    // The screen ahead once the screen itself is in: its decodes would hold up those on view.
    if (screenIn)
        for (int i = last + 1; i <= ahead; ++i)
            ask(i);
    // The set holds the addresses asked about in this pass, held or not; those of the screen ahead
    // are among them only once the screen itself is in.
    _thumbs->retainOnly(keep);
}

// The press decides everything and the list's own handling is not called, so selection is left to
// the controller. Without a controller no part reacts, not even the add cell. The time is passed
// along because the controller tells a double click by it.
void PhotoGridView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || !_controller)
        return;
    const QPoint pos = event->position().toPoint();
    const Hit hit = hitAt(pos);
    switch (hit.part) {
    case Hit::Part::add:
        emit addRequested(event->globalPosition().toPoint());
        break;
    case Hit::Part::more:
        if (_menu) {
            const QRect more = PhotoCardDelegate::moreButtonRect(_side).translated(cellRectOf(hit.index).topLeft());
            // The controller takes the right click before the menu opens, so the menu's entries
            // find the selection it leaves. The menu's corner lies 24 pixels below the top of the
            // button.
            _controller->rightClick(hit.index);
            _menu(hit.index, viewport()->mapToGlobal(more.topLeft()) + QPoint(0, 24));
        }
        break;
    case Hit::Part::photo:
        _controller->click(hit.index, event->modifiers(), Clock::now().toMSecsSinceEpoch());
        break;
    case Hit::Part::none:
        _controller->clearSelect();
        emit emptySpaceClicked();
        break;
    }
}

void PhotoGridView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void PhotoGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick pair: the controller's own timing decides what it is.
    mousePressEvent(event);
}

// Uses the stored pointer place rather than an event, so scrolling and layout can call it too. The
// add cell comes out as photo index -1 and therefore counts as no hover.
void PhotoGridView::_followPointer()
{
    int photo = -1;
    if (_pointer) {
        const QModelIndex index = indexAt(*_pointer);
        if (index.isValid()) {
            const QRect rect = visualRect(index);
            if (QRect(rect.topLeft(), QSize(_side, _side + captionHeightOf(_kind))).contains(*_pointer))
                photo = _model->photoIndexOf(index.row());
        }
    }
    _setHovered(photo);
}

void PhotoGridView::doItemsLayout()
{
    QListView::doItemsLayout();
    _followPointer();
}

void PhotoGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    _pointer = pos;
    // The hover is brought up to date before the hit test, which reports the "more" button for the
    // hovered card alone.
    _followPointer();
    const Hit hit = hitAt(pos);
    viewport()->setCursor(hit.part == Hit::Part::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void PhotoGridView::leaveEvent(QEvent *event)
{
    // With the place forgotten, later scrolls and layouts find no card to hover until the mouse
    // comes back.
    _pointer.reset();
    _setHovered(-1);
    QListView::leaveEvent(event);
}

void PhotoGridView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    const Hit hit = hitAt(event->pos());
    // Gaps and the add cell have no index and open no menu; the "more" button has its photo's
    // index and acts like the rest of the card.
    if (!_controller || hit.index < 0)
        return;
    _controller->rightClick(hit.index);
    if (_menu)
        _menu(hit.index, event->globalPos());
}

// Accepts each key and does not hand it to the list, whose own keyboard navigation therefore stays
// out of play. Control and Meta count as the same key.
void PhotoGridView::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (!_controller)
        return;
    const bool control = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    _controller->changeCtrlKeyPressed(control);
    if (control && event->key() == Qt::Key_A) {
        _controller->selectAll();
        return;
    }
    // A held key repeats; only its first press acts.
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Delete:
        emit deleteRequested();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        _controller->openSelected();
        break;
    case Qt::Key_Space:
        emit spaceRequested();
        break;
    default:
        break;
    }
}

void PhotoGridView::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    if (!_controller || event->isAutoRepeat())
        return;
    bool control = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // The released key itself is still in the modifiers of its own release on some systems.
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Meta)
        control = false;
    _controller->changeCtrlKeyPressed(control);
}

void PhotoGridView::focusOutEvent(QFocusEvent *event)
{
    // The release of a held Control would go to another widget, and the flag left set would make
    // the wheel zoom instead of scroll on return.
    if (_controller)
        _controller->changeCtrlKeyPressed(false);
    QListView::focusOutEvent(event);
}

void PhotoGridView::wheelEvent(QWheelEvent *event)
{
    // Either source is enough: the modifiers in the event also cover a grid that has no keyboard
    // focus and so saw no key press.
    const bool zoom = (_controller && _controller->ctrlKeyPressed())
                      || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (!zoom) {
        QListView::wheelEvent(event);
        return;
    }
    // Zoom mode: the grid does not scroll. The cards move under the pointer; the hover follows.
    event->accept();
    _pointer = event->position().toPoint();
    const int dy = event->angleDelta().y();
    // A purely sideways turn has no vertical part and does nothing. The slider is moved only when
    // the step gives a new position, which spares a needless relayout.
    if (dy == 0 || !_sliderPosition || !_changeSlider)
        return;
    const int position = _sliderPosition();
    const int next = PhotoTabController::sliderAfterWheel(position, dy);
    if (next != position)
        _changeSlider(next);
}

void PhotoGridView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    _relayout();
}

bool PhotoGridView::viewportEvent(QEvent *event)
{
    // Requests made while the grid was hidden returned early, so they are made up for here.
    if (event->type() == QEvent::Show)
        _requestVisible();
    return QListView::viewportEvent(event);
}

} // namespace vantrel
