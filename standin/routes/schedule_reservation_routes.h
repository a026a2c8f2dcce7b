#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// Reservations from the mini program under "/reservation/": lists, counts,
// accepting and rejecting (staff permission "viewReservation"), and their
// payments as wallet orders ("viewWallet"; the refund "manageWallet").
class ScheduleReservationRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
