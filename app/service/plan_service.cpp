/*
 * Sends the plan reads as queries under "/plan" and passes each answer to `done` through the
 * ServiceRules rule that fits its shape: one record, a list, a raw object or a number. Nothing is
 * kept between calls, so they can be made in any order. The search and the pending list share one
 * query builder and differ only in path and limit.
 */
#include "service/plan_service.h"

#include "model/json_writer.h"
#include "service/answer_reader.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// Sent as the limit of a search; callers choose the offset but cannot change this number.
constexpr qint64 kSearchPage = 20;
// Fifty times the search limit, so a pending list of, say, 300 plans still fits in one request.
constexpr qint64 kPendingPage = 1000;

// `offset` and `limit` are neighbours of the same type, so the compiler accepts them swapped; keep
// the order at both call sites.
Json planSearchQuery(qint64 optionStatus, qint64 offset, qint64 limit, const QString &keyword, qint64 searchType)
{
    return JsonWriter()
        .add("optionStatus", optionStatus)
        .add("offset", offset)
        .add("limit", limit)
        .add("searchType", searchType)
        .add("keyword", keyword)
        .take();
}

} // namespace

void PlanService::getInfo(qint64 id, QObject *context, Done<std::optional<Plan>> done) const
{
    getData(QStringLiteral("/plan/info"), JsonWriter().add("id", id).take(), context,
            ServiceRules::quietRecord<Plan>(std::move(done)));
}

void PlanService::findByProject(qint64 projectId, QObject *context, Done<std::optional<Plan>> done) const
{
    getData(QStringLiteral("/plan/info/project"), JsonWriter().add("projectId", projectId).take(), context,
            ServiceRules::quietRecord<Plan>(std::move(done)));
}

void PlanService::getPlanListByDay(qint64 day, QObject *context, Done<QList<Plan>> done) const
{
    getData(QStringLiteral("/plan/list/day"), JsonWriter().add("dayTime", day).take(), context,
            ServiceRules::list<Plan>(std::move(done)));
}

void PlanService::getPlanListByCustomer(qint64 customerId, QObject *context, Done<QList<Plan>> done) const
{
    getData(QStringLiteral("/plan/list/customer"), JsonWriter().add("customerId", customerId).take(), context,
            ServiceRules::list<Plan>(std::move(done)));
}

void PlanService::getPlanListBySearch(qint64 optionStatus, qint64 offset, const QString &keyword, qint64 searchType,
                                      QObject *context, Done<QList<Plan>> done) const
{
    getData(QStringLiteral("/plan/list/search"), planSearchQuery(optionStatus, offset, kSearchPage, keyword, searchType),
            context, ServiceRules::list<Plan>(std::move(done)));
}

void PlanService::getPlanListByPending(qint64 optionStatus, qint64 offset, const QString &keyword, qint64 searchType,
                                       QObject *context, Done<QList<Plan>> done) const
{
    getData(QStringLiteral("/plan/list/pending"), planSearchQuery(optionStatus, offset, kPendingPage, keyword, searchType),
            context, ServiceRules::list<Plan>(std::move(done)));
}

void PlanService::getPlanListByStatus(qint64 status, qint64 optionStatus, qint64 offset, qint64 limit,
                                      QObject *context, Done<QList<Plan>> done) const
{
    // The limit comes from the caller here, and no keyword or search type is sent, so
    // planSearchQuery does not fit.
    getData(QStringLiteral("/plan/list/status"),
            JsonWriter().add("status", status).add("optionStatus", optionStatus).add("offset", offset)
                .add("limit", limit).take(),
            context, ServiceRules::list<Plan>(std::move(done)));
}

void PlanService::getPlanCountByCustomer(qint64 customerId, QObject *context, Done<Json> done) const
{
    // The fallback is an empty object, not null, so callers can look up a key at once but must
    // allow for its absence.
    getData(QStringLiteral("/plan/count/customer"), JsonWriter().add("customerId", customerId).take(), context,
            ServiceRules::rawOr<Json>(AnswerReader::object(), Json::object(), std::move(done)));
}

void PlanService::getCountByPending(QObject *context, Done<qint64> done) const
{
    // With 0 as the fallback, the number alone does not tell "nothing pending" from "no data".
    getData(QStringLiteral("/plan/count/pending"), Json::object(), context,
            ServiceRules::rawOr<qint64>(AnswerReader::integer(), 0, std::move(done)));
}

} // namespace vantrel
