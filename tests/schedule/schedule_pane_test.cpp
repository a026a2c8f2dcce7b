// The schedule against the in-process stand-in: its controller, the pane
// with its day cells, the month picker, the plan editor with its pickers,
// the plan card and the plan detail.

#include "support/layout_checks.h"
#include "support/read_failures.h"
#include "support/top_dialog.h"
#include "support/service_fixture.h"
#include "demo_data.h"

#include "calendar/calendar_controller.h"
#include "calendar/calendar_view.h"
#include "controller/schedule/plan_edit_controller.h"
#include "controller/schedule/plan_writes.h"
#include "controller/schedule/schedule_controller.h"
#include "controller/schedule/schedule_rules.h"
#include "controller/schedule/schedule_util.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_actions.h"
#include "page/schedule/plan_detail_item.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/plan_pickers.h"
#include "page/schedule/schedule_day_views.h"
#include "page/home/home_page.h"
#include "page/schedule/schedule_pane.h"
#include "page/schedule/my_schedule_date_picker.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "utils/clock.h"
#include "service/write_runner.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/loading_dialog.h"
#include "widget/picker/my_time_picker.h"
#include "widget/picker/picker_popup_frame.h"
#include "widget/picker/picker_wheel.h"
#include "widget/common_dialog.h"
#include "widget/elided_label.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace vantrel::standin {
namespace {

using Keys = std::vector<PermissionKey>;

// The rights SetUp grants before each test, wide enough that no action is refused for a missing
// key. Tests of refusals replace this list through grant() with a shorter one, rather than adding
// to it.
Keys scheduleAllKeys()
{
    using K = PermissionKeys;
    return {K::managePlan, K::exportExcel, K::viewReservation, K::viewCombo, K::viewCustomer, K::manageProject,
            K::viewProject, K::viewSchedule};
}

// Screens land in build/shots/.
QString scheduleShot(const QString &name)
{
    // cleanPath folds the "..", so the result lies beside the output directory. The name may still
    // hold a "%1", which some callers fill with arg() on the returned path.
    return QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/") + name);
}

// Gives an empty string for a key the request did not carry, so a comparison with QString() checks
// that a filter was left out. It cannot tell a missing key from one sent empty.
QString scheduleQueryValue(const LoggedRequest &request, const char *key)
{
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QString::fromLatin1(key));
}

// Fixture for the controller, pane, picker and card tests. It owns the top window, the granted
// rights and the lease on the schedule controller. Nothing leases a controller in SetUp: a test
// calls start() or showMonth() when it wants one, so it can add faults first and have them hit the
// very first reads.
class ScheduleTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A failed ASSERT in the base SetUp ends only that function, so the state is asked here.
        // Without the check the code below would go on to build a page and sign in on a half-made
        // fixture.
        if (HasFatalFailure())
            return;
        useApplicationLook();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        // The overlay host is installed on this page because topDialog(), closeDialogs() and the
        // dialogs' open() calls are all given the page to find their overlays through.
        OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        signInAsMain();
        // The rights come after the sign-in, and the log is emptied last, so the counts of
        // requests() do not include what the sign-in itself sent.
        grant(scheduleAllKeys());
        requestLog().clear();
    }

    // Takes things down in the reverse order of their use: the rights closure, the controller, the
    // global context, then the page with whatever panes and dialogs are still its children. Events
    // posted by this run before the base fixture goes.
    void TearDown() override
    {
        // The installed closure holds `this`. It is emptied first so that nothing asked later
        // reads the rights of a fixture that no longer exists.
        planPermissionTest() = {};
        lease.release();
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    // Replaces the rights in force. May be called again in the middle of a test, after panes and
    // cards have been built, to see how they behave once a right is gone.
    void grant(const Keys &keys)
    {
        granted = keys;
        // The closure reads `granted` when it is asked, not when it is made. A copy handed out
        // earlier therefore answers by the newest rights too, as long as the fixture lives.
        planPermissionTest() = [this](PermissionKey key) {
            return std::find(granted.begin(), granted.end(), key) != granted.end();
        };
        // SetUp grants before any controller is leased, so the lease may still be empty here.
        if (lease.get())
            lease->setPermissionTest(planPermissionTest());
    }

    // Leases a controller and returns once its first reads have ended, successfully or not. A
    // fault meant for those first reads must be added before this call. The pointer is borrowed
    // from the lease and dangles after lease.release().
    ScheduleController *start()
    {
        lease = Registry::shared().leaseNew<ScheduleController>();
        lease->setPermissionTest(planPermissionTest());
        settleRequests();
        return lease.get();
    }

    // The pane made before the schedule has read its month, then shown with
    // the month's reads ended; nullptr when the grid never filled.
    SchedulePane *showMonth()
    {
        // Unlike start(), nothing is settled between the lease and the pane. The pane is thus
        // built on a controller without settings or plans, and has to repaint by itself when they
        // arrive.
        lease = Registry::shared().leaseNew<ScheduleController>();
        ScheduleController *c = lease.get();
        c->setPermissionTest(planPermissionTest());
        auto *pane = new SchedulePane(page.get());
        pane->resize(page->size());
        pane->show();
        // Both conditions are needed: the controller must have stopped loading and the grid must
        // have been given its days. On a timeout the caller gets nullptr, and the pane stays with
        // its parent page, which TearDown destroys.
        if (!waitFor([&] { return !c->isLoading() && !pane->calendarView()->days().isEmpty(); }))
            return nullptr;
        settleRequests();
        QApplication::processEvents();
        return pane;
    }

    // Counts the requests to exactly this path since the log was last cleared. The query is kept
    // apart from the path in the log, so it plays no part in the match.
    int requests(const QString &path)
    {
        int n = 0;
        for (const LoggedRequest &r : requestLog().all())
            n += r.path == path;
        return n;
    }

    QWidget *topDialog()
    {
        return test::topDialog(page.get());
    }

    // An empty string means that no dialog is open; the tests compare with QString() to check just
    // that.
    QString topName()
    {
        QWidget *top = topDialog();
        if (!top)
            return {};
        return top->objectName();
    }

    // Closes from the top down and asks for the topmost anew on each round, since closing one
    // dialog changes which lies on top. Pointers to dialogs taken before this call must not be
    // used after it.
    void closeDialogs()
    {
        OverlayHost *host = OverlayHost::of(page.get());
        while (host && host->count())
            host->close(host->topmost());
        QApplication::processEvents();
    }

    // The pane in the room the home page gives its panes in a window of
    // the size (the window less the navigation and the task centre's tab),
    // once its month is shown.
    SchedulePane *paneInHomeRoom(const QSize &size)
    {
        page->resize(size);
        auto *pane = new SchedulePane(page.get());
        // For a window of 1318 x 720 the pane becomes 644 high and 1318 - 235 - kTaskTabRoom wide,
        // which is the narrowest room the layout tests try.
        pane->resize(size.width() - 235 - HomePage::kTaskTabRoom, size.height() - 76);
        pane->show();
        // An EXPECT, because gtest's ASSERT can only be used in a function returning void. The
        // callers check the grid's days again with an ASSERT before they go on.
        EXPECT_TRUE(waitFor([&] { return !pane->calendarView()->days().isEmpty(); }));
        return pane;
    }

    // Read by the permission closure at each question, so a change here takes effect at once even
    // for copies of the closure.
    Keys granted;
    Lease<ScheduleController> lease;
    std::unique_ptr<QWidget> page;
};

// --- the rules of a day ---

TEST(ScheduleRulesTable, OpeningAndRoomOfADay)
{
    // The week's rule used by most rows: open on days 1 to 5, which are Monday to Friday, with
    // room for five plans a day. The three dates below are a Saturday, the Sunday after it and the
    // Monday after that.
    ScheduleSetting weekdays;
    weekdays.openDays = QStringLiteral("1,2,3,4,5");
    weekdays.planLimit = 5;
    const DateModel saturday = DateModel::fromDate(QDate(2024, 6, 15));
    const DateModel sunday = DateModel::fromDate(QDate(2024, 6, 16));
    const DateModel monday = DateModel::fromDate(QDate(2024, 6, 17));
    // A setting of its own opens a Sunday the week's rule closes, and brings its own limit of 3.
    // Two plans leave room, three do not, so the limit is reached as soon as the count equals it.
    ScheduleDay openSunday;
    openSunday.time = sunday.midnightMs();
    openSunday.isOpen = 1;
    openSunday.planLimit = 3;
    ScheduleDay closedMonday;
    closedMonday.time = monday.midnightMs();
    closedMonday.isOpen = 0;
    // The same setting moved to one millisecond after Saturday's midnight. A day's setting is
    // matched by the exact midnight value, so this one belongs to no day and Saturday stays closed
    // by the week's rule.
    ScheduleDay offMidnight = openSunday;
    offMidnight.time = saturday.midnightMs() + 1;
    struct Case
    {
        const char *name;
        std::optional<ScheduleSetting> setting;
        QList<ScheduleDay> days;
        DateModel day;
        qsizetype plans;
        bool open, able;
    };
    // Open on the same weekdays but with a limit of 0. That means no room at all, not an unlimited
    // day: Monday is open and takes no plan even with none booked.
    ScheduleSetting none = weekdays;
    none.planLimit = 0;
    // The two answers are independent. Saturday, closed by the week's rule, still has room (0 of
    // 5) and counts as able, so whoever wants to add a plan must ask both isOpen and isAble.
    // Without a global setting a day is open and has room even for a hundredth plan.
    const QList<Case> cases = {
        {"no global setting", std::nullopt, {}, saturday, 99, true, true},
        {"saturday closed", weekdays, {}, saturday, 0, false, true},
        {"sunday closed", weekdays, {}, sunday, 0, false, true},
        {"own setting opens sunday", weekdays, {openSunday}, sunday, 2, true, true},
        {"own limit reached", weekdays, {openSunday}, sunday, 3, true, false},
        {"own setting closes monday", weekdays, {closedMonday}, monday, 0, false, false},
        {"global limit 0", none, {}, monday, 0, true, false},
        {"a setting off midnight matches nothing", weekdays, {offMidnight}, saturday, 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScheduleRules::isOpen(c.day, c.setting, c.days), c.open);
        EXPECT_EQ(ScheduleRules::isAble(c.day, c.setting, c.days, c.plans), c.able);
    }
}

// --- the controller ---

TEST_F(ScheduleTest, LoadsTheMonthAndGroupsItsDatedPlansByDay)
{
    ScheduleController *c = start();
    EXPECT_FALSE(c->isLoading());
    const DateModel today = DateModel::today();
    EXPECT_EQ(c->current(), today);
    const LoggedRequest list = lastRequest("/plan/list");
    // The month is asked for by the millisecond value of its first midnight, for the plans and for
    // the days' settings alike. A different value in one of them would pair plans with another
    // month's settings.
    EXPECT_EQ(scheduleQueryValue(list, "startTime"), QString::number(today.monthStartMs()));
    EXPECT_EQ(scheduleQueryValue(list, "optionStatus"), QStringLiteral("0"));
    EXPECT_EQ(scheduleQueryValue(lastRequest("/schedule/day/list"), "startTime"), QString::number(today.monthStartMs()));
    // An empty month would let the loops below pass without checking anything.
    ASSERT_FALSE(c->monthPlans().isEmpty());
    // The map's key is the day of the month as a number, so the grouping holds one month at a
    // time. Each plan found under a key must have a time whose local date falls on that day.
    qsizetype grouped = 0;
    for (auto it = c->plansByDay().cbegin(); it != c->plansByDay().cend(); ++it) {
        for (const Plan &plan : it.value()) {
            ASSERT_TRUE(plan.time.has_value());
            EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(*plan.time).date().day(), it.key());
        }
        grouped += it.value().size();
    }
    // Plans without a time belong to the month's list but to no day. The groups must therefore add
    // up to the dated plans, not to the whole list; a plan dropped or filed twice would make the
    // sums differ.
    qsizetype dated = 0;
    for (const Plan &plan : c->monthPlans())
        dated += plan.time.has_value();
    EXPECT_EQ(grouped, dated);
    EXPECT_TRUE(c->isTimerActive());
}

// A plan's change or delete whose answer was lost: the plan is read again
// and found as sent, the warning says so, and the schedule reads its plans
// again (planUpdated) once each.
TEST_F(ScheduleTest, APlanWriteOfUnknownOutcomeReadsThePlansAgain)
{
    const qint64 planId = standIn()
                              .database()
                              .scalar(QStringLiteral("SELECT id FROM plans WHERE gid = ? AND status = 0 ORDER BY id LIMIT 1"),
                                      {mainSession().gid})
                              .value_or(0)
                              .toLongLong();
    ASSERT_GT(planId, 0);
    // No controller is leased in this test. The bus listener below takes the schedule's place, so
    // what is counted is how often the writes ask for a new read.
    PlanWrites writes(page.get(), page.get(), planPermissionTest());
    int updated = 0;
    const auto listener = bus().on(Events::planUpdated, [&updated](const QVariant &) { ++updated; });
    warnings.clear();
    // The backend carries out the change and then drops the connection, so the client cannot know
    // whether it arrived. The final 1 limits the fault to one request; the fresh read that follows
    // is answered normally.
    faults().add(QStringLiteral("/plan/status/change"), Fault::afterApplying(Fault::closeConnection()), 1);
    std::optional<WriteEnding> changed;
    writes.changeStatus(planId, false, 1, [&changed](WriteEnding ending) { changed = ending; });
    // Waits for the callback and the event together, so the test does not depend on which of the
    // two comes first.
    ASSERT_TRUE(waitFor([&] { return changed.has_value() && updated == 1; }));
    // Settled is not the same as Done: no answer came back, and the outcome was found by reading
    // the plan again.
    EXPECT_EQ(*changed, WriteEnding::Settled);
    EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});

    // The id alone is enough for the delete here; the plan's other fields are left at their
    // defaults.
    Plan plan;
    plan.id = planId;
    faults().add(QStringLiteral("/plan/delete"), Fault::afterApplying(Fault::closeConnection()), 1);
    writes.deletePlan(plan, 1);
    ASSERT_TRUE(waitFor([&] { return updated == 2; }));
    EXPECT_EQ(countRows(QStringLiteral("plans"), QStringLiteral("id = ?"), {planId}), 0);
    // A second event for the same write could arrive late. Letting the requests end first gives it
    // the time to show up in the count.
    settleRequests();
    EXPECT_EQ(updated, 2) << "read again once each";
    // The listener holds a reference to the local counter, so it must be off the bus before this
    // function returns.
    bus().off(listener);
}

