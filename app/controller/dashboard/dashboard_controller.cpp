/*
 * Holds the dashboard's data and keeps it current. Service reads are chained, and each answer is
 * stored, counted in `_revisions` and followed by `changed`, on which a view rebuilds the parts
 * whose count moved. A LoadRound shared along one chain keeps the first failure and limits the
 * error bar to one. onInit starts the first loads, the bus listeners and the date timer; onClose
 * ends the listeners and the timer. The plan and day-setting reads take their date from
 * `_currentDay`, so it has to be moved before they are asked, as refreshData does.
 */
#include "controller/dashboard/dashboard_controller.h"

#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_rules.h"
#include "model/project_group_tag_event_type.h"
#include "platform/key_value_store.h"
#include "platform/registry.h"
#include "service/notice_service.h"
#include "service/plan_service.h"
#include "service/project_group_service.h"
#include "service/project_service.h"
#include "service/reservation_service.h"
#include "service/schedule_service.h"
#include "service/user_footprint_service.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QVariantMap>

namespace vantrel {

namespace {

// The card animations: the scale is set back to 1, shrinks to 0 after this,
// and the change behind it follows kGoneMs later.
constexpr int kShrinkMs = 100;
constexpr int kGoneMs = 300;

// Lets the loads end with one call on every path, as `done` is optional and calling an empty
// std::function throws.
void finish(const DashboardController::Finished &done)
{
    if (done)
        done();
}

} // namespace

DashboardController::DashboardController(QObject *parent)
    : Controller(parent), _currentDay(DateModel::today()), _lastCheckTime(QDateTime::currentDateTime())
{
    // Only the interval is set here; the timer runs from onInit to onClose. The lambda calls
    // checkDate without an argument, so the default takes the current time afresh at each tick.
    _refreshTimer.setInterval(kDateCheckMs);
    connect(&_refreshTimer, &QTimer::timeout, this, [this] { checkDate(); });
}

DashboardController::~DashboardController() = default;

DashboardController *DashboardController::find()
{
    return Registry::shared().find<DashboardController>();
}

void DashboardController::onInit()
{
    // The two loads run side by side, each with a round of its own, so a failure in one leaves the
    // other's error bar and answer alone.
    loadData();
    loadProjectList();
    // The payload of an event is ignored: an announcement reads the whole part again instead of
    // patching the fields held. The ids returned by `on` are kept, as onClose needs them to take
    // the listeners off.
    const auto reloadProjects = [this](const QVariant &) { loadProjectList(); };
    const auto reloadReservations = [this](const QVariant &) { loadReservation(); };
    const auto reloadSetting = [this](const QVariant &) { loadScheduleSetting(); };
    EventBus &events = bus();
    for (EventName name : {Events::projectCreated, Events::projectUpdated, Events::projectDeleted,
                           Events::projectUnDeleted})
        _listeners.append(events.on(name, reloadProjects, this));
    for (EventName name : {Events::reservationHandled, Events::reservationCreated})
        _listeners.append(events.on(name, reloadReservations, this));
    _listeners.append(events.on(Events::planUpdated, [this](const QVariant &) { loadPlans(); }, this));
    for (EventName name : {Events::daySettingUpdated, Events::scheduleSettingUpdated})
        _listeners.append(events.on(name, reloadSetting, this));
    _refreshTimer.start();
}

void DashboardController::onClose()
{
    // std::as_const keeps the range-for from detaching the Qt list, which would copy it if it were
    // shared.
    for (EventBus::ListenerId id : std::as_const(_listeners))
        bus().off(id);
    _listeners.clear();
    _refreshTimer.stop();
}

// A test set through setPermissionTest wins over the main controller. With neither at hand the
// answer is false, so the guarded reads are skipped and the guarded writes refused.
bool DashboardController::hasPermission(PermissionKey key) const
{
    if (_permissionTest)
        return _permissionTest(key);
    const MainController *main = MainController::find();
    return main && main->hasPermission(key);
}

void DashboardController::refuse(const QString &content)
{
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), content);
}

QString DashboardController::noRightText()
{
    return MainController::noRightText();
}

