#include "service/project_group_tag_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/id_array.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void ProjectGroupTagService::getList(QObject *context, Done<QList<ProjectGroupTag>> done) const
{
    getData(QStringLiteral("/project/group/tag/list"), Json::object(), context,
            ServiceRules::list<ProjectGroupTag>(std::move(done)));
}

void ProjectGroupTagService::getListForUse(QObject *context, Done<QList<ProjectGroupTag>> done) const
{
    getData(QStringLiteral("/project/group/tag/list/use"), Json::object(), context,
            ServiceRules::list<ProjectGroupTag>(std::move(done)));
}

void ProjectGroupTagService::create(const QString &title, const Target &target, QObject *context,
                                    Done<std::optional<ProjectGroupTag>> done) const
{
    postData(QStringLiteral("/project/group/tag/create"),
             JsonWriter().add("title", title).add("pgid", target.pgid).add("pid", target.pid).take(), context,
             ServiceRules::record<ProjectGroupTag>(std::move(done)), CallForms::once());
}

void ProjectGroupTagService::update(qint64 id, const QString &title, QObject *context,
                                    Done<std::optional<ProjectGroupTag>> done) const
{
    postData(QStringLiteral("/project/group/tag/update"), JsonWriter().add("id", id).add("title", title).take(),
             context, ServiceRules::record<ProjectGroupTag>(std::move(done)));
}

void ProjectGroupTagService::remove(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/group/tag/remove"), JsonWriter().add("id", id).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectGroupTagService::reorder(qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/group/tag/reorder"),
             JsonWriter().add("oldId", oldId).add("newId", newId).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectGroupTagService::mapAddV2(const Target &target, const QList<qint64> &ids, QObject *context,
                                      Done<bool> done) const
{
    postData(QStringLiteral("/project/group/tag/map/add/v2"),
             JsonWriter().add("pgid", target.pgid).add("pid", target.pid).add("ids", idArray(ids)).take(), context,
             ServiceRules::success(std::move(done)), CallForms::json());
}

void ProjectGroupTagService::removeMap(const Target &target, qint64 id, QObject *context, Done<bool> done) const
{
    deleteData(QStringLiteral("/project/group/tag/remove/map"),
               JsonWriter().add("pgid", target.pgid).add("pid", target.pid).add("id", id).take(), context,
               ServiceRules::success(std::move(done)));
}

} // namespace vantrel
