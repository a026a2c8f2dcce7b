/*
 * A table of SKU rows in which the price column can be typed in. The model works directly on the
 * caller's list, the delegate paints the cells and opens a money box, and the table decides which
 * box opens next. A keystroke goes from the box through setData() into the list as cents, then on
 * to the onEdited hook. Column positions follow from the number of titles, so new titles go in
 * inside a model reset.
 */
#include "page/combo/combo_sku_table.h"

#include "controller/combo/combo_detail_controller.h"
#include "page/combo/combo_settings_view.h"
#include "widget/theme.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace vantrel {

namespace {

// Shared by the row header's section size and fitHeight(); if the two differed, rows would be cut
// off or leave a gap.
constexpr int kSkuRowHeight = 44;

void skuTag(QPainter *painter, const QRect &cell, const QString &text, const QColor &colour, bool right)
{
    painter->setFont(Theme::font(11));
    const int w = painter->fontMetrics().horizontalAdvance(text) + 10;
    const QRect tag(right ? cell.right() - w - 8 : cell.left() + 8, cell.center().y() - 9, w, 18);
    QPainterPath path;
    path.addRoundedRect(QRectF(tag), 3, 3);
    QColor ground = colour;
    ground.setAlphaF(0.16f);
    painter->fillPath(path, ground);
    painter->setPen(colour);
    painter->drawText(tag, Qt::AlignCenter, text);
}

} // namespace

ComboSkuModel::ComboSkuModel(QObject *parent) : QAbstractTableModel(parent) {}

// Stores the pointer, not a copy, so the list has to stay alive as long as it is set here. Both
// rows and columns may change, hence a full reset.
void ComboSkuModel::setSource(QList<ComboSku> *skus, QStringList titles)
{
    beginResetModel();
    _skus = skus;
    _titles = std::move(titles);
    endResetModel();
}

void ComboSkuModel::reset(QStringList titles)
{
    beginResetModel();
    _titles = std::move(titles);
    endResetModel();
}

int ComboSkuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !_skus ? 0 : int(_skus->size());
}

int ComboSkuModel::columnCount(const QModelIndex &parent) const
{
    // With two titles there are four columns: 0 and 1 for the options, 2 for the price, 3 for the
    // action.
    return parent.isValid() ? 0 : int(_titles.size()) + 2;
}

QVariant ComboSkuModel::data(const QModelIndex &index, int role) const
{
    if (!_skus || index.row() >= _skus->size())
        return {};
    const ComboSku &sku = (*_skus)[index.row()];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (index.column() < _titles.size())
            return index.column() < sku.spec.size() ? sku.spec[index.column()].displayText() : QString();
        if (index.column() == priceColumn())
            return ComboDetailController::priceTextOf(sku.price, true);
        return QStringLiteral("\u22EF");
    }
    // Two facts for the delegate, readable from any column of the row: 1 marks the default SKU, a
    // status of 0 a withdrawn one.
    if (role == Qt::UserRole)
        return sku.isDefault;
    if (role == Qt::UserRole + 1)
        return sku.status;
    return {};
}

// Takes a price in the edit role and nothing else, and writes it as cents into the caller's list.
// dataChanged isn't emitted, so a keystroke doesn't make the view refill the open box.
bool ComboSkuModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !_skus || index.column() != priceColumn() || index.row() >= _skus->size())
        return false;
    (*_skus)[index.row()].price = ComboDetailController::centsOf(value.toString());
    if (onEdited)
        onEdited();
    return true;
}

QVariant ComboSkuModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section < _titles.size())
        return _titles[section];
    return section == priceColumn() ? QStringLiteral("价格") : QStringLiteral("操作");
}

// Editable in the price column alone: that keeps the table's wide edit triggers from opening a box
// elsewhere. Cells aren't selectable either.
Qt::ItemFlags ComboSkuModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.column() == priceColumn())
        flags |= Qt::ItemIsEditable;
    return flags;
}

void ComboSkuDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast needs the index to come from a ComboSkuModel itself; a proxy model in between would
    // break it.
    const auto *model = static_cast<const ComboSkuModel *>(index.model());
    const bool withdrawn = index.data(Qt::UserRole + 1).toInt() == 0;
    const bool isDefault = index.data(Qt::UserRole).toInt() == 1;
    painter->save();
    painter->fillRect(option.rect, withdrawn ? QColor(0x1c, 0x1c, 0x1f) : Theme::rowGround());
    painter->setPen(QColor(0x33, 0x33, 0x38));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->setFont(Theme::font(13));
    QRect textRect = option.rect.adjusted(12, 0, -8, 0);
    if (index.column() == 0 && isDefault) {
        skuTag(painter, option.rect, QStringLiteral("默认"), Theme::accent(), false);
        textRect.setLeft(textRect.left() + 40);
    }
    if (index.column() == model->priceColumn()) {
        // The box look, with "￥" and the placeholder while empty.
        const QRect box = option.rect.adjusted(6, 7, -6, -7);
        painter->setPen(Theme::inputBorder());
        painter->setBrush(Theme::surfaceRaised());
        painter->drawRoundedRect(box, 4, 4);
        painter->setPen(Theme::secondaryText());
        painter->drawText(box.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("￥"));
        painter->setPen(text.isEmpty() ? Theme::disabledText() : Theme::text());
        painter->drawText(box.adjusted(22, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          text.isEmpty() ? QStringLiteral("填写价格") : text);
    } else {
        painter->setPen(withdrawn ? Theme::disabledText() : Theme::text());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
    if (index.column() == model->actionColumn() && withdrawn)
        skuTag(painter, option.rect, QStringLiteral("已下架"), Theme::warning(), true);
    painter->restore();
}

QWidget *ComboSkuDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    QLineEdit *box = ComboSettingsView::moneyBox(QStringLiteral("填写价格"), 100, parent);
    box->setObjectName(QStringLiteral("comboSkuPriceBox"));
    // Every keystroke reaches the SKU; nothing else is redrawn.
    auto *model = const_cast<QAbstractItemModel *>(index.model());
    // A model reset invalidates the persistent index; later keystrokes in a box from before it are
    // then dropped instead of landing in another row.
    const QPersistentModelIndex cell(index);
    connect(box, &QLineEdit::textEdited, box, [model, cell](const QString &text) {
        if (cell.isValid())
            model->setData(cell, text, Qt::EditRole);
    });
    return box;
}

void ComboSkuDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = static_cast<QLineEdit *>(editor);
    // Once the user has typed, the box keeps its text: a refill could rewrite a half-typed amount
    // and move the cursor. setText() leaves the modified flag off, so an untouched box still
    // follows the model.
    if (!box->isModified())
        box->setText(index.data(Qt::EditRole).toString());
}

void ComboSkuDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

void ComboSkuDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    // The same insets as the box in paint(), so the editor lies exactly over its painted twin.
    editor->setGeometry(option.rect.adjusted(6, 7, -6, -7));
}

ComboSkuTable::ComboSkuTable(QWidget *parent) : QTableView(parent), _model(new ComboSkuModel(this))
{
    setObjectName(QStringLiteral("comboSkuTable"));
    setModel(_model);
    setItemDelegate(new ComboSkuDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    // CurrentChanged makes the keyboard work: moving the current cell onto a price opens its box
    // without a further key.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::AnyKeyPressed);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kSkuRowHeight);
    // Columns share the pane's width until that would take them below 110; eight of them then need
    // 880 and the table scrolls sideways.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setMinimumSectionSize(110);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { %1 %2 border: none; padding: 8px 12px; }")
                                          .arg(Theme::fillStyle(Theme::panelGround()), Theme::textStyle(Theme::secondaryText())));
    // Shown even when not needed, so the height that fitHeight() reserves for it is right in both
    // cases.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QTableView { %1 border: none; }").arg(Theme::fillStyle(Theme::rowGround())));
    // The price is opened by hand because a click on the cell that is already current changes
    // nothing and so triggers no edit by itself.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == _model->actionColumn())
            emit actionRequested(index.row(), viewport()->mapToGlobal(visualRect(index).bottomLeft()));
        else if (index.column() == _model->priceColumn())
            edit(index);
    });
}

// Answers Tab and Shift+Tab by row alone, whatever column is current. Without a current cell it
// starts at the first or the last row; from the last of three rows, MoveNext gives row 3, which is
// out of range, and the invalid index means there is no further box.
QModelIndex ComboSkuTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action != MoveNext && action != MovePrevious)
        return QTableView::moveCursor(action, modifiers);
    const int rows = _model->rowCount();
    const QModelIndex current = currentIndex();
    int row = action == MoveNext ? 0 : rows - 1;
    if (current.isValid())
        row = current.row() + (action == MoveNext ? 1 : -1);
    if (row < 0 || row >= rows)
        return {};
    return _model->index(row, _model->priceColumn());
}

void ComboSkuTable::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool onward = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    // moveCursor() is asked first as a trial: it moves nothing, so the base class can still make
    // the step itself.
    if (!onward || moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier).isValid()) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Past the last box the focus goes on to the form's next field.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

void ComboSkuTable::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    const bool forward = event->reason() == Qt::TabFocusReason;
    if ((!forward && event->reason() != Qt::BacktabFocusReason) || _model->rowCount() == 0)
        return;
    const QModelIndex box = _model->index(forward ? 0 : _model->rowCount() - 1, _model->priceColumn());
    // Setting the index that is already current triggers no edit, so that case opens the box
    // directly.
    if (currentIndex() != box)
        setCurrentIndex(box); // the current cell's box opens as it changes
    else
        edit(box);
}

// Five rows take 220 plus the header, the scroll bar and 2 to spare. The table doesn't watch the
// model for this, so call it again after the number of rows changes.
void ComboSkuTable::fitHeight()
{
    const int rows = _model->rowCount();
    setFixedHeight(horizontalHeader()->sizeHint().height() + rows * kSkuRowHeight + horizontalScrollBar()->sizeHint().height() + 2);
}

} // namespace vantrel
