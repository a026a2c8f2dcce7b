/*
 * Builds a package category by letting the inherited reader fill it.
 */
#include "model/combo_category.h"

#include "model/json_reader.h"

namespace vantrel {

ComboCategory ComboCategory::fromJson(const Json &json)
{
    ComboCategory c;
    c.readShowcaseCategory(JsonReader(json));
    return c;
}

} // namespace vantrel
