/*
 * Reads projects and sends every write that creates, changes, moves or deletes them. The constants
 * declare each write once, with its path, the events it announces and often a look that reads the
 * backend again to settle a lost answer. The methods build a body and pass it to a declaration,
 * and the touches and looks later read ids and texts back out of that body, so both sides must
 * agree on the keys. Plain creates and copies first record which projects already carry the title,
 * in a table shared by the whole process, so that a later look can tell the new project from the
 * old ones.
 */
#include "service/project_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/error_bar.h"
#include "service/id_array.h"
#include "service/plan_service.h"
#include "service/project_group_service.h"
#include "service/service_rules.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

// A body with a single key, for the many calls that take nothing but an id.
Json one(const char *key, qint64 value)
{
    return JsonWriter().add(key, value).take();
}

// `sent` has to be a JSON object, since `value` throws on anything else. A missing key or a value
// that is not a whole number gives 0, so 0 also means "not given"; the tests on groupId and planId
// below rely on that.
qint64 projectSentId(const Json &sent, const char *key)
{
    return JsonReader::wholeNumber(sent.value(key, Json())).value_or(0);
}

// A missing key or a value of another type gives an empty text. Without the type test, `get` would
// throw on a number or a null.
QString projectSentText(const Json &sent, const char *key)
{
    const Json value = sent.value(key, Json());
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The argument the project screens take: {"value": the project's id}.
Write::Touch projectTouch(EventName event, const char *key)
{
    // The argument is worked out from the body that was sent, so it does not depend on an answer
    // having arrived. `key` is kept as a bare pointer: pass a string literal, as it is read long
    // after this function has returned.
    return {event, [key](const Json &sent) { return QVariant(QVariantMap{{QStringLiteral("value"), projectSentId(sent, key)}}); }};
}

// The photo lists of an open project read again on its id.
Write::Touch projectPhotosTouch(const char *key)
{
    // Here the argument is the bare id, not the map with "value" that `projectTouch` builds.
    return {Events::refreshProject, [key](const Json &sent) { return QVariant(projectSentId(sent, key)); }};
}

// A look at the project a write changed: found when its fresh record holds
// what was sent.
Write::Look projectLook(const char *key, std::function<bool(const Project &project, const Json &sent)> holds)
{
    // Builds a look from the key that holds the project's id and a test on the fresh record.
    // Everything is captured by value, as the record may come after the caller is done.
    return [key, holds](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
        ProjectService().getInfo(projectSentId(sent, key), context,
                                 [sent, holds, answer](std::optional<Project> project, const CallStatus &status) {
                                     // A read that brings no project sets the first flag to false
                                     // as well: it counts as not having looked, not as proof that
                                     // the write failed.
                                     answer({status.ok() && project.has_value(), project && holds(*project, sent)});
                                 });
    };
}

// The projects that carried a title before a create or a copy of it was
// sent, by the write's identity, while its outcome is not settled: the one
// its lost answer made is the project of that title that is new since.
struct ProjectNamesakes
{
    // The type the first search used, kept so that the later look searches among the same kind of
    // projects.
    qint64 type = 1;
    QSet<qint64> ids;
};

QHash<QString, ProjectNamesakes> &projectNamesakes()
{
    // One table for the whole process, built on first use and shared by all `ProjectService`
    // objects. It has no lock, so its use has to stay on one thread.
    static QHash<QString, ProjectNamesakes> table;
    return table;
}

// A plain create of type 1 titled "Smith" gives "create|1|Smith", and a copy of project 42 gives
// "copy|42|Smith". The title comes last, so a "|" inside it cannot blur the parts before it.
QString projectNamesakeKey(const char *what, qint64 owner, const QString &title)
{
    return QString::fromLatin1(what) + QLatin1Char('|') + QString::number(owner) + QLatin1Char('|') + title;
}

// Looks among the projects of the sent title for one not there before.
void projectFindNew(const QString &key, const QString &title, QSet<qint64> alsoKnown, QObject *context,
                    std::function<void(Write::Looked)> answer)
{
    // The entry must still be in the table when the look runs. For an unknown key `value` gives a
    // default entry with type 1 and no ids, and then any project of that title would count as new.
    const ProjectNamesakes before = projectNamesakes().value(key);
    ProjectService::Filter filter;
    filter.type = before.type;
    // A copy passes its source here, so that a copy under the source's own title is not confused
    // with the source itself.
    alsoKnown += before.ids;
    ProjectService().search(title, 0, filter, context,
                            [title, alsoKnown, answer](QList<Project> projects, const CallStatus &status) {
                                const bool found =
                                    std::any_of(projects.cbegin(), projects.cend(), [&](const Project &p) {
                                        // The search goes by keyword and may bring other titles,
                                        // so the title is compared exactly. If project 7 had the
                                        // title before and the search now gives 7 and 9, then 9 is
                                        // the new one and the create is found; if it gives only 7,
                                        // it is not.
                                        return p.title == title && !alsoKnown.contains(p.id);
                                    });
                                answer({status.ok(), status.ok() && found});
                            });
}

void projectFindCreated(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    const QString title = projectSentText(sent, "title");
    // Group members are sent without passing through `projectCreateOnce`, so the table holds
    // nothing for them. They are looked up in their group instead, with neither keyword nor status
    // to narrow the list.
    if (const qint64 group = projectSentId(sent, "groupId"); group > 0) {
        // A group holds each member name once: a member of that name is the one.
        ProjectGroupService().getProjects(group, std::nullopt, std::nullopt, context,
                                          [title, answer](QList<Project> members, const CallStatus &status) {
                                              const bool found = std::any_of(
                                                  members.cbegin(), members.cend(), [&](const Project &p) {
                                                      return p.title.trimmed() == title.trimmed();
                                                  });
                                              answer({status.ok(), status.ok() && found});
                                          });
        return;
    }
    // The key has to be built exactly as in `ProjectService::create`, from the same word, type and
    // title, or the entry stored there is not found.
    projectFindNew(projectNamesakeKey("create", projectSentId(sent, "type"), title), title, {}, context,
                   std::move(answer));
}

void projectFindCopy(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    const qint64 pid = projectSentId(sent, "pid");
    const QString title = projectSentText(sent, "title");
    // The key matches the one `ProjectService::copy` stores. The source's id goes along as already
    // known.
    projectFindNew(projectNamesakeKey("copy", pid, title), title, {pid}, context, std::move(answer));
}

// Reads the namesakes of a create or a copy before it is first sent, then
// sends it; the namesakes go when its outcome is settled.
template <class V>
void projectCreateOnce(const Write &write, Json body, const QString &key, qint64 type, QObject *context,
                       WriteDone<V> done, std::function<void()> looked)
{
    // A null QPointer alone cannot tell a context that has been destroyed from one that was never
    // given. `guarded` keeps that difference: without a context `done` is called in any case, with
    // one only while it is alive.
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    // The declaration is held by address and not copied, so `write` must outlive the call, as the
    // declarations in this file do. The body and the key are copies, since the sending may wait
    // for a search.
    auto send = [declared = &write, body, key, guard, guarded, done, looked] {
        // `looked` marks the end of the search phase. It runs here just before the sending, or
        // below when the search failed, so one pass through this function calls it once.
        if (looked)
            looked();
        // No context is passed on purpose: this callback has to clean the table even when the
        // screen that asked is gone. The guard below decides whether `done` still runs.
        BaseService().write<V>(*declared, body, nullptr, [key, guard, guarded, done](const Written<V> &written) {
            // While the outcome is unknown the entry stays, so that a second press compares with
            // the list from before the first one. Any other ending settles the create and drops
            // it.
            if (written.ending != WriteEnding::StillUnknown)
                projectNamesakes().remove(key);
            if (done && (!guarded || guard))
                done(written);
        });
    };
    // Namesakes kept from a create the runner no longer holds unsettled (a
    // sign-out) tell nothing about this one.
    if (WriteRunner::unsettledCreates() == 0 && WriteRunner::running() == 0)
        projectNamesakes().clear();
    // An entry means that an earlier send of the same create is not settled. Searching again now
    // could list the project that send made and record it as an old one, so the first list is kept
    // and the body goes out at once.
    if (projectNamesakes().contains(key))
        return send();
    ProjectService::Filter filter;
    filter.type = type;
    const QString title = projectSentText(body, "title");
    // The search has no context either, so closing the screen does not stop a create that was
    // already asked for.
    ProjectService().search(
        title, 0, filter, nullptr,
        [key, type, title, send = std::move(send), guard, guarded, done, looked](QList<Project> before,
                                                                                 const CallStatus &read) {
            if (!read.ok()) {
                if (looked)
                    looked();
                // Without them a copy whose answer got lost could not be told
                // from a project of that title already there: nothing is sent.
                if (read.outcome != CallOutcome::Stopped)
                    ErrorBar::standard().show(read.message);
                // The write was never sent, so it ends as refused, with the status of the failed
                // search. The caller still gets its one answer and can leave its waiting state.
                if (done && (!guarded || guard))
                    done(Written<V>{WriteEnding::Refused, std::nullopt, read});
                return;
            }
            // Two presses can both be waiting for their search. The first answer to arrive stores
            // its list; a later one must not replace it, since it may already include the project
            // the first press made.
            if (!projectNamesakes().contains(key)) {
                ProjectNamesakes namesakes{type, {}};
                // Only exact titles are kept, the same test `projectFindNew` applies. The search
                // for "Smith" may also bring "Smith 2", which tells nothing about this create.
                for (const Project &p : before)
                    if (p.title == title)
                        namesakes.ids.insert(p.id);
                projectNamesakes().insert(key, namesakes);
            }
            // The list is stored before the sending, because the look that settles a lost answer
            // reads it from the table.
            send();
        });
}

// The setting keys a save sends and the record carries as numbers, and
// those it carries as texts; the switches the record keeps under a name of
// its own.
constexpr const char *kProjectSettingNumbers[] = {
    "mode",          "packMultiple",    "downEnable",          "negativeDnWhichStatus", "negativeDnWay",
    "negativeDnLimit", "finalDnWhichStatus", "timeLimitCheck",  "submitWho",             "canApplyOwner",
    "finalContrast", "finalPrice",      "negativePrice",       "negativeDnCount",       "negativeDnPhotoPrice",
    "limit",         "basicServiceNum", "addServiceType",      "watermarkType",         "watermarkOpacity",
    "timeLimit"};
constexpr const char *kProjectSettingTexts[] = {"addServicePrice", "watermark", "music", "negativePwd",
                                                "negativeDnUrl"};
// In each pair the first name is the key that is sent and the second the key in the record;
// `holdsSettings` reads them in that order.
constexpr std::pair<const char *, const char *> kProjectSettingRenamed[] = {
    {"captureCheck", "statusCapture"}, {"remarkCheck", "statusRemark"}, {"tagsCheck", "statusTags"}};

// Brings the forms a number may take to one value: 3, "3" and " 3 " all give 3, and true gives 1.
// A text that is no whole number, such as "" or "1.5", gives no value, which is not the same as 0.
std::optional<qint64> projectSettingNumber(const Json &value)
{
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    return JsonReader::wholeNumber(value);
}

// Reads the raw record rather than a `Project`, because the comparison goes key by key over names
// taken from the sent body.
void projectHoldsSettings(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    ProjectService().getRecord(projectSentId(sent, "id"), context,
                               [sent, answer](std::optional<Json> record, const CallStatus &status) {
                                   answer({status.ok() && record.has_value(),
                                           record && ProjectService::holdsSettings(*record, sent)});
                               });
}

// Serves both directions: `bound` is true for a bind and false for an unbind. After unbinding plan
// 5, a project with no plan or with plan 8 gives `holds` false, which equals `bound`, so the
// unbind is found to have worked.
void projectFindPlan(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer, bool bound)
{
    const qint64 planId = projectSentId(sent, "planId");
    PlanService().findByProject(projectSentId(sent, "id"), context,
                                [planId, bound, answer](std::optional<Plan> plan, const CallStatus &status) {
                                    const bool holds = plan && plan->id == planId;
                                    // The status has to be tested here too. A failed read gives no
                                    // plan, and for an unbind that alone would look like success.
                                    answer({status.ok(), status.ok() && holds == bound});
                                });
}

// The customers picking a project: found when the sent one is (or is no
// longer) among them as asked.
void projectFindPicker(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer,
                       std::function<bool(const std::optional<UserProject> &user)> holds)
{
    // The look needs both ids from the body: "pid" to read the list and "uid" to pick the customer
    // out of it.
    const qint64 uid = projectSentId(sent, "uid");
    ProjectService().getSelectUsers(projectSentId(sent, "pid"), context,
                                    [uid, holds, answer](QList<UserProject> users, const CallStatus &status) {
                                        std::optional<UserProject> user;
                                        for (const UserProject &u : users)
                                            if (u.user.id == uid)
                                                user = u;
                                        // The test gets an empty optional when the customer is not
                                        // in the list, which is just what a removal hopes for. The
                                        // status is checked first, so that a failed read does not
                                        // pass as a removal.
                                        answer({status.ok(), status.ok() && holds(user)});
                                    });
}

// The refusal of a status move from a status it cannot leave: the project
// is past it already (an earlier move whose answer was lost made it).
const QString kProjectStatusRefusal = QStringLiteral("项目当前状态不能进行此操作");

// A new project, with its group (0 for a project of no group); one made for
// a plan binds the plan too.
Write::Touch projectCreatedTouch()
{
    // The argument has the key "groupId" instead of the "value" of `projectTouch`, because the new
    // project's own id is not in the body that was sent.
    return {Events::projectCreated, [](const Json &sent) {
                return QVariant(QVariantMap{{QStringLiteral("groupId"), projectSentId(sent, "groupId")}});
            }};
}
// The fields that make two creates the same one. The same title in another group or of another
// type is a create of its own.
const QStringList kProjectCreateIdentity{QStringLiteral("title"), QStringLiteral("type"), QStringLiteral("groupId")};
const Write &kProjectCreate = declareWrite(Write::post(QStringLiteral("/project/create"), {projectCreatedTouch()})
                                               .creates(kProjectCreateIdentity, projectFindCreated)
                                               .jsonBody());
// A project made for a plan is that plan's: two plans of one customer name
// make two projects, so the plan is part of what tells one create from
// another (a second press for the same plan joins the first, a create for
// another plan never does), and a lost answer is settled by the plan's own
// bound project, not by any new project of that title.
void projectFindForPlan(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    const qint64 planId = projectSentId(sent, "planId");
    // Without a plan in the body there is nothing to read the binding from, so the look falls back
    // to the one for plain creates.
    if (planId <= 0)
        return projectFindCreated(sent, context, std::move(answer));
    const QString title = projectSentText(sent, "title").trimmed();
    PlanService().getInfo(planId, context,
                          [title, answer](std::optional<Plan> plan, const CallStatus &status) {
                              // The plan may be bound to some other project, so a binding alone is
                              // not enough: the title of the bound project has to match as well,
                              // both trimmed.
                              const bool bound = plan && plan->project && plan->project->title.trimmed() == title;
                              answer({status.ok(), status.ok() && bound});
                          });
}
const Write &kProjectCreateForPlan =
    declareWrite(Write::post(QStringLiteral("/project/create"), {projectCreatedTouch(), Events::planUpdated})
                     .creates(kProjectCreateIdentity + QStringList{QStringLiteral("planId")}, projectFindForPlan)
                     .jsonBody());
const Write &kProjectCopy = declareWrite(
    Write::post(QStringLiteral("/project/copy"), {Events::storageUpdated, Events::projectCreated})
        .creates({QStringLiteral("pid"), QStringLiteral("title")}, projectFindCopy));
// The new title is compared exactly as it was sent, without trimming.
const Write &kProjectRename = declareWrite(
    Write::post(QStringLiteral("/project/rename"), {projectTouch(Events::projectUpdated, "id")})
        .checkedBy(projectLook("id", [](const Project &p, const Json &sent) {
            return p.title == projectSentText(sent, "title");
        })));
// The whole setting map is the body, and its "id" feeds both events and the look.
const Write &kProjectSettingSave = declareWrite(
    Write::post(QStringLiteral("/project/setting/save"),
                {projectTouch(Events::projectSettingUpdated, "id"), projectTouch(Events::projectUpdated, "id")})
        .checkedBy(projectHoldsSettings)
        .jsonBody());
// The test is "at least 3" and not "equal to 3", because the project may have moved on by the time
// of the look. One that stands at 4 by then still counts as submitted.
const Write &kProjectSubmitStatus = declareWrite(
    Write::post(QStringLiteral("/project/status/submit"), {projectTouch(Events::projectUpdated, "pid")})
        .checkedBy(projectLook("pid", [](const Project &p, const Json &) { return p.status >= 3; }))
        .alreadyDoneWhen({kProjectStatusRefusal}));
// A reset also has the photo lists of the open project read again, which the submit above does not
// ask for.
const Write &kProjectResetStatus = declareWrite(
    Write::post(QStringLiteral("/project/status/reset"),
                {projectTouch(Events::projectUpdated, "pid"), projectPhotosTouch("pid")})
        .checkedBy(projectLook("pid", [](const Project &p, const Json &) { return p.status == 2; }))
        .alreadyDoneWhen({kProjectStatusRefusal}));
const Write &kProjectSubmitFinal = declareWrite(
    Write::post(QStringLiteral("/project/status/final/submit"), {projectTouch(Events::projectUpdated, "pid")})
        .checkedBy(projectLook("pid", [](const Project &p, const Json &) { return p.status == 6; }))
        .alreadyDoneWhen({kProjectStatusRefusal}));
// Having left status 6 is enough; which status the project went back to is not tested.
const Write &kProjectResetFinal = declareWrite(
    Write::post(QStringLiteral("/project/status/final/reset"), {projectTouch(Events::projectUpdated, "pid")})
        .checkedBy(projectLook("pid", [](const Project &p, const Json &) { return p.status != 6; }))
        .alreadyDoneWhen({kProjectStatusRefusal}));
const Write &kProjectAddTrailer = declareWrite(
    Write::post(QStringLiteral("/project/trailer/add"), {projectTouch(Events::projectUpdated, "id")})
        .checkedBy(projectLook("id", [](const Project &p, const Json &) { return p.hasTrailer > 0; })));
// Both sides are compared as on or off and not as numbers: a sent 1 matches any held value other
// than 0, and a sent 0 matches only 0.
const Write &kProjectTrailerStatus = declareWrite(
    Write::post(QStringLiteral("/project/trailer/status/set"), {projectTouch(Events::projectUpdated, "id")})
        .checkedBy(projectLook("id", [](const Project &p, const Json &sent) {
            return (p.trailerSave != 0) == (projectSentId(sent, "saveStatus") != 0);
        })));
const Write &kProjectCover = declareWrite(
    Write::post(QStringLiteral("/project/cover/set"), {projectTouch(Events::projectUpdated, "pid")}));
const Write &kProjectRecommendTop = declareWrite(
    Write::post(QStringLiteral("/project/recommend/top"),
                {projectTouch(Events::projectUpdated, "pid"), projectPhotosTouch("pid")})
        .shows(Write::Shows::ShownFirst));
const Write &kProjectReorder = declareWrite(
    Write::post(QStringLiteral("/project/reorder"),
                {projectTouch(Events::projectUpdated, "pid"), projectPhotosTouch("pid")})
        .shows(Write::Shows::ShownFirst));
// Both the project and its setting are announced, so a screen that listens to either one reads
// again.
const Write &kProjectUnlock = declareWrite(
    Write::post(QStringLiteral("/project/unlock"),
                {projectTouch(Events::projectUpdated, "id"), projectTouch(Events::projectSettingUpdated, "id")})
        .checkedBy(projectLook("id", [](const Project &p, const Json &) { return p.statusLocked == 0; })));
const Write &kProjectIgnoreLocked = declareWrite(
    Write::post(QStringLiteral("/project/locked/ignore"), {projectTouch(Events::projectUpdated, "id")}));
// A delete, a restore and a delete for good have every list of projects
// read again (panes, recycle bin, groups, dashboard).
const Write &kProjectRemove = declareWrite(
    Write::post(QStringLiteral("/project/remove"), {projectTouch(Events::projectUnDeleted, "id")})
        .checkedBy(projectLook("id", [](const Project &p, const Json &) { return p.statusRemoved == 1; })));
const Write &kProjectRestore = declareWrite(
    Write::post(QStringLiteral("/project/remove/undo"), {projectTouch(Events::projectUnDeleted, "id")})
        .checkedBy(projectLook("id", [](const Project &p, const Json &) { return p.statusRemoved == 0; })));
// Deleted for good: the project is no longer there to be read.
const Write &kProjectRemoveForever = declareWrite(
    Write::post(QStringLiteral("/project/remove/forever"),
                {projectTouch(Events::projectUnDeleted, "id"), Events::storageUpdated})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            ProjectService().getInfo(projectSentId(sent, "id"), context,
                                     [answer](std::optional<Project> project, const CallStatus &status) {
                                         // A refused read is the good sign here: the backend
                                         // answered and would not give the project. Other
                                         // failures, such as a lost connection, say nothing about
                                         // it.
                                         const bool gone = !project && status.outcome == CallOutcome::Refused;
                                         // A refusal gives true and true, a project that is still
                                         // there gives true and false, and a read that failed in
                                         // another way gives false and false, which leaves the
                                         // outcome open.
                                         answer({status.ok() || gone, gone});
                                     });
        })
        .alreadyDoneWhen({QStringLiteral("只能彻底删除回收站中的项目")}));
