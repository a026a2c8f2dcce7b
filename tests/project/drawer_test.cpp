/*
 * Checks the project drawer from two sides. The DrawerRules tests build a drawer on a controller
 * with a hand-made project and compare its rows, sections and separators with tables. The seeded
 * tests open a demo project in a full page and follow an action through the controller to the
 * request sent, the info bars told and the pickers read again. Both lean on the controller's
 * project as the shared state: a drawer redraws when the controller changes. Bars and requests are
 * recorded by the fixture, so tests empty them before the step they want to judge.
 */
#include "project_page_fixture.h"

#include "demo_data.h"
#include "page/project/project_drawer.h"
#include "page/project/project_title_bar.h"
#include "utils/common_util.h"
#include "widget/avatar/char_avatar.h"
#include "widget/flyout/menu_flyout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <functional>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

using DrawerTest = ProjectPageFixture;

// The rows of the drawer that show, by their labels, in order.
QStringList drawerLabels(ProjectDrawer *drawer)
{
    // isVisibleTo asks whether a row would show if the drawer did, so the drawers in the rule
    // tests need not be shown. Rows whose parent's name ends in Section are skipped.
    QStringList labels;
    // The sections' own rows are theirs to test.
    for (QWidget *row : drawer->findChildren<QWidget *>(QStringLiteral("projectDrawerRow")))
        if (row->isVisibleTo(drawer) && !row->parentWidget()->objectName().endsWith(QLatin1String("Section")))
            labels << row->property("label").toString();
    return labels;
}

// Finds the row by its label property and returns the text of its last QLabel, the value. An empty
// result can mean a hidden row, a missing one or an empty value, so callers that need to tell
// these apart also check drawerLabels.
QString drawerValue(ProjectDrawer *drawer, const QString &label)
{
    for (QWidget *row : drawer->findChildren<QWidget *>(QStringLiteral("projectDrawerRow")))
        if (row->isVisibleTo(drawer) && row->property("label").toString() == label) {
            const QList<QLabel *> texts = row->findChildren<QLabel *>();
            return texts.size() > 1 ? texts.last()->text() : QString();
        }
    return {};
}

int drawerSeparators(ProjectDrawer *drawer)
{
    int n = 0;
    // Hidden separators stay in the widget tree, so each adds 0 or 1 by its visibility.
    for (QWidget *line : drawer->findChildren<QWidget *>(QStringLiteral("drawerSeparator")))
        n += line->isVisibleTo(drawer);
    return n;
}

bool drawerShows(ProjectDrawer *drawer, const char *name)
{
    auto *w = drawer->findChild<QWidget *>(QString::fromLatin1(name));
    // False for a widget that was not made as well as for one that is hidden; the drawer may do
    // either.
    return w && w->isVisibleTo(drawer);
}

