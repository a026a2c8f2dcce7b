/*
 * Shows the customers held by a tagged controller as a table with its own painted head, self-drawn
 * cells and the states around the list (nothing found, failed, loading, more to load). The
 * controller's change signal first resets the model and then lets the widget set visibility, sort
 * marks and column widths again. The delegate gets its customer and colours through the model's
 * roles and draws at the padding the widget chose. Painting and click handling take their
 * rectangles from the same helper functions, so a click lands on what is drawn; a change to either
 * side belongs in the helper.
 */
#include "page/customer/customer_table.h"

#include "controller/customer/customer_util.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "widget/avatar/avatar_initials.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel {

namespace {

// The least height of a row; a row whose tags wrap onto further lines grows beyond it.
constexpr int kTableRowHeight = 52;
constexpr int kTableHeadHeight = 44;
constexpr int kTableChipHeight = 22;
constexpr int kTableCellPad = 10; // each side of a cell's content
constexpr int kTableTightPad = 6; // when the table is too narrow for the full padding
// Used both between chips on one line and between two lines of chips.
constexpr int kTableChipGap = 6;
constexpr int kTableChipPad = 8; // each side of a chip's text

// The values are positions in headConfMap() and in the list of head cells as well as model
// columns, so the order here and there must be changed together.
enum TableColumn
{
    nameColumn = 0,
    genderColumn,
    phoneColumn,
    birthdayColumn,
    countColumn,
    amountColumn,
    channelColumn,
    markColumn,
    levelColumn,
    tagsColumn,
    actionColumn,
};

// A tag without a name still gives an empty entry, so the names and the chip rectangles made from
// them keep the same indexes.
QStringList tableTagNames(const Customer &customer)
{
    QStringList names;
    if (customer.tags)
        for (const CustomerDataDic &tag : *customer.tags)
            names.append(tag.name.value_or(QString()));
    return names;
}

int tableChipWidth(const QString &name, const QFontMetrics &metrics)
{
    return metrics.horizontalAdvance(name) + 2 * kTableChipPad;
}

// The chips of the tag cell side by side, onto further lines as needed
// within `width`; only a chip wider than the whole cell is cut.
QList<QRect> tableChipRects(const QStringList &names, const QFontMetrics &metrics, int width)
{
    // The rectangles are relative to (0, 0), one for each name. With width 100 and chips 60, 50
    // and 30 wide, the first sits at (0, 0); the second would end at 66 + 50 = 116, so it moves to
    // (0, 28); the third fits beside it at (56, 28).
    QList<QRect> rects;
    int x = 0;
    int y = 0;
    for (const QString &name : names) {
        const int w = std::min(width, tableChipWidth(name, metrics));
        // A chip at the start of a line stays there even when it had to be cut, otherwise an empty
        // line would come before it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kTableChipHeight + kTableChipGap;
        }
        rects.append(QRect(x, y, w, kTableChipHeight));
        x += w + kTableChipGap;
    }
    return rects;
}

// The copy button of the phone cell and the links of the action cell.
// The copy mark after a phone number: a gap of 6 and the 18 wide mark.
constexpr int kTableCopyRoom = 24;

// The coordinates are those of `cell`: painting passes the cell's place in the viewport, the click
// test a cell that begins at (0, 0).
QRect tableCopyRect(const QRect &cell, const QFontMetrics &metrics, const QString &phone, int pad)
{
    // The mark follows the text as drawn, which is cut to leave room for it. In a cell 150 wide
    // with padding 10, a number 80 wide puts it at 96; one 120 wide is capped at 106, which puts
    // it at 122 and ends it at 140, just inside the padding.
    const int x = cell.left() + pad + std::min(metrics.horizontalAdvance(phone), cell.width() - 2 * pad - kTableCopyRoom) + 6;
    return QRect(x, cell.center().y() - 9, 18, 18);
}

