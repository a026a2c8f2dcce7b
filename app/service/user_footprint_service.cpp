/*
 * Reads visitor footprints page by page, for the whole studio or one user, and a short list of
 * recent visitors.
 */
#include "service/user_footprint_service.h"

#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// Callers advance by what they hold: after 20 rows, offset 20 asks for rows 21 to 40.
constexpr qint64 kPageSize = 20;

} // namespace

void UserFootprintService::getList(qint64 offset, QObject *context, Done<QList<UserFootprint>> done) const
{
    getData(QStringLiteral("/footprint/list"), JsonWriter().add("offset", offset).add("limit", kPageSize).take(),
            context, ServiceRules::list<UserFootprint>(std::move(done)));
}

// Pages like getList, so the offset counts this user's rows only.
void UserFootprintService::getListByUser(qint64 uid, qint64 offset, QObject *context,
                                         Done<QList<UserFootprint>> done) const
{
    getData(QStringLiteral("/footprint/list/user"),
            JsonWriter().add("uid", uid).add("offset", offset).add("limit", kPageSize).take(), context,
            ServiceRules::list<UserFootprint>(std::move(done)));
}

// Offset and limit are fixed, so this list has no further pages.
void UserFootprintService::getLastUsers(QObject *context, Done<QList<User>> done) const
{
    getData(QStringLiteral("/footprint/users/last"), JsonWriter().add("offset", 0).add("limit", 3).take(), context,
            ServiceRules::list<User>(std::move(done)));
}

} // namespace vantrel
