#include "service/project_ext_service.h"

#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void ProjectExtService::reorder(qint64 pgid, qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/ext/reorder"),
             JsonWriter().add("pgid", pgid).add("oldId", oldId).add("newId", newId).take(), context,
             ServiceRules::success(std::move(done)));
}

} // namespace vantrel