// `which` is 0 for "详情" and 1 for "编辑"; the second starts 14 after the measured end of the first,
// so both depend on the font metrics passed in.
QRect tableLinkRect(const QRect &cell, const QFontMetrics &metrics, int which, int pad)
{
    const int detail = metrics.horizontalAdvance(QStringLiteral("详情"));
    const int x = cell.left() + pad + (which == 0 ? 0 : detail + 14);
    return QRect(x, cell.center().y() - 11, which == 0 ? detail : metrics.horizontalAdvance(QStringLiteral("编辑")), 22);
}

void paintBirthdayMark(QPainter &painter, const QRect &box)
{
    // Saved and restored because the cell goes on using the painter, whose pen, brush and font are
    // changed here.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0x9F, 0x1C));
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(box.height() - 6);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("寿"));
    painter.restore();
}

// Draws each cell whole instead of through the style. Its padding has to be the one the columns
// were laid out with, as both the row height and the drawing depend on it.
class CustomerTableDelegate : public QStyledItemDelegate
{
public:
    CustomerTableDelegate(QTableView *view) : QStyledItemDelegate(view), _view(view) {}
    void setPad(int pad) { _pad = pad; }

    // Only the height matters, since the column widths are set by _layoutColumns(). The tags wrap
    // at the column's present width, so that width and the padding must be set before the rows are
    // measured.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != tagsColumn)
            return QSize(40, kTableRowHeight);
        const Customer customer = index.data(CustomerTableModel::customerRole).value<Customer>();
        const QList<QRect> chips = tableChipRects(tableTagNames(customer), option.fontMetrics,
                                                  _view->columnWidth(tagsColumn) - 2 * _pad);
        // bottom() is the last pixel inside the rectangle, hence the + 1. Two lines of chips are
        // 22 + 6 + 22 = 50 high and make a row of 50 + 28 = 78; one line gives 22 + 28 = 50, which
        // the minimum raises to 52.
        const int height = chips.isEmpty() ? 0 : chips.last().bottom() + 1;
        return QSize(40, std::max(kTableRowHeight, height + 2 * 14));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Customer customer = index.data(CustomerTableModel::customerRole).value<Customer>();
        const QRect cell = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(cell, QColor(255, 255, 255, 10));
        // The last row gets no divider.
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(Theme::divider());
            painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        }
        // Drawn in the font the texts were measured and elided in.
        painter->setFont(option.font);
        const QFontMetrics &metrics = option.fontMetrics;
        const QRect inner = cell.adjusted(_pad, 0, -_pad, 0);
        painter->setPen(Theme::text());
        switch (index.column()) {
        case nameColumn: {
            const QRectF avatar(inner.left(), cell.center().y() - 14, 28, 28);
            AvatarInitials::paint(*painter, avatar, customer.nickname);
            painter->setPen(Theme::text());
            // The 28 wide avatar and a gap of 8 come before the name; _layoutColumns() counts the
            // same 36 into the least width of this column.
            const QRect text = inner.adjusted(36, 0, 0, 0);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                              metrics.elidedText(customer.nickname, Qt::ElideRight, text.width()));
            break;
        }
        case phoneColumn: {
            const QString phone = customer.mobileNum.value_or(QString());
            painter->drawText(inner.adjusted(0, 0, -kTableCopyRoom, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              metrics.elidedText(phone, Qt::ElideRight, inner.width() - kTableCopyRoom));
            // An empty number has no copy mark, and activate() makes the same check before it
            // copies.
            if (!phone.isEmpty()) {
                const QRect copy = tableCopyRect(cell, metrics, phone, _pad);
                painter->setPen(QPen(Theme::secondaryText(), 1.2));
                painter->setBrush(Qt::NoBrush);
                painter->drawRoundedRect(copy.adjusted(2, 5, -5, -2), 2, 2);
                painter->drawRoundedRect(copy.adjusted(5, 2, -2, -5), 2, 2);
            }
            break;
        }
        case birthdayColumn: {
            const QString text = CustomerUtil::birthdayText(customer.birthday);
            painter->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, text);
            // The mark is placed by the measured width of the date, which is drawn uncut.
            if (!text.isEmpty() && index.data(CustomerTableModel::birthdayRole).toBool())
                paintBirthdayMark(*painter,
                                  QRect(inner.left() + metrics.horizontalAdvance(text) + 6, cell.center().y() - 9, 18, 18));
            break;
        }
        case markColumn: {
            const QRectF dot(inner.left(), cell.center().y() - 7, 14, 14);
            // An invalid variant means that the customer has no mark colour and gives an outlined
            // circle; a colour, whatever its value, fills the circle.
            const QVariant color = index.data(CustomerTableModel::markColorRole);
            if (color.isValid()) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(QColor::fromRgba(color.toUInt()));
            } else {
                painter->setPen(QPen(Theme::disabledText(), 1));
                painter->setBrush(Qt::NoBrush);
            }
            painter->drawEllipse(dot);
            break;
        }
        case tagsColumn: {
            const QStringList names = tableTagNames(customer);
            // The same wrapping as in sizeHint(), whose column width less both paddings equals the
            // inner width here, so the chips fit the height the row was given.
            const QList<QRect> chips = tableChipRects(names, metrics, inner.width());
            const int height = chips.isEmpty() ? 0 : chips.last().bottom() + 1;
            // The block of chips is centred as a whole: with 50 of chips it begins 25 above the
            // middle of the cell.
            const QPoint origin(inner.left(), cell.center().y() - height / 2);
            painter->setBrush(Qt::NoBrush);
            for (qsizetype i = 0; i < chips.size(); ++i) {
                const QRect chip = chips.at(i).translated(origin);
                painter->setPen(QPen(Theme::secondaryText(), 1));
                // The inset of half a pixel puts the 1 wide outline on whole pixels and inside the
                // chip.
                painter->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
                painter->setPen(Theme::text());
                painter->drawText(chip.adjusted(kTableChipPad, 0, -kTableChipPad, 0), Qt::AlignCenter,
                                  metrics.elidedText(names.at(i), Qt::ElideRight, chip.width() - 2 * kTableChipPad));
            }
            break;
        }
        // The rectangles drawn into here are those activate() tests. The underline is set on a
        // copy of the font and ends with the restore below.
        case actionColumn: {
            QFont font = painter->font();
            font.setUnderline(true);
            painter->setFont(font);
            painter->setPen(Theme::accent());
            painter->drawText(tableLinkRect(cell, metrics, 0, _pad), Qt::AlignCenter, QStringLiteral("详情"));
            painter->drawText(tableLinkRect(cell, metrics, 1, _pad), Qt::AlignCenter, QStringLiteral("编辑"));
            break;
        }
        // The remaining columns are plain text from the display role, cut to the cell.
        default:
            painter->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                              metrics.elidedText(index.data().toString(), Qt::ElideRight, inner.width()));
        }
        painter->restore();
    }

