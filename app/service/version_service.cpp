/*
 * Asks for the latest version with an empty object and passes the result on as an optional.
 */
#include "service/version_service.h"

#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void VersionService::getLastVersion(QObject *context, Done<std::optional<Version>> done) const
{
    getData(QStringLiteral("/version/last"), Json::object(), context, ServiceRules::raw<Version>(std::move(done)));
}

} // namespace vantrel