// The month's plans and day settings depend on the month shown and are read once more each. The
// two counters do not, so a change of month must leave them alone.
TEST_F(ScheduleTest, AMonthChangeReloadsSettingsAndPlansButNotTheCounters)
{
    ScheduleController *c = start();
    requestLog().clear();
    c->calendarController()->moveToNextMonth();
    settleRequests();
    // The month is added to its first day on purpose. From the 31st, addMonths would fall back to
    // the last day of a shorter month, and December rolls over into the next year by itself.
    const QDate next = QDate(DateModel::today().year, DateModel::today().month, 1).addMonths(1);
    // After a month change the selected day is the first of the new month, not the day number
    // selected before.
    EXPECT_EQ(c->current(), DateModel::plain(next.year(), next.month(), 1));
    EXPECT_EQ(requests("/plan/list"), 1);
    EXPECT_EQ(requests("/schedule/day/list"), 1);
    EXPECT_EQ(requests("/reservation/count"), 0);
    EXPECT_EQ(requests("/plan/count/pending"), 0);
    EXPECT_EQ(scheduleQueryValue(lastRequest("/plan/list"), "startTime"),
              QString::number(next.startOfDay().toMSecsSinceEpoch()));
}

TEST_F(ScheduleTest, QuickMonthChangesKeepTheLastMonthOnly)
{
    ScheduleController *c = start();
    // The first two months answer late, the last one at once.
    faults().add(QStringLiteral("/plan/list"), Fault::delay(600), 2);
    // With each of the three paths delayed for two requests, the answers for the first two months
    // arrive after those for the third. A controller that took answers in order of arrival would
    // end up showing an earlier month's data under the third month's heading.
    faults().add(QStringLiteral("/schedule/day/list"), Fault::delay(600), 2);
    faults().add(QStringLiteral("/schedule/setting/info"), Fault::delay(600), 2);
    CalendarController *calendar = c->calendarController();
    calendar->moveToNextMonth();
    calendar->moveToNextMonth();
    calendar->moveToNextMonth();
    // The wait is longer than the 600 ms delay, so the late answers have come in, and been
    // dropped, before the checks below.
    settleRequests(900, 8000);
    const QDate shown = QDate(DateModel::today().year, DateModel::today().month, 1).addMonths(3);
    // The target is three months ahead of today, as three moves were made; both the plans and the
    // day settings held must lie in that month. Plans without a time are passed over, since they
    // have no month to compare.
    EXPECT_EQ(c->currentMonth(), shown.month());
    for (const Plan &plan : c->monthPlans())
        if (plan.time) {
            EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(*plan.time).date().month(), shown.month());
        }
    for (const ScheduleDay &day : c->daySettings())
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(day.time).date().month(), shown.month());
}

// Fifty events come while the first read is still on its way. They start one read at once and are
// remembered as a single further one, so the last change is never missed and the backend is not
// asked fifty times.
TEST_F(ScheduleTest, ManyPlanUpdatesFoldIntoOneMoreRead)
{
    start();
    requestLog().clear();
    // The delay holds the first read open until the whole burst has been sent. Without it the read
    // might end between two events, and the count of 2 would depend on timing.
    faults().add(QStringLiteral("/plan/list"), Fault::delay(300));
    for (int i = 0; i < 50; ++i)
        bus().emitEvent(Events::planUpdated);
    settleRequests(700);
    EXPECT_EQ(requests("/plan/list"), 2);
    EXPECT_EQ(requests("/plan/count/pending"), 2);
}

// One refresh starts several reads. The bar may say refreshed only if none of them failed, which
// is why a failing counter read, which does not touch the plans, is tried as well.
TEST_F(ScheduleTest, RefreshSaysRefreshedOnlyWhenEveryReadSucceeded)
{
    ScheduleController *c = start();
    const QList<Plan> shown = c->monthPlans();
    struct Case
    {
        const char *failing; // none: all succeed
        // The bar as takeInfoBars writes it: the title, a "|" and then the text. A bar without a
        // text ends in the "|".
        QString bar;
    };
    const QList<Case> cases = {
        {nullptr, QStringLiteral("已刷新|")},
        {"/plan/list", QStringLiteral("失败：|服务繁忙")},
        {"/reservation/count", QStringLiteral("失败：|服务繁忙")},
    };
    auto *pane = new SchedulePane(page.get());
    pane->resize(page->size());
    pane->show();
    for (const Case &c2 : cases) {
        SCOPED_TRACE(c2.failing ? c2.failing : "none");
        // Takes away the bars of the round before, so that the check below sees those of this
        // refresh.
        takeInfoBars(page.get());
        if (c2.failing)
            faults().add(QString::fromLatin1(c2.failing), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("服务繁忙")));
        pane->refresh();
        settleRequests(500);
        EXPECT_TRUE(takeInfoBars(page.get()).contains(c2.bar)) << c2.bar.toStdString();
        // A failed read keeps what is shown.
        EXPECT_EQ(c->monthPlans().size(), shown.size());
    }
    // Reached when no ASSERT failed. Otherwise the pane is left to its parent page, which TearDown
    // destroys after the controller has been released.
    delete pane;
}

// Releasing the one lease must destroy the controller at once. A listener left on the bus would
// answer one of the five events below, and that would show as a request in the log.
TEST_F(ScheduleTest, ClosingRemovesEveryListenerAndTheTimer)
{
    ScheduleController *c = start();
    // The QPointer turns null when the object is destroyed, which the plain pointer `c` cannot
    // tell. `c` must not be used after the release.
    QPointer<ScheduleController> watched(c);
    lease.release();
    EXPECT_TRUE(watched.isNull());
    requestLog().clear();
    for (EventName name : {Events::planUpdated, Events::reservationHandled, Events::reservationCreated,
                           Events::daySettingUpdated, Events::scheduleSettingUpdated})
        bus().emitEvent(name);
    settleRequests(200);
    EXPECT_TRUE(requestLog().all().isEmpty());
}

// The test hands in the time instead of waiting for midnight. The same date changes nothing; the
// next date emits changed once, for the cells to be painted anew, and sends no request.
TEST_F(ScheduleTest, ANewDayRepaintsWithoutReloading)
{
    ScheduleController *c = start();
    requestLog().clear();
    int changes = 0;
    QObject::connect(c, &ScheduleController::changed, page.get(), [&changes] { ++changes; });
    c->checkDate(QDateTime::currentDateTime());
    // The change may be announced on a later turn of the loop, so the loop runs before the count
    // is expected to be 0.
    QApplication::processEvents();
    EXPECT_EQ(changes, 0);
    c->checkDate(QDateTime::currentDateTime().addDays(1));
    ASSERT_TRUE(waitFor([&] { return changes == 1; }));
    settleRequests(100);
    EXPECT_TRUE(requestLog().all().isEmpty());
}

// --- the pane ---

TEST_F(ScheduleTest, QuickTapsSelectThenStartAPlan)
{
    ScheduleController *c = start();
    auto *pane = new SchedulePane(page.get());
    pane->resize(page->size());
    pane->show();
    ScheduleDayDelegate *cells = pane->dayDelegate();
    // An open day with room: the first open one of the month after today.
    DateModel day = DateModel::today();
    // isShownMonth ends the search at the last day of the month. `day` then stays at the last day
    // tried, and the ASSERT below decides whether it can be used.
    for (int i = 0; i < 28; ++i) {
        const DateModel next = DateModel::fromDate(day.date().addDays(1));
        if (!c->isShownMonth(next))
            break;
        day = next;
        if (c->isOpen(day) && c->isAble(day))
            break;
    }
    ASSERT_TRUE(c->isOpen(day) && c->isAble(day));
    struct Case
    {
        // Milliseconds since the tap before this one, not since the first tap of the test.
        qint64 gap;
        bool creates;
    };
    // Five seconds after the month came up: the first tap on a day not
    // touched before only selects it.
    const vantrel::Clock::Pin later(QDateTime::currentDateTime().addSecs(5));
    // Taken from the pinned clock, so the taps and the code under test count from the same moment.
    qint64 t = vantrel::Clock::now().toMSecsSinceEpoch();
    // A gap below 300 ms makes a double tap. The first tap selects; 299 ms later the second starts
    // a plan; 150 ms after that the third does so again, so a tap that ended one pair can begin
    // the next. A gap of exactly 300 ms only selects.
    for (const Case &k : QList<Case>{{0, false}, {299, true}, {150, true}, {300, false}}) {
        SCOPED_TRACE(k.gap);
        // The time of a tap is handed in, not measured. The real time spent on opening and closing
        // dialogs between the taps therefore does not change the gaps.
        t += k.gap;
        cells->tap(day, t);
        // The overlay opens its dialogs on the next turns of the loop.
        const auto isOpen = [&] { return topName() == QStringLiteral("planEditDialog"); };
        // When no dialog is expected there is nothing to wait for, so the loop is watched for 300
        // ms instead. A single look would pass even if the dialog came up a moment later.
        const bool opened = k.creates ? waitFor(isOpen) : test::seenWithin(isOpen, 300);
        EXPECT_EQ(c->current(), day);
        EXPECT_EQ(opened, k.creates);
        closeDialogs();
        settleRequests(150);
    }
    delete pane;
}

// The right to manage plans is asked for at each way into the plan editor, and every refusal shows
// the same bar. The entries stay visible and can be pressed; they refuse when used.
TEST_F(ScheduleTest, WithoutManagePlanEveryPlanEntryRefuses)
{
    grant({PermissionKeys::viewSchedule, PermissionKeys::viewReservation});
    ScheduleController *c = start();
    auto *pane = new SchedulePane(page.get());
    pane->resize(page->size());
    pane->show();
    DateModel day = DateModel::today();
    // The day must be open and have room. On a closed or full day an entry could be turned down
    // for that reason, and the test would say nothing about the right.
    while (!(c->isOpen(day) && c->isAble(day)) && c->isShownMonth(DateModel::fromDate(day.date().addDays(1))))
        day = DateModel::fromDate(day.date().addDays(1));
    c->selectDay(day);
    QApplication::processEvents();
    takeInfoBars(page.get());
    const ScheduleDayActions &actions = pane->dayDelegate()->actions();
    // Ten seconds ahead, so that the first tap cannot form a pair with anything done to the day
    // before it.
    const qint64 t = vantrel::Clock::now().toMSecsSinceEpoch() + 10000;
    pane->dayDelegate()->tap(day, t);
    pane->dayDelegate()->tap(day, t + 100);            // double tap
    actions.addPlan(day);                              // "+添加"
    for (const MenuFlyoutItem &item : actions.menuItems(day))
        if (item.text == QStringLiteral("添加计划"))
            item.onPressed();                          // the day menu
    pane->dayPanel()->addButton()->click();            // "添加计划"
    const QStringList bars = takeInfoBars(page.get());
    // Four refusals: the double tap, "+添加", the entry of the day menu and the panel's button. The
    // single tap before the double tap only selects and must not add a fifth.
    EXPECT_EQ(bars.count(QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")), 4) << bars.join(',').toStdString();
    EXPECT_EQ(topName(), QString());
    // The day's own setting needs no right: the menu offers it.
    QStringList texts;
    for (const MenuFlyoutItem &item : actions.menuItems(day))
        texts << item.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("关闭本日档期")));
    delete pane;
}

TEST_F(ScheduleTest, TheDayMenuClosesAndOpensADay)
{
    ScheduleController *c = start();
    auto *pane = new SchedulePane(page.get());
    pane->show();
    DateModel day = DateModel::today();
    while (!c->isOpen(day) && c->isShownMonth(DateModel::fromDate(day.date().addDays(1))))
        day = DateModel::fromDate(day.date().addDays(1));
    ASSERT_TRUE(c->isOpen(day));
    const ScheduleDayActions &actions = pane->dayDelegate()->actions();
    // The menu is built from the state of the day at each call. On an open day its first entry
    // closes it; after the close the same position holds the entry that opens it. A list fetched
    // earlier must not be used again once the day has changed.
    actions.menuItems(day).first().onPressed();
    ASSERT_TRUE(waitFor([&] { return !c->isOpen(day); }));
    // The whole body is compared, so that closing a day sends its state and its midnight and
    // nothing else, no limit in particular.
    EXPECT_EQ(wire(lastRequest("/schedule/day/save/v2")), "isOpen=0&time=" + QByteArray::number(day.midnightMs()));
    QStringList closed;
    for (const MenuFlyoutItem &item : actions.menuItems(day))
        closed << item.text;
    // Once the day has a setting of its own, the menu gains a third entry that deletes it and lets
    // the day follow the global setting again.
    EXPECT_EQ(closed, (QStringList{QStringLiteral("开放本日档期"), QStringLiteral("修改本日设置"),
                                   QStringLiteral("删除本日设置（跟随全局）")}));
    c->selectDay(day);
    QApplication::processEvents();
    // Rebuilt by hand so that the texts read below belong to the closed day, whatever update of
    // the panel is still waiting.
    pane->dayPanel()->rebuild();
    EXPECT_TRUE(pane->dayPanel()->texts().contains(QStringLiteral("本日未开放档期")));
    EXPECT_FALSE(pane->dayPanel()->addButton()->isEnabled());
    delete pane;
}

