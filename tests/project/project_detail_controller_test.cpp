/*
 * Drives the detail controller of a project page the way a user and the backend would: a test
 * opens a page through the fixture, calls the controller or emits a bus event, and waits for the
 * answer. It then compares the controller's state with the requests logged and the events heard.
 * The store, the request log, the queued faults and the bus outlive a single step, so tests clear
 * the log, faults or recorder between phases to count one phase alone. A recorder has to exist
 * before the action whose event it should catch.
 */
#include "project_page_fixture.h"

#include "platform/key_value_store.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// Records what one event carried, for as long as the recorder lives.
struct DetailEventRecorder
{
    // The listener captures this, so a recorder must stay where it was built; a copy would leave
    // the callback appending to the first object.
    explicit DetailEventRecorder(EventName name)
        : id(bus().on(name, [this](const QVariant &argument) { seen.append(argument); }))
    {
    }
    // The destructor body runs before the members are destroyed, so the listener is gone while
    // seen still exists.
    ~DetailEventRecorder() { bus().off(id); }
    EventBus::ListenerId id;
    QVariantList seen;
};

using ProjectDetailControllerTest = ProjectPageFixture;

// A project of type 1 has its first settings entry at 3, or at 4 when it has a trailer, because
// the trailer entry takes position 0 and pushes the rest down. Type 3 stays at 2 whatever
// hasTrailer says.
TEST(ProjectDetailRules, FirstSettingsPositionByKind)
{
    struct Case
    {
        const char *name;
        qint64 type;
        qint64 hasTrailer;
        int first;
    };
    for (const Case &c : {Case{"standard", 1, 0, 3}, Case{"with trailer", 1, 1, 4}, Case{"fast", 3, 0, 2},
                          Case{"fast with a trailer from the backend", 3, 1, 2}}) {
        SCOPED_TRACE(c.name);
        Project project;
        project.type = c.type;
        project.hasTrailer = c.hasTrailer;
        EXPECT_EQ(ProjectDetailController::firstSettingsPosition(project), c.first);
        // The pane's entries agree: the first settings entry sits there.
        const QList<ProjectPage::Entry> entries = ProjectPage::entriesOf(project);
        // Guards the indexing below: c.first must be a valid index, and it is at least 2, so
        // c.first - 1 is valid as well.
        ASSERT_GT(entries.size(), c.first);
        EXPECT_EQ(entries[c.first].title, QStringLiteral("选片设置"));
        EXPECT_FALSE(entries[c.first - 1].isSetting);
        // The trailer entry leads the pane for type 1 only. The last case sets hasTrailer to 1 on
        // type 3 and expects another title here.
        EXPECT_EQ(entries[0].title == QStringLiteral("预告片"), c.type == 1 && c.hasTrailer > 0);
    }
}

TEST_F(ProjectDetailControllerTest, StartsFromTheStoredPaneStateAndReadsTheProject)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openPage(project);
    ProjectDetailController *controller = page->controller();
    ASSERT_TRUE(controller);
    // Nothing stored: the pane opens.
    EXPECT_TRUE(controller->isDrawerOpen());
    EXPECT_TRUE(controller->isDrawerExpanded());
    EXPECT_EQ(controller->sliderPosition(), ProjectDetailController::kDefaultSlider);
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/info"))), "id=" + QByteArray::number(project.id));
    EXPECT_EQ(requestsTo(QStringLiteral("/plan/info/project")), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/users")), 1);
    // A member who may not view the schedule is not asked for the bound plan:
    // the backend's refusal of a read would sign them out.
    const int reads = requestsTo(QStringLiteral("/project/info"));
    // The new test allows every key but viewSchedule. It replaces the check on a controller that
    // is already running, so only the loadProject below is affected, not the reads made on
    // opening.
    controller->setPermissionTest([](PermissionKey key) { return key != PermissionKeys::viewSchedule; });
    controller->loadProject();
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/info")), reads + 1);
    // Still the single request from opening the page: the reload read the project once more but
    // left the plan alone.
    EXPECT_EQ(requestsTo(QStringLiteral("/plan/info/project")), 1);
    EXPECT_FALSE(controller->plan());
    closePage();

    // Written while no page is open, because the next controller takes its starting state from the
    // store.
    store().setValue(StoredKeys::isProjectDrawerOpen, false);
    page = openPage(project);
    EXPECT_FALSE(page->controller()->isDrawerOpen());
    EXPECT_FALSE(page->controller()->isDrawerExpanded());
}

