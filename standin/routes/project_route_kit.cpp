#include "routes/project_route_kit.h"

#include "routes/route_helpers.h"

namespace vantrel::standin {

void ProjectRouteKit::add(const QByteArray &verb, const QString &path, const QString &permission, Handler handler)
{
    StandInContext &context = _context;
    _routes.addSigned(verb, path,
                      [&context, handler = std::move(handler)](const RouteRequest &request) {
                          ProjectRecords records(context, request);
                          return handler(records, request);
                      },
                      permission);
}

QString ProjectRouteKit::page(const RouteRequest &request, QVariantList &values)
{
    const RouteHelpers::Page page = RouteHelpers::offsetPage(request, 20, 100000);
    values << page.limit << page.offset;
    return QStringLiteral(" LIMIT ? OFFSET ?");
}

} // namespace vantrel::standin
