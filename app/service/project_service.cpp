#include "service/project_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/id_array.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

Json one(const char *key, qint64 value)
{
    return JsonWriter().add(key, value).take();
}

} // namespace

void ProjectService::getInfo(qint64 id, QObject *context, Done<std::optional<Project>> done) const
{
    getData(QStringLiteral("/project/info"), one("id", id), context,
            ServiceRules::quietRecord<Project>(std::move(done)));
}

void ProjectService::search(const QString &keyword, qint64 offset, const Filter &filter, QObject *context,
                            Done<QList<Project>> done) const
{
    getData(QStringLiteral("/project/list/search"),
            JsonWriter()
                .add("type", filter.type)
                .add("keyword", keyword)
                .add("offset", offset)
                .add("limit", 20)
                .add("status", filter.status)
                .add("authorStatus", filter.authorStatus)
                .add("tagId", filter.tagId)
                .take(),
            context, ServiceRules::list<Project>(std::move(done)));
}

void ProjectService::getAllProjectNames(const Filter &filter, QObject *context, Done<QList<QString>> done) const
{
    getData(QStringLiteral("/project/names"),
            JsonWriter()
                .add("type", filter.type)
                .add("status", filter.status)
                .add("authorStatus", filter.authorStatus)
                .take(),
            context, ServiceRules::list<QString>(AnswerReader::texts(), std::move(done)));
}

void ProjectService::getListIgnoreType(qint64 offset, qint64 status, qint64 authorStatus, QObject *context,
                                       Done<QList<Project>> done) const
{
    getData(QStringLiteral("/project/list/ignore"),
            JsonWriter()
                .add("offset", offset)
                .add("limit", 20)
                .add("status", status)
                .add("authorStatus", authorStatus)
                .take(),
            context, ServiceRules::list<Project>(std::move(done)));
}

void ProjectService::getListByRecent(QObject *context, Done<QList<Project>> done) const
{
    getData(QStringLiteral("/project/list/recent"), Json::object(), context,
            ServiceRules::list<Project>(std::move(done)));
}

void ProjectService::getListByRemoved(qint64 offset, QObject *context, Done<QList<Project>> done) const
{
    getData(QStringLiteral("/project/list/removed"), JsonWriter().add("offset", offset).add("limit", 20).take(),
            context, ServiceRules::list<Project>(std::move(done)));
}

void ProjectService::getLastLocked(QObject *context, Done<std::optional<Project>> done) const
{
    getData(QStringLiteral("/project/locked/last"), Json::object(), context,
            ServiceRules::quietRecord<Project>(std::move(done)));
}

void ProjectService::getCount(QObject *context, Done<qint64> done) const
{
    getData(QStringLiteral("/project/count"), Json::object(), context, ServiceRules::count(std::move(done)));
}

void ProjectService::getCountGroupByStatus(QObject *context, Done<QList<StatusCount>> done) const
{
    getData(QStringLiteral("/project/count/status"), Json::object(), context,
            ServiceRules::list<StatusCount>(std::move(done)));
}

void ProjectService::getSelectUsers(qint64 id, QObject *context, Done<QList<UserProject>> done) const
{
    getData(QStringLiteral("/project/users"), one("id", id), context,
            ServiceRules::list<UserProject>(std::move(done)));
}

void ProjectService::getLogList(qint64 id, qint64 offset, QObject *context, Done<QList<ProjectLog>> done) const
{
    getData(QStringLiteral("/project/logs"), JsonWriter().add("id", id).add("offset", offset).add("limit", 50).take(),
            context, ServiceRules::list<ProjectLog>(std::move(done)));
}

void ProjectService::create(const QString &title, qint64 settingId, const Creation &creation, QObject *context,
                            Done<std::optional<Project>> done) const
{
    JsonWriter body;
    body.add("type", creation.type).add("title", title).add("settingId", settingId);
    body.addIfPresent("planId", creation.planId);
    if (creation.groupId)
        body.add("groupId", *creation.groupId);
    else
        body.add("tagIds", idArray(creation.tagIds));
    postData(QStringLiteral("/project/create"), body.take(), context,
             ServiceRules::record<Project>(std::move(done)), CallForms::jsonOnce());
}

void ProjectService::copy(qint64 pid, const QString &title, QObject *context, Done<std::optional<Project>> done) const
{
    postData(QStringLiteral("/project/copy"), JsonWriter().add("pid", pid).add("title", title).take(), context,
             ServiceRules::record<Project>(std::move(done)), CallForms::once());
}