TEST_F(ProjectDetailControllerTest, SliderIsCarriedOverToTheNextPage)
{
    const Project first = makeProject(Kind::standard, QStringLiteral("甲"));
    // A project of the other kind, to show that the size belongs neither to one project nor to one
    // kind.
    const Project second = makeProject(Kind::fast, QStringLiteral("乙"));
    DetailEventRecorder columns(Events::columnNumChanged);
    openPage(first)->controller()->changeSliderPosition(80);
    // The recorder was listening before the page opened, so this one event is all that opening and
    // changing have announced so far.
    ASSERT_EQ(columns.seen.size(), 1);
    EXPECT_EQ(store().value(StoredKeys::sliderPosition), 80);
    closePage();

    // Without this the first page's event would be counted as the second page's announcement.
    columns.seen.clear();
    ProjectPage *page = openPage(second);
    EXPECT_EQ(page->controller()->sliderPosition(), 80);
    ASSERT_EQ(columns.seen.size(), 1) << "the ready page announces the stored size";
    EXPECT_EQ(columns.seen.first().toMap().value(QStringLiteral("position")).toInt(), 80);
}

TEST_F(ProjectDetailControllerTest, TabEventFollowsTheIndexAfterItsDelayAndDiesWithThePage)
{
    const Project project = makeProject(Kind::standard);
    DetailEventRecorder tabs(Events::projectSettingTabChanged);
    ProjectDetailController *controller = openPage(project)->controller();
    QElapsedTimer since;
    // Started before changeIndex, so the measured time can't come out shorter than the
    // controller's own delay.
    since.start();
    // The first argument is the index, taken over at once; the second is the tab, sent on the bus
    // later. Here index() is 3 immediately and the event carries 2.
    controller->changeIndex(3, 2);
    EXPECT_EQ(controller->index(), 3);
    EXPECT_TRUE(tabs.seen.isEmpty()) << "the tab follows later";
    ASSERT_TRUE(waitFor([&] { return !tabs.seen.isEmpty(); })) << "no tab sent";
    EXPECT_GE(since.elapsed(), ProjectDetailController::kTabDelayMs) << "the tab came before its delay";
    EXPECT_EQ(tabs.seen, QVariantList{2});

    tabs.seen.clear();
    controller->changeIndex(4);
    // A wait for something that must not happen; it proves the point only while it is longer than
    // kTabDelayMs.
    test::letTimersPass(400);
    EXPECT_TRUE(tabs.seen.isEmpty()) << "no tab asked, none sent";

    closePage();
    openPage(project);
    ProjectDetailController *again = controllerOf(project.id);
    // Leaves a tab pending when the page closes on the next line, so its timer would fire into a
    // closed page if closing didn't cancel it.
    again->changeIndex(5, 1);
    closePage();
    test::letTimersPass(500);
    EXPECT_TRUE(tabs.seen.isEmpty()) << "a closed page sends nothing";
}

TEST_F(ProjectDetailControllerTest, ReloadsOnlyForItsOwnProject)
{
    const Project project = makeProject(Kind::standard);
    openPage(project);
    // Opening the page has already read the project; the counts below start from zero.
    requestLog().clear();
    // An id that is not this page's, so the event has to be ignored.
    bus().emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), project.id + 1000}});
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/info")), 0);
    bus().emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), project.id}});
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/info")), 1);
    // Carries no id and still reloads the page. The log is not cleared in between, so the total
    // goes from 1 to 2.
    bus().emitEvent(Events::projectSettingUpdated);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/info")), 2);

    // Closed, it listens no more.
    closePage();
    requestLog().clear();
    bus().emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), project.id}});
    bus().emitEvent(Events::projectSettingUpdated);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/info")), 0);
}

