/*
 * Reads a template category from JSON; HomeTemplate::fromJson uses it to check its "cat" entry and
 * drops the result.
 */
#include "model/home_template_category.h"

#include "model/json_reader.h"

namespace vantrel {

HomeTemplateCategory HomeTemplateCategory::fromJson(const Json &json)
{
    const JsonReader r(json);
    HomeTemplateCategory c;
    c.id = r.integer("id");
    c.title = r.shortText("title");
    // Still required: reading fails without it.
    r.integer("orderNum"); // checked, not kept
    return c;
}

} // namespace vantrel
