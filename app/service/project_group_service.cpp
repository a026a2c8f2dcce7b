/*
 * Reads, creates and changes project groups under "/project/group". Reads give getData or postRead
 * a rule for the answer; writes use Write declarations made at static initialisation, with their
 * events and, for several, a look that reads the group back to learn whether the change took hold.
 * Events and looks know only the sent JSON, so the keys a method puts in its body must match those
 * read in the declarations. New member titles travel as one comma-joined text, and a title that
 * contains a comma is therefore refused before sending.
 */
#include "service/project_group_service.h"

#include "model/json_writer.h"
#include "model/json_reader.h"
#include "model/project.h"
#include "service/id_array.h"
#include "service/service_rules.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// The removal and filter writes use this body too, and their events find the group by its "id".
Json idOnly(qint64 id)
{
    return JsonWriter().add("id", id).take();
}

// Gives 0 when the body has no "id"; the events and looks below rely on this one reading of the
// group's id.
qint64 projectGroupSentId(const Json &sent)
{
    return JsonReader(sent).integerOr("id", 0);
}

// The group's own screens and cards read it again by its id.
Write::Touch projectGroupTouched()
{
    // The id is wrapped in a map: a body with "id" 42 gives {"value": 42}.
    return {Events::projectGroupUpdated,
            [](const Json &sent) { return QVariant(QVariantMap{{QStringLiteral("value"), projectGroupSentId(sent)}}); }};
}

// A fresh read of the group the write named, judged by `holds`; a group
// the backend no longer has is judged as none.
Write::Look projectGroupLookedBy(std::function<bool(const Json &sent, const std::optional<ProjectGroup> &now)> holds)
{
    // `holds` is captured by value because the returned look is stored in a static Write and runs
    // long after this call.
    return [holds](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
        ProjectGroupService().getInfo(projectGroupSentId(sent), context,
                                      [sent, holds, answer](std::optional<ProjectGroup> now, const CallStatus &read) {
                                          // A refused read is taken as an answer, namely that the
                                          // group does not exist: `holds` then gets no value and
                                          // the pair starts with true. So a refused read confirms
                                          // a removal but not a rename. After any other failed
                                          // read the pair starts with false, and its second value
                                          // settles nothing.
                                          const bool gone = read.outcome == CallOutcome::Refused;
                                          answer({read.ok() || gone, holds(sent, gone ? std::nullopt : now)});
                                      });
    };
}

// A new group of the sent title among the newest ones.
void projectGroupFindCreated(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    const QString title = JsonReader(sent).textOr("title", {});
    ProjectGroupService::Filter filter;
    // A status of 0 is a real filter value and is sent; left unset, the key would be missing from
    // the query.
    filter.status = 0;
    // The title serves as the keyword, and the search asks for 20 groups from offset 0, so a
    // created group has to be among those to be found.
    ProjectGroupService().search(title, 0, filter, context,
                                 [title, answer](QList<ProjectGroup> groups, const CallStatus &read) {
                                     answer({read.ok(), std::any_of(groups.cbegin(), groups.cend(),
                                                                    [&title](const ProjectGroup &g) {
                                                                        // Compared exactly, as a keyword search can also
                                                                        // return groups that merely resemble the title.
                                                                        return g.title == title;
                                                                    })});
                                 });
}

// Every sent title among the group's members.
void projectGroupFindMembers(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // Undoes the join made in createProjects: "A,B" becomes "A" and "B". Empty parts are dropped,
    // so a missing "titles" gives an empty list and not one empty title.
    const QStringList titles = JsonReader(sent).textOr("titles", {}).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The keyword is empty and the status left out, so that neither narrows the members to compare
    // with.
    ProjectGroupService().getProjects(projectGroupSentId(sent), QString(), std::nullopt, context,
                                      [titles, answer](QList<Project> members, const CallStatus &read) {
                                          QStringList held;
                                          for (const Project &member : std::as_const(members))
                                              held.append(member.title);
                                          const bool all = std::all_of(titles.cbegin(), titles.cend(),
                                                                       [&held](const QString &title) {
                                                                           // The sent title is trimmed first: "A, B" splits
                                                                           // into "A" and " B", and the second still matches a
                                                                           // member called "B".
                                                                           return held.contains(title.trimmed());
                                                                       });
                                          // all_of is true for an empty list, so without the
                                          // isEmpty test a body with no titles would count as
                                          // fulfilled.
                                          answer({read.ok(), !titles.isEmpty() && all});
                                      });
}

