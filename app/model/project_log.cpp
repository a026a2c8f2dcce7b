/*
 * Reads one history entry of a project from JSON; an entry without a staff record is accepted and
 * leaves `staff` empty.
 */
#include "model/project_log.h"

#include "model/json_reader.h"

namespace vantrel {

ProjectLog ProjectLog::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectLog l;
    l.id = r.integer("id");
    l.projectId = r.integer("projectId");
    l.title = r.shortText("title");
    l.detail = r.text("detail");
    l.createTime = r.intOrText("createTime");
    l.staff = r.optRecord<StaffSimple>("staff");
    return l;
}

} // namespace vantrel
