/*
 * Fills the fields common to projects and group projects, for derived classes to call from their
 * own `fromJson`.
 */
#include "model/project_base.h"

#include "model/json_reader.h"

namespace vantrel {

void ProjectBase::readProjectBase(const JsonReader &r)
{
    id = r.integer("id");
    r.integer("photogId"); // checked, not kept
    title = r.shortText("title");
    password = r.optText("password");
    watermarkType = r.integer("watermarkType");
    watermarkOpacity = r.integer("watermarkOpacity");
    // Passes the same reader on, so picking settings come from the same JSON level as `id` and
    // `title`, and derived classes need not read them again.
    readPickingSettings(r);
    negativeDnUrl = r.optText("negativeDnUrl");
    status = r.integer("status");
    statusRemoved = r.integer("statusRemoved");
    timeLimit = r.optNumericText("timeLimit");
    lastUpdateTime = r.intOrText("lastUpdateTime");
    createTime = r.intOrText("createTime");
    staff = r.optRecord<StaffSimple>("staff");
    groupTags = r.list<ProjectGroupTag>("groupTags");
}

} // namespace vantrel
