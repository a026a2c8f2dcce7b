/*
 * Shows records as a wrapping grid of cards behind a leading create tile and turns mouse input
 * into signals. Packages and portfolios are flattened into one card value, the model holds these
 * one row below their list index, and the delegate paints them. The view steers the delegate
 * through its public fields: it writes the cell size and the hovered, dragged and drop rows there,
 * then repaints. A drop only emits the two list indices; the cards keep their order until the
 * model is given a new list.
 */
#include "page/combo/combo_grid.h"

#include "page/combo/combo_dialogs.h"
#include "page/project/project_cover_cache.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "widget/theme.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <cmath>

namespace vantrel {

namespace {

// Taken off the grid width and added to the card height in _layoutCells, so neighbouring cards
// stand 40 pixels apart both ways.
constexpr int kComboGridGap = 40;
constexpr int kComboCardRadius = 4;
constexpr int kComboCoverRequestWidth = 450;

} // namespace

// --- model -------------------------------------------------------------------

ShowcaseCard ShowcaseCard::of(const Combo &combo)
{
    // The busy flag stays false here; setRecords fills it in afterwards from its callback.
    ShowcaseCard card;
    card.id = combo.id;
    card.title = combo.title;
    card.cover = combo.firstCover();
    // Only status 0 gets a band. Otherwise the text stays empty and _paintCover skips the corner
    // strip.
    if (combo.status == 0)
        card.band = QStringLiteral("已下架");
    card.photoCount = combo.photoCount;
    card.facts = ShowcaseCardDelegate::priceText(combo);
    card.createTime = combo.createTime;
    return card;
}

ShowcaseCard ShowcaseCard::of(const Portfolio &portfolio)
{
    ShowcaseCard card;
    card.id = portfolio.id;
    card.title = portfolio.title;
    card.cover = portfolio.firstCover();
    if (portfolio.isPublic == 0)
        card.band = QStringLiteral("未公开");
    card.photoCount = portfolio.photoCount;
    card.facts = QString::number(portfolio.readCount) + QStringLiteral(" 次浏览");
    // Has to go with the view count: it makes _paintTexts draw one small elided line instead of
    // the price's form, which may wrap.
    card.factsAreViews = true;
    card.createTime = portfolio.createTime;
    return card;
}

void ShowcaseCardModel::setCards(QList<ShowcaseCard> cards)
{
    // The reset replaces the whole list, so pointers from cardAt and model indexes taken before it
    // no longer hold.
    beginResetModel();
    _cards = std::move(cards);
    endResetModel();
}

const ShowcaseCard *ShowcaseCardModel::cardAt(int row) const
{
    // Null for the create tile, for rows past the end and for the -1 of rowAt, so callers can pass
    // such rows unchecked. With three cards, rows 1 to 3 are valid and row 3 gives _cards[2].
    return row >= 1 && row <= _cards.size() ? &_cards[row - 1] : nullptr;
}

int ShowcaseCardModel::rowCount(const QModelIndex &parent) const
{
    // The extra row is the create tile, so an empty list still has one cell. A valid parent has no
    // children because the list is flat.
    return parent.isValid() ? 0 : int(_cards.size()) + 1;
}

QVariant ShowcaseCardModel::data(const QModelIndex &index, int role) const
{
    // Only text is served through roles; the delegate reads the rest of a card through cardAt.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (index.row() == 0)
        return _createText;
    const ShowcaseCard *card = cardAt(index.row());
    return card ? QVariant(card->title) : QVariant();
}

// --- delegate ----------------------------------------------------------------

ShowcaseCardDelegate::ShowcaseCardDelegate(ProjectCoverCache *covers, QObject *parent)
    : QStyledItemDelegate(parent), _covers(covers)
{
}

QString ShowcaseCardDelegate::priceText(const Combo &combo)
{
    // Tested before the price, so a package marked this way shows the text even if it also holds
    // an amount.
    if (combo.priceDiscuss == 1)
        return QStringLiteral("价格面议");
    if (combo.price < 1)
        return {};
    // The amount is held in hundredths: 129900 is passed on as 1299.0. Dividing by a double keeps
    // the fraction, so 1250 becomes 12.5 and not 12.
    return QStringLiteral("￥") + CommonUtil::formatPrice(double(combo.price) / 100.0);
}

QRect ShowcaseCardDelegate::moreRect(const QRect &cell)
{
    // Used for painting and for the hit test, so both must pass the same card rectangle. For a
    // card 300 wide at x 0, right() is 299 and the button covers x 265 to 292.
    return QRect(cell.right() - 34, cell.top() + 6, 28, 24);
}

QSize ShowcaseCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return cellSize;
}

void ShowcaseCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Before the first layout cellSize is invalid and the item's own rectangle serves instead. The
    // card is centred in that rectangle, and mouseReleaseEvent repeats this centring to find the
    // button.
    const QSize size = cellSize.isValid() ? cellSize : option.rect.size();
    QRect cell(QPoint(0, 0), size);
    cell.moveCenter(option.rect.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool hovered = index.row() == hoveredRow;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(cell), kComboCardRadius, kComboCardRadius);
    painter->fillPath(outline, hovered ? Theme::surfaceRaised() : Theme::surface());
    // Marks the drop target only while a card is dragged over a different card; dropRow is -1 over
    // the create tile or empty ground.
    if (index.row() == dropRow && dragRow > 0 && dropRow != dragRow) {
        painter->setPen(QPen(Theme::accent(), 2));
        painter->drawPath(outline);
    }
    // The create tile has no card behind it, so it must leave before cardAt is used. Each early
    // return restores the painter to match the save above.
    if (index.row() == 0) {
        _paintCreateTile(painter, cell, static_cast<const ShowcaseCardModel *>(index.model())->createText());
        painter->restore();
        return;
    }
    const auto *model = static_cast<const ShowcaseCardModel *>(index.model());
    const ShowcaseCard *card = model->cardAt(index.row());
    if (!card) {
        painter->restore();
        return;
    }
    // Set after the plate is filled, so the plate stays solid while the cover and texts drawn from
    // here on are half transparent. The final restore ends it.
    if (index.row() == dragRow)
        painter->setOpacity(0.5);
    // A cell of 300 by 400 gets a cover of 300 by 300: the cell's 3:4 shape makes the cover
    // square, apart from rounding.
    const QRect cover(cell.topLeft(), QSize(cell.width(), cell.height() * 3 / 4));
    QPainterPath coverPath;
    coverPath.addRoundedRect(QRectF(cover), kComboCardRadius, kComboCardRadius);
    painter->fillPath(coverPath, Theme::rowGround());
    _paintCover(painter, cover, coverPath, *card);
    _paintTexts(painter, cell, cover, *card);
    if (hovered)
        _paintMore(painter, cell);
    painter->restore();
}

void ShowcaseCardDelegate::_paintCreateTile(QPainter *painter, const QRect &cell, const QString &createText) const
{
    painter->setPen(Theme::accent());
    painter->setFont(Theme::font(40));
    // Cutting 30 from the bottom lifts the centre by 15, and cutting 50 from the top for the text
    // below lowers it by 25, which keeps the two apart.
    painter->drawText(cell.adjusted(0, 0, 0, -30), Qt::AlignCenter, QStringLiteral("+"));
    painter->setPen(Theme::secondaryText());
    painter->setFont(Theme::font(14));
    painter->drawText(cell.adjusted(0, 50, 0, 0), Qt::AlignCenter, createText);
}

void ShowcaseCardDelegate::_paintCover(QPainter *painter, const QRect &cover, const QPainterPath &coverPath,
                                      const ShowcaseCard &card) const
{
    // While the picture is null, the ground filled by paint stays visible. The view repaints when
    // the cache signals ready, and the picture is asked for again then.
    const QPixmap picture = _covers->picture(card.cover, cover.size(), kComboCoverRequestWidth);
    if (!picture.isNull()) {
        painter->save();
        painter->setClipPath(coverPath);
        painter->drawPixmap(cover, picture);
        painter->restore();
    }
    if (!card.band.isEmpty()) {
        painter->save();
        // The band is 140 long, but its middle line crosses the corner over only about 79 pixels,
        // from 56 right of it to 56 below it. The clip trims the overhang to the rounded cover.
        painter->setClipPath(coverPath);
        painter->translate(cover.topLeft() + QPoint(28, 28));
        painter->rotate(-45);
        // Centred on the origin, so the rotation turns the strip around its own middle.
        const QRect band(-70, -12, 140, 24);
        painter->fillRect(band, QColor(0, 0, 0, 153));
        QFont bold = Theme::font(12);
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(Qt::white);
        painter->drawText(band, Qt::AlignCenter, card.band);
        painter->restore();
    }
    if (card.busy) {
        // The delete on its way: the cover dimmed under "删除中…".
        painter->fillPath(coverPath, QColor(0, 0, 0, 150));
        painter->setFont(Theme::font(14));
        painter->setPen(Qt::white);
        painter->drawText(cover, Qt::AlignCenter, QStringLiteral("删除中…"));
    }
    if (card.photoCount > 0) {
        painter->setFont(Theme::font(12));
        const QString count = QStringLiteral("\u25A3 ") + QString::number(card.photoCount);
        // Eight pixels of padding on each side: a text 30 wide makes a pill of 46. The radius of
        // 11 is half the height and gives round ends.
        const int w = painter->fontMetrics().horizontalAdvance(count) + 16;
        const QRect pill(cover.right() - w - 8, cover.bottom() - 30, w, 22);
        QPainterPath pillPath;
        pillPath.addRoundedRect(QRectF(pill), 11, 11);
        painter->fillPath(pillPath, QColor(0, 0, 0, 102));
        painter->setPen(Qt::white);
        painter->drawText(pill, Qt::AlignCenter, count);
    }
}

