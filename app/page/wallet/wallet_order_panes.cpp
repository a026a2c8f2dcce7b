/*
 * Shows the wallet's project orders and reservation orders as two paged, filterable tables built
 * on one shared pane. The pane owns the filters, the page number, the ring, the failure view and
 * the row widgets, while its two subclasses fetch a page, parse it into their own list and build
 * one row per entry. A load runs from loadOrderList through fetch and takeList to redraw. Row
 * clicks carry an index into the list, so a changed list must be redrawn before control returns to
 * the user. Refunds and withdrawals go through the shared OrderMoneyActions, whose busyChanged
 * signal redraws a pane that lists the order concerned.
 */
#include "page/wallet/wallet_order_panes.h"


#include "controller/main/main_controller.h"
#include "controller/wallet/order_money_actions.h"
#include "controller/wallet/wallet_controller.h"
#include "controller/wallet/wallet_export.h"
#include "platform/events.h"
#include "model/json_reader.h"
#include "page/wallet/wallet_dialogs.h"
#include "widget/wallet_widgets.h"
#include "service/project_order_service.h"
#include "service/reservation_service.h"
#include "utils/common_util.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/picker/my_date_picker.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/rebuild_keeper.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace vantrel {

namespace {

// An order page as read: its "total" must be a whole count and its "list"
// an array, else the page fails as a malformed answer does.
void walletOrderPage(const Json &data, CallStatus status,
                     const std::function<void(qint64, const Json &, const CallStatus &)> &done)
{
    const std::optional<qint64> total =
        JsonReader::wholeNumberIn(data.value("total", Json()), 0, std::numeric_limits<qint64>::max());
    // A missing "list" counts as an empty page, because the default is an empty array. A "list"
    // that is present but of another type, null included, fails the page below.
    const Json list = data.value("list", Json::array());
    // Replaces an ok status alone, so a call that already failed keeps its own error for the user.
    if (status.ok() && (!total || !list.is_array()))
        status = CallStatus::malformedRead();
    if (!status.ok())
        return done(0, Json::array(), status);
    // An ok status implies here that `total` holds a value. The pane takes this number as its
    // count of pages, not of orders: a total of 3 lets "下一页" run up to page 3.
    done(*total, list, status);
}

// Every order of a page into `into`; false, `into` untouched, when one of
// them does not read.
template <class T> bool walletTakeAll(const Json &list, QList<T> &into)
{
    if (!list.is_array())
        return false;
    // Orders collect in a local list and are moved over at the end, so a bad third order of ten
    // leaves the caller's list as it was. An empty array succeeds and empties `into`.
    QList<T> out;
    for (const Json &item : list) {
        try {
            out.append(T::fromJson(item));
        } catch (const std::exception &) {
            return false;
        }
    }
    into = std::move(out);
    return true;
}

// Wraps a row's buttons in one widget, so the last column keeps its place and stretch even when
// the list is empty. The layout makes the buttons children of that widget, which then deletes them
// with the row.
QWidget *walletActions(const QList<QPushButton *> &buttons)
{
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (QPushButton *b : buttons)
        row->addWidget(b);
    row->addStretch(1);
    return actions;
}

} // namespace

// ---- the shared table ------------------------------------------------------

