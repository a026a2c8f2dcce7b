#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// Shooting plans ("/plan/...") and the bookable times ("/schedule/...").
// Reads need the staff permission "viewSchedule", changes "managePlan".
class ScheduleRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
