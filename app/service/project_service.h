#pragma once

#include "model/json.h"
#include "model/status_count.h"
#include "model/project.h"
#include "model/project_log.h"
#include "model/user_project.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace vantrel {

// Photo projects: one project, the lists, search and counts, creation and
// copies, settings, status moves, the trailer switch, the cover, locks after
// screenshots, the recycle bin, plans, the customers on a project, the log,
// the mini-program code and the extraction notice.
class ProjectService : public BaseService
{
public:
    // The filters of the project lists: project type (1 standard, 3 fast),
    // status (0 all, 1 to 6), author (0 all, 1 created by the signed-in
    // account) and project tag (0 none).
    struct Filter
    {
        qint64 type = 1;
        qint64 status = 0;
        qint64 authorStatus = 0;
        qint64 tagId = 0;
    };

    // What a new project is made for besides its title and preset.
    struct Creation
    {
        qint64 type = 1;
        std::optional<qint64> planId;
        // A member project of this group; it then carries no tags.
        std::optional<qint64> groupId;
        // The project tags of a project outside a group; none travels as null.
        std::optional<QList<qint64>> tagIds;
    };

    // Reads; none shows a bar.
    void getInfo(qint64 id, QObject *context, Done<std::optional<Project>> done) const;
    void search(const QString &keyword, qint64 offset, const Filter &filter, QObject *context,
                Done<QList<Project>> done) const;
    // The titles of every project of the list's current filters (tag ignored).
    void getAllProjectNames(const Filter &filter, QObject *context, Done<QList<QString>> done) const;
    void getListIgnoreType(qint64 offset, qint64 status, qint64 authorStatus, QObject *context,
                           Done<QList<Project>> done) const;
    void getListByRecent(QObject *context, Done<QList<Project>> done) const;
    void getListByRemoved(qint64 offset, QObject *context, Done<QList<Project>> done) const;
    void getLastLocked(QObject *context, Done<std::optional<Project>> done) const;
    void getCount(QObject *context, Done<qint64> done) const;
    // One figure a status (1 to 6); a malformed figure fails the read.
    void getCountGroupByStatus(QObject *context, Done<QList<StatusCount>> done) const;
    void getSelectUsers(qint64 id, QObject *context, Done<QList<UserProject>> done) const;
    void getLogList(qint64 id, qint64 offset, QObject *context, Done<QList<ProjectLog>> done) const;

    // Writes, each declared once beside its method (write.h): the runner
    // shows the wait, tells a refusal or an unknown outcome, reads again what
    // the write touched and never sends a create twice. Every `done` hears
    // one ending.
    //
    // A create and a copy first read the projects of that title (once, while
    // an earlier send of the same is not settled): one whose answer is lost
    // is the project of that title that is new since. A member of a group
    // (its names are its own) is looked for among the group's members. When
    // that first read fails nothing is sent: the failure bar tells it and
    // `done` hears Refused.
    void create(const QString &title, qint64 settingId, const Creation &creation, QObject *context,
                WriteDone<Project> done) const;
    // A copy of project `pid` (of project type `type`) under a new title.
    // `looked` runs once the first read has ended (also when the screen has
    // gone): right before the copy is sent, in the same turn as its wait
    // opens, or when the failed read stops it. A screen that showed a wait
    // of its own over that read closes it there.
    void copy(qint64 pid, qint64 type, const QString &title, QObject *context, WriteDone<Project> done,
              std::function<void()> looked = {}) const;
    void rename(qint64 id, const QString &title, QObject *context, WriteDone<Project> done) const;
    // Sends the map of the project setting screen unchanged; a lost answer
    // is settled by whether the fresh record holds what was sent
    // (`holdsSettings`).
    void updateSetting(const Json &setting, QObject *context, WriteDone<Project> done) const;
    void submitStatus(qint64 pid, QObject *context, WriteDone<> done) const;
    // holdOn keeps the customer's earlier picks selected, lock keeps them as must-pick.
    void resetStatus(qint64 pid, bool holdOn, bool lock, QObject *context, WriteDone<> done) const;
    void submitFinal(qint64 pid, QObject *context, WriteDone<> done) const;
    void resetFinal(qint64 pid, QObject *context, WriteDone<> done) const;
    void addTrailer(qint64 id, QObject *context, WriteDone<> done) const;
    void setTrailerStatus(qint64 id, qint64 saveStatus, QObject *context, WriteDone<> done) const;
    void setCover(qint64 pid, const QString &cover, QObject *context, WriteDone<> done) const;
    // The two below are shown on the screen before their answer.
    void changeRecommendTop(qint64 pid, qint64 topStatus, QObject *context, WriteDone<> done) const;
    void changeOrderType(qint64 pid, qint64 orderType, bool force, QObject *context, WriteDone<> done) const;
    void unlock(qint64 id, QObject *context, WriteDone<> done) const;
    void ignoreLocked(qint64 id, QObject *context, WriteDone<> done) const;
    void removeProject(qint64 id, QObject *context, WriteDone<> done) const;
    void unRemoveProject(qint64 id, QObject *context, WriteDone<> done) const;
    void removeProjectForever(qint64 id, QObject *context, WriteDone<> done) const;
    void removeAllProjectForever(QObject *context, WriteDone<> done) const;
    void bindPlan(qint64 id, qint64 planId, QObject *context, WriteDone<> done) const;
    void unBindPlan(qint64 id, qint64 planId, QObject *context, WriteDone<> done) const;
    void setChief(qint64 pid, qint64 uid, QObject *context, WriteDone<> done) const;
    void removeUser(qint64 pid, qint64 uid, QObject *context, WriteDone<> done) const;
    // Tells the backend that the picked files were extracted.
    void doFilter(qint64 id, QObject *context, WriteDone<> done) const;

    // The project's record as the backend sends it (the keys a settings save
    // sends are read from it); no value when the read fails.
    void getRecord(qint64 id, QObject *context, Done<std::optional<Json>> done) const;
    // Whether a project's record holds the settings a save sent: each key it
    // sent that the record carries under the same name (or under its stored
    // name: "captureCheck" as "statusCapture", "pwd" as "password") has the
    // value sent; numbers are compared as numbers, whatever their JSON kind.
    static bool holdsSettings(const Json &record, const Json &sent);

    // The object whose "mini" holds the code as a PNG data URL. A write: the
    // free count it carries is stored, and a project waiting to be sent goes
    // to the customer; the project reads again after every ending.
    void getMiniCode(qint64 id, qint64 width, std::optional<qint64> basicServiceNum, QObject *context,
                     WriteDone<Json> done) const;
    // The same for a group member's code, asked behind a screen's own
    // progress (no shared wait).
    void getMemberMiniCode(qint64 id, qint64 width, QObject *context, WriteDone<Json> done) const;
};

} // namespace vantrel