// "关闭本日档期" whose answer was lost: the day is read again and shows what
// the backend holds, closed when the close arrived, open when it did not;
// the menu offers what the day needs next.
TEST_F(ScheduleTest, ADayClosedWithoutAnAnswerShowsWhatTheBackendHolds)
{
    ScheduleController *c = start();
    auto *pane = new SchedulePane(page.get());
    pane->show();
    const ScheduleDayActions &actions = pane->dayDelegate()->actions();
    const struct
    {
        const char *name;
        // Both faults look the same to the client, a connection that closes without an answer.
        // They differ in whether the backend stored the close first, which only a new read of the
        // day can show.
        Fault fault;
        bool arrived;
    } cases[] = {{"close applied", Fault::afterApplying(Fault::closeConnection()), true},
                 {"lost before it was read", Fault::closeConnection(), false}};
    // Starts at the first of the month rather than today, so that two open days, one for each
    // case, are more likely to be left.
    DateModel day = DateModel::plain(DateModel::today().year, DateModel::today().month, 1);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        while (!c->isOpen(day) && c->isShownMonth(DateModel::fromDate(day.date().addDays(1))))
            day = DateModel::fromDate(day.date().addDays(1));
        ASSERT_TRUE(c->isOpen(day));
        faults().add(QStringLiteral("/schedule/day/save/v2"), k.fault, 1);
        bars.clear();
        warnings.clear();
        actions.menuItems(day).first().onPressed();
        // The runner counts a write as running until its outcome has been looked up, so 0 means
        // that the read after the lost answer is over as well. Up to 20 seconds are allowed for
        // that.
        ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 20000));
        settleRequests();
        EXPECT_EQ(c->isOpen(day), !k.arrived);
        EXPECT_EQ(actions.menuItems(day).first().text,
                  k.arrived ? QStringLiteral("开放本日档期") : QStringLiteral("关闭本日档期"));
        // The two outcomes are told in different ways: a close found in place gives a warning that
        // it was settled, one that never arrived gives a failure bar, after which the user may try
        // again.
        if (k.arrived)
            EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
        else
            EXPECT_EQ(bars, (QList<Bar>{Bar{QStringLiteral("失败："), CallStatus::notArrivedMessage()}}));
        // Goes on to the next day, so the second case does not start from the day the first one
        // has just closed.
        day = DateModel::fromDate(day.date().addDays(1));
    }
    delete pane;
}

// A card must be drawn again when any value it shows has changed. The price is the hard case: a
// comparison by id, state and time alone would call the plan unchanged and keep the old amount.
TEST_F(ScheduleTest, ThePanelRedrawsACardWhosePriceChanged)
{
    ScheduleController *c = start();
    auto *pane = new SchedulePane(page.get());
    pane->resize(page->size());
    pane->show();
    DateModel day = DateModel::today();
    while (c->plansOf(day).isEmpty() && c->isShownMonth(DateModel::fromDate(day.date().addDays(1))))
        day = DateModel::fromDate(day.date().addDays(1));
    ASSERT_FALSE(c->plansOf(day).isEmpty());
    c->selectDay(day);
    QApplication::processEvents();
    pane->dayPanel()->rebuild();
    const Plan plan = c->plansOf(day).first();
    ASSERT_TRUE(plan.time.has_value());
    // The same plan, state and time, another price: only the card's money line differs.
    ASSERT_EQ(postForm("/plan/save", {{"id", QString::number(plan.id)}, {"name", plan.name}, {"mobile", plan.mobile},
                                      {"payStatus", QString::number(plan.payStatus)}, {"price", "123456"},
                                      {"time", QString::number(*plan.time)}},
                       &mainSession())
                  .code(),
              "0000");
    // The plan was saved by a direct request, past the application's own writes, so nothing has
    // told the schedule. The event is what makes it read the plans again.
    bus().emitEvent(Events::planUpdated);
    // Waits for the controller to hold the new price, 123456 cents, before it looks at the card,
    // which must show it as ￥1234.56. This keeps a slow read apart from a card that was not
    // redrawn.
    ASSERT_TRUE(waitFor([&] {
        const QList<Plan> plans = c->plansOf(day);
        return !plans.isEmpty() && plans.first().id == plan.id && plans.first().price == 123456;
    }));
    QApplication::processEvents();
    pane->dayPanel()->rebuild();
    QStringList shown;
    for (QLabel *label : pane->dayPanel()->cards()->findChildren<QLabel *>())
        shown << label->text();
    EXPECT_TRUE(shown.join(QLatin1Char('|')).contains(QStringLiteral("￥1234.56"))) << shown.join(QLatin1Char('|')).toStdString();
    delete pane;
}

TEST_F(ScheduleTest, PanelWidthFollowsTheWindowAndShots)
{
    // The figures agree with a floor of 280 and, above it, the window's width less 1200: 1600
    // gives 400 and 1920 gives 720, while 1300 would give 100 and is held at 280.
    EXPECT_EQ(SchedulePane::panelWidth(1300), 280);
    EXPECT_EQ(SchedulePane::panelWidth(1600), 400);
    EXPECT_EQ(SchedulePane::panelWidth(1920), 720);
    start();
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        page->resize(size);
        auto *pane = new SchedulePane(page.get());
        pane->resize(size);
        pane->show();
        ASSERT_TRUE(waitFor([&] { return !pane->calendarView()->days().isEmpty(); }));
        QApplication::processEvents();
        // The day's cards fit the panel's list, none under its scroll bar.
        QWidget *cards = pane->dayPanel()->cards();
        // QRect::right() is the last column inside the rectangle, hence the "- 1" on the other
        // side. A card as wide as the list ends exactly there.
        for (PlanDetailItem *card : cards->findChildren<PlanDetailItem *>())
            EXPECT_LE(card->geometry().right(), cards->width() - 1) << size.width();
        saveShot(pane, scheduleShot(QStringLiteral("schedule_pane_%1.png")).arg(size.width()));
        delete pane;
    }
}

TEST_F(ScheduleTest, TheWholeWeekAndTheDayPanelShowInThePanesRoom)
{
    start();
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        SchedulePane *pane = paneInHomeRoom(size);
        ASSERT_FALSE(pane->calendarView()->days().isEmpty());
        QApplication::processEvents();
        // Across, both stand whole in the pane (it scrolls only downwards).
        for (QWidget *part : {static_cast<QWidget *>(pane->dayPanel()), static_cast<QWidget *>(pane->calendarView())}) {
            // The rectangle is in the pane's coordinates, however deep the part lies in it.
            // right() is the last column that belongs to the part, so it must be below the width,
            // not equal to it.
            const QRect at = test::rectIn(part, pane);
            EXPECT_TRUE(at.left() >= 0 && at.right() < pane->width())
                << part->metaObject()->className() << " from " << at.left() << " to " << at.right() << " in "
                << pane->width();
        }
        CalendarView *calendar = pane->calendarView();
        // The grid has seven cells to a row and begins with Monday, so index 6 is the Sunday of
        // the first row and 13 that of the second. As the rightmost cells they are the first to be
        // cut off when the room is short.
        EXPECT_LE(calendar->cellRect(6).right(), calendar->width() - 1) << "Sunday in the calendar";
        // 130 is the most a cell may take across. In a narrower pane the width gives way while the
        // height stays at 130, as the next check shows.
        EXPECT_LE(calendar->cellWidth(), 130);
        EXPECT_EQ(calendar->cellRect(0).height(), 130) << "cells keep their height";
        // A press on Sunday's cell lands on Sunday.
        EXPECT_EQ(calendar->indexAt(calendar->cellRect(13).center()), 13);
        // Looks at every horizontal bar below the pane, those of nested scroll areas included, so
        // content too wide anywhere inside is noticed.
        for (QScrollBar *bar : pane->findChildren<QScrollBar *>()) {
            if (bar->orientation() == Qt::Horizontal) {
                EXPECT_FALSE(bar->isVisible()) << "nothing to scroll sideways";
            }
        }
        delete pane;
    }
}

// --- the month picker ---

// How bright the pane shows a day's cell where the hatch's main stroke
// passes near its foot, and where no stroke passes just beside it (the foot
// of a cell holds no plan line, and "+添加" only under the pointer).
struct ScheduleHatchSample
{
    // Both are grey values from 0 to 255. On a hatched cell the stroke is clearly brighter than
    // the gap; on a plain one the two are nearly equal.
    int stroke = 0;
    int gap = 0;
};

// Reads two pixels from a picture of the whole pane instead of asking the delegate, so the test
// sees what was really painted. It compares two spots of the same cell, so the cell's own
// background colour does not matter.
ScheduleHatchSample scheduleHatchAt(SchedulePane *pane, const DateModel &day)
{
    CalendarView *calendar = pane->calendarView();
    const int index = calendar->days().indexOf(day);
    // A day outside the grid gives 0 and 0, which looks like a cell without a hatch. Callers
    // therefore take their days from the calendar's own list.
    if (index < 0)
        return {};
    const QRect inner = calendar->cellRect(index).adjusted(1, 1, -1, -1);
    const int y = inner.height() - 11;
    // The stroke is the diagonal from the top right corner to the bottom left. In a cell of 130 x
    // 130 the inner part is 128 x 128, y is 117 and x is 128 - 128 * 117 / 128 = 11. The product
    // is formed first, as the division drops the remainder.
    const int x = inner.width() - inner.width() * y / inner.height();
    // The picture is read at widget coordinates below, which fits as long as one widget pixel is
    // one image pixel, that is at a device pixel ratio of 1.
    const QImage shown = pane->grab().toImage();
    const auto at = [&](int dx) {
        const QPoint p = calendar->mapTo(pane, inner.topLeft() + QPoint(x + dx, y));
        return qGray(shown.pixel(p));
    };
    // The second spot lies 15 pixels to the right on the same line, far enough from the stroke to
    // show the bare background.
    return {at(0), at(15)};
}

// A closed day is hatched as soon as the schedule has read it closed: when
// the month is first shown (the pane made before the settings came) and
// when a day is closed from its menu, no click on the day needed.
TEST_F(ScheduleTest, ClosedDaysAreHatchedOnceReadWithoutAClick)
{
    SchedulePane *pane = showMonth();
    ASSERT_TRUE(pane);
    ScheduleController *c = lease.get();
    std::optional<DateModel> closed, open;
    for (const DateModel &day : pane->calendarView()->days()) {
        // The grid is filled up with days of the neighbouring months, which are passed over here.
        if (!c->isShownMonth(day))
            continue;
        if (!c->isOpen(day) && !closed)
            closed = day;
        // The day to be closed later must be an ordinary one: open by the global setting, without
        // a setting of its own, and not the selected day.
        if (c->isOpen(day) && !c->hasDaySetting(day) && day != c->current() && !open)
            open = day;
    }
    ASSERT_TRUE(closed && open) << "the seed closes Mondays";
    const ScheduleHatchSample before = scheduleHatchAt(pane, *closed);
    // A hatch needs a difference of more than 8 grey levels, a plain cell may show up to 4. The
    // space between the two bounds keeps small differences in rendering from turning one result
    // into the other.
    EXPECT_GT(before.stroke, before.gap + 8) << "hatched when the month is shown";
    const ScheduleHatchSample plain = scheduleHatchAt(pane, *open);
    EXPECT_LE(std::abs(plain.stroke - plain.gap), 4) << "an open day is not hatched";

    pane->dayDelegate()->actions().menuItems(*open).first().onPressed();
    ASSERT_TRUE(waitFor([&] { return !c->isOpen(*open); }));
    QApplication::processEvents();
    const ScheduleHatchSample after = scheduleHatchAt(pane, *open);
    EXPECT_GT(after.stroke, after.gap + 8) << "hatched once read closed";
    saveShot(pane, scheduleShot(QStringLiteral("schedule_closed_days.png")));
    delete pane;
}

// The month grid beside a failed read of the settings: no day is hatched as
// closed that was not read so, at opening and after a month change, for a
// busy backend and an unreadable answer; the day panel tells the failure,
// and "重新加载" with the backend answering hatches the closed days again.
TEST_F(ScheduleTest, AFailedSettingsReadHatchesNoDayOfTheMonth)
{
    const struct
    {
        const char *what;
        const char *path;
        // An answer that is valid JSON but of the wrong shape: a list where the settings are an
        // object, an object where the day settings are a list. It must count as a failed read, not
        // as an empty setting.
        QByteArray malformed;
        bool atStart;
    } cases[] = {
        {"settings at start", "/schedule/setting/info", R"([])", true},
        {"day settings at start", "/schedule/day/list", R"({"list": []})", true},
        {"day settings of the next month", "/schedule/day/list", R"({"list": []})", false},
    };
    for (const auto &c2 : cases) {
        for (const test::ReadFailure &f : test::readFailures(c2.malformed)) {
            SCOPED_TRACE(std::string(c2.what) + " " + f.how);
            // Added before showMonth() leases the controller, so the single use is spent on the
            // month's first read.
            if (c2.atStart)
                faults().add(QString::fromLatin1(c2.path), f.fault, 1);
            SchedulePane *pane = showMonth();
            ASSERT_TRUE(pane);
            ScheduleController *c = lease.get();
            if (!c2.atStart) {
                // Here the first month has been read well, and the fault waits for the read that
                // the month change starts. The days of the new month must not inherit anything
                // from the old one.
                faults().add(QString::fromLatin1(c2.path), f.fault, 1);
                const QDate next = QDate(c->currentYear(), c->currentMonth(), 1).addMonths(1);
                c->calendarController()->moveToNextMonth();
                ASSERT_TRUE(waitFor([&] { return c->currentMonth() == next.month(); }));
                settleRequests();
            }
            ASSERT_TRUE(waitFor([&] { return c->settingFailure().has_value(); }));
            QApplication::processEvents();
            // The seed closes Mondays: none of them, nor any day, is hatched.
            for (const DateModel &day : pane->calendarView()->days()) {
                // Days of the neighbouring months in the grid are not part of what is claimed
                // here.
                if (!c->isShownMonth(day))
                    continue;
                const ScheduleHatchSample sample = scheduleHatchAt(pane, day);
                EXPECT_LE(std::abs(sample.stroke - sample.gap), 4) << day.date().toString(Qt::ISODate).toStdString();
            }
            ReadFailedView *failed = pane->dayPanel()->readFailure();
            ASSERT_NE(failed, nullptr);
            EXPECT_TRUE(failed->isVisible());
            EXPECT_EQ(failed->reason(), f.reason);
            // Saying that the day is not open would be a statement about a setting nobody has
            // read. The panel tells the failure instead.
            EXPECT_FALSE(pane->dayPanel()->texts().contains(QStringLiteral("本日未开放档期")));
            saveShot(pane, scheduleShot(QStringLiteral("schedule_grid_unread_%1.png").arg(f.how)));

            // The fault was good for one request and is used up, so this read is answered. The
            // view's button is the way a user would ask for it.
            failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
            ASSERT_TRUE(waitFor([&] { return !c->settingFailure() && !c->isLoading(); }));
            settleRequests();
            QApplication::processEvents();
            std::optional<DateModel> monday;
            for (const DateModel &day : pane->calendarView()->days())
                if (c->openAsRead(day) == false && !monday)
                    monday = day;
            ASSERT_TRUE(monday) << "the seed closes Mondays";
            const ScheduleHatchSample closed = scheduleHatchAt(pane, *monday);
            EXPECT_GT(closed.stroke, closed.gap + 8) << "hatched once read closed";
            // The pane goes before the controller, and the requests are settled last. A read left
            // over from this round could otherwise use up the single fault meant for the next one.
            delete pane;
            lease.release();
            settleRequests();
        }
    }
}