const Write &kProjectRemoveAll = declareWrite(
    Write::post(QStringLiteral("/project/remove/all/forever"),
                {Events::projectUnDeleted, Events::storageUpdated, Events::photogUpdated})
        .checkedBy([](const Json &, QObject *context, std::function<void(Write::Looked)> answer) {
            // The first page is enough: if nothing is listed from offset 0, the recycle bin is
            // empty.
            ProjectService().getListByRemoved(0, context, [answer](QList<Project> left, const CallStatus &status) {
                // The status is tested before the list, since an empty list that comes with a
                // failed read proves nothing.
                answer({status.ok(), status.ok() && left.isEmpty()});
            });
        }));
const Write &kProjectPlanBind = declareWrite(
    Write::post(QStringLiteral("/project/plan/bind"), {projectTouch(Events::projectUpdated, "id"), Events::planUpdated})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            projectFindPlan(sent, context, std::move(answer), true);
        }));
// The listed refusal says that the project is not bound to this plan, which is the state an unbind
// asks for.
const Write &kProjectPlanUnbind = declareWrite(
    Write::post(QStringLiteral("/project/plan/bind/undo"),
                {projectTouch(Events::projectUpdated, "id"), Events::planUpdated})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            projectFindPlan(sent, context, std::move(answer), false);
        })
        .alreadyDoneWhen({QStringLiteral("项目未绑定该计划")}));
