/*
 * Holds the routes and finds the one for a request. The helpers fill in a `Route` and pass it to
 * `add`, which keeps one route per HTTP verb, path and prefix flag. `find` relies on that: two
 * routes that fit the same request differ in path length or prefix flag, so its choice does not
 * depend on the order of adding.
 */
#include "route_table.h"

namespace vantrel::standin {

QByteArray verbName(RouteVerb verb)
{
    switch (verb) {
    case RouteVerb::Get:
    case RouteVerb::GetWrite:
        return "GET";
    case RouteVerb::PostWrite:
    case RouteVerb::PostRead:
        return "POST";
    case RouteVerb::DeleteWrite:
        return "DELETE";
    }
    return {};
}

bool changesData(RouteVerb verb)
{
    switch (verb) {
    case RouteVerb::Get:
    case RouteVerb::PostRead:
        return false;
    case RouteVerb::GetWrite:
    case RouteVerb::PostWrite:
    case RouteVerb::DeleteWrite:
        return true;
    }
    // Reached only with a value outside the enum, which counts as changing data.
    return true;
}

void RouteTable::addPublic(RouteVerb verb, const QString &path, RouteHandler handler, Route::Caller caller)
{
    add({verb, path, false, Route::Access::Public, caller, {}, std::move(handler)});
}

void RouteTable::addSigned(RouteVerb verb, const QString &path, const char *permission, RouteHandler handler)
{
    add({verb, path, false, Route::Access::Signed, Route::Caller::Studio, QString::fromLatin1(permission),
         std::move(handler)});
}

void RouteTable::addPublicPrefix(RouteVerb verb, const QString &prefix, RouteHandler handler, Route::Caller caller)
{
    add({verb, prefix, true, Route::Access::Public, caller, {}, std::move(handler)});
}

void RouteTable::add(const Route &route)
{
    for (Route &existing : _routes) {
        // Compared by HTTP name, so a PostRead route replaces a PostWrite one on the same path; a
        // request could not tell them apart.
        if (verbName(existing.verb) == verbName(route.verb) && existing.path == route.path
            && existing.prefix == route.prefix) {
            existing = route;
            return;
        }
    }
    _routes.append(route);
}

const Route *RouteTable::find(const QByteArray &verb, const QString &path, Match *match) const
{
    // Points into `_routes`, so a later `add` can make it invalid.
    const Route *best = nullptr;
    bool pathKnown = false;
    for (const Route &route : _routes) {
        const bool fits = route.prefix ? path.startsWith(route.path) : path == route.path;
        if (!fits)
            continue;
        // Set before the verb is compared, so that a path known only under another verb answers
        // WrongVerb and not NoPath.
        pathKnown = true;
        if (verbName(route.verb) != verb)
            continue;
        // An exact route wins over a prefix; a longer prefix over a shorter.
        if (!best || (best->prefix && (!route.prefix || route.path.size() > best->path.size())))
            best = &route;
    }
    if (match)
        *match = best ? Match::Found : pathKnown ? Match::WrongVerb : Match::NoPath;
    return best;
}

} // namespace vantrel::standin