WalletOrderPane::WalletOrderPane(Columns columns, QWidget *parent) : QWidget(parent), _columns(std::move(columns))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(_filterBar());
    auto *header = new QHBoxLayout;
    _header = header;
    header->setContentsMargins(8, 6, 8, 6);
    // Rows use the same stretch list and the same side margins of 8, which lines their cells up
    // with these titles. A title without a stretch entry gets 1.
    for (int i = 0; i < _columns.titles.size(); ++i)
        header->addWidget(cell(_columns.titles[i], true), _columns.stretch.value(i, 1));
    column->addLayout(header);
    // The ring floats over the rows (placed in _placeRing): a reload keeps
    // every row where it is, so a click aimed at one lands on it.
    _ring = new ProgressRing(28, this);
    _ring->hide();
    _empty = new QLabel(_columns.emptyText);
    _empty->setObjectName(QStringLiteral("walletOrdersEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setMinimumHeight(120);
    _empty->setStyleSheet(Theme::textStyle(Theme::faintText()));
    column->addWidget(_empty);
    // The page number is 0 after an empty answer, and pages are requested from 1, so a retry is
    // raised to at least page 1.
    _failed = new ReadFailedView([this] { loadOrderList(std::max<qint64>(1, _pageNum)); });
    _failed->setMinimumHeight(160);
    _failed->hide();
    column->addWidget(_failed);
    _rows = new QVBoxLayout;
    _rows->setSpacing(0);
    column->addLayout(_rows);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    const auto pageButton = [this](const QString &text, const QString &name) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(30);
        b->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; padding: 0 14px; %2 } QPushButton:disabled { %3 }")
                             .arg(Theme::fillStyle(Theme::whiteAt(20 / 255.0), Theme::buttonRadius()), Theme::textStyle(Theme::text()),
                                  Theme::textStyle(Theme::whiteAt(70 / 255.0))));
        return b;
    };
    _pre = pageButton(QStringLiteral("上一页"), QStringLiteral("walletPrePage"));
    _next = pageButton(QStringLiteral("下一页"), QStringLiteral("walletNextPage"));
    connect(_pre, &QPushButton::clicked, this, &WalletOrderPane::toPrePage);
    connect(_next, &QPushButton::clicked, this, &WalletOrderPane::toNextPage);
    footer->addWidget(_pre);
    footer->addSpacing(12);
    footer->addWidget(_next);
    footer->addStretch(1);
    _footer = new QLabel;
    _footer->setStyleSheet(Theme::textStyle(Theme::whiteAt(150 / 255.0)));
    footer->addWidget(_footer);
    column->addLayout(footer);
}

// The refresh listener lives on the shared bus, so it is taken off here before the pane is gone.
WalletOrderPane::~WalletOrderPane()
{
    bus().off(_refreshListener);
}

// Called at the end of each subclass constructor and not from the base constructor: loading
// reaches the subclass's fetch and redraw its list, and virtual calls made while the base is being
// built do not reach the subclass.
void WalletOrderPane::start()
{
    _refreshListener = bus().on(Events::walletPaneRefresh, [this](const QVariant &) { refreshData(); }, this);
    loadOrderList(1);
}

// Builds the bar above the table and sets the combo and picker fields that refreshData and the
// change methods write to. The item order matters: changeStatusWithdraw selects an item by its
// value plus one, so the values must stay -1, 0, 1 from the top.
QWidget *WalletOrderPane::_filterBar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _combo = new QComboBox;
    _combo->setObjectName(QStringLiteral("walletWithdrawFilter"));
    _combo->addItem(QStringLiteral("全部"), -1);
    _combo->addItem(QStringLiteral("待提现"), 0);
    _combo->addItem(QStringLiteral("已提现"), 1);
    _combo->setFixedWidth(110);
    // `activated` fires for the user's choice and not for setCurrentIndex, so the index can be set
    // from code without starting another load.
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        changeStatusWithdraw(index < 0 ? -1 : _combo->itemData(index).toLongLong());
    });
    row->addWidget(_combo);
    MyDatePicker::Options start;
    start.onChanged = [this](const QDateTime &day) { changeStartTime(day); };
    _startPicker = new MyDatePicker(start);
    _startPicker->setObjectName(QStringLiteral("walletStartPicker"));
    _startPicker->setFixedWidth(130);
    row->addWidget(_startPicker);
    auto *to = new QLabel(QStringLiteral("至"));
    to->setStyleSheet(Theme::textStyle(Theme::whiteAt(150 / 255.0)));
    row->addWidget(to);
    MyDatePicker::Options end;
    end.onChanged = [this](const QDateTime &day) { changeEndTime(day); };
    _endPicker = new MyDatePicker(end);
    _endPicker->setObjectName(QStringLiteral("walletEndPicker"));
    _endPicker->setFixedWidth(130);
    row->addWidget(_endPicker);
    row->addStretch(1);
    auto *exportButton = new QPushButton(QStringLiteral("\u21E9 导出Excel"));
    exportButton->setObjectName(QStringLiteral("walletExport"));
    exportButton->setCursor(Qt::PointingHandCursor);
    exportButton->setFixedHeight(32);
    exportButton->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; padding: 0 14px; %2 }")
                                    .arg(Theme::fillStyle(Theme::whiteAt(20 / 255.0), Theme::buttonRadius()), Theme::textStyle(Theme::text())));
    connect(exportButton, &QPushButton::clicked, this, &WalletOrderPane::exportExcel);
    row->addWidget(exportButton);
    return bar;
}

