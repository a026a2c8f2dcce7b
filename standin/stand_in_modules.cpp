#include "stand_in_modules.h"

#include "account_store.h"
#include "cdn/cdn_pictures.h"
#include "routes/auth_routes.h"
#include "routes/cloud_routes.h"
#include "routes/customer_records.h"
#include "routes/customer_routes.h"
#include "routes/draft_seed.h"
#include "routes/login_routes.h"
#include "routes/photog_home_routes.h"
#include "routes/photog_routes.h"
#include "routes/project_group_routes.h"
#include "routes/project_order_routes.h"
#include "routes/project_photo_routes.h"
#include "routes/project_records.h"
#include "routes/project_routes.h"
#include "routes/project_setting_routes.h"
#include "routes/role_routes.h"
#include "routes/schedule_records.h"
#include "routes/schedule_reservation_routes.h"
#include "routes/schedule_routes.h"
#include "routes/showcase_routes.h"
#include "routes/showcase_schema.h"
#include "routes/small_routes.h"
#include "routes/wallet_ledger.h"
#include "routes/web_pick_routes.h"

namespace vantrel::standin {

QList<SchemaModule> StandInModules::schemas()
{
    // The position in this list is a dependency: a new module belongs below those whose tables it
    // refers to or whose rows its seed needs. Since a seed runs once per data folder, moving an
    // entry does not seed a folder again where the module is already installed.
    return {
        AccountStore::schema(),
        // Before every module whose seed declares pictures.
        CdnPictures::schema(),
        RoleRoutes::schema(),
        AuthRoutes::schema(),
        SmallRoutes::schema(),
        ShowcaseSchema::schema(),
        ProjectRecords::schema(),
        // After the projects and the music it changes.
        ProjectSettingRoutes::schema(),
        DraftSeed::schema(),
        CustomerRecords::schema(),
        ScheduleRecords::schema(),
        // After the projects and reservations whose payments it books.
        WalletLedger::schema(),
    };
}

void StandInModules::installRoutes(RouteTable &routes, StandInContext &context)
{
    // Each module gets the same table and context; no result is looked at here.
    LoginRoutes::install(routes, context);
    PhotogRoutes::install(routes, context);
    CloudRoutes::install(routes, context);
    RoleRoutes::install(routes, context);
    AuthRoutes::install(routes, context);
    SmallRoutes::install(routes, context);
    ShowcaseRoutes::install(routes, context);
    PhotogHomeRoutes::install(routes, context);
    ProjectRoutes::install(routes, context);
    ProjectPhotoRoutes::install(routes, context);
    ProjectGroupRoutes::install(routes, context);
    ProjectOrderRoutes::install(routes, context);
    CustomerRoutes::install(routes, context);
    ScheduleRoutes::install(routes, context);
    ScheduleReservationRoutes::install(routes, context);
    WebPickRoutes::install(routes, context);
}

} // namespace vantrel::standin