// "导出EXCEL" shows whole in the day panel, beside the day's figures where
// they leave it the room, in the smallest window and in full HD.
TEST_F(ScheduleTest, TheDaysExportButtonShowsWhole)
{
    ScheduleController *c = start();
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        SchedulePane *pane = paneInHomeRoom(size);
        ASSERT_FALSE(pane->calendarView()->days().isEmpty());
        // Begins at the first of the month and stops at the first day with plans; the test needs
        // such a day, since it waits for the export button to be shown.
        DateModel day = DateModel::fromDate(QDate(c->currentYear(), c->currentMonth(), 1));
        while (c->plansOf(day).isEmpty() && c->isShownMonth(DateModel::fromDate(day.date().addDays(1))))
            day = DateModel::fromDate(day.date().addDays(1));
        ASSERT_FALSE(c->plansOf(day).isEmpty());
        c->selectDay(day);
        ASSERT_TRUE(waitFor([&] { return pane->dayPanel()->exportButton()->isVisibleTo(pane); }));
        // Layout changes are posted to the loop, so they are carried out before any position is
        // measured.
        test::handlePosted();
        QPushButton *excel = pane->dayPanel()->exportButton();
        auto *list = pane->dayPanel()->findChild<QScrollArea *>();
        ASSERT_NE(list, nullptr);
        // An empty text means that no part of the button lies outside the list's visible area; the
        // next check does the same for its caption. On a failure the text itself says what sticks
        // out.
        EXPECT_EQ(test::outside(excel, list->viewport()), "");
        EXPECT_EQ(test::textCut(excel), "");
        saveShot(pane->dayPanel(), scheduleShot(QStringLiteral("schedule_day_panel_%1.png").arg(size.width())));
        delete pane;
    }
}

TEST_F(ScheduleTest, MonthPickerFollowsTheLocaleAndKeepsFebruary)
{
    struct Case
    {
        QLocale locale;
        QList<DatePickerField> columns;
        QStringList texts;
    };
    // The locale decides both the order of the columns and the wording: the year first, with its
    // 年, in Chinese; the month first, by its English name, for the United States.
    const QList<Case> cases = {
        {QLocale(QLocale::Chinese, QLocale::China), {DatePickerField::year, DatePickerField::month},
         {QStringLiteral("2024年"), QStringLiteral("三月")}},
        {QLocale(QLocale::English, QLocale::UnitedStates), {DatePickerField::month, DatePickerField::year},
         {QStringLiteral("March"), QStringLiteral("2024")}},
    };
    for (const Case &c : cases) {
        MyScheduleDatePicker::Options options;
        options.selected = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        options.startDate = QDate(2020, 1, 1).startOfDay();
        options.endDate = QDate(2030, 1, 1).startOfDay();
        options.locale = c.locale;
        MyScheduleDatePicker picker(options, page.get());
        EXPECT_EQ(picker.columns(), c.columns);
        EXPECT_EQ(picker.fieldTexts(), c.texts);
    }
    MyScheduleDatePicker::Options options;
    // The 31st of January is chosen as the start because February has no such day.
    options.selected = QDateTime(QDate(2024, 1, 31), QTime(0, 0));
    options.startDate = QDate(2020, 1, 1).startOfDay();
    options.endDate = QDate(2030, 1, 1).startOfDay();
    QDateTime chosen;
    options.onChanged = [&chosen](const QDateTime &d) { chosen = d; };
    auto *picker = new MyScheduleDatePicker(options, page.get());
    picker->show();
    picker->open();
    ASSERT_TRUE(picker->isOpen());
    // Both ends of the range count: 2020 to 2030 are 11 years.
    EXPECT_EQ(picker->wheel(DatePickerField::year)->rowCount(), 11);
    // Rows count from 0, so row 1 is February. The wheel turns with an animation, hence the wait
    // before the date is read.
    picker->wheel(DatePickerField::month)->animateTo(1);
    ASSERT_TRUE(waitFor([&] { return picker->popupDate().date().month() == 2; }));
    // The day is cut to the last one the month has, 29 in the leap year 2024. Adding the spare
    // days instead would skip to the 2nd of March.
    EXPECT_EQ(picker->popupDate().date(), QDate(2024, 2, 29));
    picker->popup()->acceptButton()->click();
    EXPECT_EQ(chosen.date(), QDate(2024, 2, 29));
    // Outside the range the year wheel starts at its first year.
    picker->setSelected(QDate(2045, 5, 1).startOfDay());
    // A selected year that has no row on the wheel must not leave it at a position that does not
    // exist.
    EXPECT_EQ(picker->initialYearItem(), 0);
    delete picker;
}

// --- the editor ---

TEST(PlanEditMoney, TypedYuanBecomeCentsOrAreRefused)
{
    struct Case
    {
        const char *text;
        // Tells an empty text from a malformed one, as both come without cents: empty is valid,
        // because a price may be left out.
        bool valid;
        std::optional<qint64> cents;
        const char *error;
    };
    // 0.29 and 19.99 catch a conversion by way of a binary fraction: 0.29 * 100 is slightly below
    // 29 there and would be cut to 28. 1.005 gives 100, so half a cent is not rounded up. 0.001
    // comes down to 0 cents and is refused as a price of zero, like "0" itself.
    const QList<Case> cases = {
        {"19.99", true, 1999, ""},   {"1.005", true, 100, ""}, {"  ", true, std::nullopt, ""},
        {"", true, std::nullopt, ""}, {"0", true, 0, "拍摄价格不能0"}, {"0.0", true, 0, "拍摄价格不能0"},
        {"00", true, 0, "拍摄价格不能0"}, {"0.001", true, 0, "拍摄价格不能0"}, {"0.5", true, 50, ""},
        {"0.29", true, 29, ""},      {"1..2", false, std::nullopt, "金额格式不正确"},
        {".", false, std::nullopt, "金额格式不正确"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const PlanEditController::Money money = PlanEditController::readMoney(QString::fromUtf8(c.text));
        EXPECT_EQ(money.valid, c.valid);
        EXPECT_EQ(money.cents, c.cents);
        EXPECT_EQ(PlanEditController::priceError(QString::fromUtf8(c.text)), QString::fromUtf8(c.error));
    }
}

// Adds what the tests of the plan editor share. editor() works on the controller alone, without a
// dialog; openEditor() goes through the real dialog on the page. Plans that fill a day are sent to
// the backend directly.
class PlanEditTest : public ScheduleTest
{
protected:
    // Returns the controller once its opening reads have ended. The result handed to the callback
    // is not looked at, so a failed read comes back as well and has to be checked by the test
    // itself.
    std::unique_ptr<PlanEditController> editor(PlanEditController::Opening opening)
    {
        auto controller = std::make_unique<PlanEditController>(std::move(opening));
        controller->setPermissionTest(planPermissionTest());
        bool done = false;
        controller->init([&done](bool) { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }));
        settleRequests(200);
        return controller;
    }

    // An open Tuesday at least two weeks ahead (the demo closes Mondays).
    // Past the seeded months, so only the test's own plans are there.
    static QDate freeDay(int weeks = 3)
    {
        // With the default of 3 this is 17 weeks from today, then on to the next Tuesday unless it
        // already is one. Raising `weeks` by one moves the result by exactly seven days, so
        // different numbers keep the days apart.
        QDate day = QDate::currentDate().addDays(7 * (weeks + 14));
        while (day.dayOfWeek() != Qt::Tuesday)
            day = day.addDays(1);
        return day;
    }

    // Saves and returns the form that was sent, its fields by name. The values are text, as on the
    // wire, so numbers are compared as strings. It suits saves that really go out; one refused
    // beforehand leaves no request to read.
    nlohmann::ordered_json savedBody(PlanEditController &c, const QString &name = QStringLiteral("测试客户"),
                                     const QString &mobile = QStringLiteral("13800000001"))
    {
        requestLog().clear();
        bool answered = false;
        c.save(name, mobile, [&answered](WriteEnding) { answered = true; });
        EXPECT_TRUE(waitFor([&] { return answered; }));
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (const auto &item : lastRequest("/plan/save").formItems())
            out[item.first.toStdString()] = item.second.toStdString();
        return out;
    }

    // The editor of a new plan on the day, open.
    PlanEditDialog *openEditor(const QDate &day)
    {
        PlanEditController::Opening opening;
        opening.dateModel = DateModel::fromDate(day);
        PlanEditDialog::open(page.get(), opening);
        EXPECT_TRUE(waitFor([&] { return topName() == QStringLiteral("planEditDialog"); }));
        QWidget *top = topDialog();
        // Null when the top dialog is not the editor, or when there is none; the callers check
        // that before they use it.
        return top ? top->findChild<PlanEditDialog *>() : nullptr;
    }

    // Stores plans straight in the backend and raises no event, so an editor or schedule already
    // open does not learn of them. An ASSERT that fails here ends this helper, not the test that
    // called it.
    void fillDay(const QDate &day, const QTime &at, int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(postForm("/plan/save", {{"name", "满员"}, {"mobile", "13700000000"}, {"payStatus", "0"},
                                              {"time", QString::number(QDateTime(day, at).toMSecsSinceEpoch())}},
                               &mainSession())
                          .code(),
                      "0000");
    }
};

TEST_F(PlanEditTest, ADayWithSlotsStartsInTheFirstFreeOne)
{
    const QDate day = freeDay();
    fillDay(day, QTime(9, 30), 3); // the morning slot (limit 3) is full
    PlanEditController::Opening opening;
    opening.dateModel = DateModel::fromDate(day);
    auto c = editor(opening);
    ASSERT_EQ(c->openSlots().size(), 3);
    // Three plans at 9:30 use up the first slot, so the editor chooses index 1 and takes that
    // slot's start, 13:30, as the plan's time.
    EXPECT_EQ(c->selectedSlot(), 1);
    EXPECT_EQ(c->time(), QDateTime(day, QTime(13, 30)).toMSecsSinceEpoch());
    // Choosing a full slot by hand is refused, and the earlier choice stays; the selection must
    // not be lost in the attempt.
    EXPECT_FALSE(c->pickSlot(0));
    EXPECT_EQ(c->selectedSlot(), 1);
    const auto body = savedBody(*c);
    EXPECT_EQ(body["time"], std::to_string(QDateTime(day, QTime(13, 30)).toMSecsSinceEpoch()));
    EXPECT_EQ(body["payStatus"], "0");
    // Fields without a value are left out of the form altogether instead of being sent empty, and
    // a missing id is what makes this a new plan.
    EXPECT_FALSE(body.contains("participants"));
    EXPECT_FALSE(body.contains("remark"));
    EXPECT_FALSE(body.contains("id"));
}

TEST_F(PlanEditTest, AFullDayStartsAtNineWithoutASlot)
{
    const QDate day = freeDay(4);
    fillDay(day, QTime(9, 0), 3);
    fillDay(day, QTime(14, 0), 3);
    // The slots take 3, 3 and 2 plans, so this fills the last one. With no slot to choose, the
    // index is -1 and the time falls back to nine o'clock of the day, so the editor still has a
    // time to show.
    fillDay(day, QTime(19, 0), 2);
    PlanEditController::Opening opening;
    opening.dateModel = DateModel::fromDate(day);
    auto c = editor(opening);
    EXPECT_EQ(c->selectedSlot(), -1);
    EXPECT_EQ(c->time(), QDateTime(day, QTime(9, 0)).toMSecsSinceEpoch());
}

TEST_F(PlanEditTest, AFullSlotIsThePlansOwnOnItsStoredDayOnly)
{
    const QDate day = freeDay(5);
    fillDay(day, QTime(10, 0), 3);
    const auto plans = get(QStringLiteral("/plan/list/day?dayTime=%1").arg(day.startOfDay().toMSecsSinceEpoch()),
                           &mainSession()).json()["data"];
    ASSERT_EQ(plans.size(), 3u);
    PlanEditController::Opening opening;
    // Opened by id, so this edits a stored plan. Its slot is full, but one of the three places is
    // its own.
    opening.id = plans[0]["id"].get<qint64>();
    auto c = editor(opening);
    EXPECT_FALSE(c->offersPending());
    // The slot stays selected although isOver calls it full, because isOriginal knows it as the
    // plan's own. Without that exception, opening a plan on a full day would quietly move it to
    // another time.
    EXPECT_EQ(c->selectedSlot(), 0);
    EXPECT_TRUE(c->isOver(c->openSlots().at(0)));
    EXPECT_TRUE(c->isOriginal(c->openSlots().at(0)));
    // The same slot a week later, as full, is not the plan's own.
    const QDate later = day.addDays(7);
    // Being the plan's own is tied to the stored day. On the later day three other plans hold the
    // slot, so the choice goes on to the next free one and takes over its start, 13:30.
    fillDay(later, QTime(10, 0), 3);
    c->pickDate(later);
    settleRequests(300);
    EXPECT_FALSE(c->isOriginal(c->openSlots().at(0)));
    EXPECT_EQ(c->selectedSlot(), 1);
    EXPECT_EQ(c->time(), QDateTime(later, QTime(13, 30)).toMSecsSinceEpoch());
    EXPECT_EQ(savedBody(*c)["id"], std::to_string(*opening.id));
}

// Two dates are picked before the first answer is in. Whatever order the answers arrive in, the
// setting and the time must belong to the date picked last; an answer for an earlier date is
// thrown away.
TEST_F(PlanEditTest, ALateAnswerForAnEarlierDateIsDropped)
{
    PlanEditController::Opening opening;
    opening.dateModel = DateModel::fromDate(freeDay());
    auto c = editor(opening);
    const QDate first = freeDay(6);
    const QDate second = first.addDays(1);
    // Holds back the day's setting, so that the second date is certain to be picked while the read
    // for the first is still open.
    faults().add(QStringLiteral("/schedule/day/info"), Fault::delay(500));
    c->pickDate(first);
    c->pickDate(second);
    settleRequests(800);
    ASSERT_TRUE(c->daySetting().has_value());
    EXPECT_EQ(c->daySetting()->time, second.startOfDay().toMSecsSinceEpoch());
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(*c->time()).date(), second);
}

