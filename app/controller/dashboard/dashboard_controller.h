#pragma once

#include "controller/main/permission_keys.h"
#include "calendar/model/date_model.h"
#include "platform/event_bus.h"
#include "model/json.h"

#include <nlohmann/json.hpp>
#include "model/notice.h"
#include "model/plan.h"
#include "model/project.h"
#include "model/project_group.h"
#include "model/schedule_day.h"
#include "model/schedule_setting.h"
#include "model/status_count.h"
#include "model/user.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

// The plans of one start time in the day column; `time` none holds the
// plans whose time is not fixed yet ("待定").
struct PlanGroup
{
    std::optional<qint64> time;
    QList<Plan> plans;
};

// What a creation answered: how it ended and, when the backend answered
// with it, the project (standard or fast) or the group made.
struct CreatedProject
{
    WriteEnding ending = WriteEnding::Refused;
    std::optional<Project> project;
    std::optional<ProjectGroup> group;

    // The backend answered with what it made.
    bool created() const { return project || group; }
    // The backend holds it (answered, or found by a fresh read after a
    // lost answer): the creation dialog closes.
    bool carriedOut() const { return vantrel::carriedOut(ending); }
};

// Everything the "工作台" pane shows: the day's plans and booking rules, the
// reservation and project figures, the latest visitors, the project locked
// after screenshots and the latest notice. Reloads its parts when other
// screens announce changes; every 60 s it looks whether the date changed.
class DashboardController : public Controller
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using Finished = std::function<void()>;
    // Hears whether every read of a load answered.
    using Answer = std::function<void(bool ok)>;

    explicit DashboardController(QObject *parent = nullptr);
    ~DashboardController() override;

    // The registered one, or nullptr.
    static DashboardController *find();

    void onInit() override;
    void onClose() override;

    // The permission test of the signed-in user; MainController's unless
    // another one is set.
    bool hasPermission(PermissionKey key) const;
    // The refusal of an action the user lacks the right for: the global
    // error bar "抱歉：" with the sentence.
    static void refuse(const QString &content = noRightText());
    static QString noRightText();
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }

    // Loads; `done` runs once the load has finished (never after this
    // controller is gone). A read that fails keeps what an earlier read
    // gave, so the cards shown stay; `loadData` and `loadProjectList` tell
    // whether all of their reads answered.
    void loadData(Answer done = {});
    void loadProjectList(Answer done = {});
    void loadPlans(Finished done = {});
    void loadScheduleSetting(Finished done = {});
    void loadReservation(Finished done = {});
    void loadNotice(Finished done = {});
    // Moves the day to today and reloads everything; a read that failed
    // shows its error bar (once), and `done` hears false.
    void refreshData(Answer done = {});

    bool isOpen(const DateModel &day) const { return isOpen(day, _scheduleSetting, _daySettings); }
    bool isAble(const DateModel &day) const { return isAble(day, _scheduleSetting, _daySettings, _planList.size()); }
    static bool isOpen(const DateModel &day, const std::optional<ScheduleSetting> &setting,
                       const QList<ScheduleDay> &daySettings);
    static bool isAble(const DateModel &day, const std::optional<ScheduleSetting> &setting,
                       const QList<ScheduleDay> &daySettings, qsizetype planCount);

    // Marks the shown notice read for good and shrinks its card away.
    void closeNotice();
    void unLock(qint64 projectId);
    void ignoreLocked(qint64 projectId);
    // Who asks for a creation decides what is announced after it.
    // A new project announces "projectCreated" and "planUpdated" (its
    // declaration's, after every ending that reached the backend), and the
    // tags' `mapUpdated` with tags; a group "projectGroupCreated", then
    // `mapUpdated` with tags.
    enum class CreatedFrom {
        // The pane's own entry: a group also "planUpdated" with a plan, and
        // the success bar "创建成功" when the backend answered with it.
        dashboard,
        // A plan card's "确定，并创建项目": nothing of the plan for a group,
        // and no success bar.
        planCard,
    };

    // type 1 standard, 2 group, 3 fast. Needs "manageProject".
    void createProject(std::optional<qint64> planId, qint64 settingId, std::optional<QList<qint64>> tagIds,
                       const QString &title, qint64 type, std::function<void(const CreatedProject &)> done = {},
                       CreatedFrom from = CreatedFrom::dashboard);

    // The same creation for any caller: no permission is asked here; the
    // calls run on `context`.
    static void createProjectIn(QObject *context, std::optional<qint64> planId, qint64 settingId,
                                std::optional<QList<qint64>> tagIds, const QString &title, qint64 type,
                                std::function<void(const CreatedProject &)> done = {},
                                CreatedFrom from = CreatedFrom::planCard);

    // The date check of the timer: a new day of the month rebuilds the
    // views from the data held; nothing is reloaded.
    void checkDate(const QDateTime &now = QDateTime::currentDateTime());

    // The plans grouped by start time in order of first appearance; plans
    // without a time form one last group.
    static QList<PlanGroup> groupPlans(const QList<Plan> &plans);
    // "readNoticeIds": ids joined by ",".
    static bool holdsNoticeId(const QString &stored, qint64 id);
    static QString withNoticeId(const QString &stored, qint64 id);

    static constexpr int kDateCheckMs = 60 * 1000;

    const DateModel &currentDay() const { return _currentDay; }
    const QList<Plan> &planList() const { return _planList; }
    const QList<PlanGroup> &planMap() const { return _planMap; }
    const QList<StatusCount> &reservationCounts() const { return _reservationCounts; }
    const QList<StatusCount> &projectCounts() const { return _projectCounts; }
    // A figure read failed and no figures of an earlier read are held: the
    // card shows its failed state. (A failed reload keeps the figures shown;
    // its error bar tells.)
    bool reservationCountsFailed() const { return !_reservationStatus.ok() && _reservationCounts.isEmpty(); }
    bool projectCountsFailed() const { return !_projectStatus.ok() && _projectCounts.isEmpty(); }
    const CallStatus &reservationStatus() const { return _reservationStatus; }
    const CallStatus &projectStatus() const { return _projectStatus; }
    const QList<Project> &recentProjects() const { return _recentProjects; }
    // The read of the recent projects failed and none were read before: the
    // section shows the failure, never goes away without a word.
    bool recentFailed() const { return !_recentStatus.ok() && !_recentRead; }
    const CallStatus &recentStatus() const { return _recentStatus; }
    // Reads the recent projects alone (the section's "重新加载").
    void loadRecentProjects(Finished done = {});
    const QList<User> &lastUsers() const { return _lastUsers; }
    // The read of the visitors failed and none were read before: the card
    // tells the failure, never "暂无访客".
    bool visitorsFailed() const { return !_visitorsStatus.ok() && !_visitorsRead; }
    const CallStatus &visitorsStatus() const { return _visitorsStatus; }
    void loadVisitors(Finished done = {});
    // The latest read of the day's plans failed: the day column says so
    // (the plans held, if any, are the day's from an earlier read).
    bool plansFailed() const { return !_plansStatus.ok(); }
    const std::optional<Project> &lockedProject() const { return _lockedProject; }
    const std::optional<ScheduleSetting> &scheduleSetting() const { return _scheduleSetting; }
    const QList<ScheduleDay> &daySettings() const { return _daySettings; }
    const std::optional<Notice> &notice() const { return _notice; }
    double lockedScale() const { return _lockedScale; }
    double noticeScale() const { return _noticeScale; }
    QDateTime lastCheckTime() const { return _lastCheckTime; }
    bool isTimerActive() const { return _refreshTimer.isActive(); }

    // How many times each group of fields has been set. A view that shows
    // some of them rebuilds, on `changed`, only the parts whose groups have
    // moved since it built them: the reads of a load answer one after the
    // other, each with its change, and most change one part.
    struct Revisions
    {
        quint64 day = 0;          // currentDay
        quint64 plans = 0;        // planList
        quint64 planGroups = 0;   // planMap
        quint64 booking = 0;      // scheduleSetting, daySettings
        quint64 notice = 0;       // notice
        quint64 reservations = 0; // reservationCounts, reservationStatus
        quint64 visitors = 0;     // lastUsers
        quint64 projects = 0;     // projectCounts, projectStatus
        quint64 locked = 0;       // lockedProject
        quint64 recent = 0;       // recentProjects, recentStatus

        friend bool operator==(const Revisions &, const Revisions &) = default;
    };
    const Revisions &revisions() const { return _revisions; }