const Write &kProjectChiefSet = declareWrite(
    Write::post(QStringLiteral("/project/chief/set"), {projectTouch(Events::projectUsersUpdated, "pid")})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            // The customer has to be on the project and marked as chief; one who has left the list
            // counts as not set.
            projectFindPicker(sent, context, std::move(answer),
                              [](const std::optional<UserProject> &user) { return user && user->isChief > 0; });
        }));
// A picker that is not on the project (any more) is "记录不存在".
const Write &kProjectUserRemove = declareWrite(
    Write::post(QStringLiteral("/project/user/remove"), {projectTouch(Events::projectUsersUpdated, "pid")})
        .checkedBy([](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            projectFindPicker(sent, context, std::move(answer),
                              [](const std::optional<UserProject> &user) { return !user; });
        })
        .alreadyDoneWhen({QStringLiteral("记录不存在")}));
const Write &kProjectFilterDo = declareWrite(
    Write::post(QStringLiteral("/project/filter/do"), {projectTouch(Events::projectUpdated, "id")}));
// Asking for the picking code stores the free count sent and sends a waiting
// project to the customer: the project reads again after every ending. The
// same ask again is harmless, so a lost answer needs no look.
const Write &kProjectMiniCode = declareWrite(
    Write::post(QStringLiteral("/project/qr/code/v2"), {projectTouch(Events::projectUpdated, "id")}));