TEST_F(PlanEditTest, TheTimePickerOffersExactlyTheSlot)
{
    struct Case
    {
        QTime start, end, first, last;
    };
    // The end of a slot no longer belongs to it: one that ends at 11:15 offers 11:14 as its last
    // minute, and one that ends on the full hour, at 2:00, ends at 1:59. The third case lies
    // within one hour, where both minute limits apply to the same row.
    const QList<Case> cases = {
        {QTime(9, 30), QTime(11, 15), QTime(9, 30), QTime(11, 14)},
        {QTime(0, 30), QTime(2, 0), QTime(0, 30), QTime(1, 59)},
        {QTime(9, 0), QTime(9, 30), QTime(9, 0), QTime(9, 29)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.start.toString().toStdString());
        const TimePickerBounds bounds = TimePickerBounds::within(k.first, k.last);
        // Taken modulo 24, so that a row whose hour is counted as 24 is compared as hour 0.
        EXPECT_EQ(bounds.hourOfRow(0) % 24, k.start.hour());
        EXPECT_EQ(bounds.firstMinute(k.start.hour()), k.start.minute());
        EXPECT_EQ(bounds.hourOfRow(bounds.hourRows() - 1), k.last.hour());
        EXPECT_EQ(bounds.lastMinute(k.last.hour()), k.last.minute());
    }
}

TEST_F(PlanEditTest, PendingRemarksAndPeopleShapeTheBody)
{
    PlanEditController::Opening none;
    // Opened without a plan, a reservation or a day, the editor has no time to offer and starts as
    // pending.
    auto c = editor(none);
    EXPECT_TRUE(c->isPending());
    // A remark of blanks counts as none and is not sent. The address is sent as typed, with its
    // outer blanks.
    c->setRemark(QStringLiteral("   "));
    c->setAddress(QStringLiteral(" 二号棚 "));
    auto body = savedBody(*c);
    EXPECT_FALSE(body.contains("time"));
    EXPECT_FALSE(body.contains("remark"));
    EXPECT_EQ(body["address"], " 二号棚 ");
    // Unticked without a time: refused before anything is sent.
    c->setPending(false);
    QString error;
    // Without a time, body() gives no form and explains itself through `error`. The check is made
    // while the form is put together, so nothing has been sent yet.
    EXPECT_FALSE(c->body(QStringLiteral("a"), QStringLiteral("b"), &error).has_value());
    EXPECT_EQ(error, QStringLiteral("请选择拍摄时间"));
    // People: the main account in charge, a member taking part.
    c->setPending(true);
    ASSERT_GE(c->candidates().size(), 2);
    EXPECT_EQ(c->candidates().first().isMain, 1);
    c->setHead({c->candidates().at(0)});
    // A person chosen to be in charge is no longer offered among the others, so nobody can be
    // entered twice in one plan.
    EXPECT_FALSE(c->offered(false).contains(c->candidates().at(0)));
    c->setOthers({c->candidates().at(1)});
    body = savedBody(*c);
    // The participants travel as JSON text inside a single form field, so they are parsed a second
    // time here. The person in charge comes first.
    const auto people = nlohmann::ordered_json::parse(body["participants"].get<std::string>());
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0]["isHead"], 1);
    EXPECT_EQ(people[0]["isMain"], 1);
    EXPECT_EQ(people[1]["isHead"], 0);
    EXPECT_TRUE(people[0].contains("planId"));
}

// A second press while the save is on its way sends nothing and hears the
// first one's ending.
TEST_F(PlanEditTest, SavingTwiceSendsOneSave)
{
    PlanEditController::Opening none;
    auto c = editor(none);
    requestLog().clear();
    // Keeps the first save on its way long enough for the second call to meet it.
    faults().add(QStringLiteral("/plan/save"), Fault::delay(400));
    QList<WriteEnding> answers;
    c->save(QStringLiteral("一次"), QStringLiteral("13800000002"), [&answers](WriteEnding e) { answers << e; });
    c->save(QStringLiteral("一次"), QStringLiteral("13800000002"), [&answers](WriteEnding e) { answers << e; });
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    settleRequests(200);
    // Each caller gets its own callback, and both hear the ending of the one request. A second
    // call that was just dropped would leave its caller waiting forever.
    EXPECT_EQ(answers, (QList<WriteEnding>{WriteEnding::Done, WriteEnding::Done}));
    EXPECT_EQ(requests("/plan/save"), 1);
}

// A plan saved without an answer: the schedule is read for it. Stored, the
// editor ends as saved and no second press makes a twin; not stored, the
// editor stays as typed and the next save stores it once.
TEST_F(PlanEditTest, ASaveOfUnknownOutcomeIsLookedForAndNeverTwinned)
{
    const auto stored = [this](const QString &name) {
        return countRows(QStringLiteral("plans"), QStringLiteral("name = ?"), {name});
    };
    // Runs once with the plan stored before the connection was lost and once without; c.applied
    // tells which. The names differ so that the rows of the two rounds can be counted apart.
    for (const LostCreate &c : lostCreates(QStringLiteral("未知一"), QStringLiteral("未知二"))) {
        const QString name = c.name;
        SCOPED_TRACE(name.toStdString());
        PlanEditController::Opening opening;
        opening.dateModel = DateModel::fromDate(freeDay());
        PlanEditDialog::open(page.get(), opening);
        ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("planEditDialog"); }));
        // A QPointer, because the dialog may be deleted once the save ends; it is null from then
        // on.
        QPointer<PlanEditDialog> edit = topDialog()->findChild<PlanEditDialog *>();
        ASSERT_TRUE(edit);
        // The reads of the opening are over before the fault is added and the log starts to count.
        settleRequests(400);
        edit->nameBox()->setText(name);
        edit->mobileBox()->setText(QStringLiteral("13800000077"));
        warnings.clear();
        requestLog().clear();
        faults().add(QStringLiteral("/plan/save"), c.fault, 1);
        // Pressed twice in a row: the second press meets a save whose outcome is still open and
        // must not send another.
        edit->save();
        edit->save();
        // The loading dialog lies over the editor while it saves: the editor
        // itself tells whether it is still there.
        const auto gone = [&] { return !edit || !edit->isVisible(); };
        bars.clear();
        // Found in the schedule, the plan is treated as saved and the editor goes. Not found, the
        // editor keeps what was typed, its button works again, and the failure bar says that
        // nothing arrived.
        if (c.applied) {
            ASSERT_TRUE(waitFor(gone, 20000));
            EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
        } else {
            ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 20000));
            settleRequests(300);
            ASSERT_FALSE(gone()) << "not stored: the editor stays";
            EXPECT_EQ(edit->nameBox()->text(), name);
            EXPECT_TRUE(edit->saveButton()->isEnabled());
            EXPECT_EQ(bars, (QList<Bar>{Bar{QStringLiteral("失败："), CallStatus::notArrivedMessage()}}));
        }
        EXPECT_EQ(requests("/plan/save"), 1) << "no second save while it was looked for";
        EXPECT_EQ(stored(name), c.applied ? 1 : 0);
        if (!c.applied) {
            // The fault was good for one request, so this save goes through and stores the plan.
            // One row in the end proves that the lost attempt left nothing behind.
            edit->save();
            ASSERT_TRUE(waitFor(gone, 20000));
            EXPECT_EQ(stored(name), 1);
        }
        closeDialogs();
    }
}

// A plan saved without an answer whose fresh read failed too: the outcome
// stays unknown, and the next 保存 looks for the plan before it sends, so
// the plan the first press stored is found, never twinned.
TEST_F(PlanEditTest, APressAfterAnUnsettledSaveLooksBeforeItSends)
{
    const QString name = QStringLiteral("未知三");
    PlanEditController::Opening opening;
    opening.dateModel = DateModel::fromDate(freeDay());
    PlanEditDialog::open(page.get(), opening);
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("planEditDialog"); }));
    QPointer<PlanEditDialog> edit = topDialog()->findChild<PlanEditDialog *>();
    ASSERT_TRUE(edit);
    // The opening also reads the day's plans. It has to be finished before the faults are added,
    // or it would use up the one meant for the look-up after the save.
    settleRequests(400);
    edit->nameBox()->setText(name);
    edit->mobileBox()->setText(QStringLiteral("13800000078"));
    requestLog().clear();
    faults().add(QStringLiteral("/plan/save"), Fault::afterApplying(Fault::closeConnection()), 1);
    // The look-up that should settle the lost answer fails as well. The plan is stored, but the
    // client cannot know that yet.
    faults().add(QStringLiteral("/plan/list/day"), Fault::httpStatus(503), 1);
    edit->save();
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 20000));
    settleRequests(300);
    const auto gone = [&] { return !edit || !edit->isVisible(); };
    ASSERT_FALSE(gone()) << "still unknown: the editor stays as typed";
    // Both faults are used up now. The look-up before sending finds the plan, the editor ends as
    // saved, and the count of /plan/save stays at 1.
    edit->save();
    ASSERT_TRUE(waitFor(gone, 20000)) << "found on the second press";
    EXPECT_EQ(requests("/plan/save"), 1) << "never sent twice";
    EXPECT_EQ(countRows(QStringLiteral("plans"), QStringLiteral("name = ?"), {name}), 1);
    closeDialogs();
}

// A plan saved over a backend that stores it and never answers: the user
// stops waiting and closes the editor. The save lives on: once its request
// has ended the schedule reads the day again and shows the plan, and adding
// the same plan again from a new editor finds it instead of booking it twice.
TEST_F(PlanEditTest, AStoppedSaveOutlivesItsEditorAndIsNeverBookedTwice)
{
    using namespace std::chrono_literals;
    const QDate day = freeDay(5);
    ScheduleController *schedule = start();
    // The day lies months ahead, so the schedule is moved on month by month, each one read
    // completely before the next move.
    while (!schedule->isShownMonth(DateModel::fromDate(day))) {
        schedule->calendarController()->moveToNextMonth();
        settleRequests();
    }
    auto *pane = new SchedulePane(page.get());
    pane->resize(page->size());
    pane->show();
    schedule->selectDay(DateModel::fromDate(day));
    QApplication::processEvents();
    const QString name = QStringLiteral("停等客户");
    // Rebuilds the panel before it reads the texts, so the wait further down sees each new state
    // of the controller.
    const auto shownOnTheDay = [&] {
        pane->dayPanel()->rebuild();
        return pane->dayPanel()->texts().join(QLatin1Char('|')).contains(name);
    };
    ASSERT_FALSE(shownOnTheDay());

    // The loading dialog offers its stop button only after a while. The setting is shared by all
    // loading dialogs, so the old value is kept here and put back later.
    const int offer = LoadingDialog::stopOfferMs();
    LoadingDialog::setStopOfferMs(100);
    // The backend never answers this save, so the request ends by its time limit. A short one
    // keeps the test from waiting for the usual limit.
    BaseService::setRequestTimeout(3s);
    PlanEditDialog *edit = openEditor(day);
    ASSERT_NE(edit, nullptr);
    settleRequests(400);
    edit->nameBox()->setText(name);
    edit->mobileBox()->setText(QStringLiteral("13800000079"));
    // Kept for the second editor: the same plan means the same name, number and time.
    const std::optional<qint64> time = edit->controller()->time();
    ASSERT_TRUE(time.has_value());
    faults().add(QStringLiteral("/plan/save"), Fault::afterApplying(Fault::silence()), 1);
    requestLog().clear();
    warnings.clear();
    edit->save();
    LoadingDialog *loading = nullptr;
    // Earlier loading dialogs may still be children of the page, so the visible one is looked for
    // rather than the first.
    for (LoadingDialog *shown : page->findChildren<LoadingDialog *>())
        if (shown->isVisible())
            loading = shown;
    ASSERT_NE(loading, nullptr) << "the save waits behind the loading dialog";
    ASSERT_TRUE(waitFor([&] { return loading->stopButton()->isVisible(); }));
    QTest::mouseClick(loading->stopButton(), Qt::LeftButton);
    // Stopping ends the waiting, not the request. The warning says that the outcome is unknown,
    // and it is there as soon as the click returns.
    EXPECT_EQ(warnings, QStringList{CallStatus::stoppedUnknownMessage()});
    ASSERT_EQ(topName(), QStringLiteral("planEditDialog")) << "the editor stays as typed";
    EXPECT_EQ(edit->nameBox()->text(), name);
    // Closes the editor while its save is still running; `edit` is not used from here on. The save
    // must therefore hold nothing that belongs to the dialog.
    closeDialogs();

    // The request ends (its time runs out); the day is read again.
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 20000));
    ASSERT_TRUE(waitFor(shownOnTheDay, 10000)) << pane->dayPanel()->texts().join(',').toStdString();
    // The one warning is the one from the stop button. When the request ends later, the schedule
    // is brought up to date without another message.
    EXPECT_EQ(warnings.size(), 1) << "no late bar over whatever the user does now";
    EXPECT_EQ(countRows(QStringLiteral("plans"), QStringLiteral("name = ?"), {name}), 1);

    // The same plan again, from a new editor.
    LoadingDialog::setStopOfferMs(offer);
    PlanEditDialog *again = openEditor(day);
    ASSERT_NE(again, nullptr);
    settleRequests(400);
    // Set to the very time of the first plan. The stored plan may have used up a place in its
    // slot, so the new editor need not start at the same time by itself.
    again->controller()->pickTime(QDateTime::fromMSecsSinceEpoch(*time).time());
    again->nameBox()->setText(name);
    again->mobileBox()->setText(QStringLiteral("13800000079"));
    again->save();
    ASSERT_TRUE(waitFor([&] { return topName() != QStringLiteral("planEditDialog"); }, 20000))
        << "found: the editor ends as saved";
    settleRequests(300);
    // The log was cleared once, before the first save, so this counts both editors together.
    EXPECT_EQ(requests("/plan/save"), 1) << "not sent again";
    EXPECT_EQ(countRows(QStringLiteral("plans"), QStringLiteral("name = ?"), {name}), 1);
    delete pane;
}

