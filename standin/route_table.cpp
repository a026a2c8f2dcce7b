#include "route_table.h"

namespace vantrel::standin {

void RouteTable::addPublic(const QByteArray &verb, const QString &path, RouteHandler handler)
{
    add({verb, path, false, Route::Access::Public, {}, std::move(handler)});
}

void RouteTable::addSigned(const QByteArray &verb, const QString &path, const char *permission, RouteHandler handler)
{
    add({verb, path, false, Route::Access::Signed, QString::fromLatin1(permission), std::move(handler)});
}

void RouteTable::addPublicPrefix(const QByteArray &verb, const QString &prefix, RouteHandler handler)
{
    add({verb, prefix, true, Route::Access::Public, {}, std::move(handler)});
}

void RouteTable::add(const Route &route)
{
    for (Route &existing : _routes) {
        if (existing.verb == route.verb && existing.path == route.path && existing.prefix == route.prefix) {
            existing = route;
            return;
        }
    }
    _routes.append(route);
}

const Route *RouteTable::find(const QByteArray &verb, const QString &path, Match *match) const
{
    const Route *best = nullptr;
    bool pathKnown = false;
    for (const Route &route : _routes) {
        const bool fits = route.prefix ? path.startsWith(route.path) : path == route.path;
        if (!fits)
            continue;
        pathKnown = true;
        if (route.verb != verb)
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
