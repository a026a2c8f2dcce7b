#include "service/photo_combo_service.h"

namespace vantrel {

QString PhotoComboPaths::root()
{
    return QStringLiteral("/photo/combo");
}

} // namespace vantrel
