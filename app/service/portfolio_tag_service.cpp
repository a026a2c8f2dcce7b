#include "service/portfolio_tag_service.h"

namespace vantrel {

QString PortfolioTagPaths::root()
{
    return QStringLiteral("/portfolio/tag");
}

} // namespace vantrel