// An editor whose plan or booking cannot be read closes (it would save an
// empty form over it), saying why: a plan that is gone, or a read that failed.
TEST_F(PlanEditTest, AnEditWhosePlanIsGoneOrUnreadClosesWithANotice)
{
    // An id may come as a JSON number or as text; both are accepted.
    const auto number = [](const nlohmann::ordered_json &v) {
        return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<qint64>();
    };
    const QDate day = freeDay(8);
    fillDay(day, QTime(10, 0), 1);
    const auto plans = get(QStringLiteral("/plan/list/day?dayTime=%1").arg(day.startOfDay().toMSecsSinceEpoch()),
                           &mainSession()).json()["data"];
    ASSERT_EQ(plans.size(), 1u);
    const auto bookings = get("/reservation/list/v2?status=99&offset=0&limit=50&searchType=1&keyword=", &mainSession())
                              .json()["data"];
    ASSERT_FALSE(bookings.empty());
    const struct
    {
        const char *what;
        std::optional<qint64> plan;
        std::optional<qint64> booking;
        // Read only together with `fault`; for the plan that is gone it stays empty and no fault
        // is added.
        const char *failing; // the read that fails, or none
        std::optional<Fault> fault;
        QString told;
    } cases[] = {
        {"a plan that is gone", 987654, std::nullopt, "", std::nullopt, QStringLiteral("计划未找到|")},
        {"a plan read that fails", number(plans[0]["id"]), std::nullopt, "/plan/info", Fault::httpStatus(503),
         QStringLiteral("失败：|系统繁忙")},
        {"a plan read that cannot be read", number(plans[0]["id"]), std::nullopt, "/plan/info",
         Fault::successWith(R"([])"), QStringLiteral("失败：|") + CallStatus::malformedMessage()},
        {"a booking read that fails", std::nullopt, number(bookings[0]["id"]), "/reservation/info",
         Fault::httpStatus(503), QStringLiteral("失败：|系统繁忙")},
    };
    // A plan that is gone and a read that failed end alike, with the editor closed, but are told
    // differently. Calling a plan not found after a mere failure would make the user think it had
    // been deleted.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        takeInfoBars(page.get());
        requestLog().clear();
        if (c.fault)
            faults().add(QString::fromLatin1(c.failing), *c.fault);
        PlanEditDialog::Opening opening;
        opening.id = c.plan;
        opening.reservationId = c.booking;
        PlanEditDialog::open(page.get(), opening);
        ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("planEditDialog"); }));
        // The loading overlay comes and goes; then the editor gives up.
        ASSERT_TRUE(waitFor([&] { return OverlayHost::of(page.get())->count() == 0; }, 5000));
        const QStringList gone = takeInfoBars(page.get());
        EXPECT_TRUE(gone.contains(c.told)) << gone.join(',').toStdString();
        if (c.fault) {
            EXPECT_FALSE(gone.contains(QStringLiteral("计划未找到|"))) << gone.join(',').toStdString();
        }
        EXPECT_EQ(requests("/plan/save"), 0);
    }
}

TEST_F(PlanEditTest, AReservationOpensWithItsDayAndPackage)
{
    const auto list = get("/reservation/list/v2?status=99&offset=0&limit=50&searchType=1&keyword=", &mainSession()).json()["data"];
    ASSERT_FALSE(list.empty());
    const auto number = [](const nlohmann::ordered_json &v) {
        return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<qint64>();
    };
    for (const auto &r : list) {
        PlanEditController::Opening opening;
        opening.reservationId = number(r["id"]);
        auto c = editor(opening);
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(*c->time());
        const QDate day = QDateTime::fromMSecsSinceEpoch(number(r["time"])).date();
        // The slot of a reservation may be missing or null. Where there is one, the plan takes its
        // date from the reservation and its time of day from the start of the slot.
        if (r.contains("openTime") && !r["openTime"].is_null()) {
            EXPECT_EQ(time.date(), day);
            EXPECT_EQ(time.time(), QDateTime::fromMSecsSinceEpoch(number(r["openTime"]["startTime"])).time());
        }
        EXPECT_GE(c->payStatus(), 0);
        // One reservation, the first of the list, is enough here; the combinations of moment and
        // slot are gone through in the next test.
        break;
    }
}

TEST_F(PlanEditTest, AReservationsBookedMomentIsThePlansTime)
{
    // Booked for a moment, for a day alone, for a day and a slot.
    const QDate day = freeDay();
    // The date of a slot's start and end carries no meaning; what counts is the time of day.
    const qint64 slotStart = QDateTime(QDate(1971, 1, 1), QTime(18, 30)).toMSecsSinceEpoch();
    const qint64 slotEnd = QDateTime(QDate(1971, 1, 1), QTime(20, 30)).toMSecsSinceEpoch();
    struct Row
    {
        const char *name;
        QDateTime booked;
        bool slot;
        QTime expected;
    };
    // A booked time other than midnight is taken as the exact moment, 14:30. Midnight means that
    // only the day was booked: the time is then the slot's start, 18:30, or nine o'clock if there
    // is no slot.
    const Row rows[] = {
        {"14:30 without a slot", QDateTime(day, QTime(14, 30)), false, QTime(14, 30)},
        {"the day alone", day.startOfDay(), false, QTime(9, 0)},
        {"the day with the evening slot", day.startOfDay(), true, QTime(18, 30)},
        {"the moment with the evening slot", QDateTime(day, QTime(18, 30)), true, QTime(18, 30)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Written straight into the table to get combinations the test can choose freely. A typed
        // but empty QVariant stores NULL, which is how a reservation without a slot is kept.
        const auto id = standIn().database().insert(
            QStringLiteral("INSERT INTO reservations (gid, user_id, name, mobile, time, slot_start, slot_end, slot_limit,"
                           " status, pay_status, create_time) VALUES (?, 59999, ?, '13600000001', ?, ?, ?, ?, 0, 0, ?)"),
            {DemoData::studioId, QString::fromUtf8(row.name), row.booked.toMSecsSinceEpoch(),
             row.slot ? QVariant(slotStart) : QVariant(QMetaType(QMetaType::LongLong)),
             row.slot ? QVariant(slotEnd) : QVariant(QMetaType(QMetaType::LongLong)),
             row.slot ? QVariant(2) : QVariant(QMetaType(QMetaType::LongLong)), QDateTime::currentMSecsSinceEpoch()});
        ASSERT_TRUE(id);
        PlanEditController::Opening opening;
        opening.reservationId = *id;
        auto c = editor(opening);
        ASSERT_TRUE(c->time());
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(*c->time());
        EXPECT_EQ(time.date(), day);
        EXPECT_EQ(time.time(), row.expected);
    }
}

// "不能为空" under a field goes when picking a customer fills the field;
// under a field the pick leaves empty it stays.
TEST_F(PlanEditTest, PickingACustomerClearsTheMessagesOfTheFieldsItFills)
{
    const struct
    {
        const char *name;
        std::optional<QString> mobile;
        // The messages still shown after the pick. A customer without a number fills in the name
        // but leaves the phone field empty, so its message remains true and stays.
        QStringList left;
    } cases[] = {
        {"with a number", QStringLiteral("13800000009"), {}},
        {"without a number", std::nullopt, {QStringLiteral("联系电话不能为空")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlanEditDialog *edit = openEditor(freeDay());
        ASSERT_NE(edit, nullptr);
        settleRequests(400);
        // One overlay left means that the loading one has gone and the editor alone is open.
        ASSERT_TRUE(waitFor([&] { return OverlayHost::of(page.get())->count() == 1; })) << "the reading is done";
        // Saved with an empty form on purpose, to bring up both messages before a customer is
        // picked.
        edit->save();
        ASSERT_EQ(edit->errors(), (QStringList{QStringLiteral("姓名不能为空"), QStringLiteral("联系电话不能为空")}));
        Customer customer;
        customer.id = 42;
        customer.nickname = QStringLiteral("林女士");
        customer.mobileNum = c.mobile;
        // What a customer chosen in the search dialog does.
        edit->controller()->setCustomer(customer);
        EXPECT_EQ(edit->nameBox()->text(), QStringLiteral("林女士"));
        EXPECT_EQ(edit->errors(), c.left);
        closeDialogs();
    }
}

// Typing in the editor sets the form's fields and leaves the package and
// people rows as they are: their buttons stay under the pointer.
TEST_F(PlanEditTest, TypingKeepsThePackageAndPeopleRows)
{
    PlanEditController::Opening opening;
    opening.dateModel = DateModel::fromDate(freeDay());
    PlanEditDialog::open(page.get(), opening);
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("planEditDialog"); }));
    settleRequests(400);
    auto *edit = topDialog()->findChild<PlanEditDialog *>();
    ASSERT_NE(edit, nullptr);
    test::handlePosted();
    // A QPointer turns null when its button is destroyed, so a row that was made again shows even
    // if a new button of the same name has taken its place.
    QPointer<QPushButton> head = edit->findChild<QPushButton *>(QStringLiteral("headButton"));
    QPointer<QPushButton> combo = edit->findChild<QPushButton *>(QStringLiteral("addComboButton"));
    ASSERT_FALSE(head.isNull());
    ASSERT_FALSE(combo.isNull());
    edit->nameBox()->setFocus();
    // Typed key by key, so that each character sets off the change handling of the form, as it
    // would for a user. Setting the text in one go would do that just once.
    QTest::keyClicks(edit->nameBox(), QStringLiteral("Li"));
    QTest::keyClicks(edit->addressBox(), QStringLiteral("Park"));
    QTest::keyClicks(edit->priceBox(), QStringLiteral("12"));
    test::handlePosted();
    EXPECT_FALSE(head.isNull()) << "the people row stays";
    EXPECT_FALSE(combo.isNull()) << "the package row stays";
    EXPECT_EQ(edit->nameBox()->text(), QStringLiteral("Li"));
    EXPECT_EQ(edit->addressBox()->text(), QStringLiteral("Park"));
    EXPECT_EQ(edit->priceBox()->text(), QStringLiteral("12"));
    closeDialogs();
}

// A day whose setting or plans cannot be read offers no slot picked from
// nothing: the time row says what failed, with 重新加载; a dated plan is not
// saved until the day is read; read again, the full slot is marked.
TEST_F(PlanEditTest, ADayThatFailsToReadIsNoDayWithFreeSlots)
{
    // The setting of the day comes from two reads, the free places from a third. If any one fails,
    // nothing is known about free slots; only the text tells which part is missing.
    const struct
    {
        const char *path;
        const char *told;
    } cases[] = {
        {"/schedule/setting/info", "档期设置加载失败"},
        {"/schedule/day/info", "档期设置加载失败"},
        {"/plan/list/day", "计划加载失败"},
    };
    const QDate day = freeDay(7);
    fillDay(day, QTime(9, 30), 3); // the morning slot (limit 3) is full
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QString told = QString::fromUtf8(c.told);
        takeInfoBars(page.get());
        // Added before the editor opens, so that it hits the first read of the day.
        faults().add(QString::fromLatin1(c.path), Fault::httpStatus(503));
        PlanEditDialog *edit = openEditor(day);
        ASSERT_NE(edit, nullptr);
        auto *failed = edit->findChild<ReadFailedView *>(QStringLiteral("daySettingFailed"));
        ASSERT_NE(failed, nullptr);
        ASSERT_TRUE(waitFor([&] { return failed->isVisible(); }));
        settleRequests(300);
        QApplication::processEvents();
        EXPECT_TRUE(takeInfoBars(page.get()).contains(QStringLiteral("失败：|系统繁忙")));
        EXPECT_TRUE(failed->isVisible());
        EXPECT_EQ(failed->text(), told);
        EXPECT_EQ(failed->reason(), QStringLiteral("系统繁忙"));
        // No slot box and no selected slot. A box built without the settings or the plans would
        // present slots as free that may be full.
        EXPECT_EQ(edit->slotBox(), nullptr);
        EXPECT_EQ(edit->controller()->selectedSlot(), -1);
        QWidget *form = edit->findChild<QScrollArea *>()->viewport();
        // Both rectangles are in the coordinates of the form's viewport, so the view must be in
        // sight without scrolling.
        EXPECT_TRUE(form->rect().contains(QRect(failed->mapTo(form, QPoint(0, 0)), failed->size())))
            << "the failure is told inside the editor";
        if (std::string(c.path) == "/plan/list/day")
            saveShot(page.get(), scheduleShot(QStringLiteral("plan_edit_day_failed.png")));

        edit->nameBox()->setText(QStringLiteral("测试客户"));
        edit->mobileBox()->setText(QStringLiteral("13800000001"));
        requestLog().clear();
        // Name and number are filled in, so what holds the save back is the unread day. It is
        // refused before a request is made, with the same words the row shows.
        edit->save();
        settleRequests(200);
        EXPECT_EQ(requests(QStringLiteral("/plan/save")), 0);
        EXPECT_EQ(takeInfoBars(page.get()), QStringList{told + QLatin1Char('|')});

        failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
        // The slot box comes into being once the day has been read, so its appearance marks the
        // end of the retry.
        ASSERT_TRUE(waitFor([&] { return edit->slotBox() != nullptr; }));
        settleRequests(200);
        QApplication::processEvents();
        EXPECT_FALSE(failed->isVisible());
        ASSERT_GE(edit->slotBox()->count(), 2);
        // The morning slot is listed and marked as full rather than left out. That keeps the rows
        // of the box equal to the indexes of the slots, as the last check here relies on.
        EXPECT_TRUE(edit->slotBox()->itemText(0).endsWith(QStringLiteral(" 满")));
        EXPECT_EQ(edit->slotBox()->currentIndex(), 1);
        EXPECT_EQ(edit->slotBox()->currentText(), edit->slotBox()->itemText(edit->controller()->selectedSlot()));
        closeDialogs();
    }
}

