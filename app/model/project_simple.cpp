/*
 * Reads the short form of a project from JSON and takes its tag colour from the shared status
 * table.
 */
#include "model/project_simple.h"

#include "model/json_reader.h"
#include "model/project_enums.h"

namespace vantrel {

QColor ProjectSimple::statusColor() const
{
    // The light green applies to status 1 only; the other statuses look the same as everywhere
    // else.
    return projectStatusColor(status, 0xFF89FAB2);
}

ProjectSimple ProjectSimple::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectSimple p;
    p.id = r.integer("id");
    p.title = r.shortText("title");
    p.cover = r.text("cover");
    p.status = r.optInteger("status");
    p.statusRemoved = r.integerOr("statusRemoved", 0);
    p.groupId = r.optInteger("groupId");
    return p;
}

} // namespace vantrel
