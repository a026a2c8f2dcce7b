#include "service/portfolio_category_service.h"

namespace vantrel {

QString PortfolioCategoryPaths::root()
{
    return QStringLiteral("/portfolio/category");
}

} // namespace vantrel
