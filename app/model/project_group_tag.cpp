#include "model/project_group_tag.h"

#include "model/json_reader.h"

namespace vantrel {

ProjectGroupTag ProjectGroupTag::fromJson(const Json &json)
{
    // "useTime" comes in many forms and is never used, so it is not read.
    const JsonReader r(json);
    ProjectGroupTag t;
    t.id = r.integer("id");
    r.integer("photogId"); // checked, not kept
    t.title = r.shortText("title");
    t.groupProjectCount = r.count("groupProjectCount");
    t.fastProjectCount = r.count("fastProjectCount");
    t.projectCount = r.count("projectCount");
    t.orderNum = r.integer("orderNum");
    return t;
}

} // namespace vantrel
