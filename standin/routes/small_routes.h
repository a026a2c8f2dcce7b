#pragma once

#include "schema_module.h"

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// The small reads of the backend: the latest notice and version, the
// tutorial videos, the storage packs the studio holds (and removing an
// expired one), the background music, and the visitors' footprints in the
// mini program. The upload token stays with the cloud routes.
class SmallRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
    // Tables and demo rows: notices, a version, videos, packs, music, and
    // mini-program visitors with their footprints.
    static SchemaModule schema();
};

} // namespace vantrel::standin
