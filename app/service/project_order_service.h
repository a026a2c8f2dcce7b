#pragma once

#include "model/json.h"
#include "model/project_order.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The customers' payments on projects: the wallet's lists, the orders of a
// project or a group, today's income, withdrawal and refund.
class ProjectOrderService : public BaseService
{
public:
    // The wallet pane's filters, each sent only when given.
    struct Filter
    {
        std::optional<qint64> statusWithdraw;
        std::optional<qint64> startTime;
        std::optional<qint64> endTime;
    };

    // The object with "total" and "list" (the orders, read by the caller);
    // {"total": 0, "list": []} when the call gives nothing.
    void getList(qint64 pageNum, qint64 size, const Filter &filter, QObject *context, Done<Json> done) const;
    // `getList` of one page of `size` for an export: the whole answer, read on
    // the caller's worker without a copy; null when the call failed.
    void getExportList(qint64 size, const Filter &filter, QObject *context, Done<SharedAnswer> done) const;
    void getListByProject(qint64 pid, QObject *context, Done<QList<ProjectOrder>> done) const;
    void getListByGroup(qint64 pgid, QObject *context, Done<QList<ProjectOrder>> done) const;
    // Today's income in cents; the backend sends it as a numeric text.
    void sumToday(QObject *context, Done<qint64> done) const;
    // The withdrawal pre-check; no value when the call fails.
    void preWithdraw(const QString &orderId, QObject *context, Done<std::optional<Json>> done) const;
    // Money writes (write.h), announcing "photogUpdated" (the balances and
    // today's income) once they have ended. Bar "提现失败：".
    void withdraw(const QString &orderId, qint64 payWay, QObject *context, WriteDone<> done) const;
    // Bar "退款失败：".
    void refund(const QString &orderId, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
