#include "page/project/project_orders_dialog.h"

#include "controller/main/main_controller.h"
#include "controller/project/project_detail_controller.h"
#include "main/event_bus.h"
#include "main/events.h"
#include "page/dashboard/screen_placeholder.h"
#include "page/project/project_log_dialog.h"
#include "service/project_order_service.h"
#include "utils/setting_text.h"
#include "widget/common_dialog.h"
#include "widget/progress_ring.h"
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

constexpr int kOrdersWidth = 760;
// Relative widths of the columns: time and actions twice the others.
constexpr int kOrderStretch[] = {1, 1, 2, 1, 1, 2};

// A row that reports a click on itself (not on its buttons).
class OrderRow : public QWidget
{
public:
    explicit OrderRow(std::function<void()> onClick) : _onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("orderRow"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#orderRow { border-bottom: 1px solid rgba(255,255,255,20); }"
                                     " #orderRow:hover { background: rgba(255,255,255,12); }"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onClick();
    }

private:
    std::function<void()> _onClick;
};

QLabel *orderCell(const QString &text, bool header = false)
{
    auto *label = new QLabel(text);
    label->setFont(Theme::font(13));
    label->setStyleSheet(header ? QStringLiteral("color: rgba(255,255,255,128);") : QString());
    label->setObjectName(QStringLiteral("orderCell"));
    return label;
}

QPushButton *orderButton(const QString &text, bool enabled, bool accent)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setEnabled(enabled);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(13));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; color: %1; }"
                                         " QPushButton:disabled { color: rgba(255,255,255,90); }")
                              .arg(accent ? Theme::accent().name() : QStringLiteral("white")));
    return button;
}

// The open project page's test, else the signed-in user's.
bool ordersMayMoveMoney(qint64 projectId)
{
    if (const ProjectDetailController *controller = ProjectDetailController::find(projectId))
        return controller->requirePermission(PermissionKeys::manageWallet);
    const MainController *main = MainController::find();
    if (main && main->hasPermission(PermissionKeys::manageWallet))
        return true;
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
    return false;
}

} // namespace

ProjectOrderListDialog::Buttons ProjectOrderListDialog::buttonsFor(const ProjectOrder &order)
{
    Buttons b;
    b.refund = order.subMchid.has_value() || order.statusWithdraw == 0;
    if (order.status == 3 || order.status == 4) {
        b.refundText = order.status == 3 ? QStringLiteral("已部分退款") : QStringLiteral("已退款");
        b.refundEnabled = false;
    } else {
        b.refundText = QStringLiteral("退款");
        b.refundEnabled = true;
    }
    b.withdraw = order.status < 3;
    if (order.statusWithdraw == 0) {
        b.withdrawText = QStringLiteral("提现");
        b.withdrawEnabled = true;
    } else if (!order.subMchid) {
        b.withdrawText = QStringLiteral("已提现");
        b.withdrawTip = QStringLiteral("已提现到临时账户");
    } else {
        b.withdrawText = QStringLiteral("已自动提现");
        b.withdrawTip = QStringLiteral("已提现到独立账户");
    }
    return b;
}

QString ProjectOrderListDialog::amountText(qint64 cents)
{
    return QStringLiteral("￥") + SettingText::yuan(cents);
}

QString ProjectOrderListDialog::typeText(qint64 type)
{
    static const char *const texts[] = {"加片", "底片下载", "精修片下载"};
    return type >= 1 && type <= 3 ? QString::fromUtf8(texts[type - 1]) : QString();
}

QString ProjectOrderListDialog::payWayText(qint64 payWay)
{
    return payWay == 1 ? QStringLiteral("微信") : payWay == 2 ? QStringLiteral("支付宝") : QString();
}

QString ProjectOrderListDialog::statusText(qint64 status)
{
    static const char *const texts[] = {"待支付", "已支付", "已申请退款", "已部分退款", "已退款"};
    return status >= 0 && status <= 4 ? QString::fromUtf8(texts[status]) : QString();
}