// The same, one group member after the other behind the export dialog's own
// progress line.
const Write &kProjectMemberMiniCode =
    declareWrite(Write::post(QStringLiteral("/project/qr/code/v2"), {projectTouch(Events::projectUpdated, "id")})
                     .shows(Write::Shows::OwnBusySign));

} // namespace

void ProjectService::getInfo(qint64 id, QObject *context, Done<std::optional<Project>> done) const
{
    getData(QStringLiteral("/project/info"), one("id", id), context,
            ServiceRules::quietRecord<Project>(std::move(done)));
}

// `projectCreateOnce` and `projectFindNew` run this search too, at offset 0 and with only the type
// set in the filter. A change to what it sends or returns therefore also changes how lost creates
// and copies are settled.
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

// Of the filter only type, status and author status are sent; a `tagId` set by the caller has no
// effect on the names.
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

// Unlike `search`, this sends neither a type nor a keyword, so the list is narrowed by status and
// author alone.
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

// Also read after the recycle bin was emptied, to see whether anything is left in it.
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

// Besides the screens, the looks for setting a chief and for removing a customer depend on this
// list.
void ProjectService::getSelectUsers(qint64 id, QObject *context, Done<QList<UserProject>> done) const
{
    getData(QStringLiteral("/project/users"), one("id", id), context,
            ServiceRules::list<UserProject>(std::move(done)));
}

