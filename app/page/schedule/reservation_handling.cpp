#include "page/schedule/reservation_views.h"

#include "page/schedule/reservation_parts.h"

#include "controller/schedule/reservation_writes.h"
#include "page/wallet/wallet_order_panes.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/plan_list_dialogs.h"
#include "page/wallet/wallet_dialogs.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "widget/view_util.h"


namespace vantrel {

// --- handling ---

bool ReservationHandling::isBusy(qint64 id)
{
    return ReservationWrites::isBusy(id);
}

std::pair<QString, QString> ReservationHandling::rejectQuestion(qint64 payStatus)
{
    if (payStatus == 2)
        return {QStringLiteral("客户已支付全款，确定拒绝该预约吗？"), QStringLiteral("拒绝后，款项将原路退还")};
    if (payStatus == 1)
        return {QStringLiteral("客户已支付定金，确定拒绝该预约吗？"), QStringLiteral("拒绝后，定金将原路退还")};
    return {QStringLiteral("确定拒绝该预约吗？"), QStringLiteral("你是否确定不接受该预约")};
}

QString ReservationHandling::copyText(const Reservation &r)
{
    return QStringList{QStringLiteral("客户姓名：") + r.name, QStringLiteral("联系电话：") + r.mobile,
                       QStringLiteral("套系：") + (r.combo ? r.combo->title : QString()),
                       QStringLiteral("服务时间：") + r.timeFormat(),
                       QStringLiteral("备注：") + r.remark.value_or(QString())}
        .join(QLatin1Char('\n'));
}

void ReservationHandling::send(qint64 id, qint64 status, std::function<QWidget *()> editorContext,
                               std::function<void(bool)> done)
{
    if (ReservationWrites::isBusy(id))
        return;
    ReservationWrites::handle(id, status, [id, status, editorContext, done](WriteEnding ending) {
        const auto finish = [status, ending, done] {
            // The success text only for an answer that said so; a settled
            // one has been told by the write.
            if (ending == WriteEnding::Done)
                ViewUtil::showGlobalInfoBar(status == 1 ? QStringLiteral("已接受") : QStringLiteral("已拒绝"), {},
                                            InfoBarSeverity::success);
            if (done)
                done(true);
        };
        if (!carriedOut(ending)) {
            // The write has told it, and the lists read the booking again.
            if (done)
                done(false);
            return;
        }
        QWidget *where = status == 1 && editorContext && planAllowed(PermissionKeys::managePlan) ? editorContext() : nullptr;
        if (!where)
            return finish();
        PlanEditDialog::Opening opening;
        opening.reservationId = id;
        const DialogHandle editor = PlanEditDialog::open(where, opening);
        if (!editor.isOpen())
            return finish();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(editor.host, &OverlayHost::closed, editor.host,
                                       [id, editor, connection, finish](int handle, const QVariant &) {
            if (handle != editor.id)
                return;
            QObject::disconnect(*connection);
            // The plan made from it shows on the booking.
            bus().emitEvent(Events::reservationHandled, id);
            finish();
        });
    });
}

void ReservationHandling::accept(QWidget *context, const Reservation &reservation,
                                 std::function<void()> confirmed, std::function<QWidget *()> editorContext,
                                 std::function<void(bool)> done)
{
    if (!planAllowed(PermissionKeys::viewReservation))
        return resvRefuse();
    if (isBusy(reservation.id))
        return;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("你是否确定接受该预约");
    options.confirmText = planAllowed(PermissionKeys::managePlan) ? QStringLiteral("确定并创建计划") : QStringLiteral("确定");
    const qint64 id = reservation.id;
    options.callback = [id, confirmed, editorContext, done] {
        send(id, 1, editorContext, done);
        if (confirmed)
            confirmed();
    };
    ViewUtil::showConfirmDialog(context, QStringLiteral("确定接受该预约吗？"), std::move(options));
}

void ReservationHandling::reject(QWidget *context, const Reservation &reservation,
                                 std::function<void()> confirmed, std::function<void(bool)> done)
{
    if (!planAllowed(PermissionKeys::viewReservation))
        return resvRefuse();
    if (isBusy(reservation.id))
        return;
    const auto [title, content] = rejectQuestion(reservation.payStatus);
    ConfirmDialogOptions options;
    options.content = content;
    const qint64 id = reservation.id;
    options.callback = [id, confirmed, done] {
        send(id, 2, {}, done);
        if (confirmed)
            confirmed();
    };
    ViewUtil::showConfirmDialog(context, title, std::move(options));
}

} // namespace vantrel