private:
    QTableView *_view;
    int _pad = kTableCellPad;
};

// A head cell: its title and, for a sortable column, the two triangles.
class CustomerHeadCell : public QWidget
{
public:
    CustomerHeadCell(const CustomerTableColumn &column, std::function<void()> onClick, QWidget *parent)
        : QWidget(parent), _column(column), _onClick(std::move(onClick))
    {
        if (_column.sortKey) {
            setToolTip(_column.title);
            setCursor(Qt::PointingHandCursor);
        }
    }
    // 1 lights the upper triangle and -1 the lower one; an empty value or another number leaves
    // both grey.
    void setDirection(std::optional<qint64> direction)
    {
        _direction = direction;
        update();
    }
    std::optional<qint64> direction() const { return _direction; }
    void setPad(int pad)
    {
        _pad = pad;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Theme::secondaryText());
        const QRect inner = rect().adjusted(_pad, 0, -_pad, 0);
        const QFontMetrics metrics(font());
        // The 14 kept free hold the triangles: a gap of 5 and a width of 8, with 1 to spare.
        const QString title = metrics.elidedText(_column.title, Qt::ElideRight, inner.width() - (_column.sortKey ? 14 : 0));
        painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, title);
        if (!_column.sortKey)
            return;
        // Measured from the title as cut, so the triangles stay next to it in a narrow column.
        const qreal x = inner.left() + metrics.horizontalAdvance(title) + 5;
        const qreal y = height() / 2.0;
        QPainterPath up;
        up.moveTo(x, y - 1.5);
        up.lineTo(x + 8, y - 1.5);
        up.lineTo(x + 4, y - 6.5);
        QPainterPath down;
        down.moveTo(x, y + 1.5);
        down.lineTo(x + 8, y + 1.5);
        down.lineTo(x + 4, y + 6.5);
        painter.setPen(Qt::NoPen);
        painter.fillPath(up, _direction == 1 ? Theme::accent() : Theme::disabledText());
        painter.fillPath(down, _direction == -1 ? Theme::accent() : Theme::disabledText());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that was pressed, even when the pointer has left it,
        // so a press dragged off the title is dropped by the position test.
        if (_column.sortKey && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onClick();
    }

