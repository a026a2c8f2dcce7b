/*
 * Wraps each project handler so that it runs on a ProjectRecords built for the request at hand,
 * and holds the paging and group-name helpers that project handlers share.
 */
#include "routes/project_route_kit.h"

#include "route_table.h"
#include "routes/route_module.h"
#include "routes/route_helpers.h"

#include <QSqlQuery>

namespace vantrel::standin {

void ProjectRouteKit::install(RouteTable &routes, StandInContext &context, std::initializer_list<Signed> table)
{
    // The closure keeps its own copy of the handler, because the rows of the initializer list are
    // gone once install has returned.
    for (const Signed &row : table)
        routes.addSigned(row.verb, row.path, row.permission,
                         RouteModule::bound(context, [handler = row.handler](StandInContext &c, const RouteRequest &q) {
                             ProjectRecords records(c, q);
                             return handler(records, q);
                         }));
}

QString ProjectRouteKit::page(const RouteRequest &request, QVariantList &values)
{
    return RouteHelpers::offsetPage(request, 20, 100000).sql(values);
}

QStringList ProjectRouteKit::memberTitles(ProjectRecords &r, qint64 groupId)
{
    // Removed projects are left out, so a name in the group is free again as soon as its project
    // is in the bin.
    QStringList titles;
    QSqlQuery rows = r.exec(QStringLiteral("SELECT title FROM projects WHERE group_id = ? AND gid = ?"
                                           " AND status_removed = 0"),
                            {groupId, r.gid()});
    while (rows.next())
        titles.append(rows.value(0).toString().trimmed());
    return titles;
}

QString ProjectRouteKit::memberClashText(const QStringList &titles)
{
    return QStringLiteral("同一分组内子项目名称不能重复：") + titles.join(QStringLiteral("、"));
}

} // namespace vantrel::standin
