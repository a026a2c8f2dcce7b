#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// The signed-in studio's own record under "/photog/": the account, the
// profile and business-card settings (one path, each key that is sent
// changes its field), the place search of the profile's address, the
// mini-program code, and the binding of the withdrawal accounts ("manageWallet").
class PhotogRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