void ProjectService::rename(qint64 id, const QString &title, QObject *context, Done<std::optional<Project>> done) const
{
    postData(QStringLiteral("/project/rename"), JsonWriter().add("id", id).add("title", title).take(), context,
             ServiceRules::record<Project>(std::move(done)));
}

void ProjectService::updateSetting(const Json &setting, QObject *context, Done<std::optional<Project>> done) const
{
    postData(QStringLiteral("/project/setting/save"), setting, context,
             ServiceRules::record<Project>(std::move(done)), CallForms::json());
}

void ProjectService::submitStatus(qint64 pid, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/status/submit"), one("pid", pid), context, ServiceRules::flag(std::move(done)));
}

void ProjectService::resetStatus(qint64 pid, bool holdOn, bool lock, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/status/reset"),
             JsonWriter().add("pid", pid).add("holdOn", holdOn ? 1 : 0).add("lock", lock ? 1 : 0).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::submitFinal(qint64 pid, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/status/final/submit"), one("pid", pid), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::resetFinal(qint64 pid, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/status/final/reset"), one("pid", pid), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::addTrailer(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/trailer/add"), one("id", id), context, ServiceRules::flag(std::move(done)));
}

void ProjectService::setTrailerStatus(qint64 id, qint64 saveStatus, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/trailer/status/set"),
             JsonWriter().add("id", id).add("saveStatus", saveStatus).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::setCover(qint64 pid, const QString &cover, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/cover/set"), JsonWriter().add("pid", pid).add("cover", cover).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::changeRecommendTop(qint64 pid, qint64 topStatus, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/recommend/top"),
             JsonWriter().add("pid", pid).add("topStatus", topStatus).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::changeOrderType(qint64 pid, qint64 orderType, bool force, QObject *context,
                                     Done<bool> done) const
{
    postData(QStringLiteral("/project/reorder"),
             JsonWriter().add("pid", pid).add("orderType", orderType).add("force", force ? 1 : 0).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::unlock(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/unlock"), one("id", id), context, ServiceRules::flag(std::move(done)));
}

void ProjectService::ignoreLocked(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/locked/ignore"), one("id", id), context,
             ServiceRules::quietSuccess(std::move(done)));
}

void ProjectService::removeProject(qint64 id, QObject *context, Done<std::optional<Project>> done) const
{
    postData(QStringLiteral("/project/remove"), one("id", id), context,
             ServiceRules::record<Project>(std::move(done)));
}

void ProjectService::unRemoveProject(qint64 id, QObject *context, Done<std::optional<Project>> done) const
{
    postData(QStringLiteral("/project/remove/undo"), one("id", id), context,
             ServiceRules::record<Project>(std::move(done)));
}

void ProjectService::removeProjectForever(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/remove/forever"), one("id", id), context, ServiceRules::flag(std::move(done)));
}

void ProjectService::removeAllProjectForever(QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/remove/all/forever"), Json::object(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::bindPlan(qint64 id, qint64 planId, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/plan/bind"), JsonWriter().add("id", id).add("planId", planId).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::unBindPlan(qint64 id, qint64 planId, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/plan/bind/undo"), JsonWriter().add("id", id).add("planId", planId).take(),
             context, ServiceRules::flag(std::move(done)));
}

void ProjectService::setChief(qint64 pid, qint64 uid, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/chief/set"), JsonWriter().add("pid", pid).add("uid", uid).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::removeUser(qint64 pid, qint64 uid, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/project/user/remove"), JsonWriter().add("pid", pid).add("uid", uid).take(), context,
             ServiceRules::flag(std::move(done)));
}

void ProjectService::getMiniCode(qint64 id, qint64 width, std::optional<qint64> basicServiceNum, QObject *context,
                                 Done<std::optional<Json>> done) const
{
    postData(QStringLiteral("/project/qr/code/v2"),
             JsonWriter().add("id", id).add("width", width).addIfPresent("basicServiceNum", basicServiceNum).take(),
             context, ServiceRules::record<Json>(AnswerReader::object(), std::move(done)));
}

void ProjectService::doFilter(qint64 id, QObject *context, Done<Result<Json>> done) const
{
    postData(QStringLiteral("/project/filter/do"), one("id", id), context,
             ServiceRules::result<Json>(AnswerReader::any(), std::move(done)));
}

} // namespace vantrel