private:
    CustomerTableColumn _column;
    std::function<void()> _onClick;
    std::optional<qint64> _direction;
    int _pad = kTableCellPad;
};

} // namespace

CustomerTableModel::CustomerTableModel(QObject *parent) : QAbstractTableModel(parent) {}

// A null controller is allowed and leaves the model without rows.
void CustomerTableModel::setController(CustomerController *controller)
{
    beginResetModel();
    _controller = controller;
    endResetModel();
    if (controller)
        connect(controller, &CustomerController::changed, this, [this] {
            // A change is passed on as a full reset, so views drop their indexes and read the rows
            // again; indexes must not be kept across it.
            beginResetModel();
            endResetModel();
        });
}

int CustomerTableModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none, as QAbstractTableModel expects.
    return parent.isValid() || !_controller ? 0 : int(_controller->customers().size());
}

int CustomerTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(CustomerTableWidget::headConfMap().size());
}

// Gives null without a controller or for a row outside the list. The pointer leads into the
// controller's list, so use it at once and don't hold it over anything that may change that list.
const Customer *CustomerTableModel::customerAt(int row) const
{
    if (!_controller || row < 0 || row >= _controller->customers().size())
        return nullptr;
    return &_controller->customers().at(row);
}

QString CustomerTableModel::cellText(const Customer &customer, int column)
{
    switch (column) {
    case nameColumn:
        return customer.nickname;
    case genderColumn:
        return CustomerUtil::genderText(customer.gender);
    case phoneColumn:
        return customer.mobileNum.value_or(QString());
    case birthdayColumn:
        return CustomerUtil::birthdayText(customer.birthday);
    case countColumn:
        return QString::number(customer.countSummary);
    case amountColumn:
        return CustomerUtil::amountText(customer.amountSummary);
    case channelColumn:
        return customer.sourceChannelName.value_or(QString());
    case levelColumn:
        return customer.vipLevelName.value_or(QString());
    case tagsColumn:
        return tableTagNames(customer).join(QLatin1Char(','));
    // The mark and action columns have no text; the delegate paints them itself.
    default:
        return {};
    }
}

QVariant CustomerTableModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, so it ends here with an empty value too.
    const Customer *customer = customerAt(index.row());
    if (!customer)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(*customer, index.column());
    case Qt::ToolTipRole:
        // The channel too: a long one is cut to the column.
        if (index.column() == nameColumn || index.column() == phoneColumn || index.column() == channelColumn)
            return cellText(*customer, index.column());
        return {};
    // Hands the delegate the whole customer, which it needs for cells made of more than one field.
    case customerRole:
        return QVariant::fromValue(*customer);
    case birthdayRole: {
        const CustomerSummaryController *summary = CustomerSummaryController::to();
        // False as well when there is no summary controller or the customer has no id.
        return summary && customer->id && summary->isBirthday(*customer->id);
    }
    case markColorRole:
        if (const auto color = CustomerUtil::markColor(customer->colorMarkColor))
            return *color;
        return {};
    default:
        return {};
    }
}

