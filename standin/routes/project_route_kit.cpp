#include "routes/project_route_kit.h"

#include "route_table.h"
#include "routes/route_module.h"
#include "routes/route_helpers.h"

namespace vantrel::standin {

void ProjectRouteKit::install(RouteTable &routes, StandInContext &context, std::initializer_list<Signed> table)
{
    for (const Signed &row : table)
        routes.addSigned(row.verb, row.path, row.permission,
                         RouteModule::bound(context, [handler = row.handler](StandInContext &c, const RouteRequest &q) {
                             ProjectRecords records(c, q);
                             return handler(records, q);
                         }));
}

QString ProjectRouteKit::page(const RouteRequest &request, QVariantList &values)
{
    return RouteHelpers::offsetPage(request, 20, 100000).sql(values);
}

} // namespace vantrel::standin
