/*
 * Fetches the permission list with an empty body and passes it to the caller's callback through
 * the shared list rule.
 */
#include "service/permission_service.h"

#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void PermissionService::getList(QObject *context, Done<QList<Permission>> done) const
{
    getData(QStringLiteral("/permission/list"), Json::object(), context,
            ServiceRules::list<Permission>(std::move(done)));
}

} // namespace vantrel
