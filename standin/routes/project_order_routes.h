#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// Project orders, setting presets and the member order of a group:
// "/project/order/", "/project/settings", "/project/ext/".
class ProjectOrderRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