// Only the first failure is kept, so a later one in the same round does not replace it. A failure
// noted here is quiet: the bar is left to showBar.
bool DashboardController::LoadRound::took(const CallStatus &status)
{
    if (status.ok())
        return true;
    if (!failure)
        failure = status;
    return false;
}

// The bar shows the status passed in, which need not be the one in `failure`: if the visitors'
// read failed quietly first and the project figures fail next, the bar tells of the figures.
void DashboardController::LoadRound::showBar(const CallStatus &status)
{
    took(status);
    if (barShown)
        return;
    barShown = true;
    ReadFailedView::showErrorBar(status);
}

// `failure` is looked at when the load finishes, not when this wrapper is made. The captured
// shared pointer keeps the round alive until then.
DashboardController::Finished DashboardController::_answering(const Round &round, Answer done)
{
    return [round, done = std::move(done)] {
        if (done)
            done(!round->failure);
    };
}

void DashboardController::loadData(Answer done)
{
    auto round = std::make_shared<LoadRound>();
    _loadData(round, _answering(round, std::move(done)));
}

// The steps are defined last to first because each captures the next one by value. They run as
// plans, reservation figures, visitors, schedule settings, then plans and notice together. A step
// that fails still calls the next, so one failure does not stop the chain.
void DashboardController::_loadData(Round round, Finished done)
{
    // Each read waits for the one before it, as the figures are asked in
    // this order; a read the user may not see is skipped.
    auto step4 = [this, round, done] {
        _loadScheduleSetting(round, [this, round, done] {
            // The day's plans and the notice come in answers of their own;
            // the load is finished when they are in.
            auto pending = std::make_shared<int>(2);
            // The count is shared by both copies of `one` and stands at 2 before either read is
            // asked. Without viewSchedule, _loadPlans calls `one` at once and the count goes to 1;
            // the notice's answer then brings it to 0 and ends the load.
            const Finished one = [this, pending, done] {
                if (--*pending == 0) {
                    emit changed();
                    finish(done);
                }
            };
            _loadPlans(round, one);
            _loadNotice(round, one);
        });
    };
    auto step3 = [this, round, step4] {
        if (!hasPermission(PermissionKeys::viewShowcase))
            return step4();
        UserFootprintService().getLastUsers(this, [this, round, step4](QList<User> users, const CallStatus &status) {
            _takeVisitors(std::move(users), status, *round);
            step4();
        });
    };
    auto step2 = [this, round, step3] {
        if (!hasPermission(PermissionKeys::viewReservation))
            return step3();
        ReservationService().getCountGroup(this, [this, round, step3](QList<StatusCount> counts, const CallStatus &status) {
            _takeReservationCounts(std::move(counts), status, *round);
            step3();
        });
    };
    if (!hasPermission(PermissionKeys::viewSchedule))
        return step2();
    PlanService().getPlanListByDay(_currentDay.midnightMs(), this,
                                   [this, round, step2](QList<Plan> plans, const CallStatus &status) {
                                       // A good answer is stored without a `changed` here; the
                                       // chain's next one comes after the schedule settings and
                                       // covers the plans, figures and visitors together.
                                       _takePlans(std::move(plans), status, *round);
                                       step2();
                                   });
}

void DashboardController::loadProjectList(Answer done)
{
    auto round = std::make_shared<LoadRound>();
    _loadProjectList(round, _answering(round, std::move(done)));
}

// Three reads follow each other: the counts, the locked project, the recent projects. A failure of
// the counts ends the chain at once, so the other two are not asked; a failure of the locked
// project is noted quietly and the recent ones are still read.
void DashboardController::_loadProjectList(Round round, Finished done)
{
    if (!hasPermission(PermissionKeys::viewProjects))
        return finish(done);
    ProjectService().getCountGroupByStatus(this, [this, round, done](QList<StatusCount> counts, const CallStatus &status) {
        // The status is stored and counted even for a failed read, since projectCountsFailed
        // depends on it and the card has to rebuild to show its failed state.
        _projectStatus = status;
        ++_revisions.projects;
        // A failed read keeps the figures shown so far; the error bar tells.
        if (!status.ok()) {
            round->showBar(status);
            emit changed();
            return finish(done);
        }
        _projectCounts = std::move(counts);
        ++_revisions.projects;
        ProjectService().getLastLocked(this, [this, round, done](std::optional<Project> locked, const CallStatus &status) {
            // An answer without a project clears the locked one, while a failed read leaves it as
            // it was.
            if (round->took(status)) {
                _lockedProject = std::move(locked);
                ++_revisions.locked;
            }
            ProjectService().getListByRecent(this, [this, round, done](QList<Project> recent, const CallStatus &status) {
                _takeRecent(std::move(recent), status, *round);
                emit changed();
                // _shrinkLocked leaves the scale at 0, so a card read after it would stay
                // invisible unless the scale were set back to 1.
                if (_lockedProject)
                    QTimer::singleShot(kShrinkMs, this, [this] { _setLockedScale(1.0); });
                finish(done);
            });
        });
    });
}

