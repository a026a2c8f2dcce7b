#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// A project's photos under "/photo/": drafts with their marks and folders,
// finals and trailers.
class ProjectPhotoRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