// One entry for each TableColumn value, in the same order: title, share of the spare width and,
// where the column can be sorted, its sort key. The shares add up to 25.
const QList<CustomerTableColumn> &CustomerTableWidget::headConfMap()
{
    static const QList<CustomerTableColumn> columns = {
        {QStringLiteral("客户名称"), 3, {}},
        {QStringLiteral("性别"), 1, {}},
        {QStringLiteral("电话"), 3, {}},
        {QStringLiteral("生日"), 2, {}},
        {QStringLiteral("累计消费次数"), 2, CustomerSearchSortEnum::countSort},
        {QStringLiteral("累计消费金额"), 2, CustomerSearchSortEnum::amountSort},
        {QStringLiteral("渠道"), 2, {}},
        {QStringLiteral("标记"), 2, {}},
        {QStringLiteral("客户等级"), 2, {}},
        {QStringLiteral("标签"), 4, {}},
        {QStringLiteral("操作"), 2, {}},
    };
    return columns;
}

int CustomerTableWidget::listHeight(int windowHeight)
{
    // Leaves 200 of the window for the rest of the page, within limits: a window 1080 high gives
    // 880, one of 600 gives the least, 500, and one of 1500 the most, 1200.
    return std::clamp(windowHeight - 200, 500, 1200);
}

