/*
 * Sends withdrawals and refunds and works out which of their buttons show, are enabled and carry a
 * tooltip. The three write methods take one path: test the order's state, claim its key in _begin,
 * build the ending with _finisher, then call a service whose callback runs that ending. _busy
 * joins both ends, since a key claimed at the start is released only by the callback. The
 * constructor is private, so all views share that set through shared().
 */
#include "controller/wallet/order_money_actions.h"

#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/project_order.h"
#include "model/reservation.h"
#include "service/project_order_service.h"
#include "service/reservation_service.h"
#include "widget/done_bar.h"
#include "widget/view_util.h"

#include <QCoreApplication>
#include <QPointer>

namespace vantrel {

OrderMoneyActions::OrderMoneyActions(QObject *parent) : QObject(parent) {}

OrderMoneyActions &OrderMoneyActions::shared()
{
    // The application object owns the instance and deletes it; the QPointer then turns null
    // instead of dangling, and a later call makes a new one.
    static QPointer<OrderMoneyActions> instance;
    if (!instance)
        instance = new OrderMoneyActions(QCoreApplication::instance());
    return *instance;
}

OrderMoneyActions::Buttons OrderMoneyActions::buttonsFor(const ProjectOrder &order)
{
    Buttons b;
    // An order with a subMchid keeps its refund button after withdrawal; one without loses it once
    // statusWithdraw leaves 0.
    b.refund = order.subMchid.has_value() || order.statusWithdraw == 0;
    if (order.status == 3 || order.status == 4) {
        b.refundText = order.status == 3 ? QStringLiteral("已部分退款") : QStringLiteral("已退款");
    } else {
        b.refundText = QStringLiteral("退款");
        b.refundEnabled = canRefund(order);
    }
    // Money moves only for a paid order: a dimmed button says why.
    const QString why = order.status == 0   ? QStringLiteral("订单尚未支付")
                        : order.status == 2 ? QStringLiteral("退款申请处理中")
                                            : QString();
    // Statuses 0 to 2 show the withdraw button. From 3 on it is hidden, though its text is still
    // filled in below.
    b.withdraw = order.status < 3;
    if (order.statusWithdraw == 0) {
        b.withdrawText = QStringLiteral("提现");
        b.withdrawEnabled = canWithdraw(order);
        if (!b.withdrawEnabled && !why.isEmpty())
            b.withdrawTip = why + QStringLiteral("，不能提现");
    } else if (!order.subMchid) {
        b.withdrawText = QStringLiteral("已提现");
        b.withdrawTip = QStringLiteral("已提现到临时账户");
    } else {
        b.withdrawText = QStringLiteral("已自动提现");
        b.withdrawTip = QStringLiteral("已提现到独立账户");
    }
    // Only statuses 0 and 2 set a reason. With status 2 and statusWithdraw 0 both buttons show
    // dimmed, with the tips "退款申请处理中，不能提现" and "退款申请处理中，不能退款".
    if (b.refund && !b.refundEnabled && !why.isEmpty())
        b.refundTip = why + QStringLiteral("，不能退款");
    return b;
}

bool OrderMoneyActions::canWithdraw(const ProjectOrder &order)
{
    return order.status == 1 && order.statusWithdraw == 0;
}

bool OrderMoneyActions::canRefund(const ProjectOrder &order)
{
    // A temporary-account order that was paid out cannot be refunded.
    return order.status == 1 && (order.subMchid.has_value() || order.statusWithdraw == 0);
}

bool OrderMoneyActions::canRefund(const Reservation &reservation)
{
    return reservation.payStatus == 1 || reservation.payStatus == 2;
}

bool OrderMoneyActions::mayMoveMoney()
{
    // Without a main controller the answer is no. A refusal also shows the bar, so this is meant
    // for the moment of a press, not for quietly enabling buttons.
    const MainController *main = MainController::find();
    if (main && main->hasPermission(PermissionKeys::manageWallet))
        return true;
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
    return false;
}

QString OrderMoneyActions::keyOf(const ProjectOrder &order)
{
    // The prefix keeps an order and a reservation with the same number apart in _busy: "order-15"
    // and "reservation-15".
    return QStringLiteral("order-") + order.id;
}

QString OrderMoneyActions::keyOf(const Reservation &reservation)
{
    return QStringLiteral("reservation-") + QString::number(reservation.id);
}

bool OrderMoneyActions::_begin(const QString &key, const Allowed &allowed)
{
    // The busy test comes first, so a repeated press brings up no permission message. A caller's
    // own test replaces mayMoveMoney entirely.
    if (_busy.contains(key) || !(allowed ? allowed() : mayMoveMoney()))
        return false;
    // Inserted before the signal, so a listener that asks isBusy already gets true.
    _busy.insert(key);
    emit busyChanged(key);
    return true;
}

OrderMoneyActions::Finish OrderMoneyActions::_finisher(const QString &key, QObject *context,
                                                      std::function<void(bool)> done, QString successTitle,
                                                      QString successText)
{
    // The asking view may be destroyed while the write is under way. Then, or with a null context,
    // done is skipped but the key is still freed.
    QPointer<QObject> target(context);
    return [this, key, target, done = std::move(done), successTitle = std::move(successTitle),
            successText = std::move(successText)](WriteEnding ending) {
        // Every ending but Done was told by the runner; the caller reloads what it shows.
        DoneBar::tell(ending, successTitle, successText);
        // Removed before busyChanged and done run, so both find the order free and done may start
        // another write on it.
        _busy.remove(key);
        emit busyChanged(key);
        if (target && done)
            done(ending == WriteEnding::Done);
    };
}

bool OrderMoneyActions::withdraw(const ProjectOrder &order, qint64 payWay, QObject *context,
                                 std::function<void(bool ok)> done, const Allowed &allowed)
{
    if (!canWithdraw(order))
        return false;
    const QString key = keyOf(order);
    if (!_begin(key, allowed))
        return false;
    // From a successful _begin on, finish must run once the write ends; a path that returned
    // without it would leave the order busy.
    auto finish = _finisher(key, context, std::move(done), QStringLiteral("提现成功"),
                            QStringLiteral("款项将在24小时内到账"));
    ProjectOrderService().withdraw(order.id, payWay, this,
                                   [finish](const Written<NoData> &written) { finish(written.ending); });
    // True means the request was sent, not that it succeeded; the outcome comes through done.
    return true;
}

bool OrderMoneyActions::refund(const ProjectOrder &order, QObject *context, std::function<void(bool ok)> done,
                               const Allowed &allowed)
{
    if (!canRefund(order))
        return false;
    const QString key = keyOf(order);
    if (!_begin(key, allowed))
        return false;
    auto finish = _finisher(key, context, std::move(done), QStringLiteral("已发起退款"),
                            QStringLiteral("款项将在2小时内原路退回"));
    ProjectOrderService().refund(order.id, this, [finish](const Written<NoData> &written) { finish(written.ending); });
    return true;
}

bool OrderMoneyActions::refund(const Reservation &reservation, bool force, QObject *context,
                               std::function<void(bool ok)> done, const Allowed &allowed)
{
    if (!canRefund(reservation))
        return false;
    const QString key = keyOf(reservation);
    if (!_begin(key, allowed))
        return false;
    auto finish = _finisher(key, context, std::move(done), QStringLiteral("已发起退款"),
                            QStringLiteral("款项将在2小时内原路退回"));
    // Besides the id, the service is told whether the reservation has a plan, on which the
    // "planUpdated" announcement depends.
    ReservationService().refund(reservation.id, force, reservation.plan.has_value(), this,
                                [finish](const Written<NoData> &written) { finish(written.ending); });
    return true;
}

} // namespace vantrel
