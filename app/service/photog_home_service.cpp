#include "service/photog_home_service.h"

#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void PhotogHomeService::getInfo(QObject *context, Done<std::optional<PhotogHome>> done) const
{
    getData(QStringLiteral("/photog/home/info"), Json::object(), context,
            ServiceRules::quietRecord<PhotogHome>(std::move(done)));
}

void PhotogHomeService::save(const Json &body, QObject *context, Done<std::optional<PhotogHome>> done) const
{
    postData(QStringLiteral("/photog/home/save"), body, context, ServiceRules::record<PhotogHome>(std::move(done)));
}

} // namespace vantrel
