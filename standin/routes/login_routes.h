#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// Sign-in by text-message code under "/login/": codes for the main account
// and for staff, sign-in of either, the staff member's studios, the dialling
// prefixes and the signed-in member's permissions.
class LoginRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