// A drawer in the frame the tabs give it, for the screenshots.
QWidget *drawerFrame(ProjectDetailController *controller)
{
    // Has no parent, so the caller owns it and has to delete it before the controller goes.
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("drawerFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // The selector is the object name set above, which keeps the background off the widgets inside
    // the frame.
    frame->setStyleSheet(QStringLiteral("#drawerFrame { background: %1; }").arg(Theme::paneBackground().name()));
    frame->setFixedSize(ProjectDrawer::kWidth, 560);
    auto *column = new QVBoxLayout(frame);
    // The margins are taken from the fixed width, so the drawer itself gets kWidth less 32.
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(new ProjectDrawer(controller), 1);
    return frame;
}

TEST(DrawerRules, SectionsAndRowsFollowTheProject)
{
    struct Case
    {
        const char *name;
        qint64 status;
        qint64 hasTrailer;
        // A value marks a member project, for which the plan section stays hidden even with the
        // permission.
        std::optional<qint64> groupId;
        bool viewSchedule;
        int index;
        // Both an absent password and an empty one give no row; the table has a case for each.
        std::optional<QString> password;
        std::optional<qint64> limit;
        // Whether each of these three sections is expected to show.
        bool plan, reset, quick;
        QStringList rows;
        int separators;
    };
    // These three rows show in each case; the optional ones are added after them.
    const QStringList head{QStringLiteral("创建者"), QStringLiteral("照片数"), QStringLiteral("大小")};
    // Password and limit form one group and the status another, each set off by its own separator:
    // password and limit at status 1 give 1, limit alone at status 2 gives 2. The status row is
    // absent at status 1. The quick section belongs to the drafts tab, which is index 0 without a
    // trailer and index 1 with one, so index 1 gives false for the picked case and true for the
    // trailer case.
    const Case cases[] = {
        {"waiting to be sent", 1, 0, std::nullopt, true, 0, std::nullopt, std::nullopt, true, false, true, head, 0},
        {"waiting for the customer", 2, 0, std::nullopt, true, 0, std::nullopt, std::nullopt, true, false, true,
         head + QStringList{QStringLiteral("当前状态")}, 1},
        {"picked: reset offered", 3, 0, std::nullopt, true, 1, std::nullopt, std::nullopt, true, true, false,
         head + QStringList{QStringLiteral("当前状态")}, 1},
        {"trailer first: drafts are the second tab", 6, 1, std::nullopt, true, 1, std::nullopt, std::nullopt, true, true,
         true, head + QStringList{QStringLiteral("当前状态")}, 1},
        {"trailer tab itself", 2, 1, std::nullopt, true, 0, std::nullopt, std::nullopt, true, false, false,
         head + QStringList{QStringLiteral("当前状态")}, 1},
        {"a member project never shows the plan", 1, 0, 9, true, 0, std::nullopt, std::nullopt, false, false, true, head, 0},
        {"no viewSchedule, no plan", 1, 0, std::nullopt, false, 0, std::nullopt, std::nullopt, false, false, true, head, 0},
        {"an empty password shows nothing", 1, 0, std::nullopt, true, 0, QString(), std::nullopt, true, false, true, head, 0},
        {"password and limit", 1, 0, std::nullopt, true, 0, QStringLiteral("1234"), 3, true, false, true,
         head + QStringList{QStringLiteral("选片密码"), QStringLiteral("最大选片人数")}, 1},
        {"limit alone", 2, 0, std::nullopt, true, 0, std::nullopt, 2, true, false, true,
         head + QStringList{QStringLiteral("最大选片人数"), QStringLiteral("当前状态")}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.id = 77;
        project.status = c.status;
        project.hasTrailer = c.hasTrailer;
        project.groupId = c.groupId;
        project.password = c.password;
        project.limit = c.limit;
        project.staff = StaffSimple();
        project.staff->nickname = QStringLiteral("小王");
        ProjectDetailController controller(nullptr, project);
        // Denies viewSchedule alone, and only when the case says so; other permissions are
        // granted, so a missing section cannot be blamed on them.
        controller.setPermissionTest([&c](PermissionKey key) { return c.viewSchedule || key != PermissionKeys::viewSchedule; });
        // The tab is chosen before the drawer is built, so its first drawing already follows the
        // index.
        controller.changeIndex(c.index);
        // Declared after the controller it points to, and so destroyed before it.
        ProjectDrawer drawer(&controller);
        EXPECT_EQ(drawerShows(&drawer, "planSection"), c.plan);
        EXPECT_EQ(drawerShows(&drawer, "resetSection"), c.reset);
        EXPECT_EQ(drawerShows(&drawer, "quickSection"), c.quick);
        EXPECT_TRUE(drawerShows(&drawer, "logSection"));
        EXPECT_TRUE(drawerShows(&drawer, "ordersSection"));
        EXPECT_EQ(drawerLabels(&drawer), c.rows);
        EXPECT_EQ(drawerSeparators(&drawer), c.separators);
        EXPECT_FALSE(drawerShows(&drawer, "pickersHeading")) << "no pickers: no section at all";
    }
}

// A changed record is shown in the drawer's own rows: the same rows carry
// the new values, and rows that no longer apply are hidden, not left over.
TEST(DrawerRules, AChangedRecordUpdatesTheRowsInPlace)
{
    Project project;
    project.id = 78;
    project.status = 1;
    project.draftPhotoCount = 4;
    project.staff = StaffSimple();
    project.staff->nickname = QStringLiteral("小王");
    ProjectDetailController controller(nullptr, project);
    controller.setPermissionTest([](PermissionKey) { return true; });
    ProjectDrawer drawer(&controller);
    // The pointers are kept to compare with at the end. findChildren also returns hidden rows, so
    // rows not yet in use are covered.
    const QList<QWidget *> rowsBefore = drawer.findChildren<QWidget *>(QStringLiteral("projectDrawerRow"));
    ASSERT_EQ(drawerValue(&drawer, QStringLiteral("照片数")), QStringLiteral("4"));

    struct Step
    {
        const char *name;
        // Applied to the same project each time, so the steps build on one another: the limit of 2
        // and the 9 photos from the first step are still expected in the second.
        std::function<void(Project &)> change;
        QStringList rows;
        QString photos;
        // Empty here, as for the status, means that the row is hidden.
        QString password;
        QString status;
    };
    const QStringList head{QStringLiteral("创建者"), QStringLiteral("照片数"), QStringLiteral("大小")};
    const Step steps[] = {
        {"picked, with a password and a limit",
         [](Project &p) {
             p.status = 3;
             p.draftPhotoCount = 9;
             p.password = QStringLiteral("8888");
             p.limit = 2;
         },
         head + QStringList{QStringLiteral("选片密码"), QStringLiteral("最大选片人数"), QStringLiteral("当前状态")},
         QStringLiteral("9"), QStringLiteral("8888"), QStringLiteral("已选片")},
        {"the password taken off",
         [](Project &p) {
             p.password.reset();
             p.status = 6;
         },
         head + QStringList{QStringLiteral("最大选片人数"), QStringLiteral("当前状态")}, QStringLiteral("9"), QString(),
         QStringLiteral("已交片")},
        {"back to waiting",
         [](Project &p) {
             p.status = 1;
             p.limit.reset();
             p.draftPhotoCount = 0;
         },
         head, QStringLiteral("0"), QString(), QString()},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change(project);
        // The change above touched only the test's own copy; the drawer hears of it through this
        // call.
        controller.setProject(project);
        EXPECT_EQ(drawerLabels(&drawer), step.rows);
        EXPECT_EQ(drawerValue(&drawer, QStringLiteral("照片数")), step.photos);
        EXPECT_EQ(drawerValue(&drawer, QStringLiteral("选片密码")), step.password);
        EXPECT_EQ(drawerValue(&drawer, QStringLiteral("当前状态")), step.status);
    }
    const QList<QWidget *> rowsAfter = drawer.findChildren<QWidget *>(QStringLiteral("projectDrawerRow"));
    // Compared by address. Additional rows would be allowed, but a row from the start that was
    // deleted and built again would be missed here.
    for (qsizetype i = 0; i < rowsBefore.size(); ++i)
        EXPECT_TRUE(rowsAfter.contains(rowsBefore[i])) << "row " << i << " was made again";
}

TEST(DrawerRules, StatusTextsAndCounts)
{
    // Indexed by the status itself. The two empty entries stand for 0 and 1, which have no text
    // and which the loop leaves out.
    const QStringList texts{QString(), QString(), QStringLiteral("待选片"), QStringLiteral("已选片"),
                            QStringLiteral("已分片"), QStringLiteral("已精修"), QStringLiteral("已交片")};
    for (qint64 status = 2; status <= 6; ++status) {
        Project project;
        project.status = status;
        project.trailerPhotoCount = 2;
        project.draftPhotoCount = 30;
        project.finalPhotoCount = 5;
        project.size = 2048;
        ProjectDetailController controller(nullptr, project);
        ProjectDrawer drawer(&controller);
        EXPECT_EQ(drawerValue(&drawer, QStringLiteral("当前状态")), texts[status]);
        // The number is the sum over the three kinds of photo: 2 + 30 + 5 = 37.
        EXPECT_EQ(drawerValue(&drawer, QStringLiteral("照片数")), QStringLiteral("37"));
        EXPECT_EQ(drawerValue(&drawer, QStringLiteral("大小")), CommonUtil::getStorageSize(2048));
    }
}

TEST_F(DrawerTest, CreatorIsTheStaffMemberOrTheStudio)
{
    Project project;
    project.staff = StaffSimple();
    project.staff->nickname = QStringLiteral("小王");
    project.staff->mobileNum = QStringLiteral("1234567890");
    ProjectDetailController controller(nullptr, project);
    {
        // Kept in a scope of its own, so this drawer is gone before the project changes and the
        // second one is built afresh from the new data.
        ProjectDrawer drawer(&controller);
        auto *avatar = drawer.findChild<QWidget *>(QStringLiteral("creatorAvatar"));
        ASSERT_TRUE(avatar);
        // The tooltip is the nickname with part of the number masked.
        EXPECT_EQ(avatar->toolTip(), QStringLiteral("小王(****567890)"));
    }
    project.staff.reset();
    controller.setProject(project);
    ProjectDrawer drawer(&controller);
    auto *avatar = drawer.findChild<QWidget *>(QStringLiteral("creatorAvatar"));
    ASSERT_TRUE(avatar);
    // Without a staff member the studio takes the creator's place, with its own number masked in
    // the same way.
    EXPECT_EQ(avatar->toolTip(), QString::fromUtf8(DemoData::studioName) + QStringLiteral("(138****0000)"));
    // The demo studio still has the backend's default picture: its initials show, not a stock face.
    auto *drawn = qobject_cast<CharAvatar *>(avatar);
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(drawn->showsPicture());
}

// Opens the seeded demo projects by title.
class DrawerSeededTest : public DrawerTest
{
protected:
    // Looks the project up by title and then reads it in full by the id of the first hit. A failed
    // search is recorded and gives a default Project; EXPECT is used because ASSERT cannot leave a
    // function that returns a value.
    Project seeded(const char *title)
    {
        // The title is percent-encoded since it goes into a query string. There is just one arg
        // call, so the percent signs it inserts are not taken for further place markers.
        const HttpAnswer found = get(QStringLiteral("/project/list/search?type=1&keyword=%1&offset=0&limit=20&status=0&authorStatus=0")
                                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(title)))),
                                     &mainSession());
        const Json answer = found.json();
        const Json data = answer.is_object() ? answer["data"] : Json();
        EXPECT_TRUE(data.is_array() && !data.empty()) << title;
        if (!data.is_array() || data.empty())
            return {};
        auto info = call<std::optional<Project>>([&](QObject *c, auto done) {
            ProjectService().getInfo(data[0]["id"].get<qint64>(), c, done);
        });
        // Drops the two requests made here, so that counts in the tests start with the page.
        requestLog().clear();
        // The answer may be absent, and so may the project inside it; both give a default Project.
        return info.value && *info.value ? **info.value : Project();
    }
};

