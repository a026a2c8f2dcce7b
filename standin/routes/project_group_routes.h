#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// Group projects and project tags under "/project/group/".
class ProjectGroupRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
