#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// The customer register under "/customer/": lists and search, detail and
// summary, creating, changing, deleting and merging customers, consumption
// records, footprints, the customer dictionary, unregistered visitors, the
// spreadsheet import's pre-check and the export list. Every path needs the
// permission "viewCustomer" of a staff member.
class CustomerRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
