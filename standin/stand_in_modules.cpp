#include "stand_in_modules.h"

#include "account_store.h"
#include "routes/cloud_routes.h"
#include "routes/customer_records.h"
#include "routes/customer_routes.h"
#include "routes/login_routes.h"
#include "routes/photog_routes.h"
#include "routes/reservation_routes.h"
#include "routes/schedule_records.h"
#include "routes/schedule_routes.h"

namespace vantrel::standin {

QList<SchemaModule> StandInModules::schemas()
{
    return {
        AccountStore::schema(),
        CustomerRecords::schema(),
        ScheduleRecords::schema(),
    };
}

void StandInModules::installRoutes(RouteTable &routes, StandInContext &context)
{
    LoginRoutes::install(routes, context);
    PhotogRoutes::install(routes, context);
    CloudRoutes::install(routes, context);
    CustomerRoutes::install(routes, context);
    ScheduleRoutes::install(routes, context);
    ReservationRoutes::install(routes, context);
}

} // namespace vantrel::standin