// A page of the log holds up to 50 entries, where the project lists ask for 20.
void ProjectService::getLogList(qint64 id, qint64 offset, QObject *context, Done<QList<ProjectLog>> done) const
{
    getData(QStringLiteral("/project/logs"), JsonWriter().add("id", id).add("offset", offset).add("limit", 50).take(),
            context, ServiceRules::list<ProjectLog>(std::move(done)));
}

// Asks the same path as `getInfo` but hands on the object as it came, so that settings can be
// compared under their own key names.
void ProjectService::getRecord(qint64 id, QObject *context, Done<std::optional<Json>> done) const
{
    getData(QStringLiteral("/project/info"), one("id", id), context,
            ServiceRules::quietRecord<Json>(AnswerReader::object(), std::move(done)));
}

// Tells whether a record agrees with a setting that was sent. A key missing on either side is
// skipped, so the answer is false only when a key present in both differs; an empty `sent` agrees
// with every record that is an object. A sent "limit" of "30" agrees with a held 30, while a held
// 20 gives false.
bool ProjectService::holdsSettings(const Json &record, const Json &sent)
{
    if (!record.is_object() || !sent.is_object())
        return false;
    // The numbers must be equal, not just both on. Two values that cannot be read as numbers count
    // as equal, but an unreadable one differs from any number, 0 included.
    for (const char *key : kProjectSettingNumbers) {
        const auto given = sent.find(key);
        const auto held = record.find(key);
        if (given != sent.end() && held != record.end()
            && projectSettingNumber(*given) != projectSettingNumber(*held))
            return false;
    }
    // A key the record does not carry counts as agreeing, since nothing can be read from it. A
    // value that is not a text is taken as empty, so a sent null agrees with a held "".
    const auto sameText = [&record](const Json &given, const char *heldKey) {
        const auto held = record.find(heldKey);
        if (held == record.end())
            return true;
        const QString sentText = given.is_string() ? QString::fromStdString(given.get<std::string>()) : QString();
        const QString heldText = held->is_string() ? QString::fromStdString(held->get<std::string>()) : QString();
        return sentText == heldText;
    };
    for (const char *key : kProjectSettingTexts)
        if (const auto given = sent.find(key); given != sent.end() && !sameText(*given, key))
            return false;
    // This text is checked apart from the others because the record keeps it under another name
    // than the one it is sent by.
    if (const auto given = sent.find("pwd"); given != sent.end() && !sameText(*given, "password"))
        return false;
    // Switches are compared as on or off: 1 and 2 agree, 1 and 0 do not. A value that cannot be
    // read counts as off here, unlike in the loop over the numbers.
    for (const auto &[sentKey, heldKey] : kProjectSettingRenamed) {
        const auto given = sent.find(sentKey);
        const auto held = record.find(heldKey);
        if (given != sent.end() && held != record.end()
            && (projectSettingNumber(*given).value_or(0) != 0) != (projectSettingNumber(*held).value_or(0) != 0))
            return false;
    }
    return true;
}