TEST_F(DrawerSeededTest, PickersShowChiefAliasAndTheirMenu)
{
    ProjectPage *page = openPage(seeded("陈同学"));
    ProjectDetailController *controller = page->controller();
    // These counts come from the demo data. They are asserted first because the row indexes below
    // depend on them.
    ASSERT_EQ(controller->project().status, 3);
    ASSERT_EQ(controller->selectUsers().size(), 3);
    ProjectDrawer *drawer = page->findChild<ProjectDrawer *>();
    ASSERT_TRUE(drawer);
    auto *heading = drawer->findChild<QLabel *>(QStringLiteral("pickersHeading"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), QStringLiteral("选片人（3）"));
    const QList<QWidget *> rows = drawer->findChildren<QWidget *>(QStringLiteral("pickerRow"));
    ASSERT_EQ(rows.size(), 3);
    // Rows follow the controller's list, with the chief picker at the top and the one with an
    // alias third.
    EXPECT_TRUE(rows[0]->findChild<QLabel *>(QStringLiteral("chiefBadge")));
    EXPECT_FALSE(rows[1]->findChild<QLabel *>(QStringLiteral("chiefBadge")));
    EXPECT_EQ(rows[2]->findChild<QLabel *>(QStringLiteral("pickerAlias"))->text(), QStringLiteral("伴郎"));
    EXPECT_FALSE(rows[1]->findChild<QLabel *>(QStringLiteral("pickerAlias")));
    EXPECT_EQ(rows[1]->findChild<QLabel *>(QStringLiteral("pickerName"))->toolTip(), QStringLiteral("小美"));

    // A redraw of the same list keeps its rows.
    emit controller->changed();
    // The same pointers in the same order, not just the same number of rows.
    EXPECT_EQ(drawer->findChildren<QWidget *>(QStringLiteral("pickerRow")), rows);

    // Picking is over: both changes only say why.
    const UserProject second = controller->selectUsers()[1];
    // Empties the bars told so far, so the waits below see only what these two calls cause.
    takeInfoBars();
    drawer->setChief(second);
    // A bar is read as its title and its text joined by |; here the title is empty.
    EXPECT_EQ(awaitInfoBars(), QStringList{"|选片已完成，不能修改"});
    drawer->removeUser(second);
    EXPECT_EQ(awaitInfoBars(), QStringList{"|选片已完成，不能移除"});
    // Gives a wrongly sent request time to go out before the counts of zero are taken.
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/chief/set")), 0);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/user/remove")), 0);

    // The menu opens where the button was released, with its three entries.
    auto *button = rows[1]->findChild<QWidget *>(QStringLiteral("pickerMenuButton"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    // Searched for from the window, since the menu need not be a child of the button or the
    // drawer.
    auto *menu = page->window()->findChild<MenuFlyout *>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->rows().size(), 3);
    // The first entry changes the chief, so it meets the same refusal as the direct call above.
    menu->choose(0);
    EXPECT_EQ(awaitInfoBars(), QStringList{"|选片已完成，不能修改"});

    savePng(page, QStringLiteral("drawer_page_status3"));
}

