#pragma once

#include "model/plan.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// Reads of the studio's shooting plans. Days are the epoch ms of their local
// midnight; "optionStatus" 0 all plans, 1 those the member is in charge of,
// 2 those the member takes part in; "searchType" 1 by name, 2 by number.
class PlanService : public BaseService
{
public:
    void getInfo(qint64 id, QObject *context, Done<std::optional<Plan>> done) const;
    void findByProject(qint64 projectId, QObject *context, Done<std::optional<Plan>> done) const;
    // Every plan of the day.
    void getPlanListByDay(qint64 day, QObject *context, Done<QList<Plan>> done) const;
    void getPlanListByCustomer(qint64 customerId, QObject *context, Done<QList<Plan>> done) const;
    void getPlanListBySearch(qint64 optionStatus, qint64 offset, const QString &keyword, qint64 searchType,
                             QObject *context, Done<QList<Plan>> done) const;
    // The plans without a shooting time.
    void getPlanListByPending(qint64 optionStatus, qint64 offset, const QString &keyword, qint64 searchType,
                              QObject *context, Done<QList<Plan>> done) const;
    void getPlanListByStatus(qint64 status, qint64 optionStatus, qint64 offset, qint64 limit, QObject *context,
                             Done<QList<Plan>> done) const;
    // The answer's object as it came ("total", "totalToday"); empty without data.
    void getPlanCountByCustomer(qint64 customerId, QObject *context, Done<Json> done) const;
    // The data whatever the code; 0 without data.
    void getCountByPending(QObject *context, Done<qint64> done) const;
};

} // namespace vantrel