// A refused name is not shown, also once the project has been read again
// (every ending that reached the backend reads it again); a name the
// backend took is shown and announced with the project's id.
TEST_F(ProjectDetailControllerTest, RenameShowsOnlyWhatTheBackendTook)
{
    const Project project = makeProject(Kind::standard);
    ProjectDetailController *controller = openPage(project)->controller();
    DetailEventRecorder updates(Events::projectUpdated);

    faults().add(QStringLiteral("/project/rename"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("名称重复")));
    // Empty until the callback runs, which keeps "not answered yet" apart from "answered false".
    std::optional<bool> answered;
    controller->updateProjectTitle(QStringLiteral("新名字"), [&](bool ok) { answered = ok; });
    ASSERT_TRUE(waitFor([&] { return answered.has_value(); }));
    EXPECT_FALSE(*answered);
    EXPECT_EQ(controller->project().title, project.title);
    // Lets the project be read again after the refusal; the check before it sees the title right
    // after the answer, the one after it the title from the new record.
    settle();
    EXPECT_EQ(controller->project().title, project.title) << "the record read again holds the old name";
    faults().clear();
    // Drops whatever the refused attempt announced, so that first() below belongs to the accepted
    // rename.
    updates.seen.clear();

    answered.reset();
    controller->updateProjectTitle(QStringLiteral("新名字"), [&](bool ok) { answered = ok; });
    ASSERT_TRUE(waitFor([&] { return answered.has_value(); }));
    EXPECT_TRUE(*answered);
    EXPECT_EQ(controller->project().title, QStringLiteral("新名字"));
    // The title travels as percent-encoded UTF-8, three bytes a character: 新 becomes %E6%96%B0.
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/rename"))),
              "id=" + QByteArray::number(project.id) + "&title=%E6%96%B0%E5%90%8D%E5%AD%97");
    ASSERT_FALSE(updates.seen.isEmpty());
    EXPECT_EQ(updates.seen.first().toMap().value(QStringLiteral("value")).toLongLong(), project.id);
}

// A member's page takes the same check as its card: another member's name
// is refused before anything is sent, its own name is not.
TEST_F(ProjectDetailControllerTest, AMembersPageRenameRefusesANameAnotherMemberHolds)
{
    const Project member = makeProject(Kind::member, QStringLiteral("张三"));
    ASSERT_TRUE(member.groupId.has_value());
    // Puts a second member into the same group directly through the backend, so the controller has
    // to find the clash by itself.
    ASSERT_EQ(postJson(QStringLiteral("/project/create"),
                       {{"type", 1}, {"title", "李四"}, {"settingId", 0}, {"groupId", *member.groupId}}, &mainSession())
                  .code(),
              "0000");
    ProjectDetailController *controller = openPage(member)->controller();
    // Discards bars shown while the page opened; the list compared below then holds the refusal
    // alone.
    takeInfoBars();
    requestLog().clear();
    std::optional<bool> answered;
    // The trailing space is deliberate: the name still clashes with 李四, and the bar quotes it
    // without the space.
    controller->updateProjectTitle(QStringLiteral("李四 "), [&](bool ok) { answered = ok; });
    ASSERT_TRUE(waitFor([&] { return answered.has_value(); }));
    EXPECT_FALSE(*answered);
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/project/rename")).isEmpty());
    EXPECT_EQ(controller->project().title, QStringLiteral("张三"));
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("重命名失败：|分组内已有同名子项目：“李四”")});

    answered.reset();
    // No member of the group holds this name, so the same call now goes through to the backend.
    controller->updateProjectTitle(QStringLiteral("张三同学"), [&](bool ok) { answered = ok; });
    ASSERT_TRUE(waitFor([&] { return answered.has_value(); }));
    EXPECT_TRUE(*answered);
    EXPECT_EQ(controller->project().title, QStringLiteral("张三同学"));
}