// Chooses the body, the declaration and the way of sending from what `creation` holds. The body
// carries either the group or the tags: with a `groupId` set, any `tagIds` are left out.
void ProjectService::create(const QString &title, qint64 settingId, const Creation &creation, QObject *context,
                            WriteDone<Project> done) const
{
    JsonWriter body;
    body.add("type", creation.type).add("title", title).add("settingId", settingId);
    body.addIfPresent("planId", creation.planId);
    if (creation.groupId)
        body.add("groupId", *creation.groupId);
    else
        body.add("tagIds", idArray(creation.tagIds));
    // The declaration for a plan also announces the plan and looks through it after a lost answer.
    // The body has to carry "planId" for that, which the same optional saw to above.
    const Write &declared = creation.planId ? kProjectCreateForPlan : kProjectCreate;
    // A group member goes out at once. Its look goes by the plan or by the member's name in the
    // group, so no list of earlier projects of that title is needed.
    if (creation.groupId) {
        write<Project>(declared, body.take(), context, std::move(done));
        return;
    }
    // A plan's create keeps the namesakes of its own: it settles by its plan,
    // and must not drop those a plain create of the same title still needs.
    const QString namesakes = creation.planId ? projectNamesakeKey("plan", *creation.planId, title)
                                              : projectNamesakeKey("create", creation.type, title);
    // The empty last argument means that no one is told when the search ends; only `copy` passes
    // such a callback on.
    projectCreateOnce<Project>(declared, body.take(), namesakes, creation.type, context, std::move(done), {});
}

