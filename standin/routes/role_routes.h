#pragma once

#include "schema_module.h"

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// The studio's team: staff members, roles and the permission catalogue
// ("/staff/…", "/role/…", "/permission/list"), over the account store's
// tables. Writes to members need "manageStaff"; the roles pane and its
// lists need "viewRole"; the plain member list (the plan editor's choice of
// participants) needs no key.
class RoleRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
    // Descriptions of the demo roles, a retoucher's role and more members.
    static SchemaModule schema();
};

} // namespace vantrel::standin
