/*
 * Fetches the tutorial videos in one request with an empty object, since there is no filter or
 * page to send.
 */
#include "service/teaching_service.h"

#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void TeachingService::getVideoList(QObject *context, Done<QList<TeachingVideo>> done) const
{
    getData(QStringLiteral("/teaching/video/list"), Json::object(), context,
            ServiceRules::list<TeachingVideo>(std::move(done)));
}

} // namespace vantrel
