/*
 * Builds the order list of one project or one group, reads its orders, and starts refunds and
 * withdrawals from the rows. A constructor stores the id and calls _build, which ends in _load;
 * the answer fills _orders, and _rebuild draws a row for each order. Clicks arrive by row index,
 * and the order is copied before a wallet dialog opens, because the list may be read again
 * meanwhile. Writes go through the shared OrderMoneyActions, whose busyChanged signal redraws the
 * rows. _applied then changes the order found by id, or reads the list again after a no.
 */
#include "page/project/project_orders_dialog.h"

#include "controller/main/main_controller.h"
#include "controller/project/project_detail_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "controller/wallet/order_money_actions.h"
#include "page/wallet/wallet_dialogs.h"
#include "widget/wallet_widgets.h"
#include "page/project/project_log_dialog.h"
#include "service/project_order_service.h"
#include "model/setting_text.h"
#include "widget/common_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/rebuild_keeper.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Each width serves both as the fixed width of the body and as the largest width of its frame, so
// the two stay in step. The group list is wider because it has one more column, the member's
// title.
constexpr int kOrdersWidth = 760;
constexpr int kGroupOrdersWidth = 1000;
// Relative widths of the columns: member, time and actions twice the others.
constexpr int kOrderStretch[] = {2, 1, 1, 2, 1, 1, 2};

// A row that reports a click on itself (not on its buttons).
QWidget *orderRow(std::function<void()> onClick)
{
    // The style is bound to the object name, so the bottom line and the hover fill stay on the row
    // itself and do not spread to the labels and buttons inside it.
    auto *row = new WalletClickArea(std::move(onClick));
    row->setObjectName(QStringLiteral("orderRow"));
    row->setStyleSheet(QStringLiteral("#orderRow { border-bottom: 1px solid %1; } #orderRow:hover { %2 }")
                           .arg(Theme::css(Theme::divider()), Theme::fillStyle(Theme::whiteAt(0.05))));
    return row;
}

// Headings and row cells are made alike and share the object name that rowTexts searches for. It
// searches within one row widget, so the headings are not among its results.
QLabel *orderCell(const QString &text, bool header = false)
{
    QLabel *label = Theme::label(text, 13, header ? Theme::faintText() : Theme::text());
    label->setObjectName(QStringLiteral("orderCell"));
    return label;
}

// The disabled state has a colour of its own, so a button that waits for its answer turns faint
// even if it was asked for in the accent colour.
QPushButton *orderButton(const QString &text, bool enabled, bool accent)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setEnabled(enabled);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(13));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; %1 } QPushButton:disabled { %2 }")
                              .arg(Theme::textStyle(accent ? Theme::accent() : Theme::text()),
                                   Theme::textStyle(Theme::whiteAt(0.35))));
    return button;
}

// The open project page's test, else the signed-in user's.
bool ordersMayMoveMoney(qint64 projectId)
{
    // When a controller is found its answer is final, also when it is a no; the test below is
    // reached only without one. A group list leaves _projectId at 0 and asks with that value.
    if (const ProjectDetailController *controller = ProjectDetailController::find(projectId))
        return controller->requirePermission(PermissionKeys::manageWallet);
    return OrderMoneyActions::mayMoveMoney();
}

} // namespace

ProjectOrderListDialog::Buttons ProjectOrderListDialog::buttonsFor(const ProjectOrder &order)
{
    return OrderMoneyActions::buttonsFor(order);
}

QString ProjectOrderListDialog::amountText(qint64 cents)
{
    return QStringLiteral("￥") + SettingText::yuan(cents);
}

// This text and the two below come from the order info dialog, so a row and the details opened
// from it use the same words.
QString ProjectOrderListDialog::typeText(qint64 type)
{
    return OrderInfoDialog::typeText(type);
}

QString ProjectOrderListDialog::payWayText(qint64 payWay)
{
    return OrderInfoDialog::payWayText(payWay);
}

QString ProjectOrderListDialog::statusText(qint64 status)
{
    return OrderInfoDialog::statusText(status);
}

ProjectOrderListDialog::ProjectOrderListDialog(qint64 projectId, QWidget *parent) : QWidget(parent), _projectId(projectId)
{
    _build();
}

// The id is wrapped in OfGroup because project and group ids are both qint64 and could not be told
// apart by overload. _projectId keeps its 0 here; a _groupId above 0 is what switches the heading,
// the rows and the read to the group's form.
ProjectOrderListDialog::ProjectOrderListDialog(OfGroup group, QWidget *parent) : QWidget(parent), _groupId(group.groupId)
{
    _build();
}

