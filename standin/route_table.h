#pragma once

// The stand-in's routes: verb + path -> handler.
//
// Each area of the backend has one route module in standin/routes/, a class
// with `static void install(RouteTable &, StandInContext &)` that hands a
// table of named handlers to RouteModule (routes/route_module.h), and, when
// it keeps data, a SchemaModule with its tables and demo rows. Both are
// listed once, in StandInModules (stand_in_modules.cpp); a later subsystem
// adds its module there.
//
// A route is either public (sign-in, cloud storage) or signed: a signed
// route is reached only with the "gid", "sid" and "sessiontoken" headers of
// an open session (else the envelope code "0001"), and a staff session must
// hold the permission key the route names (else "9992"; StaffKey::signedIn
// names none); the main account holds every key. The server checks both
// before the handler runs, so handlers only do their own work. Handlers
// answer a RouteReply; an exception they throw becomes a 500 answer.
//
// A route's verb says what it does with the data (RouteVerb): a GET reads;
// a POST or a DELETE is marked as one that changes data or one that only
// reads (a list read with a body, a code made on request, a check before an
// upload). A row without the mark does not build. The application sends the
// routes that change data through its declared writes and the others as
// reads; tests/service/all_writes_test.cpp holds the two against each other.

#include "route_reply.h"
#include "route_request.h"
#include "staff_key.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace vantrel::standin {

using RouteHandler = std::function<RouteReply(const RouteRequest &)>;

// The HTTP verb of a route, with whether the route changes data. Table rows
// name it unqualified after `using enum RouteVerb;`.
enum class RouteVerb {
    Get,         // reads
    GetWrite,    // a GET that changes data (the backend has a few)
    PostWrite,   // changes data
    PostRead,    // a POST that only reads
    DeleteWrite, // changes data
};
// "GET", "POST" or "DELETE".
QByteArray verbName(RouteVerb verb);
bool changesData(RouteVerb verb);

struct Route
{
    enum class Access { Public, Signed };
    // Who sends it: the studio's application (its services), the customers'
    // picking page, or a cloud storage client (uploads, stored objects).
    enum class Caller { Studio, PickingPage, Storage };

    RouteVerb verb = RouteVerb::Get;
    QString path;        // exact path, or a prefix ending in "/" when `prefix`
    bool prefix = false;
    Access access = Access::Signed;
    Caller caller = Caller::Studio;
    QString permission;  // key a staff session must hold; empty for none
    RouteHandler handler;
};

class RouteTable
{
public:
    void addPublic(RouteVerb verb, const QString &path, RouteHandler handler,
                   Route::Caller caller = Route::Caller::Studio);
    // The permission is a key of `StaffKey` (staff_key.h).
    void addSigned(RouteVerb verb, const QString &path, const char *permission, RouteHandler handler);
    // Every path below the prefix, e.g. "/cdn/" for stored objects.
    void addPublicPrefix(RouteVerb verb, const QString &prefix, RouteHandler handler,
                         Route::Caller caller = Route::Caller::Studio);

    // A later route for the same verb and path replaces the earlier one.
    void add(const Route &route);

    enum class Match { Found, WrongVerb, NoPath };
    const Route *find(const QByteArray &verb, const QString &path, Match *match) const;

    // Every route, in the order they were added.
    const QList<Route> &all() const { return _routes; }

private:
    QList<Route> _routes;
};

} // namespace vantrel::standin