// The plan and tag events belong here because the body can carry a plan id and tag ids besides the
// title.
const Write &kProjectGroupCreate = declareWrite(
    Write::post(QStringLiteral("/project/group/create"),
                {Events::projectGroupCreated, Events::planUpdated, Events::projectTagMapUpdated})
        .creates({QStringLiteral("title")}, projectGroupFindCreated)
        .jsonBody());
// Two events go with this write: one for the group itself, one for the new projects, which are
// described by their group since their own ids are not in the sent body.
const Write &kProjectGroupCreateMembers =
    declareWrite(Write::post(QStringLiteral("/project/group/create/batch"),
                             {projectGroupTouched(),
                              Write::Touch{Events::projectCreated,
                                           [](const Json &sent) {
                                               return QVariant(QVariantMap{
                                                   {QStringLiteral("groupId"), projectGroupSentId(sent)},
                                                   {QStringLiteral("isGroup"), true}});
                                           }}})
                     .creates({QStringLiteral("id"), QStringLiteral("titles")}, projectGroupFindMembers));
const Write &kProjectGroupRename = declareWrite(
    Write::post(QStringLiteral("/project/group/rename"), {projectGroupTouched()})
        .checkedBy(projectGroupLookedBy([](const Json &sent, const std::optional<ProjectGroup> &now) {
            // `now` has no value when the read was refused, so it must be tested before the title
            // is compared.
            return now && now->title == JsonReader(sent).textOr("title", {});
        })));
const Write &kProjectGroupSettingSave = declareWrite(
    Write::post(QStringLiteral("/project/group/setting/save"), {projectGroupTouched()})
        .jsonBody()
        .waitSays(QStringLiteral("正在同步至子项目")));
// In the recycle bin, or gone altogether.
const Write &kProjectGroupRemove = declareWrite(
    Write::post(QStringLiteral("/project/group/remove"),
                {Write::Touch{Events::projectGroupDeleted,
                              [](const Json &sent) {
                                  return QVariant(QVariantMap{{QStringLiteral("value"), projectGroupSentId(sent)}});
                              }}})
        .checkedBy(projectGroupLookedBy([](const Json &, const std::optional<ProjectGroup> &now) {
            // The order matters: a group that is gone arrives without a value, and `!now` keeps
            // statusRemoved from being read through it.
            return !now || now->statusRemoved != 0;
        }))
        .alreadyDoneWhen({QStringLiteral("记录不存在")}));
// The switch shows the new state at once.
const Write &kProjectGroupNameCheckEnter = declareWrite(
    Write::post(QStringLiteral("/project/group/change/name-check-enter"), {projectGroupTouched()})
        .checkedBy(projectGroupLookedBy([](const Json &sent, const std::optional<ProjectGroup> &now) {
            // The type is tested before get<bool>(), which throws on a value that is not a
            // boolean. The record holds a number, where above 0 means on: sent true matches 1,
            // sent false matches 0.
            const auto flag = sent.find("flag");
            return now && flag != sent.end() && flag->is_boolean() && (now->nameCheckEnter > 0) == flag->get<bool>();
        }))
        .shows(Write::Shows::ShownFirst));
const Write &kProjectGroupFilterDo = declareWrite(
    Write::post(QStringLiteral("/project/group/filter/do"),
                {projectGroupTouched(), Write::Touch{Events::projectUpdated, [](const Json &sent) {
                                                         // Carries the group's id under "groupId", as the
                                                         // filter concerns the member projects and the body
                                                         // names none of them.
                                                         return QVariant(QVariantMap{
                                                             {QStringLiteral("groupId"), projectGroupSentId(sent)}});
                                                     }}}));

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
    // The keyword is added whether or not it has a value, while an unset status is left out
    // altogether.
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
    // ProjectGroupExportData::fromJson throws when one of its arrays is missing, so an incomplete
    // answer never becomes a record.
    getData(QStringLiteral("/project/group/export/data"), idOnly(id), context,
            ServiceRules::record<ProjectGroupExportData>(std::move(done)));
}