// `type` is not part of the body. It only tells the search which kind of projects to look among,
// so it should be the type the copy will have; with another type the look could not find it.
void ProjectService::copy(qint64 pid, qint64 type, const QString &title, QObject *context, WriteDone<Project> done,
                          std::function<void()> looked) const
{
    projectCreateOnce<Project>(kProjectCopy, JsonWriter().add("pid", pid).add("title", title).take(),
                               projectNamesakeKey("copy", pid, title), type, context, std::move(done),
                               std::move(looked));
}

void ProjectService::rename(qint64 id, const QString &title, QObject *context, WriteDone<Project> done) const
{
    write<Project>(kProjectRename, JsonWriter().add("id", id).add("title", title).take(), context, std::move(done));
}

// The map goes out as given. It needs the project's id under "id", since a missing one reads as 0
// and both events and the look would then point at project 0.
void ProjectService::updateSetting(const Json &setting, QObject *context, WriteDone<Project> done) const
{
    write<Project>(kProjectSettingSave, setting, context, std::move(done));
}

void ProjectService::submitStatus(qint64 pid, QObject *context, WriteDone<> done) const
{
    write(kProjectSubmitStatus, one("pid", pid), context, std::move(done));
}

// The two switches travel as 1 or 0, not as JSON booleans. They play no part in the look, which
// tests the status alone.
void ProjectService::resetStatus(qint64 pid, bool holdOn, bool lock, QObject *context, WriteDone<> done) const
{
    write(kProjectResetStatus,
          JsonWriter().add("pid", pid).add("holdOn", holdOn ? 1 : 0).add("lock", lock ? 1 : 0).take(), context,
          std::move(done));
}

