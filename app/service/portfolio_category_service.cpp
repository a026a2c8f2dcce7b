/*
 * Declares the portfolio category writes once, at static initialisation, and hands them with their
 * root path to the shared category service template.
 */
#include "service/portfolio_category_service.h"

namespace vantrel {

namespace {

const ShowcaseFilingWrites kPortfolioCategoryWrites =
    ShowcaseCategoryWrites::declare<PortfolioCategoryService>(QStringLiteral("/portfolio/category"));

} // namespace

QString PortfolioCategoryPaths::root()
{
    return QStringLiteral("/portfolio/category");
}

const ShowcaseFilingWrites &PortfolioCategoryPaths::writes()
{
    return kPortfolioCategoryWrites;
}

} // namespace vantrel
