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

#include "route_reply.h"
#include "route_request.h"
#include "staff_key.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace vantrel::standin {

using RouteHandler = std::function<RouteReply(const RouteRequest &)>;

struct Route
{
    enum class Access { Public, Signed };

    QByteArray verb;     // "GET", "POST", "DELETE"
    QString path;        // exact path, or a prefix ending in "/" when `prefix`
    bool prefix = false;
    Access access = Access::Signed;
    QString permission;  // key a staff session must hold; empty for none
    RouteHandler handler;
};

class RouteTable
{
public:
    void addPublic(const QByteArray &verb, const QString &path, RouteHandler handler);
    // The permission is a key of `StaffKey` (staff_key.h).
    void addSigned(const QByteArray &verb, const QString &path, const char *permission, RouteHandler handler);
    // Every path below the prefix, e.g. "/cdn/" for stored objects.
    void addPublicPrefix(const QByteArray &verb, const QString &prefix, RouteHandler handler);

    // A later route for the same verb and path replaces the earlier one.
    void add(const Route &route);

    enum class Match { Found, WrongVerb, NoPath };
    const Route *find(const QByteArray &verb, const QString &path, Match *match) const;

private:
    QList<Route> _routes;
};

} // namespace vantrel::standin