// Local midnight of the date, whatever time the value carries: 2024-05-01 14:30 gives 2024-05-01
// 00:00:00.000. With dayEnd of the same date it spans 86,399,999 ms on a 24-hour day, so one day
// picked twice selects that whole day.
qint64 WalletOrderPane::dayStart(const QDateTime &day)
{
    return QDateTime(day.date(), QTime(0, 0)).toMSecsSinceEpoch();
}

qint64 WalletOrderPane::dayEnd(const QDateTime &day)
{
    // The whole last second belongs to the day.
    return QDateTime(day.date(), QTime(23, 59, 59, 999)).toMSecsSinceEpoch();
}

// Turns the "全部" value -1 into no value, so the request carries no withdrawal filter. The values 0
// and 1 pass through unchanged.
std::optional<qint64> WalletOrderPane::withdrawParam() const
{
    return _statusWithdraw == 0 || _statusWithdraw == 1 ? std::optional<qint64>(_statusWithdraw) : std::nullopt;
}

// Starts a read of one page with the current filters and returns at once; the old rows stay
// visible under the ring until the answer comes. Calls may overlap, since each one outdates those
// before it.
void WalletOrderPane::loadOrderList(qint64 pageNum)
{
    const int generation = ++_generation;
    _loading = true;
    // Set before the answer arrives, so paging steps from the requested page: two quick presses of
    // "下一页" on page 1 of 5 ask for page 2, then page 3, and the answer for page 2 is dropped.
    _pageNum = pageNum;
    _ring->show();
    QPointer<WalletOrderPane> self(this);
    // Identifies what the rows on screen belong to, with -1 for an unset date. Page 2 of "待提现"
    // without dates gives "2|0|-1|-1".
    const QString query = QStringLiteral("%1|%2|%3|%4")
                              .arg(pageNum)
                              .arg(_statusWithdraw)
                              .arg(_startTime.value_or(-1))
                              .arg(_endTime.value_or(-1));
    // The answer may come after the pane is deleted, hence the guarded pointer, which is tested
    // before the generation is read through it.
    fetch(pageNum, kPageSize, [self, generation, query](qint64 pageCount, const Json &list, const CallStatus &status) {
        // Only the answer of the load started last is shown.
        if (!self || generation != self->_generation)
            return;
        self->_loading = false;
        // A money list is read whole or not at all: one order that does not
        // read fails the page, so no order is missing without a word.
        CallStatus shown = status;
        // takeList does more than check: on success it has already replaced the subclass's list.
        // After a failed call it is not run, so the old orders are still there for the branch
        // below.
        if (shown.ok() && !self->takeList(list))
            shown = CallStatus::malformedRead();
        self->_loadStatus = shown;
        if (!shown.ok()) {
            ReadFailedView::showErrorBar(shown);
            // The orders of the same page and filters stay.
            if (self->_shownQuery != query) {
                self->takeList(Json::array());
                self->_shownQuery = query;
            }
            self->redraw();
            return;
        }
        self->_shownQuery = query;
        self->_pageCount = pageCount;
        // Page 0 marks an empty answer and disables "上一页". If page 5 comes back empty while the
        // backend reports 3 pages, "下一页" stays enabled, because 0 is below 3, and leads to page 1.
        if (self->listSize() == 0)
            self->_pageNum = 0;
        self->redraw();
    });
    // Shows the loading state at once: the ring is on, the empty and failed views are hidden, and
    // the page buttons follow the requested page.
    redraw();
}

// Returns the pane to its first state, with no filters and page 1. It runs on the
// walletPaneRefresh event and sets the fields and their controls together, so the bar shows what
// is being loaded.
void WalletOrderPane::refreshData()
{
    _statusWithdraw = -1;
    _startTime.reset();
    _endTime.reset();
    _combo->setCurrentIndex(0);
    _startPicker->setSelected(std::nullopt);
    _endPicker->setSelected(std::nullopt);
    loadOrderList(1);
}