// The people a plan's participants are picked from that cannot be read are
// no "暂无成员可选": the picker says the read failed, reads again, and
// "确定" then answers the people chosen.
TEST_F(PlanEditTest, PeopleThatFailToReadAreNoEmptyPicker)
{
    // The staff without the main account. The picker offers one more than this, with the main
    // account in first place.
    const int staff = int(get("/staff/list", &mainSession()).json()["data"].size());
    // The list of people is put together from two reads. Either one failing makes the whole list
    // count as unread, since a part of it would look complete.
    for (const char *path : {"/photog/info", "/staff/list"}) {
        SCOPED_TRACE(path);
        takeInfoBars(page.get());
        faults().add(QString::fromLatin1(path), Fault::httpStatus(503));
        PlanEditDialog *edit = openEditor(freeDay());
        ASSERT_NE(edit, nullptr);
        settleRequests(400);
        ASSERT_TRUE(waitFor([&] { return !edit->controller()->candidatesStatus().ok(); }));
        EXPECT_TRUE(takeInfoBars(page.get()).contains(QStringLiteral("失败：|系统繁忙")));

        edit->pickOthers();
        ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("selectParticipantDialog"); }));
        auto *picker = topDialog()->findChild<SelectParticipantDialog *>();
        ASSERT_NE(picker, nullptr);
        QApplication::processEvents();
        auto *failed = picker->findChild<ReadFailedView *>();
        ASSERT_NE(failed, nullptr);
        EXPECT_TRUE(failed->isVisible());
        EXPECT_EQ(failed->reason(), QStringLiteral("系统繁忙"));
        // An empty list and an unread one must not be confused: the text for "nobody to choose"
        // may not be visible next to the failure.
        for (QLabel *label : picker->findChildren<QLabel *>())
            EXPECT_FALSE(label->isVisible() && label->text() == QStringLiteral("暂无成员可选"));

        failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
        // Waits for the full number, so the check also fails if the retry repeated just one of the
        // two reads and lost the other's people.
        ASSERT_TRUE(waitFor([&] { return picker->offered().size() == staff + 1; }));
        QApplication::processEvents();
        EXPECT_EQ(picker->findChildren<QPushButton *>(QStringLiteral("participantRow")).size(), staff + 1);
        ASSERT_EQ(picker->offered().first().isMain, 1);
        picker->toggle(0);
        auto *confirm = picker->findChild<QPushButton *>(QStringLiteral("participantConfirm"));
        ASSERT_NE(confirm, nullptr);
        EXPECT_TRUE(confirm->isVisible());
        confirm->click();
        ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("planEditDialog"); }));
        // "确定" hands the choice back to the editor's controller, where chosen(false) lists those
        // taking part, not the person in charge.
        ASSERT_EQ(edit->controller()->chosen(false).size(), 1);
        EXPECT_EQ(edit->controller()->chosen(false).first().isMain, 1) << "the main account is offered first";
        closeDialogs();
    }
}

TEST_F(PlanEditTest, ShotsOfTheEditorAndItsPickers)
{
    PlanEditController::Opening opening;
    opening.dateModel = DateModel::fromDate(freeDay());
    PlanEditDialog::open(page.get(), opening);
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("planEditDialog"); }));
    settleRequests(400);
    page->resize(1318, 720);
    QApplication::processEvents();
    saveShot(page.get(), scheduleShot(QStringLiteral("plan_edit_dialog.png")));
    auto *edit = topDialog()->findChild<PlanEditDialog *>();
    ASSERT_NE(edit, nullptr);
    edit->pickCombo();
    settleRequests(300);
    saveShot(page.get(), scheduleShot(QStringLiteral("combo_select_dialog.png")));
    closeDialogs();
}

// --- pickers ---

TEST_F(ScheduleTest, APackageOffTheListLeavesNothingChosen)
{
    const auto combos = get("/combo/list?catId=0&tagId=0&offset=0&limit=9999", &mainSession()).json()["data"];
    std::optional<qint64> offShelf, onShelf;
    // Looks for one package of either status, the first of each. Both are needed to show that the
    // difference lies in the status and not in the id.
    for (const auto &combo : combos) {
        if (combo["status"] == 0 && !offShelf)
            offShelf = combo["id"].get<qint64>();
        if (combo["status"] == 1 && !onShelf)
            onShelf = combo["id"].get<qint64>();
    }
    ASSERT_TRUE(offShelf && onShelf);
    // The picker asks only for packages with status 1. The id it is opened with is therefore not
    // in the answer, and nothing may appear as chosen.
    ComboSelectDialog off(offShelf, page.get());
    ASSERT_TRUE(waitFor([&] { return !off.isLoading(); }));
    EXPECT_FALSE(off.chosen().has_value());
    EXPECT_EQ(scheduleQueryValue(lastRequest("/combo/list"), "status"), QStringLiteral("1"));
    ComboSelectDialog on(onShelf, page.get());
    ASSERT_TRUE(waitFor([&] { return !on.isLoading(); }));
    ASSERT_TRUE(on.chosen().has_value());
    // Another category keeps the choice.
    ASSERT_GE(on.categoryBox()->count(), 2);
    // The last category may well not contain the chosen package. The choice is held apart from the
    // list shown and must outlast the change.
    on.changeCat(on.categoryBox()->itemData(on.categoryBox()->count() - 1).toLongLong());
    ASSERT_TRUE(waitFor([&] { return !on.isLoading(); }));
    EXPECT_EQ(on.chosen()->id, *onShelf);
}

// A package tile's intro ends in "…" where it runs past its two lines, the
// whole intro in its tool tip; a choice marks its tile and keeps the tiles.
TEST_F(ScheduleTest, PackageIntrosAreCutWithAnEllipsisAndAChoiceKeepsTheTiles)
{
    ComboSelectDialog::open(page.get(), std::nullopt, {});
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("comboSelectDialog"); }));
    auto *picker = topDialog()->findChild<ComboSelectDialog *>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitFor([&] { return !picker->isLoading(); }));
    test::handlePosted();
    const QList<QLabel *> intros = picker->findChildren<QLabel *>(QStringLiteral("showcaseTileDetail"));
    ASSERT_FALSE(intros.isEmpty());
    int cut = 0;
    for (QLabel *intro : intros) {
        // The tool tip holds the uncut intro, so it serves as the measure for what the label
        // shows.
        const QString whole = intro->toolTip();
        ASSERT_FALSE(whole.isEmpty());
        const QStringList lines = intro->text().split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), 2);
        // The line count times the line height must fit the label, with two pixels to spare;
        // otherwise the lower line would be sliced through.
        EXPECT_LE(int(lines.size()) * intro->fontMetrics().lineSpacing(), intro->height() + 2) << "no line cut off below";
        for (const QString &line : lines)
            EXPECT_LE(intro->fontMetrics().horizontalAdvance(line), intro->contentsRect().width()) << line.toStdString();
        // The line breaks are put in without removing a character, so an uncut intro gives the
        // whole text again when its lines are joined. Any difference means it was shortened, and
        // then it must end in the ellipsis.
        if (QString(lines.join(QString())) != whole) {
            ++cut;
            EXPECT_TRUE(intro->text().endsWith(QStringLiteral("…"))) << intro->text().toStdString();
        }
    }
    EXPECT_GT(cut, 0) << "the seed's intros run past two lines";

    // Guards each tile by a QPointer. A picker that built its list anew on each choice would leave
    // them null, and would lose the pointer's place under the user's hand.
    QList<QPointer<QPushButton>> tiles;
    for (QPushButton *tile : picker->findChildren<QPushButton *>(QStringLiteral("showcaseTile")))
        tiles << tile;
    ASSERT_GE(tiles.size(), 2);
    tiles.at(1)->click();
    test::handlePosted();
    for (const QPointer<QPushButton> &tile : tiles)
        ASSERT_FALSE(tile.isNull()) << "the tiles stay";
    // The mark moves with the choice: the second tile carries it, the first does not.
    EXPECT_TRUE(tiles.at(1)->property("chosen").toBool());
    EXPECT_FALSE(tiles.at(0)->property("chosen").toBool());
    ASSERT_TRUE(picker->chosen().has_value());
    EXPECT_EQ(picker->chosen()->id, tiles.at(1)->property("itemId").toLongLong());
    closeDialogs();
}

TEST_F(ScheduleTest, ThePortfolioPickerAnswersTheChosenPortfolio)
{
    const auto portfolios = get("/portfolio/list?catId=0&tagId=0&offset=0&limit=9999", &mainSession()).json()["data"];
    ASSERT_FALSE(portfolios.empty());
    const qint64 firstId = portfolios.front()["id"].get<qint64>();
    {
        // An id no portfolio has: the list loads as usual and nothing is chosen, rather than the
        // first entry.
        PortfolioSelectDialog missing(qint64(987654321), page.get());
        ASSERT_TRUE(waitFor([&] { return !missing.isLoading(); }));
        EXPECT_FALSE(missing.chosen().has_value());
        const LoggedRequest list = lastRequest("/portfolio/list");
        EXPECT_EQ(scheduleQueryValue(list, "limit"), QStringLiteral("9999"));
        EXPECT_EQ(scheduleQueryValue(list, "status"), QString()); // every portfolio, none filtered
        EXPECT_EQ(missing.categoryBox()->itemText(0), QStringLiteral("全部"));
    }
    std::optional<Portfolio> answer;
    // The answer arrives through the callback when the choice is confirmed. It refers to the local
    // variable, which outlives the wait below.
    PortfolioSelectDialog::open(page.get(), firstId, [&](const std::optional<Portfolio> &p) {
        answer = p;
    });
    auto *picker = page->findChild<PortfolioSelectDialog *>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitFor([&] { return !picker->isLoading(); }));
    ASSERT_TRUE(picker->chosen().has_value());
    ASSERT_GE(picker->categoryBox()->count(), 2);
    picker->changeCat(picker->categoryBox()->itemData(picker->categoryBox()->count() - 1).toLongLong());
    ASSERT_TRUE(waitFor([&] { return !picker->isLoading(); }));
    EXPECT_EQ(picker->chosen()->id, firstId); // kept across categories
    // Category 0 stands for the whole list, "全部", and is the first entry of the box.
    picker->changeCat(0);
    ASSERT_TRUE(waitFor([&] { return !picker->isLoading(); }));
    page->resize(1318, 720);
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    saveShot(page.get(), scheduleShot(QStringLiteral("portfolio_select_dialog.png")));
    picker->confirmButton()->click();
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->id, firstId);
}

TEST_F(ScheduleTest, TheCustomerSearchPagesToItsEnd)
{
    CustomerSearchDialog dialog(page.get());
    ASSERT_TRUE(waitFor([&] { return !dialog.isLoading(); }));
    // One page holds 50 customers. A full page means that there may be more, so the footer offers
    // to load them.
    ASSERT_EQ(dialog.customers().size(), 50);
    EXPECT_EQ(dialog.footerText(), QStringLiteral("点击加载更多"));

    // A row shows its customer's name and each tag as a chip of its own.
    dialog.show();
    // The row checks below ask for visibility and widths, which are settled once the window is on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QList<QPushButton *> rows = dialog.findChildren<QPushButton *>(QStringLiteral("customerRow"));
    ASSERT_EQ(rows.size(), dialog.customers().size());
    int tagged = 0;
    // Stops after three customers with tags; the count after the loop makes sure that at least one
    // was looked at.
    for (int i = 0; i < rows.size() && tagged < 3; ++i) {
        const Customer &c = dialog.customers().at(i);
        const QList<CustomerDataDic> tags = c.tags.value_or(QList<CustomerDataDic>());
        if (tags.isEmpty())
            continue;
        ++tagged;
        const auto *name = rows.at(i)->findChild<ElidedLabel *>();
        ASSERT_TRUE(name);
        EXPECT_EQ(name->fullText(), c.nickname);
        const QList<QLabel *> chips = rows.at(i)->findChildren<QLabel *>(QStringLiteral("customerTagChip"));
        ASSERT_EQ(chips.size(), tags.size()) << c.nickname.toStdString();
        EXPECT_EQ(chips.first()->text(), tags.first().name.value_or(QString()));
        EXPECT_TRUE(chips.first()->isVisible());
        // Wider than the text alone: the chip has room around its words and does not cut them.
        EXPECT_GT(chips.first()->width(), chips.first()->fontMetrics().horizontalAdvance(chips.first()->text()));
    }
    EXPECT_GT(tagged, 0);
    // A page that fails to read changes nothing: the list stays open for it.
    takeInfoBars(page.get());
    faults().add(QStringLiteral("/customer/search"), Fault::httpStatus(503));
    // A failed page must leave the number of customers, the footer and hasMore as they were, so
    // the same page can be asked for again by the same press.
    dialog.loadMore();
    ASSERT_TRUE(waitFor([&] { return takeInfoBars(page.get()).contains(QStringLiteral("失败：|系统繁忙")); }));
    EXPECT_EQ(dialog.customers().size(), 50);
    EXPECT_TRUE(dialog.hasMore());
    EXPECT_EQ(dialog.footerText(), QStringLiteral("点击加载更多"));
    while (dialog.hasMore()) {
        const qsizetype held = dialog.customers().size();
        dialog.loadMore();
        // Each round ends when the list has grown or its end is known. The second condition is
        // needed for a last page that brings nothing new.
        ASSERT_TRUE(waitFor([&] { return dialog.customers().size() > held || !dialog.hasMore(); }));
    }
    EXPECT_GT(dialog.customers().size(), 50);
    // Each page once, and the failed one again.
    EXPECT_EQ(requests("/customer/search"), int((dialog.customers().size() + 49) / 50) + 1);
    EXPECT_EQ(dialog.footerText(), QStringLiteral("我也是有底线的~"));
}

// --- card and detail ---

TEST(PlanCopyText, LinesOfTheCopiesWithAndWithoutAPersonInCharge)
{
    Plan plan;
    plan.name = QStringLiteral("林小雨");
    plan.mobile = QStringLiteral("13900131000");
    plan.price = 59900;
    plan.payStatus = 0;
    // An amount is set although the plan is unpaid, to show that the state decides: the line stays
    // in the copy, but without a figure.
    plan.payAmount = 10000;
    plan.createTime = QDateTime(QDate(2024, 5, 1), QTime(14, 30)).toMSecsSinceEpoch();
    const QStringList lines = ScheduleUtil::copyPlanText(plan).split('\n');
    ASSERT_EQ(lines.size(), 10);
    // Money is held in cents: 59900 is written as 599, without decimals when there are none to
    // show.
    EXPECT_EQ(lines.at(3), QStringLiteral("拍摄价格：￥599"));
    EXPECT_EQ(lines.at(5), QStringLiteral("付款金额：")); // unpaid: no amount
    EXPECT_EQ(lines.at(6), QStringLiteral("拍摄时间：待定"));
    EXPECT_EQ(lines.at(9), QStringLiteral("录入时间：2024-05-01 14:30"));
    // The card's copy is shorter than the full one, 8 lines against 10. A person in charge adds
    // one line to each, which gives 9 and 11.
    EXPECT_EQ(PlanDetailItem::copyText(plan).split('\n').size(), 8);
    PlanParticipant head;
    head.nickname = QStringLiteral("小王");
    head.mobileNum = QStringLiteral("13800138000");
    head.isHead = 1;
    plan.participants = QList<PlanParticipant>{head};
    EXPECT_EQ(ScheduleUtil::copyPlanText(plan).split('\n').size(), 11);
    EXPECT_EQ(PlanDetailItem::copyText(plan).split('\n').size(), 9);
    // The phone number of the person in charge is masked in the copied text: the first three and
    // last four digits stay.
    EXPECT_TRUE(ScheduleUtil::copyPlanText(plan).contains(QStringLiteral("负责人：小王(138****8000)")));
    EXPECT_EQ(PlanInfoDialog::rowsOf(plan).at(3).second, QStringLiteral("待定"));
}

