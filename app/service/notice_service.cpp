/*
 * Fetches the latest notice with an empty body and hands it on as an optional through the raw
 * rule.
 */
#include "service/notice_service.h"

#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void NoticeService::getLastNotice(QObject *context, Done<std::optional<Notice>> done) const
{
    getData(QStringLiteral("/notice/last"), Json::object(), context, ServiceRules::raw<Notice>(std::move(done)));
}

} // namespace vantrel
