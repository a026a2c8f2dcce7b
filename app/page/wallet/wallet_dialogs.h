#pragma once

#include "model/photog.h"
#include "model/project.h"
#include "model/project_order.h"
#include "model/reservation.h"
#include "widget/dialog_handle.h"

#include <QString>

#include <functional>
#include <memory>

class QHBoxLayout;
class QImage;
class QWidget;

namespace vantrel {

// The wallet's dialogs. None of them writes: each answers its caller,
// which sends the withdrawal, refund or binding through OrderMoneyActions
// or WalletController.

// "订单详情" of one project order; `onWithdraw` gets the pay way that the
// withdrawal dialog confirmed.
class OrderInfoDialog
{
public:
    static DialogHandle open(QWidget *context, const ProjectOrder &order, bool showProject,
                             std::function<void(qint64 payWay)> onWithdraw);
    // What "项目详情" opens for the order's project; set by the project page.
    static std::function<void(const Project &project)> &projectScreen();

    static QString typeText(qint64 type);
    static QString payWayText(qint64 payWay);
    static QString statusText(qint64 status);
    static QString withdrawText(const ProjectOrder &order);
    // "2024-05-01 09:05", local time.
    static QString payTimeText(qint64 ms);
    // The staff member's, else the studio account's: nickname（mobile）.
    static QString photographerText(const ProjectOrder &order, const Photog *studio);
    // The ten lines that "复制信息" copies.
    static QString copyText(const ProjectOrder &order, const Photog *studio);

private:
    // The parts of the dialog: the project's title with "项目详情", the packs
    // bought with "查看", and "复制信息"/"立即提现".
    static QHBoxLayout *_projectHead(QWidget *body, const ProjectOrder &order);
    static QWidget *_packsValue(QWidget *body, const ProjectOrder &order);
    static QHBoxLayout *_buttons(QWidget *body, const ProjectOrder &order, const Photog *studio,
                                 const std::shared_ptr<DialogHandle> &handle);
};

// Chooses the payout of one paid order: Alipay, once the backend says it
// is possible; answers 2 after the confirmation.
class WithdrawDialog
{
public:
    static DialogHandle open(QWidget *context, const ProjectOrder &order, std::function<void(qint64 payWay)> onPayWay);
    // The pay-way item's tooltip for a pre-check answer ("" when able).
    static QString unavailableTip(const std::optional<Json> &preview);
    static bool isAble(const std::optional<Json> &preview);
    // The answer reads as a pre-check: "ali" an object with a boolean
    // "able" (and a text "msg", if any); anything else fails the read.
    static bool isReadable(const std::optional<Json> &preview);
};

class RefundProjectDialog
{
public:
    static DialogHandle open(QWidget *context, const ProjectOrder &order, std::function<void()> onConfirmed);
};

// `onRefund` gets whether the plan made from the reservation goes too.
class RefundReservationDialog
{
public:
    static DialogHandle open(QWidget *context, const Reservation &reservation, std::function<void(bool force)> onRefund);
    static QString payStatusText(qint64 payStatus);
};

// "绑定支付宝账户": hands the account and the name as typed to `onBind`
// and stays, its "确定" disabled, until `finished` is called: with true it
// closes, with false it stays as typed (a refusal, a failure, a save that
// did not arrive) and "确定" can be pressed again.
class BindAlipayAccountDialog
{
public:
    using Finished = std::function<void(bool close)>;
    static DialogHandle open(QWidget *context,
                             std::function<void(const QString &account, const QString &name, Finished finished)> onBind);
};

// "绑定微信收款账户": the code that the studio scans.
class BindAccountDialog
{
public:
    static DialogHandle open(QWidget *context);
    // The picture of a "data:" text of valid Base64 after its first ",";
    // a null image otherwise.
    static QImage decodeCode(const QString &dataUrl);
};

} // namespace vantrel
