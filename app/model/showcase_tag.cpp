/*
 * Reads a second-level tag for derived classes, keeping categoryId as the link to its first-level
 * category.
 */
#include "model/showcase_tag.h"

#include "model/json_reader.h"

namespace vantrel {

void ShowcaseTag::readShowcaseTag(const JsonReader &r)
{
    id = r.integer("id");
    r.integer("photogId"); // checked, not kept
    categoryId = r.integer("categoryId");
    title = r.shortText("title");
    orderNum = r.integer("orderNum");
}

} // namespace vantrel