ProjectOrderListDialog::ProjectOrderListDialog(qint64 projectId, QWidget *parent) : QWidget(parent), _projectId(projectId)
{
    setObjectName(QStringLiteral("projectOrderListDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(8);
    _ring = new ProgressRing(32);
    column->addWidget(_ring, 0, Qt::AlignCenter);
    _empty = new QLabel(QStringLiteral("暂无相关订单"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128);"));
    _empty->hide();
    column->addWidget(_empty, 1);
    _table = new QWidget;
    auto *table = new QVBoxLayout(_table);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(6);
    auto *note = new QLabel(QStringLiteral("*加片付费订单，底片付费订单，精修片付费订单"));
    note->setFont(Theme::font(12));
    note->setStyleSheet(QStringLiteral("color: rgba(255,255,255,110);"));
    table->addWidget(note);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 4, 8, 4);
    const QStringList heads{QStringLiteral("场景"), QStringLiteral("支付方式"), QStringLiteral("支付时间"),
                            QStringLiteral("交易状态"), QStringLiteral("金额"), QStringLiteral("操作")};
    for (int i = 0; i < heads.size(); ++i)
        header->addWidget(orderCell(heads[i], true), kOrderStretch[i]);
    table->addLayout(header);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    _rows = new QVBoxLayout(content);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    _rows->addStretch(1);
    scroll->setWidget(content);
    table->addWidget(scroll, 1);
    _table->hide();
    column->addWidget(_table, 1);

    ProjectOrderService().getListByProject(_projectId, this, [this](QList<ProjectOrder> orders, const CallStatus &) {
        _loading = false;
        _ring->hide();
        _orders = std::move(orders);
        _empty->setVisible(_orders.isEmpty());
        _table->setVisible(!_orders.isEmpty());
        _rebuild();
    });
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
    for (QWidget *row : std::as_const(_rowWidgets)) {
        row->hide();
        row->deleteLater();
    }
    _rowWidgets.clear();
    for (int i = 0; i < _orders.size(); ++i) {
        QWidget *row = _row(i);
        _rows->insertWidget(_rows->count() - 1, row);
        _rowWidgets.append(row);
    }
}

QWidget *ProjectOrderListDialog::_row(int i)
{
    const ProjectOrder &order = _orders[i];
    auto *row = new OrderRow([this, i] { showInfo(i); });
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 10, 8, 10);
    line->addWidget(orderCell(typeText(order.type)), kOrderStretch[0]);
    line->addWidget(orderCell(payWayText(order.payWay)), kOrderStretch[1]);
    line->addWidget(orderCell(ProjectLogDialog::timeText(order.payTime)), kOrderStretch[2]);
    line->addWidget(orderCell(statusText(order.status)), kOrderStretch[3]);
    line->addWidget(orderCell(amountText(order.amount)), kOrderStretch[4]);
    auto *actions = new QWidget;
    auto *buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    const Buttons b = buttonsFor(order);
    const bool busy = _busy.contains(i);
    if (b.refund) {
        QPushButton *refundButton = orderButton(b.refundText, b.refundEnabled && !busy, false);
        refundButton->setObjectName(QStringLiteral("refundButton"));
        connect(refundButton, &QPushButton::clicked, this, [this, i] { refund(i); });
        buttons->addWidget(refundButton);
    }
    if (b.withdraw) {
        QPushButton *withdrawButton = orderButton(b.withdrawText, b.withdrawEnabled && !busy, b.withdrawEnabled);
        withdrawButton->setObjectName(QStringLiteral("withdrawButton"));
        withdrawButton->setToolTip(b.withdrawTip);
        connect(withdrawButton, &QPushButton::clicked, this, [this, i] { withdraw(i); });
        buttons->addWidget(withdrawButton);
    }
    buttons->addStretch(1);
    line->addWidget(actions, kOrderStretch[5]);
    return row;
}

QAbstractButton *ProjectOrderListDialog::refundButton(int row) const
{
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
    if (QWidget *w = _rowWidgets.value(row))
        for (QLabel *cell : w->findChildren<QLabel *>(QStringLiteral("orderCell")))
            texts.append(cell->text());
    return texts;
}

void ProjectOrderListDialog::showInfo(int row)
{
    if (row < 0 || row >= _orders.size() || _busy.contains(row))
        return;
    QPointer<ProjectOrderListDialog> self(this);
    _wallet = ScreenPlaceholder::open(this, QStringLiteral("订单详情"), [self, row](const QVariant &payWay) {
        if (self && payWay.isValid())
            self->_withdrawWith(row, payWay.toLongLong());
    });
}

void ProjectOrderListDialog::refund(int row)
{
    if (row < 0 || row >= _orders.size() || _busy.contains(row) || !buttonsFor(_orders[row]).refundEnabled)
        return;
    if (!ordersMayMoveMoney(_projectId))
        return;
    QPointer<ProjectOrderListDialog> self(this);
    _wallet = ScreenPlaceholder::open(this, QStringLiteral("确认将该订单退款吗？"), [self, row](const QVariant &confirmed) {
        if (!self || !confirmed.toBool() || self->_busy.contains(row))
            return;
        self->_busy.insert(row);
        self->_rebuild();
        const DialogHandle loading = ViewUtil::showLoading();
        const QString id = self->_orders[row].id;
        ProjectOrderService().refund(id, self, [self, row, id, loading](bool ok, const CallStatus &) {
            ViewUtil::hideLoading(loading);
            self->_busy.remove(row);
            if (ok && row < self->_orders.size() && self->_orders[row].id == id) {
                bus().emitEvent(Events::photogUpdated);
                self->_orders[row].status = 4;
                ViewUtil::showGlobalInfoBar(QStringLiteral("已发起退款"), QStringLiteral("款项将在2小时内原路退回"),
                                            InfoBarSeverity::success);
            }
            self->_rebuild();
        });
    });
}

void ProjectOrderListDialog::withdraw(int row)
{
    if (row < 0 || row >= _orders.size() || _busy.contains(row) || !buttonsFor(_orders[row]).withdrawEnabled)
        return;
    if (!ordersMayMoveMoney(_projectId))
        return;
    QPointer<ProjectOrderListDialog> self(this);
    _wallet = ScreenPlaceholder::open(this, QStringLiteral("提现"), [self, row](const QVariant &payWay) {
        if (self && payWay.isValid())
            self->_withdrawWith(row, payWay.toLongLong());
    });
}

void ProjectOrderListDialog::_withdrawWith(int row, qint64 payWay)
{
    if (row < 0 || row >= _orders.size() || _busy.contains(row) || _orders[row].statusWithdraw != 0)
        return;
    if (!ordersMayMoveMoney(_projectId))
        return;
    _busy.insert(row);
    _rebuild();
    const DialogHandle loading = ViewUtil::showLoading();
    const QString id = _orders[row].id;
    ProjectOrderService().withdraw(id, payWay, this, [this, row, id, loading](bool ok, const CallStatus &) {
        ViewUtil::hideLoading(loading);
        _busy.remove(row);
        if (ok && row < _orders.size() && _orders[row].id == id) {
            bus().emitEvent(Events::photogUpdated);
            _orders[row].statusWithdraw = 1;
            ViewUtil::showGlobalInfoBar(QStringLiteral("提现成功"), QStringLiteral("款项将在24小时内到账"),
                                        InfoBarSeverity::success);
        }
        _rebuild();
    });
}

} // namespace vantrel