TEST_F(DrawerSeededTest, ChiefAndRemovalReloadThePickers)
{
    ProjectPage *page = openPage(seeded("陈同学"));
    ProjectDetailController *controller = page->controller();
    ASSERT_EQ(controller->selectUsers().size(), 3);
    const qint64 pid = controller->project().id;
    // A copy, because the list is read again below and its order and length change.
    const UserProject third = controller->selectUsers()[2];

    // Only manageProject is denied, so the refusals come from that key. Both calls must stop
    // before a request is sent, each with its own bar.
    controller->setPermissionTest([](PermissionKey key) { return key != PermissionKeys::manageProject; });
    takeInfoBars();
    controller->setChief(third);
    controller->removeUser(third);
    settle();
    EXPECT_EQ(takeInfoBars(), (QStringList{"抱歉：|您没有该操作的权限，请联系管理员", "抱歉：|您没有该操作的权限，请联系管理员"}));
    EXPECT_EQ(requestsTo(QStringLiteral("/project/chief/set")), 0);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/user/remove")), 0);

    controller->setPermissionTest([](PermissionKey) { return true; });
    controller->setChief(third);
    settle();
    // The uid sent is the id of the user inside the record, not of the record that ties the user
    // to the project.
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/chief/set"))),
              "pid=" + QByteArray::number(pid) + "&uid=" + QByteArray::number(third.user.id));
    EXPECT_EQ(awaitInfoBars(), QStringList{"设置成功|"});
    ASSERT_EQ(controller->selectUsers().size(), 3);
    EXPECT_EQ(controller->selectUsers()[0].user.id, third.user.id) << "the new main picker leads the reloaded list";
    EXPECT_GT(controller->selectUsers()[0].isChief, 0);

    // After the reload the first entry is the same customer as third, so third now names someone
    // the backend has dropped; the next step relies on that.
    controller->removeUser(controller->selectUsers()[0]);
    settle();
    EXPECT_EQ(awaitInfoBars(), QStringList{"移除成功|"});
    EXPECT_EQ(controller->selectUsers().size(), 2);

    // A customer the backend no longer has ("记录不存在"): removed already,
    // so no failure is told, and the pickers read again show the list
    // without it.
    const int reads = requestsTo(QStringLiteral("/project/users"));
    // Error bars land in this list and not among those takeInfoBars returns, so both have to be
    // empty for silence to be shown.
    bars.clear();
    controller->removeUser(third);
    settle();
    EXPECT_EQ(takeInfoBars(), QStringList{});
    // Exactly one more read: the pickers are fetched again even though the removal found nothing
    // to remove.
    EXPECT_EQ(requestsTo(QStringLiteral("/project/users")), reads + 1);
    EXPECT_EQ(controller->selectUsers().size(), 2);
    EXPECT_TRUE(bars.isEmpty());
}