void WalletOrderPane::toPrePage()
{
    if (_pageNum > 1)
        loadOrderList(_pageNum - 1);
}

void WalletOrderPane::toNextPage()
{
    if (_pageNum < _pageCount)
        loadOrderList(_pageNum + 1);
}

void WalletOrderPane::changeStatusWithdraw(qint64 value)
{
    _statusWithdraw = value == 0 || value == 1 ? value : -1;
    // The combo index is the value plus one: -1 selects item 0, 0 selects item 1 and 1 selects
    // item 2. Values outside 0 and 1 have already become -1.
    _combo->setCurrentIndex(int(_statusWithdraw + 1));
    loadOrderList(1);
}

// An empty `day` removes the lower bound. Otherwise the picker is given the normalised midnight,
// so it shows the same moment that the request sends. A changed filter starts again from page 1,
// as the old page number may not exist in the new result.
void WalletOrderPane::changeStartTime(const std::optional<QDateTime> &day)
{
    _startTime = day ? std::optional<qint64>(dayStart(*day)) : std::nullopt;
    _startPicker->setSelected(day ? std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(*_startTime)) : std::nullopt);
    loadOrderList(1);
}

void WalletOrderPane::changeEndTime(const std::optional<QDateTime> &day)
{
    _endTime = day ? std::optional<qint64>(dayEnd(*day)) : std::nullopt;
    _endPicker->setSelected(day ? std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(*_endTime)) : std::nullopt);
    loadOrderList(1);
}

// Requires both dates before it looks at the permission, and a missing main controller counts as
// no permission. The subclass's runExport then does the export with its own filters.
void WalletOrderPane::exportExcel()
{
    if (!_startTime || !_endTime) {
        ViewUtil::showInfoBar(this, QStringLiteral("请先选择日期范围"));
        return;
    }
    const MainController *main = MainController::find();
    if (!main || !main->hasPermission(PermissionKeys::exportExcel)) {
        ViewUtil::showInfoBar(this, QStringLiteral("抱歉："), MainController::noRightText());
        return;
    }
    runExport();
}

// The failure view stands in for rows, so it is left out while orders are still listed, when a
// failed reload shows just the error bar, and while a retry is loading.
bool WalletOrderPane::showsFailed() const
{
    return listSize() == 0 && !_loading && !_loadStatus.ok();
}

void WalletOrderPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeRing();
}

void WalletOrderPane::_placeRing()
{
    // Applies pending layout changes first, because the header's geometry is read next and would
    // otherwise be that of the previous size.
    if (layout())
        layout()->activate();
    // Centred at the top of the rows' place, over whatever is there.
    const int top = _header ? _header->geometry().bottom() + 8 : 0;
    _ring->move((width() - _ring->width()) / 2, top);
    // Rows added since the last call are stacked above older siblings, so the ring has to be
    // raised again.
    _ring->raise();
}

// Rebuilds the rows from the subclass's list and brings the rest of the pane in line with the load
// state. It reads nothing from the backend, so it also serves after a local change to an order or
// its busy state.
void WalletOrderPane::redraw()
{
    _ring->setVisible(_loading);
    // The list stays where it was scrolled, and the focus on the row's
    // button where it was (an order refunded or withdrawn is redrawn).
    QScrollArea *area = RebuildKeeper::areaOf(this);
    // Must be created while the old rows still exist, since it records their state, and restored
    // once the new rows are in place.
    const RebuildKeeper keep(area, _rowWidgets, this);
    for (QWidget *w : std::as_const(_rowWidgets)) {
        // Hiding takes the row out of the layout at once, while deleteLater postpones its
        // destruction to the event loop. A redraw reached from a row's own click therefore does
        // not destroy the widget that is still handling it.
        w->hide();
        w->deleteLater();
    }
    _rowWidgets.clear();
    const int n = listSize();
    _empty->setVisible(n == 0 && !_loading && _loadStatus.ok());
    _failed->setStatus(_loadStatus);
    _failed->setVisible(showsFailed());
    for (int i = 0; i < n; ++i) {
        QWidget *w = buildRow(i);
        _rows->addWidget(w);
        _rowWidgets.append(w);
    }
    keep.restore(area, _rowWidgets);
    _pre->setEnabled(_pageNum > 1);
    _next->setEnabled(_pageNum != _pageCount && _pageNum < _pageCount);
    _footer->setText(footerText());
    _placeRing();
}

