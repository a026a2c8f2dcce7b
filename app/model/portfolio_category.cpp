/*
 * Reads a portfolio category by handing the whole object to its showcase base.
 */
#include "model/portfolio_category.h"

#include "model/json_reader.h"

namespace vantrel {

PortfolioCategory PortfolioCategory::fromJson(const Json &json)
{
    PortfolioCategory c;
    c.readShowcaseCategory(JsonReader(json));
    return c;
}

} // namespace vantrel