GroupOrderListDialog::GroupOrderListDialog(qint64 groupId, QWidget *parent) : ProjectOrderListDialog(OfGroup{groupId}, parent)
{
    // The base constructor has already run _build, which sets the project list's name; this one
    // replaces it.
    setObjectName(QStringLiteral("groupOrderListDialog"));
}

DialogHandle GroupOrderListDialog::open(QWidget *context, qint64 groupId)
{
    auto *body = new GroupOrderListDialog(groupId);
    body->setFixedSize(kGroupOrdersWidth, 650);
    CommonDialogOptions frame;
    frame.maxWidth = kGroupOrdersWidth;
    frame.maxHeight = 700;
    frame.showCloseButton = true;
    return ViewUtil::showMyDialog(context, new CommonDialog(body, frame));
}

void ProjectOrderListDialog::_build()
{
    setObjectName(QStringLiteral("projectOrderListDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(8);
    // The ring, the empty text, the table and the failed view sit in one column and _load decides
    // which are visible. Hidden widgets take no room in a layout, so the visible one gets the
    // space.
    _ring = new ProgressRing(32);
    column->addWidget(_ring, 0, Qt::AlignCenter);
    _empty = new QLabel(QStringLiteral("暂无相关订单"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(Theme::textStyle(Theme::faintText()));
    _empty->hide();
    column->addWidget(_empty, 1);
    _table = new QWidget;
    auto *table = new QVBoxLayout(_table);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(6);
    auto *note = new QLabel(QStringLiteral("*加片付费订单，底片付费订单，精修片付费订单"));
    Theme::styleLabel(note, 12, Theme::whiteAt(0.43));
    table->addWidget(note);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 4, 8, 4);
    QStringList heads{QStringLiteral("场景"), QStringLiteral("支付方式"), QStringLiteral("支付时间"),
                      QStringLiteral("交易状态"), QStringLiteral("金额"), QStringLiteral("操作")};
    if (_groupId > 0)
        heads.prepend(QStringLiteral("子项目"));
    // kOrderStretch begins with the member column. With a group there are 7 headings using entries
    // 0 to 6; without one there are 6, shifted to entries 1 to 6, so that "场景" still gets entry 1
    // as its cells do in _row.
    const int first = _groupId > 0 ? 0 : 1;
    for (int i = 0; i < heads.size(); ++i)
        header->addWidget(orderCell(heads[i], true), kOrderStretch[first + i]);
    table->addLayout(header);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    _rows = new QVBoxLayout(content);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    // The stretch stays the last item and pushes the rows to the top; _rebuild inserts in front of
    // it.
    _rows->addStretch(1);
    scroll->setWidget(content);
    table->addWidget(scroll, 1);
    _table->hide();
    column->addWidget(_table, 1);
    // A retry is a plain _load. As _loaded is still false then, it hides this view and brings the
    // ring back.
    _failed = new ReadFailedView([this] { _load(); });
    _failed->setText(QStringLiteral("订单加载失败"));
    _failed->hide();
    column->addWidget(_failed, 1);

    // The actions object is shared, so a key may belong to an order of another list; only a key
    // found here causes a redraw. _row asks isBusy again, which is how the buttons are disabled
    // and enabled. One rebuild covers all rows, hence the return at the first match.
    connect(&OrderMoneyActions::shared(), &OrderMoneyActions::busyChanged, this, [this](const QString &key) {
        for (const ProjectOrder &order : std::as_const(_orders))
            if (OrderMoneyActions::keyOf(order) == key) {
                _rebuild();
                return;
            }
    });
    // This comes last because _load touches the ring and the failed view, and its answer needs the
    // table and _rows.
    _load();
}

bool ProjectOrderListDialog::isBusy(int row) const
{
    return row >= 0 && row < _orders.size() && OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(_orders[row]));
}

void ProjectOrderListDialog::_load()
{
    // Each read takes a new number and the answer compares it with the latest. If read 2 starts
    // while read 1 is under way, the answer of 1 finds _generation at 2 and is dropped, so an
    // older list cannot overwrite a newer one.
    const int generation = ++_generation;
    // Only before the first successful read does the ring appear. A later reload, such as the one
    // after a failed write, leaves the present rows in view until its answer comes.
    if (!_loaded) {
        _ring->show();
        _failed->hide();
    }
    auto answer = [this, generation](QList<ProjectOrder> orders, const CallStatus &status) {
        if (generation != _generation)
            return;
        _loading = false;
        _ring->hide();
        if (!status.ok()) {
            // A failed read is not "no orders": the bar says why, the orders
            // read before stay, and with none the failed state offers a retry.
            ReadFailedView::showErrorBar(status);
            if (!_loaded) {
                _failed->setStatus(status);
                _failed->show();
                _empty->hide();
                _table->hide();
            }
            return;
        }
        _loaded = true;
        _failed->hide();
        // The new list and the rebuild belong together: the row widgets hold indexes into _orders,
        // so rows of the old list must not outlive this step.
        _orders = std::move(orders);
        _empty->setVisible(_orders.isEmpty());
        _table->setVisible(!_orders.isEmpty());
        _rebuild();
    };
    if (_groupId > 0)
        ProjectOrderService().getListByGroup(_groupId, this, std::move(answer));
    else
        ProjectOrderService().getListByProject(_projectId, this, std::move(answer));
}

DialogHandle ProjectOrderListDialog::open(QWidget *context, qint64 projectId, const QString &title)
{
    auto *body = new ProjectOrderListDialog(projectId);
    body->setFixedSize(kOrdersWidth, 440);
    CommonDialogOptions frame;
    frame.title = title;
    frame.maxWidth = kOrdersWidth;
    frame.maxHeight = 520;
    frame.showCloseButton = true;
    auto *dialog = new CommonDialog(body, frame);
    MyDialogOptions options;
    options.barrierDismissible = true;
    return ViewUtil::showMyDialog(context, dialog, std::move(options));
}

void ProjectOrderListDialog::_rebuild()
{
    // A refund or a withdrawal redraws the rows: the list stays where it
    // was scrolled, with the focus on the row's button where it was.
    QScrollArea *area = RebuildKeeper::areaOf(_rows->parentWidget());
    // The keeper is made while the old rows still stand and is asked to restore once the new ones
    // are in _rowWidgets; its place before the loop matters.
    const RebuildKeeper keep(area, _rowWidgets, this);
    // deleteLater puts the deletion off until control is back in the event loop, so a handler of
    // one of these rows may still be running. Until then the old rows remain in the layout, and
    // hiding them keeps them from taking up room.
    for (QWidget *row : std::as_const(_rowWidgets)) {
        row->hide();
        row->deleteLater();
    }
    _rowWidgets.clear();
    for (int i = 0; i < _orders.size(); ++i) {
        QWidget *row = _row(i);
        // The last position is the stretch, so count() - 1 puts the row just before it: with the
        // stretch alone the count is 1 and the first row goes to 0. Rows still waiting for
        // deletion come before the new ones and do not disturb their order.
        _rows->insertWidget(_rows->count() - 1, row);
        _rowWidgets.append(row);
    }
    keep.restore(area, _rowWidgets);
}

QWidget *ProjectOrderListDialog::_row(int i)
{
    const ProjectOrder &order = _orders[i];
    // The handlers keep the index, not the order. This holds because every change of _orders is
    // followed by _rebuild, and the called methods check the range again.
    QWidget *row = orderRow([this, i] { showInfo(i); });
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 10, 8, 10);
    if (_groupId > 0) {
        row->setMinimumHeight(60);
        const QString title = order.project.title;
        QLabel *member = orderCell(title);
        member->setToolTip(title);
        // With an ignored width hint the column's width follows from its stretch alone, so a long
        // title cannot push the other columns out of line with the headings. The text is cut at
        // 170 pixels and the tool tip keeps it whole; rowTexts therefore returns the cut form.
        member->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        member->setText(QFontMetrics(member->font()).elidedText(title, Qt::ElideRight, 170));
        line->addWidget(member, kOrderStretch[0]);
    }
    line->addWidget(orderCell(typeText(order.type)), kOrderStretch[1]);
    line->addWidget(orderCell(payWayText(order.payWay)), kOrderStretch[2]);
    line->addWidget(orderCell(ProjectLogDialog::timeText(order.payTime)), kOrderStretch[3]);
    line->addWidget(orderCell(statusText(order.status)), kOrderStretch[4]);
    line->addWidget(orderCell(amountText(order.amount)), kOrderStretch[5]);
    auto *actions = new QWidget;
    auto *buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(_groupId > 0 ? 10 : 6);
    const Buttons b = buttonsFor(order);
    // A busy order disables both of its buttons, so a refund cannot be pressed while a withdrawal
    // of the same order is under way, nor the other way round.
    const bool busy = isBusy(i);
    if (b.refund) {
        QPushButton *refundButton = orderButton(b.refundText, b.refundEnabled && !busy, false);
        refundButton->setObjectName(QStringLiteral("refundButton"));
        refundButton->setToolTip(b.refundTip);
        refundButton->setToolTipDuration(-1);
        connect(refundButton, &QPushButton::clicked, this, [this, i] { refund(i); });
        buttons->addWidget(refundButton);
    }
    if (b.withdraw) {
        // The last argument gives the accent colour to a withdrawal the order allows. While it is
        // busy the button is disabled as well, and the faint colour applies.
        QPushButton *withdrawButton = orderButton(b.withdrawText, b.withdrawEnabled && !busy, b.withdrawEnabled);
        withdrawButton->setObjectName(QStringLiteral("withdrawButton"));
        withdrawButton->setToolTip(b.withdrawTip);
        connect(withdrawButton, &QPushButton::clicked, this, [this, i] { withdraw(i); });
        buttons->addWidget(withdrawButton);
    }
    buttons->addStretch(1);
    line->addWidget(actions, kOrderStretch[6]);
    return row;
}

QAbstractButton *ProjectOrderListDialog::refundButton(int row) const
{
    // value() yields a null pointer for an index out of range, so a wrong row gives null here, as
    // does a row without this button.
    QWidget *w = _rowWidgets.value(row);
    return w ? w->findChild<QPushButton *>(QStringLiteral("refundButton")) : nullptr;
}

QAbstractButton *ProjectOrderListDialog::withdrawButton(int row) const
{
    QWidget *w = _rowWidgets.value(row);
    return w ? w->findChild<QPushButton *>(QStringLiteral("withdrawButton")) : nullptr;
}

QStringList ProjectOrderListDialog::rowTexts(int row) const
{
    QStringList texts;
    // The cells were added to the row's layout from left to right and became its children in that
    // order. The buttons are not labels and are left out.
    if (QWidget *w = _rowWidgets.value(row))
        for (QLabel *cell : w->findChildren<QLabel *>(QStringLiteral("orderCell")))
            texts.append(cell->text());
    return texts;
}

void ProjectOrderListDialog::showInfo(int row)
{
    if (row < 0 || row >= _orders.size())
        return;
    QPointer<ProjectOrderListDialog> self(this);
    // A copy, since a reload may replace _orders while the dialog is open. The QPointer covers the
    // other case, that this list is gone when a pay way is chosen; the choice is then ignored.
    const ProjectOrder order = _orders[row];
    _wallet = OrderInfoDialog::open(this, order, false, [self, order](qint64 payWay) {
        if (self)
            self->_withdrawWith(order, payWay);
    });
}

void ProjectOrderListDialog::refund(int row)
{
    // The button's state is not relied on, as this method is public: range, busy state and the
    // order's own condition are tested again. The range test must come before _orders[row] is
    // read.
    if (row < 0 || row >= _orders.size() || isBusy(row) || !OrderMoneyActions::canRefund(_orders[row]))
        return;
    // Permission is asked before the dialog opens and is also handed to the shared refund as a
    // function, which can ask it again when the write is due.
    if (!ordersMayMoveMoney(_projectId))
        return;
    QPointer<ProjectOrderListDialog> self(this);
    const ProjectOrder order = _orders[row];
    _wallet = RefundProjectDialog::open(this, order, [self, order] {
        if (!self)
            return;
        // The id and the project id are taken out as values, so the permission function does not
        // need this dialog and the answer finds its order by id, not by row.
        const QString id = order.id;
        const qint64 projectId = self->_projectId;
        OrderMoneyActions::shared().refund(
            order, self, [self, id](bool ok) { self->_applied(id, ok, [](ProjectOrder &o) { o.status = 4; }); },
            [projectId] { return ordersMayMoveMoney(projectId); });
    });
}

void ProjectOrderListDialog::withdraw(int row)
{
    if (row < 0 || row >= _orders.size() || isBusy(row) || !OrderMoneyActions::canWithdraw(_orders[row]))
        return;
    if (!ordersMayMoveMoney(_projectId))
        return;
    QPointer<ProjectOrderListDialog> self(this);
    const ProjectOrder order = _orders[row];
    _wallet = WithdrawDialog::open(this, order, [self, order](qint64 payWay) {
        if (self)
            self->_withdrawWith(order, payWay);
    });
}

// Reached from the withdrawal dialog and from the order info dialog, each with the pay way chosen
// there. The status of the order changes only in the answer, through _applied.
void ProjectOrderListDialog::_withdrawWith(const ProjectOrder &order, qint64 payWay)
{
    const QString id = order.id;
    const qint64 projectId = _projectId;
    OrderMoneyActions::shared().withdraw(
        order, payWay, this, [this, id](bool ok) { _applied(id, ok, [](ProjectOrder &o) { o.statusWithdraw = 1; }); },
        [projectId] { return ordersMayMoveMoney(projectId); });
}

void ProjectOrderListDialog::_applied(const QString &id, bool ok, const std::function<void(ProjectOrder &)> &change)
{
    if (!ok) {
        // The write may have been applied though no yes came: show what the
        // backend holds.
        _load();
        return;
    }
    // The order is looked up by id because its row may have moved since the press. If a reload has
    // dropped it, nothing is changed and the rows are merely drawn again.
    for (ProjectOrder &o : _orders)
        if (o.id == id) {
            change(o);
            break;
        }
    _rebuild();
}

} // namespace vantrel
