#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// Photo projects under "/project/": lists, search, counts, creation,
// settings, status moves, the recycle bin, plans, customers and logs.
class ProjectRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
