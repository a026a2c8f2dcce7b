/*
 * Builds a package tag by letting the inherited reader fill it.
 */
#include "model/combo_tag.h"

#include "model/json_reader.h"

namespace vantrel {

ComboTag ComboTag::fromJson(const Json &json)
{
    ComboTag t;
    t.readShowcaseTag(JsonReader(json));
    return t;
}

} // namespace vantrel
