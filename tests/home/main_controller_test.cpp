// Which navigation entries and permissions the signed-in account gets.
#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "platform/app_settings.h"
#include "platform/registry.h"
#include "support/service_fixture.h"

#include "demo_data.h"
#include "fault.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// The order is part of the expectation: the shorter lists below keep the same relative order.
const QStringList kAllLabels = {"工作台", "在线选片", "标准选片", "极速选片", "团体选片", "橱窗管理",
                                "橱窗装修", "套系管理", "作品管理", "我的收入", "档期管理", "预约管理",
                                "团队管理", "权限管理", "客资管理", "容量管理", "回收站", "使用教程"};
// The entries a staff member gets without any permission, and what remains when the permission
// read fails.
const QStringList kAlwaysLabels = {"工作台", "容量管理", "使用教程"};

Permission permission(const char *group, const char *code)
{
    // With a null group the title keeps its default value, which stands for a key that belongs to
    // no group.
    Permission p;
    if (group)
        p.groupTitle = QString::fromUtf8(group);
    p.code = QString::fromUtf8(code);
    return p;
}

struct LabelRow
{
    const char *name;
    QList<Permission> permissions;
    // What groupTitlesOf must return for the permissions; labels is what labelsFor must make of
    // them together with those groups.
    QStringList groups;
    QStringList labels;
};

TEST(MenuLabels, FollowTheStaffMembersGroupsAndKeys)
{
    // An entry can need its group, a key or both. viewWallet under 档期管理 adds nothing: the group
    // for 我的收入 is absent, and the schedule group lacks its own view key. The showcase group brings
    // its 橱窗管理 entry even without a view key. In the last row 预约管理 occurs twice but is listed
    // once, and the labels keep menu order although the groups do not.
    const QList<LabelRow> rows = {
        {"nothing", {}, {}, kAlwaysLabels},
        {"projects and customers",
         {permission("在线选片", "viewProjects"), permission("客资管理", "viewCustomer")},
         {"在线选片", "客资管理"},
         {"工作台", "在线选片", "标准选片", "极速选片", "团体选片", "客资管理", "容量管理", "回收站", "使用教程"}},
        {"showcase group without a view key",
         {permission("橱窗管理", "manageCombo")},
         {"橱窗管理"},
         {"工作台", "橱窗管理", "容量管理", "使用教程"}},
        {"wallet key outside its group",
         {permission("档期管理", "viewWallet")},
         {"档期管理"},
         kAlwaysLabels},
        {"a key without a group adds no group",
         {permission(nullptr, "viewSchedule"), permission("团队管理", "viewRole")},
         {"团队管理"},
         {"工作台", "团队管理", "权限管理", "容量管理", "使用教程"}},
        {"groups in the order they first occur",
         {permission("预约管理", "viewReservation"), permission("档期管理", "viewSchedule"),
          permission("预约管理", "exportExcel")},
         {"预约管理", "档期管理"},
         {"工作台", "档期管理", "预约管理", "容量管理", "使用教程"}},
    };
    for (const LabelRow &row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList groups = MainController::groupTitlesOf(row.permissions);
        EXPECT_EQ(groups, row.groups);
        // Takes the groups just computed and not the expected ones, so the two functions are
        // tested as a chain.
        EXPECT_EQ(MainController::labelsFor(row.permissions, groups), row.labels);
    }
    EXPECT_EQ(MainController::allMenuLabels(), kAllLabels);
}

class MainControllerTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        ASSERT_TRUE(AppSettings::shared().setWsUrl(webSocketUrl().toString()));
        main = std::make_unique<MainController>();
    }

    void TearDown() override
    {
        // Controllers that a test put into the registry go first, while main and the base fixture
        // are still there.
        Registry::shared().removeAll();
        main.reset();
        ServiceFixture::TearDown();
    }

    // Runs setPermissions and waits for it.
    void setPermissions()
    {
        // The read for a staff member is asynchronous, so the flag is polled until the callback
        // has run. Tests can then check the lists directly.
        bool done = false;
        main->setPermissions(context(), [&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }

    // A staff member of the demo studio whose one role holds the keys.
    DemoSession staffWith(const QStringList &codes)
    {
        AccountStore &accounts = standIn().accounts();
        // The role must exist before the staff member who is given its id. A failure is reported
        // by EXPECT and the helper continues with id 0, because it has to return a session.
        const auto role = accounts.addRole(DemoData::studioId, QStringLiteral("测试角色"), codes);
        EXPECT_TRUE(role.has_value());
        const auto sid = accounts.addStaff(DemoData::studioId, QStringLiteral("86"), QStringLiteral("13700000001"),
                                           QStringLiteral("测试员工"), {role.value_or(0)});
        EXPECT_TRUE(sid.has_value());
        return openSession(DemoData::studioId, sid.value_or(0));
    }

    std::unique_ptr<MainController> main;
};

TEST_F(MainControllerTest, MainAccountSeesEverything)
{
    signInAsMain();
    setPermissions();
    EXPECT_EQ(main->menuLabels(), kAllLabels);
    // The main account's groups have an order of their own: 我的收入 stands before 橱窗管理 here but after
    // it in the menu.
    EXPECT_EQ(main->groupTitles(), QStringList({"工作台", "在线选片", "我的收入", "橱窗管理", "档期管理", "预约管理",
                                                "团队管理", "客资管理"}));
    EXPECT_TRUE(main->hasPermission(PermissionKeys::managePlan));
    EXPECT_TRUE(main->showMenu(QStringLiteral("我的收入")));
    // The main account's lists need no read.
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/login/permissions")).isEmpty());
}

TEST_F(MainControllerTest, StaffMemberGetsTheRolesKeys)
{
    signIn(staffWith({QStringLiteral("viewProjects"), QStringLiteral("viewCustomer")}));
    setPermissions();
    EXPECT_EQ(main->menuLabels(), QStringList({"工作台", "在线选片", "标准选片", "极速选片", "团体选片", "客资管理",
                                               "容量管理", "回收站", "使用教程"}));
    EXPECT_EQ(main->groupTitles(), QStringList({"在线选片", "客资管理"}));
    EXPECT_TRUE(main->hasPermission(PermissionKeys::viewCustomer));
    // Keys are matched one by one: holding viewProjects does not bring manageProject along.
    EXPECT_FALSE(main->hasPermission(PermissionKeys::manageProject));
    EXPECT_TRUE(main->showMenu(QStringLiteral("在线选片")));
    EXPECT_FALSE(main->showMenu(QStringLiteral("我的收入")));
}

TEST_F(MainControllerTest, FailedReadLeavesOnlyTheEntriesWithoutPermission)
{
    signIn(staffWith({QStringLiteral("viewProjects")}));
    setPermissions();
    // The key has to be present first, otherwise the failed read below could not show that it
    // takes away what an earlier read gave.
    ASSERT_TRUE(main->hasPermission(PermissionKeys::viewProjects));

    // Added after the good read, so only the second one meets the 503.
    faults().add(QStringLiteral("/login/permissions"), Fault::httpStatus(503), 2);
    setPermissions();
    // A failed read still calls done, and it replaces the old lists instead of keeping them.
    EXPECT_EQ(main->menuLabels(), kAlwaysLabels);
    EXPECT_TRUE(main->groupTitles().isEmpty());
    EXPECT_FALSE(main->hasPermission(PermissionKeys::viewProjects));
}

TEST_F(MainControllerTest, WithoutAccountNothingIsAllowed)
{
    signInAsMain();
    setPermissions();
    signOut();
    // The lists stay until the next read; the test already says no.
    EXPECT_FALSE(main->hasPermission(PermissionKeys::viewProjects));
    // Even the dashboard entry, which needs no permission, is refused without an account.
    EXPECT_FALSE(main->showMenu(QStringLiteral("工作台")));
    setPermissions();
    // Unlike a failed read, which leaves the three free entries, a read without an account empties
    // the list completely.
    EXPECT_TRUE(main->menuLabels().isEmpty());
    EXPECT_TRUE(main->groupTitles().isEmpty());
}

TEST_F(MainControllerTest, RoleChangeSelectsTheDashboard)
{
    signIn(staffWith({QStringLiteral("viewWallet")}));
    QWidget page;
    // Starts at index 3 so that the change to 0 can be seen. The controller is put into the
    // registry because main is never handed a pointer to it.
    auto *home = Registry::shared().put(std::make_unique<HomeController>(&page, 3));
    ASSERT_NE(home, nullptr);
    int changes = 0;
    QObject::connect(main.get(), &MainController::changed, context(), [&] { ++changes; });
    setPermissions();
    EXPECT_EQ(home->index(), 0);
    // One read announces itself once, although labels, groups and the selected entry all change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(main->menuLabels(), QStringList({"工作台", "我的收入", "容量管理", "使用教程"}));
}

TEST_F(MainControllerTest, DoneNeverRunsAfterItsContextWent)
{
    signIn(staffWith({QStringLiteral("viewProjects")}));
    auto gone = std::make_unique<QObject>();
    bool ran = false;
    main->setPermissions(gone.get(), [&] { ran = true; });
    // No event loop runs between the call and this line, so the context is gone before the answer
    // can be delivered.
    gone.reset();
    // This second read waits for its own answer and so keeps the event loop running, giving the
    // first answer the chance to arrive and wrongly call back.
    setPermissions();
    EXPECT_FALSE(ran);
}

} // namespace