void ShowcaseCardDelegate::_paintTexts(QPainter *painter, const QRect &cell, const QRect &cover, const ShowcaseCard &card) const
{
    const QRect text = QRect(cell.left() + 12, cover.bottom() + 6, cell.width() - 24, cell.bottom() - cover.bottom() - 10);
    painter->setFont(Theme::font(14));
    painter->setPen(Theme::text());
    const int line = painter->fontMetrics().height();
    painter->drawText(QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(card.title, Qt::ElideRight, text.width()));
    const QString date = DateFormatUtil::formatSimple(card.createTime);
    painter->setFont(Theme::font(11));
    // Measured while the date's font is set, because the facts line gets only the width that the
    // date leaves over.
    const int dateWidth = painter->fontMetrics().horizontalAdvance(date);
    painter->setPen(Theme::disabledText());
    const QRect second(text.left(), text.top() + line + 4, text.width(), text.bottom() - text.top() - line - 4);
    painter->drawText(second, Qt::AlignRight | Qt::AlignTop, date);
    if (card.factsAreViews) {
        // The view count, a 20-pixel gap, then the date.
        painter->setFont(Theme::font(11));
        painter->setPen(QColor(255, 255, 255, 128));
        const QRect views(second.left(), second.top(), second.width() - dateWidth - 20, second.height());
        painter->drawText(views, Qt::AlignLeft | Qt::AlignTop,
                          painter->fontMetrics().elidedText(card.facts, Qt::ElideRight, views.width()));
    } else {
        painter->setFont(Theme::font(13));
        painter->setPen(Theme::accent());
        const QRect priceRect(second.left(), second.top(), second.width() - dateWidth - 8, second.height());
        // The price may wrap onto a second line, so it is elided at twice the width: in a
        // rectangle 100 wide, the text is cut at 200 and then wrapped.
        painter->drawText(priceRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          painter->fontMetrics().elidedText(card.facts, Qt::ElideRight, priceRect.width() * 2));
    }
}

void ShowcaseCardDelegate::_paintMore(QPainter *painter, const QRect &cell) const
{
    const QRect more = moreRect(cell);
    QPainterPath morePath;
    morePath.addRoundedRect(QRectF(more), 4, 4);
    painter->fillPath(morePath, QColor(0, 0, 0, 140));
    painter->setPen(Qt::white);
    painter->setFont(Theme::font(14));
    painter->drawText(more, Qt::AlignCenter, QStringLiteral("\u22EF"));
}

// --- view --------------------------------------------------------------------

ShowcaseGridView::ShowcaseGridView(QWidget *parent)
    : QListView(parent), _model(new ShowcaseCardModel(this)),
      _delegate(new ShowcaseCardDelegate(&ProjectCoverCache::shared(), this))
{
    setModel(_model);
    setItemDelegate(_delegate);
    ComboDialogs::setUpIconGrid(this);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Content that fits has a maximum of 0, so falling back to 0 would otherwise count as
        // reaching the end.
        if (value != 0 && value == verticalScrollBar()->maximum())
            emit reachedEnd();
    });
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, viewport(),
            [this] { viewport()->update(); });
}

void ShowcaseGridView::setColumns(int columns)
{
    if (columns == _columns)
        return;
    // At least one column, since _layoutCells divides by this number.
    _columns = std::max(1, columns);
    _layoutCells();
}

