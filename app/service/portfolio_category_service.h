#pragma once

#include "model/portfolio_category.h"
#include "service/showcase_category_service.h"

#include <QString>

namespace vantrel {

struct PortfolioCategoryPaths
{
    using Record = PortfolioCategory;
    static QString root();
    static const ShowcaseFilingWrites &writes();
};

// The studio's portfolio categories; the pane's "全部作品" entry (id 0) is made in code.
class PortfolioCategoryService : public ShowcaseCategoryService<PortfolioCategoryPaths>
{
};

} // namespace vantrel
