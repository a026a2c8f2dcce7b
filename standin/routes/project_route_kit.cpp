#include "routes/project_route_kit.h"

#include "api_code.h"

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

RouteReply ProjectRouteKit::refused(const QString &message)
{
    return RouteReply::failure(QString::fromLatin1(ApiCode::badParameter), message);
}

RouteReply ProjectRouteKit::recordOr(const std::optional<Json> &record)
{
    return record ? RouteReply::success(*record) : notFound();
}

QString ProjectRouteKit::page(const RouteRequest &request, QVariantList &values)
{
    values << qBound(qint64(0), ProjectRecords::integer(request, "limit", 20), qint64(100000))
           << qMax<qint64>(0, ProjectRecords::integer(request, "offset", 0));
    return QStringLiteral(" LIMIT ? OFFSET ?");
}

} // namespace vantrel::standin
