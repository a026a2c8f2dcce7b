#pragma once

#include "controller/wallet/order_money_actions.h"
#include "model/project_order.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <functional>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;

// The orders of one project, titled with the project: scene, pay way,
// time, state and amount, with refunds and withdrawals. Money moves once a
// press: a row's buttons stay disabled until its answer, and the row
// changes only after a true one.
class ProjectOrderListDialog : public QWidget
{
    Q_OBJECT
public:
    // What the "操作" column of an order holds.
    using Buttons = OrderMoneyActions::Buttons;

    ProjectOrderListDialog(qint64 projectId, QWidget *parent = nullptr);

    // Opens it; a click beside it or Esc closes it.
    static DialogHandle open(QWidget *context, qint64 projectId, const QString &title);

    static Buttons buttonsFor(const ProjectOrder &order);
    // "￥19.9" for 1990 cents, "￥20" for 2000.
    static QString amountText(qint64 cents);
    static QString typeText(qint64 type);
    static QString payWayText(qint64 payWay);
    static QString statusText(qint64 status);

    const QList<ProjectOrder> &orders() const { return _orders; }
    bool isLoading() const { return _loading; }
    // A money write of the row's order is on its way (from here or elsewhere).
    bool isBusy(int row) const;
    QLabel *emptyText() const { return _empty; }
    // Shown in place of the table when the orders could not be read.
    ReadFailedView *failedView() const { return _failed; }
    QAbstractButton *refundButton(int row) const;
    QAbstractButton *withdrawButton(int row) const;
    // The texts of a row's cells, left to right.
    QStringList rowTexts(int row) const;
    // The wallet dialog this dialog opened last (tests answer through it).
    DialogHandle lastWalletDialog() const { return _wallet; }

    void showInfo(int row);
    void refund(int row);
    void withdraw(int row);

protected:
    // The orders of every member of a group, with the member's title first.
    struct OfGroup
    {
        qint64 groupId = 0;
    };
    ProjectOrderListDialog(OfGroup group, QWidget *parent = nullptr);

private:
    void _build();
    void _load();
    void _withdrawWith(const ProjectOrder &order, qint64 payWay);
    // After a write's answer: the change on a yes, a reload otherwise.
    void _applied(const QString &id, bool ok, const std::function<void(ProjectOrder &)> &change);
    void _rebuild();
    QWidget *_row(int row);

    qint64 _projectId = 0;
    qint64 _groupId = 0; // above 0: the orders of the group's members
    QList<ProjectOrder> _orders;
    bool _loading = true;
    bool _loaded = false; // a read has answered the orders
    int _generation = 0;
    QLabel *_empty = nullptr;
    QWidget *_ring = nullptr;
    QWidget *_table = nullptr;
    ReadFailedView *_failed = nullptr;
    QVBoxLayout *_rows = nullptr;
    QList<QWidget *> _rowWidgets;
    DialogHandle _wallet;
};

// "相关订单" of a group: the orders of all its members in one list.
class GroupOrderListDialog : public ProjectOrderListDialog
{
    Q_OBJECT
public:
    explicit GroupOrderListDialog(qint64 groupId, QWidget *parent = nullptr);
    // Esc closes it, a click beside it does not.
    static DialogHandle open(QWidget *context, qint64 groupId);
};

} // namespace vantrel