int WalletOrderPane::rowCount() const
{
    return int(_rowWidgets.size());
}

// Null when `i` is outside the rows, as QList::value returns a default then; button() and
// rowTexts() rely on the same behaviour.
QWidget *WalletOrderPane::row(int i) const
{
    return _rowWidgets.value(i);
}

QAbstractButton *WalletOrderPane::button(int row, const QString &objectName) const
{
    QWidget *w = _rowWidgets.value(row);
    return w ? w->findChild<QPushButton *>(objectName) : nullptr;
}

// Collects the labels by the object name that cell() gives to body cells, so titles and button
// texts are not included. An unknown row gives an empty list.
QStringList WalletOrderPane::rowTexts(int row) const
{
    QStringList texts;
    if (QWidget *w = _rowWidgets.value(row))
        for (QLabel *label : w->findChildren<QLabel *>(QStringLiteral("walletCell")))
            texts.append(label->text());
    return texts;
}

QAbstractButton *WalletOrderPane::preButton() const
{
    return _pre;
}

QAbstractButton *WalletOrderPane::nextButton() const
{
    return _next;
}

QString WalletOrderPane::footerText() const
{
    // The page count is the backend's: it is told only with orders it
    // answered, never before a first answer nor over a read that failed.
    if (!_shownQuery || showsFailed())
        return {};
    return QStringLiteral("共 %1 页    当前第 %2 页").arg(_pageCount).arg(_pageNum);
}

QLabel *WalletOrderPane::cell(const QString &text, bool header)
{
    auto *label = Theme::label(text, 13, header ? Theme::faintText() : Theme::text());
    label->setObjectName(header ? QStringLiteral("walletHead") : QStringLiteral("walletCell"));
    // The small minimum lets a column shrink below the width of its text; the tooltip then still
    // holds the full text.
    label->setMinimumWidth(20);
    label->setToolTip(header ? QString() : text);
    return label;
}

QPushButton *WalletOrderPane::actionButton(const QString &name, const QString &text, bool enabled, bool accent)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    button->setEnabled(enabled);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(13));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; %1 } QPushButton:disabled { %2 }")
                              .arg(Theme::textStyle(accent ? Theme::accent() : Theme::text()), Theme::textStyle(Theme::whiteAt(90 / 255.0))));
    return button;
}

QWidget *WalletOrderPane::clickableRow(std::function<void()> onClick)
{
    auto *row = new WalletClickArea(std::move(onClick));
    // The style sheet selects by this name, which keeps the border and the hover fill off the
    // cells inside the row. Both must change together.
    row->setObjectName(QStringLiteral("walletOrderRow"));
    row->setStyleSheet(QStringLiteral("#walletOrderRow { border-bottom: 1px solid %1; } #walletOrderRow:hover { %2 }")
                           .arg(Theme::css(Theme::whiteAt(20 / 255.0)), Theme::fillStyle(Theme::whiteAt(12 / 255.0))));
    return row;
}

// ---- project orders --------------------------------------------------------

WalletProjectPane::WalletProjectPane(QWidget *parent)
    : WalletOrderPane({{QStringLiteral("项目"), QStringLiteral("场景"), QStringLiteral("支付时间"), QStringLiteral("交易状态"),
                        QStringLiteral("金额"), QStringLiteral("收款账户"), QStringLiteral("操作")},
                       {3, 1, 2, 1, 1, 1, 2},
                       QStringLiteral("暂无选片订单")},
                      parent)
{
    setObjectName(QStringLiteral("walletProjectPane"));
    // The signal covers orders shown anywhere, so the rows are rebuilt only when the key belongs
    // to an order listed here.
    connect(&OrderMoneyActions::shared(), &OrderMoneyActions::busyChanged, this, [this](const QString &key) {
        for (const ProjectOrder &order : std::as_const(_orders))
            if (OrderMoneyActions::keyOf(order) == key) {
                redraw();
                return;
            }
    });
    start();
}