TEST_F(ProjectDetailControllerTest, RefusedDisplayChangesPutTheOldValueBack)
{
    const Project project = makeProject(Kind::standard);
    ProjectDetailController *controller = openPage(project)->controller();
    struct Case
    {
        const char *name;
        QString path;
        // Starts the write and hands over the callback for its ending; shown reads the
        // controller's current value each time it is called.
        std::function<void(ProjectDetailController::WriteAnswer)> change;
        std::function<qint64()> shown;
        qint64 wanted;
    };
    const QList<Case> cases = {
        {"recommended first", QStringLiteral("/project/recommend/top"),
         [&](auto done) { controller->changeRecommendTop(1, done); },
         [&] { return controller->project().recommendTop; }, 1},
        {"photo order", QStringLiteral("/project/reorder"),
         [&](auto done) { controller->changeOrderType(3, false, done); },
         [&] { return controller->project().orderType; }, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = c.shown();
        // If the project already held the wanted value, the "shown at once" check would pass
        // without any change.
        ASSERT_NE(before, c.wanted);
        faults().add(c.path, Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("操作失败")));
        std::optional<WriteEnding> answered;
        c.change([&](WriteEnding ending) { answered = ending; });
        // Read before any waiting: the new value is displayed ahead of the backend's answer and
        // taken back if that is a refusal.
        EXPECT_EQ(c.shown(), c.wanted) << "shown at once";
        ASSERT_TRUE(waitFor([&] { return answered.has_value(); }));
        EXPECT_EQ(*answered, WriteEnding::Refused);
        EXPECT_EQ(c.shown(), before) << "refused: the old value is back";
        settle();
        EXPECT_EQ(c.shown(), before) << "and the project read again holds it";
        // The second attempt must meet the backend's real answer.
        faults().clear();

        answered.reset();
        c.change([&](WriteEnding ending) { answered = ending; });
        ASSERT_TRUE(waitFor([&] { return answered.has_value(); }));
        EXPECT_EQ(*answered, WriteEnding::Done);
        EXPECT_EQ(c.shown(), c.wanted);
    }
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/recommend/top"))),
              "pid=" + QByteArray::number(project.id) + "&topStatus=1");
}

TEST_F(ProjectDetailControllerTest, PaneLabelsFollowTheSwitchUnlessClosedAgain)
{
    const Project project = makeProject(Kind::standard);
    ProjectDetailController *controller = openPage(project)->controller();
    controller->switchDrawer();
    EXPECT_FALSE(controller->isDrawerOpen());
    EXPECT_FALSE(controller->isDrawerExpanded()) << "closing hides the labels at once";
    EXPECT_EQ(store().value(StoredKeys::isProjectDrawerOpen), false);

    controller->switchDrawer();
    EXPECT_TRUE(controller->isDrawerOpen());
    EXPECT_FALSE(controller->isDrawerExpanded()) << "labels wait for the pane to open";
    ASSERT_TRUE(waitFor([&] { return controller->isDrawerExpanded(); }, 1000));
    EXPECT_EQ(store().value(StoredKeys::isProjectDrawerOpen), true);

    // Closed again before the labels came: they stay away.
    controller->switchDrawer();
    // From open, the three switches close, open and close the pane. The middle one starts the wait
    // for the labels, and the last must make that wait come to nothing.
    controller->switchDrawer();
    controller->switchDrawer();
    test::letTimersPass(400);
    EXPECT_FALSE(controller->isDrawerOpen());
    EXPECT_FALSE(controller->isDrawerExpanded());
}

TEST_F(ProjectDetailControllerTest, RefreshReadsAllUnderTheLoadingDialogThenAnnounces)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openPage(project);
    DetailEventRecorder refreshed(Events::refreshProject);
    requestLog().clear();
    bool done = false;
    bool read = false;
    page->controller()->refreshData([&](bool ok) {
        done = true;
        read = ok;
    });
    // Checked right after the call, before events are processed, so the dialog must appear
    // synchronously.
    EXPECT_TRUE(topDialog(page)) << "the loading dialog shows over the page";
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(read);
    EXPECT_FALSE(topDialog(page));
    // Announced once, with the bare project id rather than a map as projectUpdated carries.
    EXPECT_EQ(refreshed.seen, QVariantList{project.id});
    EXPECT_EQ(requestsTo(QStringLiteral("/project/info")), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/users")), 1);
}

} // namespace
} // namespace vantrel::standin
