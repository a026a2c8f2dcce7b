/*
 * Reads the id and title of a group project from the JSON nested in another record.
 */
#include "model/project_group_simple.h"

#include "model/json_reader.h"

namespace vantrel {

ProjectGroupSimple ProjectGroupSimple::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectGroupSimple g;
    g.id = r.integer("id");
    g.title = r.shortText("title");
    return g;
}

} // namespace vantrel