signals:
    // The views rebuild from the current fields.
    void changed();
    void lockedScaleChanged(double scale);
    void noticeScaleChanged(double scale);

private:
    // What the reads of one load met: the first failure, and whether an
    // error bar has told of it already.
    struct LoadRound
    {
        std::optional<CallStatus> failure;
        bool barShown = false;
        // Whether the read answered; a failure is noted.
        bool took(const CallStatus &status);
        // Notes the failure and shows its bar, once per round.
        void showBar(const CallStatus &status);
    };
    using Round = std::shared_ptr<LoadRound>;
    // Tells `done` whether the round's reads all answered.
    static Finished _answering(const Round &round, Answer done);
    void _loadData(Round round, Finished done);
    void _loadProjectList(Round round, Finished done);
    void _loadPlans(Round round, Finished done);
    void _loadScheduleSetting(Round round, Finished done);
    void _loadNotice(Round round, Finished done);
    void _takeReservationCounts(QList<StatusCount> counts, const CallStatus &status, LoadRound &round);
    void _setLockedScale(double scale);
    void _setNoticeScale(double scale);
    // Shrinks the locked card, then runs `after` once it is gone.
    void _shrinkLocked(Finished after);
    // The answer to a write on the locked card: carried out, the card
    // shrinks away, then `told` shows when the backend answered.
    WriteDone<> _lockedCardGoes(const QString &told);

    PermissionTest _permissionTest;
    DateModel _currentDay;
    QList<Plan> _planList;
    QList<PlanGroup> _planMap;
    QList<StatusCount> _reservationCounts;
    QList<StatusCount> _projectCounts;
    CallStatus _reservationStatus = CallStatus::done();
    CallStatus _projectStatus = CallStatus::done();
    QList<Project> _recentProjects;
    CallStatus _recentStatus = CallStatus::done();
    bool _recentRead = false;
    void _takeRecent(QList<Project> recent, const CallStatus &status, LoadRound &round);
    QList<User> _lastUsers;
    CallStatus _visitorsStatus = CallStatus::done();
    bool _visitorsRead = false;
    CallStatus _plansStatus = CallStatus::done();
    // The day whose plans _planList holds.
    qint64 _plansDay = 0;
    void _takeVisitors(QList<User> users, const CallStatus &status, LoadRound &round);
    void _takePlans(QList<Plan> plans, const CallStatus &status, LoadRound &round);
    std::optional<Project> _lockedProject;
    double _lockedScale = 1.0;
    std::optional<ScheduleSetting> _scheduleSetting;
    QList<ScheduleDay> _daySettings;
    std::optional<Notice> _notice;
    double _noticeScale = 1.0;
    QDateTime _lastCheckTime;
    QTimer _refreshTimer;
    QList<EventBus::ListenerId> _listeners;
    Revisions _revisions;
};

} // namespace vantrel
