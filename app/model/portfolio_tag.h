#pragma once

#include "model/json.h"
#include "model/showcase_tag.h"

namespace vantrel {

// A second-level tag of portfolios.
class PortfolioTag : public ShowcaseTag
{
public:
    static PortfolioTag fromJson(const Json &json);
};

} // namespace vantrel