TEST_F(DrawerSeededTest, CheckAllTicksEveryDraftOnce)
{
    ProjectPage *page = openPage(seeded("王女士"));
    ProjectDetailController *controller = page->controller();
    // Status 2 is still waiting for the customer's choice, and ticking is tried in that state.
    ASSERT_EQ(controller->project().status, 2);
    const qint64 pid = controller->project().id;

    controller->setPermissionTest([](PermissionKey key) { return key != PermissionKeys::manageDraft; });
    takeInfoBars();
    controller->checkAll();
    settle();
    EXPECT_EQ(awaitInfoBars(), QStringList{"抱歉：|您没有该操作的权限，请联系管理员"});
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/draft/check/all")), 0);

    controller->setPermissionTest([](PermissionKey) { return true; });
    int refreshes = 0;
    // Counts only events that carry this project's id, so an update for another project would not
    // be mistaken for this one.
    const auto listener = bus().on(Events::projectPhotosUpdated, [&refreshes, pid](const QVariant &argument) {
        refreshes += argument.toLongLong() == pid ? 1 : 0;
    });
    bool done = false;
    controller->checkAll([&done] { done = true; });
    // The callback marks the end of the whole action, so the request, the bar and the event can be
    // checked right after it.
    ASSERT_TRUE(waitFor([&] { return done; }, 5000));
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/photo/draft/check/all"))), "pid=" + QByteArray::number(pid));
    EXPECT_EQ(awaitInfoBars(), QStringList{"已勾选所有照片|"});
    EXPECT_EQ(refreshes, 1);
    // The page reads the project again on what the write touched.
    EXPECT_TRUE(waitFor([&] {
        return controller->project().draftPhotoSelectCount == controller->project().draftPhotoCount;
    }, 5000));

    // Nothing left to tick: a warning, and the photos read again all the same.
    done = false;
    // With all drafts ticked the second run still raises the event, taking refreshes from 1 to 2.
    controller->checkAll([&done] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, 5000));
    EXPECT_EQ(refreshes, 2);
    const QStringList told = awaitInfoBars();
    // Looks for the text instead of comparing the whole list, so other bars told meanwhile do not
    // matter.
    EXPECT_TRUE(told.contains(QStringLiteral("|没有可勾选的照片"))) << told.join(';').toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("已勾选所有照片|")));
    // The listener holds a reference to the local refreshes, so it has to be taken off before that
    // goes out of scope.
    bus().off(listener);
}