void ProjectService::submitFinal(qint64 pid, QObject *context, WriteDone<> done) const
{
    write(kProjectSubmitFinal, one("pid", pid), context, std::move(done));
}

void ProjectService::resetFinal(qint64 pid, QObject *context, WriteDone<> done) const
{
    write(kProjectResetFinal, one("pid", pid), context, std::move(done));
}

void ProjectService::addTrailer(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectAddTrailer, one("id", id), context, std::move(done));
}

void ProjectService::setTrailerStatus(qint64 id, qint64 saveStatus, QObject *context, WriteDone<> done) const
{
    write(kProjectTrailerStatus, JsonWriter().add("id", id).add("saveStatus", saveStatus).take(), context,
          std::move(done));
}

void ProjectService::setCover(qint64 pid, const QString &cover, QObject *context, WriteDone<> done) const
{
    write(kProjectCover, JsonWriter().add("pid", pid).add("cover", cover).take(), context, std::move(done));
}

// `topStatus` is sent unchanged, and the body's "pid" serves both the project event and the one
// for its photo lists.
void ProjectService::changeRecommendTop(qint64 pid, qint64 topStatus, QObject *context, WriteDone<> done) const
{
    write(kProjectRecommendTop, JsonWriter().add("pid", pid).add("topStatus", topStatus).take(), context,
          std::move(done));
}

void ProjectService::changeOrderType(qint64 pid, qint64 orderType, bool force, QObject *context,
                                     WriteDone<> done) const
{
    write(kProjectReorder,
          JsonWriter().add("pid", pid).add("orderType", orderType).add("force", force ? 1 : 0).take(), context,
          std::move(done));
}

void ProjectService::unlock(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectUnlock, one("id", id), context, std::move(done));
}

void ProjectService::ignoreLocked(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectIgnoreLocked, one("id", id), context, std::move(done));
}

void ProjectService::removeProject(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectRemove, one("id", id), context, std::move(done));
}

void ProjectService::unRemoveProject(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectRestore, one("id", id), context, std::move(done));
}

void ProjectService::removeProjectForever(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectRemoveForever, one("id", id), context, std::move(done));
}

// The body is empty because the call names no single project, and for the same reason its events
// carry no id.
void ProjectService::removeAllProjectForever(QObject *context, WriteDone<> done) const
{
    write(kProjectRemoveAll, Json::object(), context, std::move(done));
}

void ProjectService::bindPlan(qint64 id, qint64 planId, QObject *context, WriteDone<> done) const
{
    write(kProjectPlanBind, JsonWriter().add("id", id).add("planId", planId).take(), context, std::move(done));
}

// The plan is named here as well, because the look afterwards has to know which plan should no
// longer be bound.
void ProjectService::unBindPlan(qint64 id, qint64 planId, QObject *context, WriteDone<> done) const
{
    write(kProjectPlanUnbind, JsonWriter().add("id", id).add("planId", planId).take(), context, std::move(done));
}

// "pid" is read back for the event and for the list of customers, and "uid" for finding the
// customer in that list.
void ProjectService::setChief(qint64 pid, qint64 uid, QObject *context, WriteDone<> done) const
{
    write(kProjectChiefSet, JsonWriter().add("pid", pid).add("uid", uid).take(), context, std::move(done));
}

void ProjectService::removeUser(qint64 pid, qint64 uid, QObject *context, WriteDone<> done) const
{
    write(kProjectUserRemove, JsonWriter().add("pid", pid).add("uid", uid).take(), context, std::move(done));
}

// A `basicServiceNum` that is not given leaves its key out, while a given 0 is sent as 0. The
// answer is handed on as a raw object.
void ProjectService::getMiniCode(qint64 id, qint64 width, std::optional<qint64> basicServiceNum, QObject *context,
                                 WriteDone<Json> done) const
{
    write<Json>(kProjectMiniCode,
                JsonWriter().add("id", id).add("width", width).addIfPresent("basicServiceNum", basicServiceNum).take(),
                context, AnswerReader::object(), std::move(done));
}

// No free count goes out here, so asking for a member's code does not pass one on, unlike
// `getMiniCode`.
void ProjectService::getMemberMiniCode(qint64 id, qint64 width, QObject *context, WriteDone<Json> done) const
{
    write<Json>(kProjectMemberMiniCode, JsonWriter().add("id", id).add("width", width).take(), context,
                AnswerReader::object(), std::move(done));
}

void ProjectService::doFilter(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectFilterDo, one("id", id), context, std::move(done));
}

} // namespace vantrel
