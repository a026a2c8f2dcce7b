/*
 * Fetches the example home pages with a parameterless read and passes them to the caller as a
 * typed list.
 */
#include "service/home_case_service.h"

#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void HomeCaseService::getList(QObject *context, Done<QList<HomeCase>> done) const
{
    getData(QStringLiteral("/home/case/list"), Json::object(), context, ServiceRules::list<HomeCase>(std::move(done)));
}

} // namespace vantrel
