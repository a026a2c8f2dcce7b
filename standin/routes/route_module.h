#pragma once

// The one form in which a route module registers its routes: a table of
// named handlers, one row per route with its verb (with what the route does
// with the data: route_table.h), its path and the permission key the server
// checks before the handler runs.
//
//   void CustomerRoutes::install(RouteTable &routes, StandInContext &context)
//   {
//       using enum RouteVerb;
//       RouteModule::install(routes, context, {
//           {Get, "/customer/list", StaffKey::viewCustomer, listCustomers},
//           {PostWrite, "/customer/create", StaffKey::viewCustomer, createCustomer},
//           {PostRead, "/customer/pre/check/by/list", StaffKey::viewCustomer, preCheck},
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
        RouteVerb verb;
        QString path;
        const char *permission; // StaffKey::signedIn when an open session is enough
        Handler handler;
    };
    static void install(RouteTable &routes, StandInContext &context, std::initializer_list<Signed> table);

    // Routes reached without a session: sign-in, the cloud storage, the web
    // picking page; `caller` says who sends them.
    struct Public
    {
        RouteVerb verb;
        QString path;
        Handler handler;
    };
    static void installPublic(RouteTable &routes, StandInContext &context, Route::Caller caller,
                              std::initializer_list<Public> table);

    // The handler as the route table runs it: with the context, ParamError
    // answered.
    static RouteHandler bound(StandInContext &context, Handler handler);
};

} // namespace vantrel::standin
