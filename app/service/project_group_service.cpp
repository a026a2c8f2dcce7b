#include "service/project_group_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/id_array.h"
#include "service/service_rules.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

Json idOnly(qint64 id)
{
    return JsonWriter().add("id", id).take();
}

} // namespace

QString ProjectGroupService::commaInTitleMessage()
{
    return QStringLiteral("项目名称不能包含英文逗号“,”");
}

void ProjectGroupService::search(const QString &keyword, qint64 offset, const Filter &filter, QObject *context,
                                 Done<QList<ProjectGroup>> done) const
{
    getData(QStringLiteral("/project/group/list/search"),
            JsonWriter()
                .add("keyword", keyword)
                .add("offset", offset)
                .add("limit", 20)
                .addIfPresent("status", filter.status)
                .addIfPresent("authorStatus", filter.authorStatus)
                .addIfPresent("tagId", filter.tagId)
                .take(),
            context, ServiceRules::list<ProjectGroup>(std::move(done)));
}

void ProjectGroupService::getInfo(qint64 id, QObject *context, Done<std::optional<ProjectGroup>> done) const
{
    getData(QStringLiteral("/project/group/info"), idOnly(id), context,
            ServiceRules::quietRecord<ProjectGroup>(std::move(done)));
}

void ProjectGroupService::getProjects(qint64 groupId, const std::optional<QString> &keyword,
                                      std::optional<qint64> status, QObject *context, Done<QList<Project>> done) const
{
    getData(QStringLiteral("/project/group/project/list"),
            JsonWriter().add("groupId", groupId).add("keyword", keyword).addIfPresent("status", status).take(),
            context, ServiceRules::list<Project>(std::move(done)));
}

void ProjectGroupService::getSubProjects(const QString &keyword, qint64 offset, QObject *context,
                                         Done<QList<Project>> done) const
{
    getData(QStringLiteral("/project/group/sub/project/list"),
            JsonWriter().add("keyword", keyword).add("offset", offset).add("limit", 20).take(), context,
            ServiceRules::list<Project>(std::move(done)));
}

void ProjectGroupService::getExportData(qint64 id, QObject *context,
                                        Done<std::optional<ProjectGroupExportData>> done) const
{
    getData(QStringLiteral("/project/group/export/data"), idOnly(id), context,
            ServiceRules::record<ProjectGroupExportData>(std::move(done)));
}

void ProjectGroupService::create(const QString &title, qint64 settingId, const QList<qint64> &tagIds,
                                 std::optional<qint64> planId, QObject *context,
                                 Done<std::optional<ProjectGroup>> done) const
{
    postData(QStringLiteral("/project/group/create"),
             JsonWriter()
                 .add("title", title)
                 .add("settingId", settingId)
                 .add("tagIds", idArray(tagIds))
                 .addIfPresent("planId", planId)
                 .take(),
             context, ServiceRules::record<ProjectGroup>(std::move(done)), CallForms::jsonOnce());
}

void ProjectGroupService::createProjects(qint64 id, const QStringList &titles, QObject *context,
                                         Done<QList<ProjectSimple>> done) const
{
    for (const QString &title : titles) {
        if (!title.contains(QLatin1Char(',')))
            continue;
        // Answer as a call would: later, on the event loop, and never once
        // the context is gone.
        const CallStatus refused = CallStatus::refused(QString::fromLatin1(kRefusedCode), commaInTitleMessage());
        QTimer::singleShot(0, context, [done = std::move(done), refused] {
            ErrorBar::standard().show(refused.message);
            done({}, refused);
        });
        return;
    }
    postData(QStringLiteral("/project/group/create/batch"),
             JsonWriter().add("id", id).add("titles", titles.join(QLatin1Char(','))).take(), context,
             ServiceRules::recordOr<QList<ProjectSimple>>(AnswerReader::list<ProjectSimple>(), {}, std::move(done)),
             CallForms::once());
}

void ProjectGroupService::rename(qint64 id, const QString &title, QObject *context,
                                 Done<std::optional<ProjectGroup>> done) const
{
    postData(QStringLiteral("/project/group/rename"), JsonWriter().add("id", id).add("title", title).take(), context,
             ServiceRules::record<ProjectGroup>(std::move(done)));
}

void ProjectGroupService::updateSetting(const Json &setting, QObject *context,
                                        Done<std::optional<ProjectGroup>> done) const
{
    postData(QStringLiteral("/project/group/setting/save"), setting, context,
             ServiceRules::record<ProjectGroup>(std::move(done)), CallForms::json());
}

void ProjectGroupService::removeProjectGroup(qint64 id, QObject *context, Done<std::optional<ProjectGroup>> done) const
{
    postData(QStringLiteral("/project/group/remove"), idOnly(id), context,
             ServiceRules::record<ProjectGroup>(std::move(done)));
}

void ProjectGroupService::getMiniCode(qint64 id, const std::optional<qint64> &basicServiceNum, QObject *context,
                                      Done<std::optional<Json>> done) const
{
    postData(QStringLiteral("/project/group/qr/code"),
             JsonWriter().add("id", id).add("width", 720).add("basicServiceNum", basicServiceNum).take(), context,
             ServiceRules::record<Json>(AnswerReader::object(), std::move(done)), {.readsOnly = true});
}

void ProjectGroupService::getAssistNameMiniCode(qint64 id, QObject *context, Done<std::optional<Json>> done) const
{
    postData(QStringLiteral("/project/group/qr/code/assist/name"), JsonWriter().add("id", id).add("width", 720).take(),
             context, ServiceRules::record<Json>(AnswerReader::object(), std::move(done)), {.readsOnly = true});
}

void ProjectGroupService::changeNameCheckEnter(qint64 id, bool flag, QObject *context, Done<Result<Json>> done) const
{
    postData(QStringLiteral("/project/group/change/name-check-enter"),
             JsonWriter().add("id", id).add("flag", Json(flag)).take(), context,
             ServiceRules::result<Json>(AnswerReader::any(), std::move(done)));
}

void ProjectGroupService::doFilter(qint64 id, QObject *context, Done<Result<Json>> done) const
{
    postData(QStringLiteral("/project/group/filter/do"), idOnly(id), context,
             ServiceRules::result<Json>(AnswerReader::any(), std::move(done)));
}

} // namespace vantrel
