#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// The signed-in studio's own record under "/photog/".
class PhotogRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
