/*
 * Declares the portfolio tag writes once, at static initialisation, and supplies them and the root
 * path to the shared tag service.
 */
#include "service/portfolio_tag_service.h"

namespace vantrel {

namespace {

const ShowcaseFilingWrites kPortfolioTagWrites =
    ShowcaseTagWrites::declare<PortfolioTagService>(QStringLiteral("/portfolio/tag"));

} // namespace

QString PortfolioTagPaths::root()
{
    return QStringLiteral("/portfolio/tag");
}

const ShowcaseFilingWrites &PortfolioTagPaths::writes()
{
    return kPortfolioTagWrites;
}

} // namespace vantrel
