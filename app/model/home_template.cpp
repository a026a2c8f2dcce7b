/*
 * Reads a home page template from JSON.
 */
#include "model/home_template.h"

#include "model/home_template_category.h"
#include "model/json_reader.h"

namespace vantrel {

HomeTemplate HomeTemplate::fromJson(const Json &json)
{
    const JsonReader r(json);
    HomeTemplate t;
    t.id = r.integer("id");
    t.name = r.shortText("name");
    t.cover = r.text("cover");
    t.orderIndex = r.integer("orderIndex");
    // An absent category is accepted, but one without a valid id, title or orderNum fails the
    // template.
    r.optRecord<HomeTemplateCategory>("cat"); // checked, not kept
    return t;
}

} // namespace vantrel