void DashboardController::_takeRecent(QList<Project> recent, const CallStatus &status, LoadRound &round)
{
    _recentStatus = status;
    ++_revisions.recent;
    // A failed read keeps the tiles shown so far; the error bar tells.
    if (!status.ok()) {
        round.showBar(status);
        return;
    }
    // `_recentRead` is set by a good answer even when the list is empty, which lets recentFailed
    // tell "read, but there are none" from "never read".
    _recentProjects = std::move(recent);
    _recentRead = true;
}

void DashboardController::loadRecentProjects(Finished done)
{
    if (!hasPermission(PermissionKeys::viewProjects))
        return finish(done);
    ProjectService().getListByRecent(this, [this, done](QList<Project> recent, const CallStatus &status) {
        // A round on the stack is enough for a single read, as _takeRecent uses it only during the
        // call. Being new, it has shown no bar yet, so a failure shows one.
        LoadRound round;
        _takeRecent(std::move(recent), status, round);
        emit changed();
        finish(done);
    });
}

void DashboardController::loadPlans(Finished done)
{
    _loadPlans(std::make_shared<LoadRound>(), std::move(done));
}

void DashboardController::_loadPlans(Round round, Finished done)
{
    if (!hasPermission(PermissionKeys::viewSchedule))
        return finish(done);
    PlanService().getPlanListByDay(_currentDay.midnightMs(), this,
                                   [this, round, done](QList<Plan> plans, const CallStatus &status) {
                                       _takePlans(std::move(plans), status, *round);
                                       emit changed();
                                       finish(done);
                                   });
}

// A good answer replaces the plans. After a failed one, plans of the same day stay and the method
// returns before grouping, so only `plans` is counted. If Monday's plans are held, the day has
// moved to Tuesday and Tuesday's read fails, the list is emptied.
void DashboardController::_takePlans(QList<Plan> plans, const CallStatus &status, LoadRound &round)
{
    _plansStatus = status;
    ++_revisions.plans;
    const qint64 day = _currentDay.midnightMs();
    if (round.took(status)) {
        _planList = std::move(plans);
        _plansDay = day;
    } else if (_plansDay != day) {
        // A failed read keeps the plans shown of its own day only: another
        // day's would read as this one's.
        _planList.clear();
        // The emptied list now counts as this day's, so a second failure on the same day takes the
        // early return.
        _plansDay = day;
    } else {
        return;
    }
    // Grouping follows every change of `_planList`, so the groups cannot show a plan the list no
    // longer has.
    _planMap = groupPlans(_planList);
    ++_revisions.planGroups;
}

// A failure is only noted in the round and shows no bar here. The count moves either way, because
// visitorsFailed can change with the status alone.
void DashboardController::_takeVisitors(QList<User> users, const CallStatus &status, LoadRound &round)
{
    _visitorsStatus = status;
    if (round.took(status)) {
        _lastUsers = std::move(users);
        _visitorsRead = true;
    }
    ++_revisions.visitors;
}

// The local round is dropped after the answer, so a failure is told through visitorsFailed and
// visitorsStatus, not by an error bar.
void DashboardController::loadVisitors(Finished done)
{
    if (!hasPermission(PermissionKeys::viewShowcase))
        return finish(done);
    UserFootprintService().getLastUsers(this, [this, done](QList<User> users, const CallStatus &status) {
        LoadRound round;
        _takeVisitors(std::move(users), status, round);
        emit changed();
        finish(done);
    });
}

