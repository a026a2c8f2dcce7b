/*
 * Wraps the handler of each table row so that it receives the shared context and has its
 * ParamErrors answered, then registers it with the route table as a signed or public route.
 */
#include "routes/route_module.h"

#include "routes/route_helpers.h"

namespace vantrel::standin {

RouteHandler RouteModule::bound(StandInContext &context, Handler handler)
{
    // The context is captured by reference, so it must outlive every handler registered here.
    return RouteHelpers::guarded(
        [&context, handler = std::move(handler)](const RouteRequest &request) { return handler(context, request); });
}

void RouteModule::install(RouteTable &routes, StandInContext &context, std::initializer_list<Signed> table)
{
    for (const Signed &row : table)
        routes.addSigned(row.verb, row.path, row.permission, bound(context, row.handler));
}

void RouteModule::installPublic(RouteTable &routes, StandInContext &context, Route::Caller caller,
                                std::initializer_list<Public> table)
{
    for (const Public &row : table)
        routes.addPublic(row.verb, row.path, bound(context, row.handler), caller);
}

} // namespace vantrel::standin