TEST_F(ScheduleTest, CardsRefuseChangesWithoutManagePlan)
{
    ScheduleController *c = start();
    ASSERT_FALSE(c->monthPlans().isEmpty());
    // Taken away after the month has been read, so the card is built from real plans while the
    // later actions meet the smaller set of rights.
    grant({PermissionKeys::viewSchedule});
    Plan plan = c->monthPlans().first();
    // Without a project the card offers to create one, which is checked at the end.
    plan.project.reset();
    plan.status = 0;
    PlanDetailItem card(plan, c, false, page.get());
    takeInfoBars(page.get());
    requestLog().clear();
    // The four actions that change the plan are called as the card's buttons would call them. Each
    // must refuse by itself, since the card does not hide them.
    for (const auto &act : QList<std::function<void()>>{
             [&] { card.actions().edit(); }, [&] { card.actions().chooseStatus(2); },
             [&] { card.actions().choosePayStatus(2); }, [&] { card.actions().deletePlan(); }}) {
        act();
    }
    EXPECT_EQ(takeInfoBars(page.get()).count(QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")), 4);
    card.actions().createProject();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
    settleRequests(100);
    // The refusals come before anything is sent, so the log stays empty.
    EXPECT_TRUE(requestLog().all().isEmpty());
    EXPECT_TRUE(card.texts().contains(QStringLiteral("+ 创建选片项目")));
}

TEST_F(ScheduleTest, TheDetailReloadsItsPlanAndEditsAfterClosing)
{
    ScheduleController *c = start();
    Plan plan = c->monthPlans().first();
    const QString fresh = plan.name;
    // The dialog is opened with an outdated name. When the stored name appears, it can only come
    // from the dialog's own read.
    plan.name = QStringLiteral("旧名字");
    PlanDetailDialog::open(page.get(), plan);
    ASSERT_TRUE(waitFor([&] { return topDialog() && topDialog()->findChild<PlanDetailDialog *>()
                                      && topDialog()->findChild<PlanDetailDialog *>()->plan().name == fresh; }));
    auto *detail = topDialog()->findChild<PlanDetailDialog *>();
    QApplication::processEvents();
    saveShot(page.get(), scheduleShot(QStringLiteral("plan_detail_dialog.png")));
    const QStringList rows = detail->rows();
    EXPECT_TRUE(rows.contains(QStringLiteral("拍摄时间：|") + plan.timeFormat()));
    grant({PermissionKeys::viewSchedule});
    takeInfoBars(page.get());
    // Editing first closes the detail and then tries to open the editor, which is refused. Nothing
    // is left on top, and `detail` must not be used any more.
    detail->edit();
    QApplication::processEvents();
    EXPECT_EQ(topName(), QString());
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
}

// A detail whose fresh read fails keeps the plan it was opened with, and
// says the read failed.
TEST_F(ScheduleTest, TheDetailKeepsItsPlanWhenItsReloadFails)
{
    ScheduleController *c = start();
    const Plan plan = c->monthPlans().first();
    takeInfoBars(page.get());
    faults().add(QStringLiteral("/plan/info"), Fault::httpStatus(503));
    PlanDetailDialog::open(page.get(), plan);
    QStringList bars;
    ASSERT_TRUE(waitFor([&] {
        // takeInfoBars removes what it returns, so the bars of each poll are collected. That way
        // the failure message at the end can list what was seen over the whole wait.
        bars << takeInfoBars(page.get());
        return bars.contains(QStringLiteral("失败：|系统繁忙"));
    })) << bars.join(',').toStdString();
    auto *detail = topDialog()->findChild<PlanDetailDialog *>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->plan().name, plan.name);
    EXPECT_TRUE(detail->rows().contains(QStringLiteral("拍摄时间：|") + plan.timeFormat()));
}

// "项目：" on a plan whose project cannot be read says so.
TEST_F(ScheduleTest, ABoundProjectThatFailsToReadIsSaidSo)
{
    ScheduleController *c = start();
    // A copy of the list, kept in a local variable because the iterator found below points into
    // it.
    const QList<Plan> plans = c->monthPlans();
    const auto bound = std::find_if(plans.begin(), plans.end(), [](const Plan &p) { return p.project.has_value(); });
    ASSERT_NE(bound, plans.end());
    PlanActions actions(page.get(), *bound, page.get(), planPermissionTest(), {}, {});
    takeInfoBars(page.get());
    faults().add(QStringLiteral("/project/info"), Fault::httpStatus(503));
    // The read of the project fails, so there is nothing to open. The user must hear about it
    // instead of pressing a line that does nothing.
    actions.openProject();
    QStringList bars;
    ASSERT_TRUE(waitFor([&] {
        bars << takeInfoBars(page.get());
        return bars.contains(QStringLiteral("失败：|系统繁忙"));
    })) << bars.join(',').toStdString();
}

// The package on a plan opens its information (not a placeholder), with
// the right to view packages only.
TEST_F(ScheduleTest, ThePlansPackageOpensItsInformation)
{
    ScheduleController *c = start();
    std::optional<Plan> withPackage;
    for (const Plan &p : c->monthPlans())
        if (p.combo && !withPackage)
            withPackage = p;
    ASSERT_TRUE(withPackage);
    PlanDetailDialog::open(page.get(), *withPackage);
    // Looks the tile up anew on each call. The detail reads its plan again after opening and may
    // rebuild its rows, so a pointer kept from before could be stale.
    const auto tile = [&]() -> QPushButton * {
        QWidget *top = topDialog();
        return top ? top->findChild<QPushButton *>(QStringLiteral("planComboTile")) : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return tile() != nullptr; }));
    // Seeing the schedule does not include seeing packages. The press is refused and the detail
    // stays open; with viewCombo added the same press opens the information.
    grant({PermissionKeys::viewSchedule});
    takeInfoBars(page.get());
    tile()->click();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
    EXPECT_EQ(topName(), QStringLiteral("planDetailDialog"));
    grant({PermissionKeys::viewSchedule, PermissionKeys::viewCombo});
    tile()->click();
    ASSERT_TRUE(waitFor([&] {
        auto *info = qobject_cast<CommonDialog *>(topDialog());
        return info && info->title() == QStringLiteral("套系信息");
    })) << topName().toStdString();
}

// A read of the settings or of the plans that failed is told on the day
// panel, with its reason and a way to read again: the limit never reads as
// 0 and the day never as one without plans; a failed refresh keeps the last
// good figure. Reading again with the backend back shows the real ones.
TEST_F(ScheduleTest, TheDayPanelTellsAFailedReadInsteadOfNoLimitOrNoPlans)
{
    struct Case
    {
        const char *what;
        const char *failing;    // the path whose read fails
        bool first;             // at the first read, else at a refresh after a good one
        const char *limit;      // "饱和数量 …" as shown ("" for the real one)
        const char *countStart; // how the count line begins
        const char *told;       // the failure line
    };
    // "--" stands for a figure that was never read. After a failed refresh the last good figure
    // remains, which is why the limit is compared with the real one and the count line ends in a
    // space instead of "--".
    const Case cases[] = {
        {"settings at start", "/schedule/setting/info", true, "饱和数量 --", "本日计划", "档期设置加载失败"},
        {"day settings at start", "/schedule/day/list", true, "饱和数量 --", "本日计划", "档期设置加载失败"},
        {"settings at a refresh", "/schedule/setting/info", false, "", "本日计划", "档期设置加载失败"},
        {"plans at start", "/plan/list", true, "", "本日计划 --", "计划加载失败"},
        {"plans at a refresh", "/plan/list", false, "", "本日计划 ", "计划加载失败"},
    };
    for (const Case &c2 : cases) {
        SCOPED_TRACE(c2.what);
        const Fault fault = Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("服务繁忙"));
        // For a failure at the start the fault has to be there before start(), whose reads would
        // otherwise all succeed.
        if (c2.first)
            faults().add(QString::fromLatin1(c2.failing), fault);
        ScheduleController *c = start();
        auto *pane = new SchedulePane(page.get());
        pane->resize(page->size());
        pane->show();
        // A day with plans, open.
        DateModel day = DateModel::today();
        // When the plans themselves were not read at the start there is no day with plans to look
        // for, so today is used.
        if (!c2.first || std::string(c2.failing) != "/plan/list") {
            while (c->plansOf(day).isEmpty() && c->isShownMonth(DateModel::fromDate(day.date().addDays(1))))
                day = DateModel::fromDate(day.date().addDays(1));
            ASSERT_FALSE(c->plansOf(day).isEmpty());
        }
        c->selectDay(day);
        QApplication::processEvents();
        const std::optional<qint64> good = c->currentPlanLimit();
        if (!c2.first) {
            ASSERT_TRUE(good.has_value());
            // Before the failed refresh no failure may be shown, so the one found later comes from
            // that refresh.
            ASSERT_EQ(pane->dayPanel()->readFailure(), nullptr);
            faults().add(QString::fromLatin1(c2.failing), fault);
            pane->refresh();
            settleRequests(300);
            QApplication::processEvents();
        }
        CurrentDayPanel *panel = pane->dayPanel();
        const QStringList texts = panel->texts();
        // An empty `limit` in the case means the real one. If the controller has none, -1 goes
        // into the text, which the panel would not show, so the check fails instead of matching by
        // chance.
        const QString limit = QString::fromUtf8(c2.limit).isEmpty()
                                  ? QStringLiteral("饱和数量 ") + QString::number(c->currentPlanLimit().value_or(-1))
                                  : QString::fromUtf8(c2.limit);
        EXPECT_TRUE(texts.contains(limit)) << texts.join('|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("本日暂无计划"))) << texts.join('|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("饱和数量 0"))) << texts.join('|').toStdString();
        const bool counted = std::any_of(texts.begin(), texts.end(), [&](const QString &t) {
            return t.startsWith(QString::fromUtf8(c2.countStart));
        });
        EXPECT_TRUE(counted) << texts.join('|').toStdString();
        ReadFailedView *failed = panel->readFailure();
        ASSERT_NE(failed, nullptr);
        EXPECT_TRUE(failed->isVisible());
        EXPECT_EQ(failed->text(), QString::fromUtf8(c2.told));
        EXPECT_EQ(failed->reason(), QStringLiteral("服务繁忙"));
        if (c2.first && std::string(c2.failing) == "/schedule/setting/info")
            saveShot(pane, scheduleShot(QStringLiteral("schedule_day_panel_failed.png")));

        // Read again, the backend answering.
        auto *retry = failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_NE(retry, nullptr);
        retry->click();
        settleRequests(300);
        QApplication::processEvents();
        // After a good read the view is gone from the panel, not just hidden, and the real limit
        // takes the place of "--".
        EXPECT_EQ(panel->readFailure(), nullptr);
        ASSERT_TRUE(c->currentPlanLimit().has_value());
        EXPECT_TRUE(panel->texts().contains(QStringLiteral("饱和数量 ") + QString::number(*c->currentPlanLimit())))
            << panel->texts().join('|').toStdString();
        delete pane;
        // The next case needs a controller that has read nothing yet, so this one is released,
        // after the pane that shows it.
        lease.release();
    }
}

// An update of the plans keeps the day's cards and shows the new plans on them.
TEST_F(ScheduleTest, TheDayPanelUpdatesItsCardsInPlace)
{
    ScheduleController *c = start();
    auto *pane = new SchedulePane(page.get());
    pane->resize(page->size());
    pane->show();
    DateModel day = DateModel::today();
    // Two plans at least: one is changed and another removed, and both have to belong to the same
    // day.
    while (c->plansOf(day).size() < 2 && c->isShownMonth(DateModel::fromDate(day.date().addDays(1))))
        day = DateModel::fromDate(day.date().addDays(1));
    ASSERT_GE(c->plansOf(day).size(), 2);
    c->selectDay(day);
    QApplication::processEvents();
    const QList<PlanDetailItem *> before = pane->dayPanel()->cards()->findChildren<PlanDetailItem *>();
    ASSERT_EQ(before.size(), c->plansOf(day).size());
    // QPointers, so a card that was destroyed reads as null below and cannot be mistaken for a new
    // one at the same address.
    QList<QPointer<PlanDetailItem>> kept;
    for (PlanDetailItem *card : before)
        kept << card;

    // Another name and state on the first plan, the last plan gone.
    QList<Plan> plans = c->monthPlans();
    // The day's plans as they were before the update. The comparisons below need the old first and
    // last plan after the controller has taken the new list.
    const QList<Plan> ofDay = c->plansOf(day);
    for (Plan &plan : plans) {
        if (plan.id == ofDay.first().id) {
            plan.name = QStringLiteral("改过的名字");
            plan.status = 2;
            plan.project.reset();
        }
    }
    plans.removeIf([&](const Plan &p) { return p.id == ofDay.last().id; });
    // Hands the list to the controller as if it had been read, without a request, so the test
    // decides exactly what has changed.
    c->takePlans(plans);
    QApplication::processEvents();
    const QList<PlanDetailItem *> after = pane->dayPanel()->cards()->findChildren<PlanDetailItem *>();
    // One card fewer than before: the removed plan's card must really be gone and not merely
    // hidden.
    ASSERT_EQ(after.size(), ofDay.size() - 1);
    // The same objects in the same order. Cards made anew would lose the pointer's hover and any
    // press under way, although they showed the same text.
    for (qsizetype i = 0; i < after.size(); ++i)
        EXPECT_EQ(after.at(i), kept.at(i).data()) << "card " << i << " was made again";
    EXPECT_EQ(after.first()->plan().name, QStringLiteral("改过的名字"));
    // Keeping the card is only half of it: its texts must also follow the new name and state.
    EXPECT_TRUE(after.first()->texts().contains(QStringLiteral("改过的名字")));
    EXPECT_TRUE(after.first()->texts().contains(after.first()->plan().statusDesc()));
    delete pane;
}

} // namespace
} // namespace vantrel::standin