void DashboardController::loadScheduleSetting(Finished done)
{
    _loadScheduleSetting(std::make_shared<LoadRound>(), std::move(done));
}

// The day settings are asked whether or not the global setting answered, and each good answer
// counts as `booking`. `changed` comes once, after both, so views do not rebuild between the two
// halves of the booking rules.
void DashboardController::_loadScheduleSetting(Round round, Finished done)
{
    ScheduleService().getGlobalSetting(this, [this, round, done](std::optional<ScheduleSetting> setting,
                                                                 const CallStatus &status) {
        if (round->took(status)) {
            _scheduleSetting = std::move(setting);
            ++_revisions.booking;
        }
        // The list is asked from the start of the current day's month.
        ScheduleService().getDaySettingList(_currentDay.monthStartMs(), this,
                                            [this, round, done](QList<ScheduleDay> days, const CallStatus &status) {
                                                if (round->took(status)) {
                                                    _daySettings = std::move(days);
                                                    ++_revisions.booking;
                                                }
                                                emit changed();
                                                finish(done);
                                            });
    });
}

void DashboardController::loadReservation(Finished done)
{
    if (!hasPermission(PermissionKeys::viewReservation)) {
        emit changed();
        return finish(done);
    }
    ReservationService().getCountGroup(this, [this, done](QList<StatusCount> counts, const CallStatus &status) {
        LoadRound round;
        _takeReservationCounts(std::move(counts), status, round);
        emit changed();
        finish(done);
    });
}

// As with the project figures, the status is counted before it is checked, so a failed read also
// moves `reservations` and the card can show its failed state. The caller emits `changed` for a
// good answer.
void DashboardController::_takeReservationCounts(QList<StatusCount> counts, const CallStatus &status,
                                                 LoadRound &round)
{
    _reservationStatus = status;
    ++_revisions.reservations;
    // A failed read keeps the figures shown so far; the error bar tells,
    // and the card shows it with the bar.
    if (!status.ok()) {
        round.showBar(status);
        emit changed();
        return;
    }
    _reservationCounts = std::move(counts);
    ++_revisions.reservations;
}

void DashboardController::loadNotice(Finished done)
{
    _loadNotice(std::make_shared<LoadRound>(), std::move(done));
}

void DashboardController::_loadNotice(Round round, Finished done)
{
    NoticeService().getLastNotice(this, [this, round, done](std::optional<Notice> notice, const CallStatus &status) {
        // A failed read keeps the notice shown.
        if (!round->took(status)) {
            emit changed();
            return finish(done);
        }
        // Without a store no notice counts as read, so the latest one is shown.
        const KeyValueStore *store = KeyValueStore::shared();
        const bool stored = store && store->contains(StoredKeys::readNoticeIds);
        // A notice the user has closed before is dropped here, so that a reload does not bring its
        // card back.
        if (notice && stored && holdsNoticeId(store->stringValue(StoredKeys::readNoticeIds), notice->id)) {
            _notice.reset();
            ++_revisions.notice;
            emit changed();
            return finish(done);
        }
        _notice = std::move(notice);
        ++_revisions.notice;
        // closeNotice leaves the scale at 0; a notice read later needs it back at 1 to be seen.
        QTimer::singleShot(kShrinkMs, this, [this] { _setNoticeScale(1.0); });
        emit changed();
        finish(done);
    });
}

// Both loads share one round and run one after the other, so at most one error bar appears for the
// whole refresh and `done` hears of a failure in either.
void DashboardController::refreshData(Answer done)
{
    const DateModel today = DateModel::today();
    if (today.midnightMs() != _currentDay.midnightMs())
        ++_revisions.day;
    // This has to come before _loadData, whose reads take their date from `_currentDay`.
    _currentDay = today;
    auto round = std::make_shared<LoadRound>();
    _loadData(round, [this, round, done] {
        _loadProjectList(round, [round, done] {
            // These two loads of the home controller are outside the round: their result does not
            // reach `done`.
            if (HomeController *home = HomeController::find()) {
                home->loadPhotog();
                home->loadAuthStatus();
            }
            // The figures' reads have told of theirs; the others are quiet
            // until the user asks for a refresh.
            if (round->failure && !round->barShown)
                round->showBar(*round->failure);
            if (done)
                done(!round->failure);
        });
    });
}