CustomerTableWidget::CustomerTableWidget(const QString &tag, QWidget *parent)
    : QWidget(parent), _tag(tag), _model(new CustomerTableModel(this))
{
    // The controller is looked up by tag only here, so it has to be registered before the table is
    // built; without one the table stays empty.
    _controller = Registry::shared().find<CustomerController>(tag);
    _model->setController(_controller);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _head = new QWidget(this);
    _head->setFixedHeight(kTableHeadHeight);
    _head->setAutoFillBackground(true);
    QPalette headPalette = _head->palette();
    headPalette.setColor(QPalette::Window, Theme::surfaceRaised());
    _head->setPalette(headPalette);
    const QList<CustomerTableColumn> &columns = headConfMap();
    // The cells are children of the head without a layout; _layoutColumns() places them over the
    // columns. Each keeps its column number for the click.
    for (int i = 0; i < columns.size(); ++i)
        _headCells.append(new CustomerHeadCell(columns.at(i), [this, i] { clickHead(i); }, _head));
    layout->addWidget(_head);

    _listArea = new QWidget(this);
    auto *listLayout = new QVBoxLayout(_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    _view = new QTableView(_listArea);
    _view->setModel(_model);
    _delegate = new CustomerTableDelegate(_view);
    _view->setItemDelegate(_delegate);
    _view->horizontalHeader()->hide();
    // The columns are exactly as wide as laid out, the head cells with them.
    _view->horizontalHeader()->setMinimumSectionSize(0);
    _view->verticalHeader()->hide();
    _view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    _view->setShowGrid(false);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setFocusPolicy(Qt::NoFocus);
    // Moves without a pressed button must reach the view for the row cells to show their hover
    // state.
    _view->setMouseTracking(true);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->viewport()->setAttribute(Qt::WA_Hover);
    _view->setStyleSheet(QStringLiteral("QTableView { background: transparent; }"));
    listLayout->addWidget(_view, 1);
    _footer = new QLabel(QStringLiteral("我来组成底部~"), _listArea);
    _footer->setAlignment(Qt::AlignCenter);
    _footer->setFixedHeight(44);
    Theme::styleLabel(_footer, 12, Theme::whiteAt(0.4));
    listLayout->addWidget(_footer);
    // A short list ends with its closing line; the room below stays empty.
    listLayout->addStretch(0);
    // This label, the failure view and the ring stay out of the layout: they lie over the list
    // area and are placed by _layoutColumns().
    _empty = new QLabel(QStringLiteral("没有搜索到符合条件的客户~"), _listArea);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(Theme::textStyle(Theme::faintText()));
    _failed = new ReadFailedView(
        [this] {
            if (_controller)
                _controller->loadCustomerList();
        },
        _listArea);
    _failed->hide();
    _ring = new ProgressRing(36, _listArea);
    layout->addWidget(_listArea);

    _more = new QPushButton(QStringLiteral("\u2304"), this);
    _more->setToolTip(QStringLiteral("加载更多"));
    _more->setFixedSize(48, 32);
    _more->setCursor(Qt::PointingHandCursor);
    layout->addWidget(_more, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    connect(_more, &QPushButton::clicked, this, [this] {
        if (_controller && !_controller->isLoading())
            _controller->loadMore();
    });
    connect(_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (_controller)
            _controller->scrolled(value, _view->verticalScrollBar()->maximum());
    });
    _view->viewport()->installEventFilter(this);
    // Connected after setController() above made the model's own connection. Qt calls slots in the
    // order of connection, so the model is already reset when _sync() counts its rows; swapping
    // the two would lay out the table from the old state.
    if (_controller)
        connect(_controller, &CustomerController::changed, this, &CustomerTableWidget::_sync);
    // A repaint is enough, because the birthday mark is asked for while painting and doesn't enter
    // into the column widths.
    if (CustomerSummaryController *summary = CustomerSummaryController::to())
        connect(summary, &CustomerSummaryController::changed, _view->viewport(), qOverload<>(&QWidget::update));
    _sync();
}

CustomerTableWidget::~CustomerTableWidget() = default;

QWidget *CustomerTableWidget::headCell(int column) const
{
    // Null for a column outside the list.
    return _headCells.value(column);
}

bool CustomerTableWidget::showsEmptyText() const
{
    // isHidden() tells the label's own state, so the answer also holds while the page around it
    // isn't on screen.
    return !_empty->isHidden();
}

bool CustomerTableWidget::showsFooter() const
{
    return !_footer->isHidden();
}

void CustomerTableWidget::clickHead(int column)
{
    // Ignored without a controller, for a column out of range and for one without a sort key. The
    // triangles aren't touched here; _sync() sets them from the search criteria.
    const auto &columns = headConfMap();
    if (!_controller || column < 0 || column >= columns.size() || !columns.at(column).sortKey)
        return;
    _controller->toggleSort(*columns.at(column).sortKey);
}

// `inCell` is measured from the cell's top left corner. The copy mark and "编辑" have actions of
// their own; a click elsewhere in a row, "详情" included, asks for the details.
void CustomerTableWidget::activate(int row, int column, const QPoint &inCell)
{
    const Customer *customer = _model->customerAt(row);
    if (!customer)
        return;
    const QRect cell(QPoint(0, 0), QSize(_view->columnWidth(column), _view->rowHeight(row)));
    // Has to measure like the delegate's font, or the areas tested would drift from the marks
    // drawn.
    const QFontMetrics metrics(_view->font());
    if (column == phoneColumn && customer->mobileNum && !customer->mobileNum->isEmpty()
        && tableCopyRect(cell, metrics, *customer->mobileNum, _pad).adjusted(-4, -4, 4, 4).contains(inCell)) {
        // The platform's clipboard service goes first; Qt's own clipboard steps in when there is
        // none.
        Clipboard *clipboardService = platform::clipboard();
        if (clipboardService)
            clipboardService->setText(*customer->mobileNum);
        else
            QGuiApplication::clipboard()->setText(*customer->mobileNum);
        ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
        return;
    }
    // The target is 6 larger on each side than the link. As the links are 14 apart, 8 of that gap
    // still belong to the details.
    if (column == actionColumn && tableLinkRect(cell, metrics, 1, _pad).adjusted(-6, -6, 6, 6).contains(inCell)) {
        emit editRequested(*customer);
        return;
    }
    emit detailRequested(*customer);
}

// Watches the list's viewport. Resizes that _layoutColumns() causes itself are skipped through
// _layingOut, otherwise it would call itself again from within.
bool CustomerTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The list resized by other means than the table (its scroll bar shown
    // for a longer list) changes the width the columns share.
    if (watched == _view->viewport() && event->type() == QEvent::Resize && !_layingOut)
        _layoutColumns();
    if (watched == _view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        // The index is invalid below the last row, where a click does nothing. Subtracting the
        // cell's corner turns the position into the one activate() expects.
        const QModelIndex index = _view->indexAt(at);
        if (mouse->button() == Qt::LeftButton && index.isValid())
            activate(index.row(), index.column(), at - _view->visualRect(index).topLeft());
    }
    // The event isn't consumed, so the view still handles it.
    return QWidget::eventFilter(watched, event);
}

void CustomerTableWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _layoutColumns();
}

void CustomerTableWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list height comes from the window's height, which may differ from the time of
    // construction, when the table might not have been in its window yet.
    _sync();
}

// Sets the padding, the column widths, the head cells, the row heights and the places of the
// overlays, in that order since each builds on the one before. _sync() calls it last, after it has
// shown or hidden the list.
void CustomerTableWidget::_layoutColumns()
{
    const QScopedValueRollback<bool> guard(_layingOut, true);
    const auto &columns = headConfMap();
    int total = 0;
    for (const CustomerTableColumn &column : columns)
        total += column.flex;
    // A second pass when the rows' new heights brought or took the list's
    // scroll bar, which changes the width the columns share.
    for (int pass = 0; pass < 2; ++pass) {
        // The list hidden (no rows yet, before a first search) has no width of
        // its own: the head then shares the table's.
        const int width = !_view->isHidden() && _view->viewport()->width() > 0 ? _view->viewport()->width()
                                                                              : this->width();
        // Every column is at least as wide as its title (with the sort arrows),
        // the name as the avatar and three characters, the phone as eleven digits
        // with its copy button, the birthday as a whole date, the actions as both
        // links, the channel as the longest channel listed and the tags as the
        // widest chip listed (both up to six characters; a longer channel is cut
        // and shown whole in its tooltip); the width left over is shared by the
        // flex weights. A table too narrow for that pads its cells less.
        const QFontMetrics head(_headCells.isEmpty() ? font() : _headCells.first()->font());
        const QFontMetrics body(_view->font());
        const int longest = body.horizontalAdvance(QStringLiteral("六个汉字宽度"));
        int channel = 0;
        int chip = 0;
        // Goes through all loaded rows on each layout, so the cost grows with the list; the row is
        // below rowCount(), so the customer isn't null.
        for (int row = 0; row < _model->rowCount(); ++row) {
            const Customer *customer = _model->customerAt(row);
            channel = std::max(channel, body.horizontalAdvance(customer->sourceChannelName.value_or(QString())));
            for (const QString &name : tableTagNames(*customer))
                chip = std::max(chip, tableChipWidth(name, body));
        }
        QList<int> content;
        int contentSum = 0;
        for (int i = 0; i < columns.size(); ++i) {
            // 16 covers the 14 that the head cell keeps free for its triangles.
            int least = head.horizontalAdvance(columns.at(i).title) + (columns.at(i).sortKey ? 16 : 0);
            if (i == nameColumn)
                least = std::max(least, 36 + body.horizontalAdvance(QStringLiteral("林梓涵")));
            else if (i == birthdayColumn)
                least = std::max(least, body.horizontalAdvance(QStringLiteral("2000-12-31")) + 4);
            else if (i == phoneColumn)
                least = std::max(least, body.horizontalAdvance(QStringLiteral("13800000000")) + kTableCopyRoom + 2);
            else if (i == actionColumn)
                least = std::max(least, body.horizontalAdvance(QStringLiteral("详情编辑")) + 16);
            else if (i == channelColumn)
                least = std::max(least, std::min(channel, longest));
            else if (i == tagsColumn)
                least = std::max(least, std::min(chip, longest + 2 * kTableChipPad));
            content.append(least);
            contentSum += least;
        }
        const int count = int(columns.size());
        // The name then widens to six characters where the table has the
        // room, before the padding: at the full padding when all fits, else
        // at the narrow one as far as the width allows.
        const int nameExtra = std::max(0, 36 + longest - content.at(nameColumn));
        // For example, content 900, name extra 60 and 11 columns need 900 + 60 + 220 = 1180 at
        // full padding. A width of 1200 has that and leaves 20 spare. At 1050 the padding drops to
        // 6 and the name gains 1050 - 900 - 132 = 18; at 1000 nothing is left and it gains 0.
        int widened = 0;
        if (contentSum + nameExtra + 2 * kTableCellPad * count <= width) {
            _pad = kTableCellPad;
            widened = nameExtra;
        } else {
            _pad = kTableTightPad;
            widened = std::clamp(width - contentSum - 2 * kTableTightPad * count, 0, nameExtra);
        }
        content[nameColumn] += widened;
        contentSum += widened;
        const int minimumSum = contentSum + 2 * _pad * count;
        const int spare = std::max(0, width - minimumSum);
        int x = 0;
        for (int i = 0; i < count; ++i) {
            // When even the narrow padding doesn't fit, each column shrinks in proportion: with a
            // minimum sum of 1032 and a width of 1000, a column of 120 becomes 116. Otherwise it
            // gets its share of the spare width, so of 20 spare the tags take 20 * 4 / 25 = 3.
            const int minimum = content.at(i) + 2 * _pad;
            const int wanted = minimumSum > width ? minimum * width / std::max(1, minimumSum)
                                                  : minimum + spare * columns.at(i).flex / total;
            // The last column takes what integer division left over, so the columns fill the width
            // exactly.
            const int w = i + 1 == count ? width - x : wanted;
            _view->setColumnWidth(i, w);
            _headCells.at(i)->setGeometry(x, 0, w, kTableHeadHeight);
            static_cast<CustomerHeadCell *>(_headCells.at(i))->setPad(_pad);
            x += w;
        }
        // Must come before the rows are measured, as sizeHint() wraps the tags by this padding and
        // the widths just set.
        static_cast<CustomerTableDelegate *>(_delegate)->setPad(_pad);
        _view->resizeRowsToContents();
        // An unchanged viewport width means that the scroll bar neither came nor went, so the
        // widths stand.
        if (_view->viewport()->width() == width)
            break;
    }
    // The table is no taller than its rows, so the closing line follows
    // the last one; a longer list scrolls in the room it has.
    _view->setMaximumHeight(std::max(1, _view->verticalHeader()->length() + 2 * _view->frameWidth()));
    const QRect area = _listArea->rect();
    _empty->setGeometry(area);
    _failed->setGeometry(area);
    _ring->move(area.center() - QPoint(_ring->width() / 2, _ring->height() / 2));
}

