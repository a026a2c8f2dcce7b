#include "service/combo_category_service.h"

namespace vantrel {

QString ComboCategoryPaths::root()
{
    return QStringLiteral("/combo/category");
}

} // namespace vantrel