void WalletProjectPane::fetch(qint64 pageNum, qint64 size, PageDone done)
{
    ProjectOrderService::Filter filter;
    filter.statusWithdraw = withdrawParam();
    filter.startTime = startTime();
    filter.endTime = endTime();
    ProjectOrderService().getList(pageNum, size, filter, this,
                                  [done](Json data, const CallStatus &status) { walletOrderPage(data, status, done); });
}

bool WalletProjectPane::takeList(const Json &list)
{
    return walletTakeAll(list, _orders);
}

// Lays out the order's seven cells, one for each stretch entry given in the constructor. The click
// handlers capture the index and not the order, because a reload replaces `_orders`; the methods
// they call check the index again.
QWidget *WalletProjectPane::buildRow(int i)
{
    const ProjectOrder &order = _orders[i];
    const QList<int> &stretch = columns().stretch;
    QWidget *row = clickableRow([this, i] { showInfo(i); });
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    auto *project = new QWidget;
    auto *projectRow = new QHBoxLayout(project);
    projectRow->setContentsMargins(0, 0, 0, 0);
    projectRow->setSpacing(8);
    // From 2 upwards no cover is requested and the title stands alone in the cell.
    if (order.project.statusRemoved < 2) {
        CachedImageOptions cover;
        cover.url = CommonUtil::scaleImage(order.project.cover, 100);
        cover.requestWidth = 100;
        cover.width = 30;
        cover.height = 30;
        auto *image = new CustomCachedNetworkImage(cover);
        image->setFixedSize(30, 30);
        projectRow->addWidget(image);
    }
    QLabel *title = cell(order.project.title);
    projectRow->addWidget(title, 1);
    line->addWidget(project, stretch[0]);
    line->addWidget(cell(OrderInfoDialog::typeText(order.type)), stretch[1]);
    line->addWidget(cell(OrderInfoDialog::payTimeText(order.payTime)), stretch[2]);
    line->addWidget(cell(OrderInfoDialog::statusText(order.status)), stretch[3]);
    line->addWidget(cell(QStringLiteral("￥") + WalletController::yuanText(order.amount)), stretch[4]);
    line->addWidget(cell(order.subMchid ? QStringLiteral("独立账户") : QStringLiteral("临时账户")), stretch[5]);
    const OrderMoneyActions::Buttons b = OrderMoneyActions::buttonsFor(order);
    const bool busy = OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(order));
    QList<QPushButton *> buttons;
    if (b.refund) {
        QPushButton *refundButton = actionButton(QStringLiteral("refundButton"), b.refundText, b.refundEnabled && !busy, false);
        refundButton->setToolTip(b.refundTip);
        refundButton->setToolTipDuration(-1);
        connect(refundButton, &QPushButton::clicked, this, [this, i] { pressRefund(i); });
        buttons << refundButton;
    }
    if (b.withdraw) {
        // A running action disables the button, but the accent colour follows withdrawEnabled
        // alone, so the button is drawn in its disabled colour and returns to the accent
        // afterwards.
        QPushButton *withdrawButton =
            actionButton(QStringLiteral("withdrawButton"), b.withdrawText, b.withdrawEnabled && !busy, b.withdrawEnabled);
        withdrawButton->setToolTip(b.withdrawTip);
        withdrawButton->setToolTipDuration(-1);
        connect(withdrawButton, &QPushButton::clicked, this, [this, i] { pressWithdraw(i); });
        buttons << withdrawButton;
    }
    line->addWidget(walletActions(buttons), stretch[6]);
    return row;
}

void WalletProjectPane::showInfo(int row)
{
    if (row < 0 || row >= _orders.size())
        return;
    // A copy, since the list may be reloaded while the dialog is open and a reference into it
    // would dangle. The guarded pointer covers the pane being deleted in the meantime.
    const ProjectOrder order = _orders[row];
    QPointer<WalletProjectPane> self(this);
    OrderInfoDialog::open(this, order, true, [self, order](qint64 payWay) {
        if (self)
            self->withdraw(order, payWay);
    });
}

