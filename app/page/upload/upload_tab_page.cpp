/*
 * Switches between an empty view and a table of upload items, and lets the text of single cells be
 * selected in place. setItems() feeds the model first and then picks the stack page. Pointer
 * movement over the table goes to _hover(), which opens a persistent editor from the delegate on
 * the cell and closes the one before it. Two persistent indexes, the hovered and the held cell,
 * record which editors are open, so editors must be opened and closed through _hover() and
 * _close().
 */
#include "page/upload/upload_tab_page.h"

#include "iconfont/icon_font.h"
#include "widget/theme.h"
#include "page/upload/upload_row_delegate.h"

#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Centres a faded icon above the text by a stretch at each end of the column. The view has no
// parent yet; the stack that receives it takes ownership.
QWidget *emptyView(const QString &text)
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->addStretch();
    auto *icon = new QLabel;
    icon->setPixmap(IconFont::pixmap(IconNames::zhaopian, 96, QStringLiteral("#FFF"), view->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    auto *faded = new QGraphicsOpacityEffect(icon);
    faded->setOpacity(0.15);
    icon->setGraphicsEffect(faded);
    column->addWidget(icon);
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(Theme::textStyle(Theme::faintText(), 14));
    column->addSpacing(12);
    column->addWidget(label);
    column->addStretch();
    return view;
}

} // namespace

UploadTabPage::UploadTabPage(UploadTableModel::Tab tab, const QString &emptyText, const QList<Button> &buttons,
                             QWidget *parent)
    : QWidget(parent), _model(new UploadTableModel(tab, this)), _table(new QTableView), _delegate(new UploadRowDelegate(this)),
      _stack(new QStackedLayout(this))
{
    // The order of the two addWidget() calls matters: the empty view becomes index 0 and the list
    // index 1, the numbers setItems() and isShowingEmpty() rely on.
    _stack->addWidget(emptyView(emptyText));

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(16);
    for (const Button &button : buttons) {
        auto *push = new QPushButton(button.text);
        push->setFixedSize(120, 28);
        push->setCursor(Qt::PointingHandCursor);
        push->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; } QPushButton:hover { %3 }")
                                .arg(Theme::fillStyle(Theme::surfaceRaised(), 4), Theme::textStyle(Theme::text(), 13),
                                     Theme::fillStyle(Theme::surfaceRaised().lighter(125))));
        connect(push, &QPushButton::clicked, this, button.action);
        buttonRow->addWidget(push);
    }
    buttonRow->addStretch();
    column->addLayout(buttonRow);

    _table->setModel(_model);
    _table->setItemDelegate(_delegate);
    _table->setShowGrid(false);
    _table->setFrameShape(QFrame::NoFrame);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setFocusPolicy(Qt::NoFocus);
    // Without tracking, the view would report entered cells just while a mouse button is held, and
    // _hover() would not follow the free pointer.
    _table->setMouseTracking(true);
    // No click or key opens an editor; the selectable lines come from _hover() alone.
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The gap is part of the row's section: 44 + 5 = 49 per row.
    _table->verticalHeader()->setDefaultSectionSize(UploadRowDelegate::kRowHeight + UploadRowDelegate::kRowGap);
    QHeaderView *header = _table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setFixedHeight(32);
    header->setSectionResizeMode(UploadTableModel::NameColumn, QHeaderView::Stretch);
    // The listed widths are for the text; padding on both sides is added, so the project column is
    // 200 + 20 = 220 wide. The name column stretches over what remains.
    const int pad = 2 * UploadRowDelegate::kCellPadding;
    const std::pair<int, int> widths[] = {{UploadTableModel::ProjectColumn, 200},
                                          {UploadTableModel::SizeColumn, 100},
                                          {UploadTableModel::StatusColumn, 150},
                                          {UploadTableModel::ActionColumn, 80}};
    for (const auto &[section, width] : widths) {
        header->setSectionResizeMode(section, QHeaderView::Fixed);
        header->resizeSection(section, width + pad);
    }
    _table->setStyleSheet(QStringLiteral("QTableView { background: transparent; }"
                                         "QHeaderView::section { background: transparent; %1 border: none; padding-left: %2px; }")
                              .arg(Theme::textStyle(Theme::faintText(), 13))
                              .arg(UploadRowDelegate::kCellPadding));
    column->addWidget(_table, 1);
    _stack->addWidget(list);
    connect(_table, &QAbstractItemView::entered, this, &UploadTabPage::_hover);
    // The pointer is over the viewport but on no cell, so the invalid index closes or holds the
    // line last hovered.
    connect(_table, &QAbstractItemView::viewportEntered, this, [this] { _hover({}); });
}

// Leaves the old cell, then enters the new one. Example: text is selected in A and the pointer
// moves to B: A becomes held and B gets a line. Moving back to A closes B's line, finds A still
// open with its selection, and turns it from held into hovered again.
void UploadTabPage::_hover(const QModelIndex &index)
{
    if (_hoveredCell == index)
        return;
    if (_hoveredCell.isValid()) {
        auto *line = qobject_cast<QLineEdit *>(_table->indexWidget(_hoveredCell));
        if (line && line->hasSelectedText()) {
            // There is one held cell at most, so the earlier one is closed before this one takes
            // its place.
            _close(_heldCell);
            _heldCell = _hoveredCell;
        } else {
            _table->closePersistentEditor(_hoveredCell);
        }
        _hoveredCell = QPersistentModelIndex();
    }
    if (!index.isValid() || !UploadRowDelegate::isSelectable(index.column()))
        return;
    _hoveredCell = index;
    // The held line is still open; opening it again and deselecting would lose the user's
    // selection.
    if (_heldCell == _hoveredCell) {
        _heldCell = QPersistentModelIndex();
        return;
    }
    _table->openPersistentEditor(index);
    // The view selects the whole text of a line it opens: nothing is
    // selected until the user selects it.
    if (auto *line = qobject_cast<QLineEdit *>(_table->indexWidget(index)))
        line->deselect();
}

// Takes the member itself by reference so that it is reset along with the editor. The index may
// have become invalid because its row was removed, and then there is no editor to close.
void UploadTabPage::_close(QPersistentModelIndex &cell)
{
    if (cell.isValid())
        _table->closePersistentEditor(cell);
    cell = QPersistentModelIndex();
}

void UploadTabPage::setItems(const QList<UploadItemPtr> &items)
{
    _model->setItems(items);
    _stack->setCurrentIndex(items.isEmpty() ? 0 : 1);
}

bool UploadTabPage::isShowingEmpty() const
{
    return _stack->currentIndex() == 0;
}

} // namespace vantrel