bool DashboardController::isOpen(const DateModel &day, const std::optional<ScheduleSetting> &setting,
                                 const QList<ScheduleDay> &daySettings)
{
    return ScheduleRules::isOpen(day, setting, daySettings);
}

bool DashboardController::isAble(const DateModel &day, const std::optional<ScheduleSetting> &setting,
                                 const QList<ScheduleDay> &daySettings, qsizetype planCount)
{
    return ScheduleRules::isAble(day, setting, daySettings, planCount);
}

// The id is stored before the card starts to shrink, so a notice read that answers during the
// animation already finds it marked as read. Without a store the card still goes away, but a later
// load can show the notice again.
void DashboardController::closeNotice()
{
    if (!_notice)
        return;
    if (KeyValueStore *store = KeyValueStore::shared()) {
        store->setValue(StoredKeys::readNoticeIds, withNoticeId(store->stringValue(StoredKeys::readNoticeIds), _notice->id).toStdString());
        store->save();
    }
    _setNoticeScale(1.0);
    // The notice is kept until its card is gone: the scale goes to 0 after 100 ms and the field is
    // cleared 300 ms later, 400 ms in all. Clearing it at once would leave nothing to shrink.
    QTimer::singleShot(kShrinkMs, this, [this] {
        _setNoticeScale(0.0);
        QTimer::singleShot(kGoneMs, this, [this] {
            _notice.reset();
            ++_revisions.notice;
            emit changed();
        });
    });
}

void DashboardController::unLock(qint64 projectId)
{
    if (!hasPermission(PermissionKeys::manageProject)) {
        refuse();
        return;
    }
    ProjectService().unlock(projectId, this, _lockedCardGoes(QStringLiteral("解锁成功")));
}

void DashboardController::ignoreLocked(qint64 projectId)
{
    if (!hasPermission(PermissionKeys::manageProject)) {
        refuse();
        return;
    }
    // The empty text means that the card goes away without a bar; unLock passes a text to be told.
    ProjectService().ignoreLocked(projectId, this, _lockedCardGoes({}));
}

WriteDone<> DashboardController::_lockedCardGoes(const QString &told)
{
    // The locked card reads again on the project's update (the listener of
    // onInit), whatever the ending; carried out, it shrinks away first.
    return [this, told](const Written<NoData> &written) {
        if (!carriedOut(written.ending))
            return;
        // The ending is copied because `written` is a reference to the callback's argument, while
        // this lambda runs only after the card has shrunk.
        _shrinkLocked([ending = written.ending, told] {
            if (!told.isEmpty())
                DoneBar::tell(ending, told);
        });
    };
}

void DashboardController::createProject(std::optional<qint64> planId, qint64 settingId,
                                        std::optional<QList<qint64>> tagIds, const QString &title, qint64 type,
                                        std::function<void(const CreatedProject &)> done, CreatedFrom from)
{
    // A refused caller still gets its answer: a default CreatedProject, whose ending is Refused
    // and which holds neither a project nor a group.
    if (!hasPermission(PermissionKeys::manageProject)) {
        refuse();
        if (done)
            done({});
        return;
    }
    createProjectIn(this, planId, settingId, std::move(tagIds), title, type, std::move(done), from);
}

