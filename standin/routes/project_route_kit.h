#pragma once

#include "route_reply.h"
#include "route_request.h"
#include "route_table.h"
#include "routes/project_records.h"
#include "staff_key.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace vantrel::standin {

struct StandInContext;

// The project areas' form of RouteModule's table: each handler works on
// the studio's project records of the request's session.
//
//   using enum RouteVerb;
//   ProjectRouteKit::install(routes, context, {
//       {Get, "/project/info", StaffKey::viewProject, info},
//   });
class ProjectRouteKit
{
public:
    using Json = ProjectRecords::Json;
    using Handler = std::function<RouteReply(ProjectRecords &, const RouteRequest &)>;

    struct Signed
    {
        RouteVerb verb;
        QString path;
        const char *permission;
        Handler handler;
    };
    static void install(RouteTable &routes, StandInContext &context, std::initializer_list<Signed> table);

    // A project list's page: "offset" and "limit" (default 0 and 20).
    static QString page(const RouteRequest &request, QVariantList &values);

    // The titles of a group's members, trimmed. Customers find a member by
    // its name (private picking), so a group holds each name once.
    static QStringList memberTitles(ProjectRecords &r, qint64 groupId);
    // The refusal of member names a group holds already.
    static QString memberClashText(const QStringList &titles);
};

} // namespace vantrel::standin
