#include "routes/photog_routes.h"

#include "account_store.h"
#include "route_table.h"
#include "stand_in_context.h"

namespace vantrel::standin {

void PhotogRoutes::install(RouteTable &routes, StandInContext &context)
{
    // The home page reads the account right after sign-in and signs out when
    // that fails, so this one belongs with the sign-in.
    routes.addSigned("GET", QStringLiteral("/photog/info"), [&context](const RouteRequest &request) {
        return RouteReply::success(context.accounts.photog(*request.session));
    });
}

} // namespace vantrel::standin