// Type 2 goes to the group service; any other type is passed on to the project service as it is.
// `done` hears every ending, so a caller has to look at the ending or at created() before it uses
// the project or group.
void DashboardController::createProjectIn(QObject *context, std::optional<qint64> planId, qint64 settingId,
                                          std::optional<QList<qint64>> tagIds, const QString &title, qint64 type,
                                          std::function<void(const CreatedProject &)> done, CreatedFrom from)
{
    const auto answer = [done](const CreatedProject &created) {
        if (done)
            done(created);
    };
    // An empty tag list counts as no tags for the events below, just like none at all.
    const bool hasTags = tagIds && !tagIds->isEmpty();
    if (type == 2) {
        // The write announces what it touched (the groups, the plans, the
        // tags' filings) whatever its ending.
        ProjectGroupService().create(
            title, settingId, tagIds.value_or(QList<qint64>()), planId, context,
            [answer, from](const Written<ProjectGroup> &written) {
                CreatedProject created;
                created.ending = written.ending;
                created.group = written.value;
                if (from != CreatedFrom::planCard)
                    DoneBar::tell(written.ending, QStringLiteral("创建成功"));
                answer(created);
            });
        return;
    }
    ProjectService::Creation creation;
    creation.type = type;
    creation.planId = planId;
    creation.tagIds = tagIds;
    ProjectService().create(title, settingId, creation, context, [hasTags, answer, from](const Written<Project> &written) {
        CreatedProject created;
        created.ending = written.ending;
        created.project = written.value;
        // The tag event follows the ending: it goes out when the project was made or may have
        // been, and not after Refused or NotArrived. The success bar belongs to Done alone, and
        // only for the dashboard's own entry.
        switch (written.ending) {
        case WriteEnding::Done:
            if (hasTags)
                bus().emitEvent(ProjectGroupTagEventType::mapUpdated);
            if (from == CreatedFrom::dashboard)
                ViewUtil::showGlobalInfoBar(QStringLiteral("创建成功"), {}, InfoBarSeverity::success);
            break;
        case WriteEnding::Settled:
        case WriteEnding::StillUnknown:
            // The tags may have been linked: their lists read again.
            if (hasTags)
                bus().emitEvent(ProjectGroupTagEventType::mapUpdated);
            break;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            break;
        }
        answer(created);
    });
}

// With a last time of 23:59:30 on the 4th, a tick at 00:00:30 on the 5th compares 5 with 4 and
// emits `changed`. `_currentDay` and the plans held stay as they are; refreshData is what moves
// them.
void DashboardController::checkDate(const QDateTime &now)
{
    if (now.date().day() == _lastCheckTime.date().day())
        return;
    // The time moves only when a new day is seen, so it is not the time of the latest tick.
    _lastCheckTime = now;
    // The views are built again from the data held, for the new date.
    ++_revisions.day;
    emit changed();
}

// Plans at 14:00, none, 9:00 and 14:00 give the groups 14:00 with two plans, 9:00 with one and the
// one without a time. The groups are not sorted by time: they follow the order of the list passed
// in.
QList<PlanGroup> DashboardController::groupPlans(const QList<Plan> &plans)
{
    QList<PlanGroup> groups;
    PlanGroup pending;
    for (const Plan &plan : plans) {
        if (!plan.time) {
            pending.plans.append(plan);
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&plan](const PlanGroup &g) { return g.time == plan.time; });
        if (group == groups.end())
            groups.append({plan.time, {plan}});
        else
            group->plans.append(plan);
    }
    // The group without a time is added only when it has plans, and after the loop, which keeps it
    // last wherever its plans stood.
    if (!pending.plans.isEmpty())
        groups.append(pending);
    return groups;
}

// Whole items are compared, not parts of the text: "12,34" holds 12 but not 3.
bool DashboardController::holdsNoticeId(const QString &stored, qint64 id)
{
    return stored.split(QLatin1Char(',')).contains(QString::number(id));
}

// "3,7" with 9 becomes "3,7,9"; with 7 it stays "3,7", so closing the same notice twice does not
// make the text grow.
QString DashboardController::withNoticeId(const QString &stored, qint64 id)
{
    QStringList items = stored.split(QLatin1Char(','));
    if (!items.contains(QString::number(id)))
        items.append(QString::number(id));
    return items.join(QLatin1Char(','));
}

// The field is set before the signal, so a slot that asks lockedScale() gets the same value it was
// sent.
void DashboardController::_setLockedScale(double scale)
{
    _lockedScale = scale;
    emit lockedScaleChanged(scale);
}

void DashboardController::_setNoticeScale(double scale)
{
    _noticeScale = scale;
    emit noticeScaleChanged(scale);
}

// Setting 1 first gives the shrink a full-size start even if an earlier one left the scale at 0.
// `after` runs 400 ms after the call. The timers have this controller as context, so they do not
// fire once it is destroyed.
void DashboardController::_shrinkLocked(Finished after)
{
    _setLockedScale(1.0);
    QTimer::singleShot(kShrinkMs, this, [this, after] {
        _setLockedScale(0.0);
        QTimer::singleShot(kGoneMs, this, after);
    });
}

} // namespace vantrel
