/*
 * Reads a portfolio tag entirely through its showcase base.
 */
#include "model/portfolio_tag.h"

#include "model/json_reader.h"

namespace vantrel {

PortfolioTag PortfolioTag::fromJson(const Json &json)
{
    PortfolioTag t;
    t.readShowcaseTag(JsonReader(json));
    return t;
}

} // namespace vantrel
