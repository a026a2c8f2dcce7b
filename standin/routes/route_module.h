#pragma once

// The one form in which a route module registers its routes: a table of
// named handlers, one row per route with its verb, its path and the
// permission key the server checks before the handler runs.
//
//   void CustomerRoutes::install(RouteTable &routes, StandInContext &context)
//   {
//       RouteModule::install(routes, context, {
//           {"GET", "/customer/list", StaffKey::viewCustomer, listCustomers},
//           {"POST", "/customer/create", StaffKey::viewCustomer, createCustomer},
//       });
//   }
//
// A handler gets the stand-in's parts and the request; a ParamError it
// throws (the checked readers of RouteHelpers) is answered as "1001" with
// the parameter's name.

#include "route_reply.h"
#include "route_request.h"
#include "route_table.h"
#include "staff_key.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <initializer_list>

namespace vantrel::standin {

struct StandInContext;

class RouteModule
{
public:
    using Handler = std::function<RouteReply(StandInContext &, const RouteRequest &)>;

    struct Signed
    {
        const char *verb;
        QString path;
        const char *permission; // StaffKey::signedIn when an open session is enough
        Handler handler;
    };
    static void install(RouteTable &routes, StandInContext &context, std::initializer_list<Signed> table);

    // Routes reached without a session: sign-in, the cloud storage, the web
    // picking page.
    struct Public
    {
        const char *verb;
        QString path;
        Handler handler;
    };
    static void installPublic(RouteTable &routes, StandInContext &context, std::initializer_list<Public> table);

    // The handler as the route table runs it: with the context, ParamError
    // answered.
    static RouteHandler bound(StandInContext &context, Handler handler);
};

} // namespace vantrel::standin