// Brings every visible part in line with the controller's state. It can be called at any time and
// as often as needed, since it derives everything anew.
void CustomerTableWidget::_sync()
{
    const bool loading = _controller && _controller->isLoading();
    // Without a controller this counts as more to load, which keeps the "nothing found" text
    // hidden.
    const bool hasMore = !_controller || _controller->hasMore();
    const bool empty = _model->rowCount() == 0;
    const bool failed = _controller && _controller->hasFailed();
    QWidget *window = this->window();
    _listArea->setFixedHeight(listHeight(window ? window->height() : 720));
    // An empty list alone doesn't mean that nothing was found: while more can be loaded or after a
    // failure the text stays away.
    _empty->setVisible(empty && !hasMore && !failed);
    if (failed)
        _failed->setStatus(_controller->lastLoadStatus());
    // "重新加载" pressed: the ring shows that the list is being read, in
    // place of the failure it may end.
    _failed->setVisible(failed && !loading);
    _footer->setVisible(!hasMore && !empty);
    // A hidden list makes _layoutColumns() take the table's own width, so this has to be settled
    // before that call.
    _view->setVisible(!empty);
    // Loading into an empty list shows no ring unless it follows a failure.
    _ring->setVisible(loading && (!empty || failed));
    _ring->raise();
    // After a failure the retry in the failure view replaces this button.
    _more->setVisible(hasMore && !failed);
    _more->setEnabled(!loading);
    for (int i = 0; i < _headCells.size(); ++i) {
        // A sort key other than countSort is taken for the amount, so a further sortable column
        // needs its own case here.
        const auto &key = headConfMap().at(i).sortKey;
        if (key && _controller)
            static_cast<CustomerHeadCell *>(_headCells.at(i))
                ->setDirection(*key == CustomerSearchSortEnum::countSort ? _controller->searchDTO().countSort
                                                                         : _controller->searchDTO().amountSort);
    }
    _layoutColumns();
}

} // namespace vantrel
