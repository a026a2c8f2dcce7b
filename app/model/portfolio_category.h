#pragma once

#include "model/json.h"
#include "model/portfolio_tag.h"
#include "model/showcase_category.h"

#include <QList>

namespace vantrel {

// A first-level category of portfolios. `tags` is not in its JSON: it starts
// empty and the screens fill it with the tags of the category.
class PortfolioCategory : public ShowcaseCategory
{
public:
    using ShowcaseCategory::ShowcaseCategory;

    QList<PortfolioTag> tags;

    static PortfolioCategory fromJson(const Json &json);
};

} // namespace vantrel