// Tests in an order that matters: the index before the order is read, then whether the order can
// be withdrawn and is idle, and mayMoveMoney last, so it is not asked for a click that leads
// nowhere. The dialog merely picks the pay way; withdraw() sends it.
void WalletProjectPane::pressWithdraw(int row)
{
    if (row < 0 || row >= _orders.size() || !OrderMoneyActions::canWithdraw(_orders[row]))
        return;
    if (OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(_orders[row])) || !OrderMoneyActions::mayMoveMoney())
        return;
    const ProjectOrder order = _orders[row];
    QPointer<WalletProjectPane> self(this);
    WithdrawDialog::open(this, order, [self, order](qint64 payWay) {
        if (self)
            self->withdraw(order, payWay);
    });
}

void WalletProjectPane::pressRefund(int row)
{
    if (row < 0 || row >= _orders.size() || !OrderMoneyActions::canRefund(_orders[row]))
        return;
    if (OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(_orders[row])) || !OrderMoneyActions::mayMoveMoney())
        return;
    const ProjectOrder order = _orders[row];
    QPointer<WalletProjectPane> self(this);
    RefundProjectDialog::open(this, order, [self, order] {
        if (self)
            self->refund(order);
    });
}

void WalletProjectPane::withdraw(const ProjectOrder &order, qint64 payWay)
{
    const QString id = order.id;
    OrderMoneyActions::shared().withdraw(order, payWay, this, [this, id](bool ok) {
        if (!ok) {
            // After a failure the row may no longer match the backend, so the page is read again
            // instead of being patched.
            loadOrderList(qMax<qint64>(1, pageNum()));
            return;
        }
        // The order is looked up by id because a load may have replaced the list since the
        // request; if it is no longer there, nothing changes. The patched row keeps its place even
        // under the "待提现" filter until the next load.
        for (ProjectOrder &o : _orders)
            if (o.id == id) {
                o.statusWithdraw = 1;
                break;
            }
        redraw();
    });
}

void WalletProjectPane::refund(const ProjectOrder &order)
{
    const QString id = order.id;
    OrderMoneyActions::shared().refund(order, this, [this, id](bool ok) {
        if (!ok) {
            loadOrderList(qMax<qint64>(1, pageNum()));
            return;
        }
        // Patches the local copy, so that the redraw derives the status text and the buttons from
        // status 4 without another read.
        for (ProjectOrder &o : _orders)
            if (o.id == id) {
                o.status = 4;
                break;
            }
        redraw();
    });
}

// Uses the same filters as fetch but passes no page number, so the export is not tied to the page
// on screen.
void WalletProjectPane::runExport()
{
    ProjectOrderService::Filter filter;
    filter.statusWithdraw = withdrawParam();
    filter.startTime = startTime();
    filter.endTime = endTime();
    WalletExport::exportProjectOrders(filter, this);
}

// ---- reservation orders ----------------------------------------------------

WalletReservationPane::WalletReservationPane(QWidget *parent)
    : WalletOrderPane({{QStringLiteral("客户姓名"), QStringLiteral("联系电话"), QStringLiteral("预约套系"),
                        QStringLiteral("支付时间"), QStringLiteral("状态"), QStringLiteral("金额"), QStringLiteral("操作")},
                       {2, 2, 3, 2, 1, 1, 3},
                       QStringLiteral("暂无预约订单")},
                      parent)
{
    setObjectName(QStringLiteral("walletReservationPane"));
    connect(&OrderMoneyActions::shared(), &OrderMoneyActions::busyChanged, this, [this](const QString &key) {
        for (const Reservation &r : std::as_const(_reservations))
            if (OrderMoneyActions::keyOf(r) == key) {
                redraw();
                return;
            }
    });
    start();
}

void WalletReservationPane::fetch(qint64 pageNum, qint64 size, PageDone done)
{
    // The filters follow the callback in this call: start, end, then the withdrawal state, where
    // an absent value means no filter.
    ReservationService().getOrderList(
        pageNum, size, this,
        [done](Json data, const CallStatus &status) { walletOrderPage(data, status, done); },
        startTime(), endTime(), withdrawParam());
}

bool WalletReservationPane::takeList(const Json &list)
{
    return walletTakeAll(list, _reservations);
}