TEST_F(DrawerSeededTest, ScreenshotsAtStatusesOneThreeAndSix)
{
    // Titles and file names are paired by index.
    const char *titles[] = {"张先生", "陈同学", "周小姐"};
    const char *names[] = {"drawer_status1", "drawer_status3", "drawer_status6"};
    for (int i = 0; i < 3; ++i) {
        ProjectPage *page = openPage(seeded(titles[i]));
        // A second drawer on the page's own controller, drawn outside the page at the size the
        // tabs give it.
        std::unique_ptr<QWidget> frame(drawerFrame(page->controller()));
        frame->show();
        settle(400);
        savePng(frame.get(), QString::fromLatin1(names[i]));
        // Deleted before the page is closed, because its drawer still points to the page's
        // controller.
        frame.reset();
        closePage();
    }
}

// The title bar's refresh says "已刷新" only when the project and its
// pickers were read; a failed read shows its error bar instead and keeps the
// pickers shown.
TEST_F(DrawerSeededTest, ARefreshThatFailsKeepsThePickersAndIsNotCalledRefreshed)
{
    ProjectPage *page = openPage(seeded("陈同学"));
    ProjectDetailController *controller = page->controller();
    ASSERT_EQ(controller->selectUsers().size(), 3);
    const struct
    {
        const char *name;
        // The path whose read is made to fail in this case.
        const char *failing; // nullptr: every read answers
    } cases[] = {
        {"the project's read fails", "/project/info"},
        {"the pickers' read fails", "/project/users"},
        {"both are read", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing in the loop takes a fault away, so the last case counts on the earlier ones
        // having been used up by their own refreshes.
        if (c.failing)
            faults().add(QString::fromLatin1(c.failing), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("读取失败")));
        // Error bars reach the fixture's list; the others the page.
        const qsizetype errorsBefore = bars.size();
        QStringList shown;
        page->titleBar()->refresh();
        // Waits until no dialog is left on top and the expected outcome has come: a new error for
        // a failing read, the refreshed bar otherwise. takeInfoBars empties its source, so each
        // poll adds to shown instead of replacing it.
        ASSERT_TRUE(waitFor([&] {
            shown += takeInfoBars();
            return !topDialog(page) && (c.failing ? bars.size() > errorsBefore : shown.contains(QStringLiteral("已刷新|")));
        })) << shown.join(QLatin1Char(',')).toStdString();
        // Collects bars told after the last poll, so a late success message beside an error would
        // still be caught.
        shown += takeInfoBars();
        EXPECT_EQ(shown.contains(QStringLiteral("已刷新|")), !c.failing) << shown.join(QLatin1Char(',')).toStdString();
        if (c.failing) {
            // value gives a default bar when the index is out of range, so a missing error fails
            // the comparison and does not crash.
            EXPECT_EQ(bars.value(errorsBefore).content, QStringLiteral("读取失败"));
        }
        // Holds for the failing reads too: the old pickers and project stay until new ones have
        // arrived.
        EXPECT_EQ(controller->selectUsers().size(), 3);
        EXPECT_EQ(controller->project().status, 3);
    }
}
} // namespace
} // namespace vantrel::standin
