#pragma once

#include "route_reply.h"
#include "route_request.h"
#include "route_table.h"
#include "routes/project_records.h"

#include <QString>

#include <functional>

namespace vantrel::standin {

struct StandInContext;

// What the project areas' route modules share: signed routes whose
// handlers work on the studio's project records, and the usual answers.
class ProjectRouteKit
{
public:
    using Json = ProjectRecords::Json;
    using Handler = std::function<RouteReply(ProjectRecords &, const RouteRequest &)>;

    ProjectRouteKit(RouteTable &routes, StandInContext &context) : _routes(routes), _context(context) {}

    void get(const QString &path, const QString &permission, Handler handler) { add("GET", path, permission, std::move(handler)); }
    void post(const QString &path, const QString &permission, Handler handler) { add("POST", path, permission, std::move(handler)); }
    void remove(const QString &path, const QString &permission, Handler handler) { add("DELETE", path, permission, std::move(handler)); }

    // A slice of rows: "offset" and "limit" of the request (default 0 and 20).
    static QString page(const RouteRequest &request, QVariantList &values);

private:
    void add(const QByteArray &verb, const QString &path, const QString &permission, Handler handler);

    RouteTable &_routes;
    StandInContext &_context;
};

// The permission keys of the projects area.
struct ProjectPermission
{
    static QString viewList() { return QStringLiteral("viewProjects"); }
    static QString view() { return QStringLiteral("viewProject"); }
    static QString manage() { return QStringLiteral("manageProject"); }
    static QString drafts() { return QStringLiteral("manageDraft"); }
    static QString finals() { return QStringLiteral("manageFinal"); }
    static QString filter() { return QStringLiteral("filterPhoto"); }
    static QString status() { return QStringLiteral("submitStatus"); }
    static QString viewWallet() { return QStringLiteral("viewWallet"); }
    static QString manageWallet() { return QStringLiteral("manageWallet"); }
};

} // namespace vantrel::standin
