#include "service/photo_port_service.h"

namespace vantrel {

QString PhotoPortPaths::root()
{
    return QStringLiteral("/photo/port");
}

} // namespace vantrel
