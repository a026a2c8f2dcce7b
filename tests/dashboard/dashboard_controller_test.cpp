#include "dashboard_fixture.h"

#include "controller/dashboard/dashboard_controller.h"
#include "platform/event_bus.h"
#include "service/write_runner.h"
#include "platform/key_value_store.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// The override names its day by that day's midnight in milliseconds, so it applies to one date
// only. The cases pass isOpen as 1 or 0.
ScheduleDay overrideOf(const QDate &date, qint64 isOpen, qint64 planLimit)
{
    ScheduleDay day;
    day.time = DateModel::fromDate(date).midnightMs();
    day.isOpen = isOpen;
    day.planLimit = planLimit;
    return day;
}

// openDays is a comma-separated list of weekday numbers in which Sunday is 0, so "0,6" opens
// Sunday and Saturday.
ScheduleSetting settingOf(const QString &openDays, qint64 planLimit)
{
    ScheduleSetting setting;
    setting.openDays = openDays;
    setting.planLimit = planLimit;
    return setting;
}

// Without a time, Plan::time is left unset, which is how a plan not yet fixed looks to groupPlans.
// The date is the same for every timed plan, so only the clock time can tell groups apart.
Plan planAt(qint64 id, std::optional<QTime> at)
{
    Plan plan;
    plan.id = id;
    if (at)
        plan.time = QDateTime(QDate(2024, 5, 6), *at).toMSecsSinceEpoch();
    return plan;
}

