#pragma once

#include "service/call_status.h"
#include "service/write.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace vantrel {

class ProjectOrder;
class Reservation;

// Sends every withdrawal and refund of the application, from whichever
// list or dialog asks. One money write per order is in flight at a time:
// a press while one is on its way (a double press, the same order in the
// wallet, a project's list and its detail dialog, the loading dialog closed
// with Esc) is ignored. The permission "manageWallet" is tested before each
// write. The writes are declared in their services: the runner shows the
// wait, tells a refusal ("提现失败：", "退款失败：") or an unknown outcome,
// and announces "photogUpdated" (and "planUpdated" for a reservation with a
// plan) once the write has ended, so the balances beside the lists read
// again. On a yes the success bar shows and `done` gets true; on any other
// ending `done` gets false and the caller reloads what it shows. The order
// stays busy until its caller has heard the ending.
class OrderMoneyActions : public QObject
{
    Q_OBJECT
public:
    // What the "操作" column of a project order holds. Withdrawal and
    // refund act only on a paid order (status 1).
    struct Buttons
    {
        bool refund = false;
        QString refundText;
        bool refundEnabled = false;
        // Why a button is dimmed, for its tooltip.
        QString refundTip;
        bool withdraw = false;
        QString withdrawText;
        bool withdrawEnabled = false;
        QString withdrawTip;
    };

    static OrderMoneyActions &shared();

    static Buttons buttonsFor(const ProjectOrder &order);
    static bool canWithdraw(const ProjectOrder &order);
    static bool canRefund(const ProjectOrder &order);
    static bool canRefund(const Reservation &reservation);
    // "manageWallet", else the bar "抱歉：" on the global context.
    static bool mayMoveMoney();

    // The busy keys of orders: "order-" + id, "reservation-" + id.
    static QString keyOf(const ProjectOrder &order);
    static QString keyOf(const Reservation &reservation);
    bool isBusy(const QString &key) const { return _busy.contains(key); }

    // The permission test of a write: mayMoveMoney unless the caller has
    // its own (a project page tests its own member's keys).
    using Allowed = std::function<bool()>;

    // Each answers false when the press was ignored (nothing sent; `done`
    // is not called). `done` runs only while `context` lives.
    bool withdraw(const ProjectOrder &order, qint64 payWay, QObject *context, std::function<void(bool ok)> done,
                  const Allowed &allowed = {});
    bool refund(const ProjectOrder &order, QObject *context, std::function<void(bool ok)> done,
                const Allowed &allowed = {});
    bool refund(const Reservation &reservation, bool force, QObject *context, std::function<void(bool ok)> done,
                const Allowed &allowed = {});

signals:
    // An order became busy or free.
    void busyChanged(const QString &key);

private:
    explicit OrderMoneyActions(QObject *parent);
    bool _begin(const QString &key, const Allowed &allowed);
    using Finish = std::function<void(WriteEnding ending)>;
    // Frees the order and tells the caller; the success bar for Done.
    Finish _finisher(const QString &key, QObject *context, std::function<void(bool)> done, QString successTitle,
                     QString successText);

    QSet<QString> _busy;
};

} // namespace vantrel
