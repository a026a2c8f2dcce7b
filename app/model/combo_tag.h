#pragma once

#include "model/json.h"
#include "model/showcase_tag.h"

namespace vantrel {

// A second-level tag of packages.
class ComboTag : public ShowcaseTag
{
public:
    static ComboTag fromJson(const Json &json);
};

} // namespace vantrel