// Open and able are separate answers. A Sunday missing from the open days is closed, yet with 0
// plans against a limit of 3 it is still able.
TEST(DashboardRules, OpeningAndRoomOfADay)
{
    // Qt numbers Sunday 7 while the setting writes it as 0, so Sunday is the day on which a
    // missing conversion would show.
    const QDate sunday(2024, 5, 5);
    const QDate monday(2024, 5, 6);
    struct Case
    {
        const char *name;
        QDate day;
        std::optional<ScheduleSetting> setting;
        QList<ScheduleDay> overrides;
        // Plans already on the day. There is room while this is below the limit: 2 against 3 is
        // able, 3 against 3 is not.
        qsizetype plans;
        bool open;
        bool able;
    };
    // An override for the day replaces both the weekday rule and the setting's limit. With limit 3
    // in the setting and 5 in the override, 4 plans still fit; with 9 and 2, 2 plans fill the day.
    // The last case would come out closed and full if the Sunday override were applied to Monday.
    const QList<Case> cases = {
        {"no setting: open with room", monday, std::nullopt, {}, 99, true, true},
        {"sunday is weekday 0", sunday, settingOf("0,6", 3), {}, 0, true, true},
        {"sunday not listed", sunday, settingOf("1,2,3,4,5,6", 3), {}, 0, false, true},
        {"monday is weekday 1", monday, settingOf("1", 3), {}, 2, true, true},
        {"limit reached", monday, settingOf("1", 3), {}, 3, true, false},
        {"override opens a closed weekday", sunday, settingOf("1", 3), {overrideOf(sunday, 1, 5)}, 4, true, true},
        {"override closes an open weekday", monday, settingOf("1", 3), {overrideOf(monday, 0, 5)}, 0, false, true},
        {"override's limit alone counts", monday, settingOf("1", 9), {overrideOf(monday, 1, 2)}, 2, true, false},
        {"an override of another day is ignored", monday, settingOf("1", 3), {overrideOf(sunday, 0, 0)}, 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DateModel day = DateModel::fromDate(c.day);
        EXPECT_EQ(DashboardController::isOpen(day, c.setting, c.overrides), c.open);
        EXPECT_EQ(DashboardController::isAble(day, c.setting, c.overrides, c.plans), c.able);
    }
}

// Groups are expected in the order their times first appear, not by the clock: plan 1 puts 10:00
// ahead of plan 4's 09:00. The unfixed group goes last even though plan 2 stands second in the
// list.
TEST(DashboardRules, GroupsPlansByStartTimeWithUnfixedOnesLast)
{
    const QList<Plan> plans = {planAt(1, QTime(10, 0)), planAt(2, std::nullopt), planAt(3, QTime(10, 0)),
                               planAt(4, QTime(9, 0)),  planAt(5, QTime(10, 0)), planAt(6, std::nullopt)};
    const QList<PlanGroup> groups = DashboardController::groupPlans(plans);
    // An assertion that stops the test, because the lines below index groups 0 to 2.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(Plan::formatHours(groups[0].time), "10:00");
    EXPECT_EQ(Plan::formatHours(groups[1].time), "09:00");
    EXPECT_FALSE(groups[2].time.has_value());
    EXPECT_EQ(Plan::formatHours(groups[2].time), QStringLiteral("待定"));
    // Reduces a group to its ids, so that the comparison also covers the order inside the group,
    // which must follow the input.
    const auto ids = [](const PlanGroup &g) {
        QList<qint64> out;
        for (const Plan &p : g.plans)
            out.append(p.id);
        return out;
    };
    EXPECT_EQ(ids(groups[0]), (QList<qint64>{1, 3, 5}));
    EXPECT_EQ(ids(groups[1]), (QList<qint64>{4}));
    EXPECT_EQ(ids(groups[2]), (QList<qint64>{2, 6}));
    // With no plans there is no unfixed group either.
    EXPECT_TRUE(DashboardController::groupPlans({}).isEmpty());
}

// An id is added as a comma and the number at the end of the stored text. Lookup compares whole
// items: in ",17" the id 7 is not held, though a plain substring search would find it, so the text
// becomes ",17,7". An id already held leaves the text as it was.
TEST(DashboardRules, ReadNoticeIdsText)
{
    struct Case
    {
        QString stored;
        qint64 id;
        QString written;
        // Refers to the stored text; after writing, the id must be held in each case.
        bool heldBefore;
    };
    const QList<Case> cases = {
        {"", 7, ",7", false},        // nothing stored: an empty first item
        {",7", 8, ",7,8", false},
        {",7,8", 7, ",7,8", true},   // closing again writes the same items
        {",17", 7, ",17,7", false},  // whole items only
        {"7", 7, "7", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(DashboardController::holdsNoticeId(c.stored, c.id), c.heldBefore);
        EXPECT_EQ(DashboardController::withNoticeId(c.stored, c.id), c.written);
        EXPECT_TRUE(DashboardController::holdsNoticeId(c.written, c.id));
    }
}

using DashboardControllerTest = DashboardFixture;

// Each case checks both directions: a path in skipped must be absent from the log, and each other
// known path must be present.
TEST_F(DashboardControllerTest, SkipsTheReadsTheUserMayNotSee)
{
    // No case lists these three as skipped, so they must be requested even when nothing is
    // granted.
    const QStringList always = {"/schedule/setting/info", "/schedule/day/list", "/notice/last"};
    struct Case
    {
        const char *name;
        Granted granted;
        QStringList skipped;
    };
    // These three reads depend on viewProjects together. Holding only the similar viewProject must
    // not let them through.
    const QStringList projectReads = {"/project/count/status", "/project/locked/last", "/project/list/recent"};
    const QList<Case> cases = {
        {"everything", allPermissions(), {}},
        {"nothing", {}, QStringList{"/plan/list/day", "/reservation/count/group", "/footprint/users/last"} + projectReads},
        {"no viewSchedule", {PermissionKeys::viewReservation, PermissionKeys::viewShowcase, PermissionKeys::viewProjects}, {"/plan/list/day"}},
        {"no viewReservation", {PermissionKeys::viewSchedule, PermissionKeys::viewShowcase, PermissionKeys::viewProjects}, {"/reservation/count/group"}},
        {"no viewShowcase", {PermissionKeys::viewSchedule, PermissionKeys::viewReservation, PermissionKeys::viewProjects}, {"/footprint/users/last"}},
        {"viewProject is not viewProjects", {PermissionKeys::viewSchedule, PermissionKeys::viewReservation, PermissionKeys::viewShowcase, PermissionKeys::viewProject},
         projectReads},
    };
    const QStringList every = always + QStringList{"/plan/list/day", "/reservation/count/group",
                                                   "/footprint/users/last"} + projectReads;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        requestLog().clear();
        auto controller = makeController(c.granted);
        controller->onInit();
        // An absent path proves something only once the loads have gone quiet.
        settleLoads();
        const QStringList paths = requestedPaths();
        for (const QString &path : every)
            EXPECT_EQ(paths.contains(path), !c.skipped.contains(path)) << path.toStdString();
        controller->onClose();
    }
}

TEST_F(DashboardControllerTest, LoadsTheDayAndTheFiguresOfTheDemoStudio)
{
    auto controller = makeController();
    bool loaded = false;
    // The flag passed to the callback is ignored; here it only marks that the load has ended.
    controller->loadData([&](bool) { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    settleLoads();
    const LoggedRequest plans = lastRequest("/plan/list/day");
    EXPECT_EQ(wire(plans), "dayTime=" + QByteArray::number(DateModel::today().midnightMs()));
    const QDate today = QDate::currentDate();
    // Day overrides are asked for from the first of the current month, not from today: on 6 May
    // the start would be midnight of 1 May.
    EXPECT_EQ(wire(lastRequest("/schedule/day/list")),
              "startTime=" + QByteArray::number(DateModel::fromDate(QDate(today.year(), today.month(), 1)).midnightMs()));
    EXPECT_EQ(wire(lastRequest("/footprint/users/last")), "offset=0&limit=3");
    EXPECT_TRUE(controller->scheduleSetting().has_value());
    EXPECT_FALSE(controller->reservationCounts().isEmpty());
    // The group sizes must add up to the flat list, so a plan dropped or repeated by the grouping
    // changes the total.
    qsizetype grouped = 0;
    for (const PlanGroup &group : controller->planMap())
        grouped += group.plans.size();
    EXPECT_EQ(grouped, controller->planList().size());
}

TEST_F(DashboardControllerTest, EventsReloadTheirPartUntilClosed)
{
    auto controller = makeController();
    controller->onInit();
    EXPECT_TRUE(controller->isTimerActive());
    settleLoads();
    struct Case
    {
        EventName event;
        QString path;
    };
    // Pairs each event with one read it must cause. Both schedule events lead to the same setting
    // read, and other reads alongside are allowed, since the check only looks for the path.
    const QList<Case> cases = {
        {Events::projectCreated, "/project/count/status"},  {Events::projectUpdated, "/project/count/status"},
        {Events::projectDeleted, "/project/count/status"},  {Events::projectUnDeleted, "/project/count/status"},
        {Events::reservationHandled, "/reservation/count/group"}, {Events::reservationCreated, "/reservation/count/group"},
        {Events::planUpdated, "/plan/list/day"},            {Events::daySettingUpdated, "/schedule/setting/info"},
        {Events::scheduleSettingUpdated, "/schedule/setting/info"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event.text());
        requestLog().clear();
        bus().emitEvent(c.event);
        settleLoads(300);
        EXPECT_TRUE(requestedPaths().contains(c.path));
    }
    controller->onClose();
    EXPECT_FALSE(controller->isTimerActive());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event.text());
        // Counts the listeners of the whole bus, so the controller must have removed each of its
        // own.
        EXPECT_EQ(bus().listenerCount(c.event), 0);
    }
    // The same promise seen from outside: after closing, emitting each event again must send no
    // request.
    requestLog().clear();
    for (const Case &c : cases)
        bus().emitEvent(c.event);
    settleLoads(300);
    EXPECT_TRUE(requestedPaths().isEmpty());
}

// Passing midnight only redraws: changed is emitted once, while currentDay stays on the day that
// was loaded.
TEST_F(DashboardControllerTest, ANewDayRebuildsWithoutReloading)
{
    auto controller = makeController();
    const DateModel loadedDay = controller->currentDay();
    // Attached after construction, so only signals caused by checkDate are counted.
    QSignalSpy rebuilt(controller.get(), &DashboardController::changed);
    const QDateTime first = controller->lastCheckTime();

    controller->checkDate(first.addSecs(30));
    EXPECT_EQ(rebuilt.count(), 0);

    const QDateTime nextDay = first.addDays(1);
    controller->checkDate(nextDay);
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(controller->lastCheckTime(), nextDay);
    EXPECT_EQ(controller->currentDay(), loadedDay);
    settleLoads(50);
    // The log was last emptied in SetUp, so this also shows that building the controller sends
    // nothing.
    EXPECT_TRUE(requestedPaths().isEmpty());
}

TEST_F(DashboardControllerTest, AClosedNoticeStaysClosedAndANewOneShows)
{
    auto controller = makeController();
    bool loaded = false;
    controller->loadNotice([&] { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    ASSERT_TRUE(controller->notice().has_value());
    const qint64 shown = controller->notice()->id;

    QList<double> scales;
    QObject::connect(controller.get(), &DashboardController::noticeScaleChanged, controller.get(),
                     [&](double s) { scales.append(s); });
    controller->closeNotice();
    // Read before any waiting, so the id must be stored as soon as closing starts, not when the
    // shrinking ends. The leading comma comes from appending to an empty text.
    EXPECT_EQ(store().stringValue(StoredKeys::readNoticeIds), "," + QString::number(shown));
    ASSERT_TRUE(waitFor([&] { return !controller->notice().has_value(); }, 2000));
    ASSERT_GE(scales.size(), 2);
    EXPECT_EQ(scales.mid(scales.size() - 2), (QList<double>{1.0, 0.0})); // shown, then shrunk away

    // Kept between runs: the store on disk holds it.
    KeyValueStore reread(store().filePath());
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.stringValue(StoredKeys::readNoticeIds), "," + QString::number(shown));

    // The backend has no newer notice yet, so this read must leave the card empty because the id
    // is held.
    loaded = false;
    controller->loadNotice([&] { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    EXPECT_FALSE(controller->notice().has_value());

    // Adds a row published now, under a new id, for the next read to find. Only the closed id is
    // held, so this one must show.
    standIn().database().exec("INSERT INTO notices (title, content, url, status, pub_time, create_time)"
                              " VALUES ('新公告', '内容', NULL, 1, ?, ?)",
                              {QDateTime::currentMSecsSinceEpoch(), QDateTime::currentMSecsSinceEpoch()});
    loaded = false;
    controller->loadNotice([&] { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    ASSERT_TRUE(controller->notice().has_value());
    EXPECT_NE(controller->notice()->id, shown);
}

// An unlock the backend took: the card reads again at once (the unlock's
// touched event, with the project's id), shrinks away, "解锁成功" is told,
// and the next locked project, if any, takes its place.
TEST_F(DashboardControllerTest, UnlockShrinksTheCardAndShowsTheNextOne)
{
    auto controller = makeController();
    controller->onInit();
    settleLoads();
    ASSERT_TRUE(controller->lockedProject().has_value());
    const qint64 locked = controller->lockedProject()->id;
    // Clears earlier bars, so that told holds only what the unlock causes.
    takeInfoBars();

    QList<double> scales;
    QObject::connect(controller.get(), &DashboardController::lockedScaleChanged, controller.get(),
                     [&](double s) { scales.append(s); });
    QVariant announced;
    // Registered before the unlock, so the event cannot be missed. The variant stays invalid until
    // it arrives.
    const auto id = bus().on(Events::projectUpdated, [&](const QVariant &v) { announced = v; });
    controller->unLock(locked);
    ASSERT_TRUE(waitFor([&] { return announced.isValid(); }, 3000));
    bus().off(id);
    EXPECT_EQ(announced.toMap().value("value").toLongLong(), locked);
    ASSERT_TRUE(waitFor([&] { return scales.size() >= 2; }, 3000));
    // Only the first two steps are compared, because the next card may add its own.
    EXPECT_EQ(scales.mid(0, 2), (QList<double>{1.0, 0.0}));
    QStringList told;
    // Each poll adds the bars it takes to told, so those found inside the condition are kept for
    // the comparison below.
    ASSERT_TRUE(waitFor([&] { return !(told += takeInfoBars()).isEmpty(); }, 3000));
    EXPECT_EQ(told, QStringList{QStringLiteral("解锁成功|")});
    ASSERT_TRUE(waitFor([&] { return !controller->lockedProject() || controller->lockedProject()->id != locked; }));
    controller->onClose();
}

// The locked card's two writes ask for the right to manage projects before
// anything is sent; one whose answer is lost reads the card again.
TEST_F(DashboardControllerTest, LockedCardWritesNeedTheRightAndReadAgainAfterALostAnswer)
{
    {
        // viewProjects is enough to load the locked card but not to change it, so the refusal
        // comes from the missing manage right.
        auto refused = makeController({PermissionKeys::viewProjects});
        refused->onInit();
        settleLoads();
        ASSERT_TRUE(refused->lockedProject().has_value());
        takeInfoBars();
        requestLog().clear();
        refused->unLock(refused->lockedProject()->id);
        refused->ignoreLocked(refused->lockedProject()->id);
        QStringList told = takeInfoBars();
        // Both writes are refused with the same words, so the two tellings collapse into one.
        told.removeDuplicates();
        EXPECT_EQ(told, QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
        EXPECT_EQ(requestLog().forPath(QStringLiteral("/project/unlock")).size()
                      + requestLog().forPath(QStringLiteral("/project/locked/ignore")).size(),
                  0);
        refused->onClose();
    }
    auto controller = makeController();
    controller->onInit();
    settleLoads();
    ASSERT_TRUE(controller->lockedProject().has_value());
    const qint64 locked = controller->lockedProject()->id;
    // The backend carries out the unlock and then drops the connection, so the project is unlocked
    // while the caller has no answer to go by.
    faults().add(QStringLiteral("/project/unlock"), Fault::afterApplying(Fault::closeConnection()));
    warnings.clear();
    controller->unLock(locked);
    ASSERT_TRUE(waitFor([&] { return !controller->lockedProject() || controller->lockedProject()->id != locked; }));
    // The fresh read found it unlocked: settled, with no failure told.
    EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage())) << warnings.join(" / ").toStdString();
    EXPECT_TRUE(bars.isEmpty());
    controller->onClose();
}

TEST_F(DashboardControllerTest, CreationNeedsManageProjectAndAnnouncesWhatItMade)
{
    {
        auto refused = makeController({PermissionKeys::viewProjects});
        bool answered = false;
        // The callback must run before createProject returns, as answered is checked without
        // waiting, and it gets a result that says nothing was created.
        refused->createProject(std::nullopt, 1, std::nullopt, "婚纱", 1, [&](const CreatedProject &c) {
            answered = true;
            EXPECT_FALSE(c.created());
        });
        EXPECT_TRUE(answered);
        EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
        EXPECT_TRUE(requestedPaths().isEmpty());
    }
    auto controller = makeController();
    const auto presets = get("/project/settings", &mainSession()).json();
    ASSERT_FALSE(presets["data"].empty());
    // Takes the id of an existing preset from the backend, so that the creates below refer to a
    // real one.
    const qint64 setting = presets["data"][0]["id"].get<qint64>();
    requestLog().clear();

    QStringList events;
    QList<EventBus::ListenerId> ids;
    // All three events are watched in each case, so one that should not fire shows up too. The
    // name is captured by value because the loop variable changes.
    for (EventName name : {Events::projectCreated, Events::projectGroupCreated, Events::planUpdated})
        ids.append(bus().on(name, [&events, name](const QVariant &) { events.append(name.toString()); }));
    struct Case
    {
        qint64 type;
        const char *path;
        QStringList events;
    };
    for (const Case &c : QList<Case>{{1, "/project/create", {"projectCreated"}},
                                     {3, "/project/create", {"projectCreated"}},
                                     // A declared create announces all it may touch.
                                     {2, "/project/group/create", {"projectGroupCreated", "planUpdated"}}}) {
        SCOPED_TRACE(c.type);
        events.clear();
        std::optional<CreatedProject> made;
        controller->createProject(std::nullopt, setting, std::nullopt, "新项目", c.type,
                                  [&](const CreatedProject &created) { made = created; });
        ASSERT_TRUE(waitFor([&] { return made.has_value(); }));
        // Exactly one of group and project is filled: the group for type 2, the project for types
        // 1 and 3.
        EXPECT_EQ(made->group.has_value(), c.type == 2);
        EXPECT_EQ(made->project.has_value(), c.type != 2);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(lastRequest(c.path).path, c.path);
        EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("创建成功|")});
    }
    // The listeners write to the local events list by reference, so they must be gone before it
    // is.
    for (auto id : ids)
        bus().off(id);
}

} // namespace
} // namespace vantrel::standin
