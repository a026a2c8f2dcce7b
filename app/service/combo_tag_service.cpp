#include "service/combo_tag_service.h"

namespace vantrel {

QString ComboTagPaths::root()
{
    return QStringLiteral("/combo/tag");
}

} // namespace vantrel
