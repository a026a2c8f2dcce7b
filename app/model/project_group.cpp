/*
 * Reads a group project from JSON: the inherited reader fills the shared project fields, then the
 * group's own keys follow.
 */
#include "model/project_group.h"

#include "model/json_reader.h"

namespace vantrel {

ProjectGroup ProjectGroup::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectGroup g;
    g.readProjectBase(r);
    g.cover = r.optText("cover");
    g.projectCount = r.count("projectCount");
    g.nameCheckEnter = r.integer("nameCheckEnter");
    return g;
}

} // namespace vantrel