void ShowcaseGridView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    _layoutCells();
}

void ShowcaseGridView::_layoutCells()
{
    const int room = viewport()->width() - Theme::scrollBarWidth() - 2;
    // With room for 960 and 3 columns, the grid width is 320, the card 280 wide and 373 high (280
    // / 0.75, rounded), and the grid height 413.
    const int gridWidth = std::max(40, room / _columns);
    const int cellWidth = gridWidth - kComboGridGap;
    const int cellHeight = int(std::round(cellWidth / 0.75));
    // At the smallest grid width of 40 the gap uses up the whole card; the floor of 1 keeps the
    // size valid for the delegate.
    const QSize cell(std::max(1, cellWidth), std::max(1, cellHeight));
    // Nothing changes when only the height of the view does, so the items are not laid out again.
    if (cell == _delegate->cellSize && gridSize().width() == gridWidth)
        return;
    // Set before the layout runs, because sizeHint hands this value to it.
    _delegate->cellSize = cell;
    setGridSize(QSize(gridWidth, cellHeight + kComboGridGap));
    doItemsLayout();
}

int ShowcaseGridView::rowAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? index.row() : -1;
}

// A left press is kept from the base class, so QListView starts no selection or drag of its own.
// Only the row and the point are noted; the release decides what it was.
void ShowcaseGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    _pressRow = rowAt(event->position().toPoint());
    _pressPos = event->position().toPoint();
    _dragging = false;
}

void ShowcaseGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    // A press on the create tile (row 0) or on empty ground (-1) never starts a drag.
    if ((event->buttons() & Qt::LeftButton) && _pressRow > 0 && pos != _pressPos) {
        // A card follows the pointer as soon as it moves; the create tile
        // is no place to drop on.
        _dragging = true;
        _delegate->dragRow = _pressRow;
        _delegate->dropRow = row > 0 ? row : -1;
        setCursor(Qt::ClosedHandCursor);
    }
    if (row != _delegate->hoveredRow) {
        _delegate->hoveredRow = row;
        setCursor(_dragging ? Qt::ClosedHandCursor : (row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor));
    }
    viewport()->update();
}

void ShowcaseGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    // The press state is copied and cleared before a signal goes out, so a slot that opens a menu
    // or replaces the cards finds the grid at rest.
    const int pressed = _pressRow;
    // A drag shows from the first pixel but counts only if it ends 3 or more away from the press:
    // an offset of (1, 1) is still a click, (2, 1) is a drag.
    const bool dragged = _dragging && (pos - _pressPos).manhattanLength() >= 3;
    _pressRow = -1;
    _dragging = false;
    _delegate->dragRow = -1;
    _delegate->dropRow = -1;
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
    if (dragged) {
        // Dragging row 3 onto row 1 emits moved(2, 0). A drag that ends on itself, on the create
        // tile or outside reports nothing and is no click either.
        if (pressed > 0 && row > 0 && row != pressed)
            emit moved(pressed - 1, row - 1);
        return;
    }
    // A click needs press and release on the same cell. The test for a negative row is needed
    // because two misses are both -1 and would match.
    if (row < 0 || row != pressed)
        return;
    if (row == 0) {
        emit createRequested();
        return;
    }
    if (!_model->cardAt(row))
        return;
    // Rebuilds the rectangle that paint drew, in viewport coordinates like the pointer, so the
    // button reacts where it is seen.
    QRect card(QPoint(0, 0), _delegate->cellSize);
    card.moveCenter(visualRect(_model->index(row)).center());
    if (ShowcaseCardDelegate::moreRect(card).contains(pos))
        emit menuRequested(row - 1, viewport()->mapToGlobal(pos));
    else
        emit cardClicked(row - 1);
}

// Qt delivers the second press of a fast pair here instead of to mousePressEvent. Without passing
// it on, _pressRow would still be -1 and the second release would be dropped.
void ShowcaseGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click is one more click, never an editor.
    mousePressEvent(event);
}

void ShowcaseGridView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    _delegate->hoveredRow = -1;
    viewport()->update();
}

void ShowcaseGridView::contextMenuEvent(QContextMenuEvent *event)
{
    // The create tile and empty ground give no card and so no menu; the event is accepted all the
    // same, which keeps it from going on to the parent widget.
    const int row = rowAt(event->pos());
    if (_model->cardAt(row))
        emit menuRequested(row - 1, event->globalPos());
    event->accept();
}

} // namespace vantrel