QWidget *WalletReservationPane::buildRow(int i)
{
    const Reservation &r = _reservations[i];
    const QList<int> &stretch = columns().stretch;
    QWidget *row = clickableRow([this, i] { showInfo(i); });
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    line->addWidget(cell(r.name), stretch[0]);
    line->addWidget(cell(r.mobile), stretch[1]);
    auto *combo = new QWidget;
    auto *comboColumn = new QVBoxLayout(combo);
    comboColumn->setContentsMargins(0, 0, 0, 0);
    comboColumn->setSpacing(2);
    // A reservation without a combo still gets an empty cell, which keeps the later columns in
    // place. The payment time and the amount are treated the same way.
    comboColumn->addWidget(cell(r.combo ? r.combo->title : QString()));
    if (r.comboSku) {
        QLabel *sku = cell(r.skuDetails());
        sku->setFont(Theme::font(11));
        sku->setWordWrap(true);
        // Limits the details to two lines plus 2 pixels: a line spacing of 15 gives 32. The font
        // has to be set first, because the spacing is measured from it.
        sku->setMaximumHeight(sku->fontMetrics().lineSpacing() * 2 + 2);
        sku->setStyleSheet(Theme::textStyle(Theme::faintText()));
        comboColumn->addWidget(sku);
    }
    line->addWidget(combo, stretch[2]);
    line->addWidget(cell(r.payTime ? OrderInfoDialog::payTimeText(*r.payTime) : QString()), stretch[3]);
    line->addWidget(cell(RefundReservationDialog::payStatusText(r.payStatus)), stretch[4]);
    line->addWidget(cell(r.amount ? QStringLiteral("￥") + WalletController::yuanText(*r.amount) : QString()), stretch[5]);
    const bool refunded = r.payStatus == 3;
    const bool busy = OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(r));
    QList<QPushButton *> buttons;
    QPushButton *refundButton = actionButton(QStringLiteral("refundButton"), refunded ? QStringLiteral("已退款") : QStringLiteral("退款"),
                                             OrderMoneyActions::canRefund(r) && !busy, false);
    connect(refundButton, &QPushButton::clicked, this, [this, i] { pressRefund(i); });
    buttons << refundButton;
    // A pay status of 3 leaves just the "已退款" button. For other values a second button is added as
    // plain text: it is disabled and has no click handler.
    if (!refunded) {
        QPushButton *auto_ = actionButton(QStringLiteral("autoWithdrawn"), QStringLiteral("已自动提现"), false, false);
        auto_->setToolTip(QStringLiteral("已提现到独立账户"));
        buttons << auto_;
    }
    line->addWidget(walletActions(buttons), stretch[6]);
    return row;
}

// One function shared by all reservation panes, returned by reference so that another part of the
// program can assign it. Until it is set, a click on a row does nothing.
std::function<void(QWidget *, const Reservation &)> &WalletReservationPane::detailScreen()
{
    static std::function<void(QWidget *, const Reservation &)> screen;
    return screen;
}

void WalletReservationPane::showInfo(int row)
{
    if (row < 0 || row >= _reservations.size())
        return;
    if (detailScreen())
        detailScreen()(this, _reservations[row]);
}

void WalletReservationPane::pressRefund(int row)
{
    if (row < 0 || row >= _reservations.size() || !OrderMoneyActions::canRefund(_reservations[row]))
        return;
    if (OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(_reservations[row])) || !OrderMoneyActions::mayMoveMoney())
        return;
    const Reservation reservation = _reservations[row];
    QPointer<WalletReservationPane> self(this);
    // `force` is the user's choice in the dialog and is passed on unchanged to refund().
    RefundReservationDialog::open(this, reservation, [self, reservation](bool force) {
        if (self)
            self->refund(reservation, force);
    });
}

void WalletReservationPane::refund(const Reservation &reservation, bool force)
{
    const qint64 id = reservation.id;
    OrderMoneyActions::shared().refund(reservation, force, this, [this, id](bool ok) {
        if (!ok) {
            loadOrderList(qMax<qint64>(1, pageNum()));
            return;
        }
        for (Reservation &r : _reservations)
            if (r.id == id) {
                // Both fields are patched, as the row reads payStatus: 3 changes the button to
                // "已退款" and removes "已自动提现" in the redraw.
                r.status = -1;
                r.payStatus = 3;
                break;
            }
        redraw();
    });
}

void WalletReservationPane::runExport()
{
    WalletExport::exportReservations(startTime(), endTime(), withdrawParam(), this);
}

} // namespace vantrel
