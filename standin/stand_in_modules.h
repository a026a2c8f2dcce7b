#pragma once

#include "schema_module.h"

#include <QList>

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// The one list of the stand-in's areas: their tables and seeds, and their
// route modules. A subsystem that needs the backend to answer more adds its
// module here.
class StandInModules
{
public:
    // In creation order: a module's tables may refer to earlier ones.
    static QList<SchemaModule> schemas();
    static void installRoutes(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