void ProjectGroupService::create(const QString &title, qint64 settingId, const QList<qint64> &tagIds,
                                 std::optional<qint64> planId, QObject *context, WriteDone<ProjectGroup> done) const
{
    // The tag ids are sent even when the list is empty; the plan id only when there is one.
    write<ProjectGroup>(kProjectGroupCreate,
                        JsonWriter()
                            .add("title", title)
                            .add("settingId", settingId)
                            .add("tagIds", idArray(tagIds))
                            .addIfPresent("planId", planId)
                            .take(),
                        context, std::move(done));
}

void ProjectGroupService::createProjects(qint64 id, const QStringList &titles, QObject *context,
                                         WriteDone<QList<ProjectSimple>> done) const
{
    // One bad title stops the whole call: for "A" and "B,C" nothing is sent, not even "A". Sent
    // joined, they would read as three titles.
    for (const QString &title : titles) {
        // Only the ASCII comma is refused, the one used to join and split; a full-width "，"
        // passes.
        if (!title.contains(QLatin1Char(',')))
            continue;
        // Answer as a call would: later, on the event loop, and never once
        // the context is gone.
        const CallStatus refused = CallStatus::refused(QString::fromLatin1(kRefusedCode), commaInTitleMessage());
        QTimer::singleShot(0, context, [done = std::move(done), refused] {
            // The message is shown even when the caller gave no `done`.
            ErrorBar::standard().show(refused.message);
            if (done)
                done({WriteEnding::Refused, std::nullopt, refused});
        });
        // `done` was moved into the timer's lambda, so the loop must not go on: a second bad title
        // would queue another refusal, and the write below would start without its callback.
        return;
    }
    // The answer is a list of the new projects, so a list reader is passed explicitly, unlike in
    // the writes that return one record.
    write<QList<ProjectSimple>>(kProjectGroupCreateMembers,
                                JsonWriter().add("id", id).add("titles", titles.join(QLatin1Char(','))).take(),
                                context, AnswerReader::list<ProjectSimple>(), std::move(done));
}

void ProjectGroupService::rename(qint64 id, const QString &title, QObject *context, WriteDone<> done) const
{
    // The look of kProjectGroupRename compares the stored title with this text exactly, without
    // trimming either.
    write(kProjectGroupRename, JsonWriter().add("id", id).add("title", title).take(), context, std::move(done));
}

void ProjectGroupService::updateSetting(const Json &setting, QObject *context, WriteDone<ProjectGroup> done) const
{
    // The caller builds `setting` and must include the group's "id", or the event would name group
    // 0.
    write<ProjectGroup>(kProjectGroupSettingSave, setting, context, std::move(done));
}

void ProjectGroupService::removeProjectGroup(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectGroupRemove, idOnly(id), context, std::move(done));
}

void ProjectGroupService::getMiniCode(qint64 id, const std::optional<qint64> &basicServiceNum, QObject *context,
                                      Done<std::optional<Json>> done) const
{
    // A read made by POST, so no event follows. The answer is handed on as a plain JSON object.
    postRead(QStringLiteral("/project/group/qr/code"),
             JsonWriter().add("id", id).add("width", 720).add("basicServiceNum", basicServiceNum).take(), context,
             ServiceRules::record<Json>(AnswerReader::object(), std::move(done)));
}

void ProjectGroupService::getAssistNameMiniCode(qint64 id, QObject *context, Done<std::optional<Json>> done) const
{
    postRead(QStringLiteral("/project/group/qr/code/assist/name"), JsonWriter().add("id", id).add("width", 720).take(),
             context, ServiceRules::record<Json>(AnswerReader::object(), std::move(done)));
}

void ProjectGroupService::changeNameCheckEnter(qint64 id, bool flag, QObject *context, WriteDone<> done) const
{
    // The flag must stay a JSON boolean: the look of kProjectGroupNameCheckEnter rejects any other
    // type, so a 1 or 0 here would never be confirmed.
    write(kProjectGroupNameCheckEnter, JsonWriter().add("id", id).add("flag", Json(flag)).take(), context,
          std::move(done));
}

void ProjectGroupService::doFilter(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectGroupFilterDo, idOnly(id), context, std::move(done));
}

} // namespace vantrel
