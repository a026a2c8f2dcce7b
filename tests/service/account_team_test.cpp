#include "support/service_fixture.h"

#include "service/permission_service.h"
#include "service/role_service.h"
#include "service/service_rules.h"
#include "service/staff_service.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Ids of the demo studio: the first member and the first two roles.
constexpr qint64 kMember = 20001;
// The expected bodies spell this id out as "rid=1", so a new value here means changing those
// strings too; kDeskRole stands behind "rid=2" in the same way.
constexpr qint64 kPhotographerRole = 1;
constexpr qint64 kDeskRole = 2;

class AccountTeamTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        signInAsMain();
    }

    // The id the next member or role will get.
    qint64 nextId(const char *table)
    {
        // The table name goes in through arg() because SQL cannot bind an identifier as a
        // parameter. The guess holds while no other row is inserted first: with a highest id of 7,
        // the next insert is expected to get 8.
        return standIn().database().scalar(QStringLiteral("SELECT MAX(id) + 1 FROM %1").arg(table))->toLongLong();
    }
};

TEST_F(AccountTeamTest, EveryMethodSendsItsRequest)
{
    // Both ids are worked out before the table runs, since its create rows make the very records
    // that later rows name.
    const qint64 member = nextId("staff");
    const qint64 role = nextId("roles");
    const QByteArray m = QByteArray::number(member);
    const QByteArray r = QByteArray::number(role);
    // Row order matters: the member is created, updated and given a role before deleteStaff, and
    // the role is created before it is updated and removed.
    runContract({
        {"StaffService.getList", [](QObject *c, auto report) { StaffService().getList(c, reportStatus<QList<Staff>>(report)); },
         "GET", "/staff/list", ""},
        {"StaffService.getListByRole",
         [](QObject *c, auto report) { StaffService().getListByRole(kPhotographerRole, c, reportStatus<QList<Staff>>(report)); },
         "GET", "/staff/list/role", "rid=1"},
        {"StaffService.create (prefix 86)",
         [](QObject *c, auto report) {
             // Prefix 86 is missing from the expected body, while 852 in the next row is sent as
             // mobileNumPrefix. Form encoding turns the space into + and the comma into %2C.
             StaffService().create("13911112222", "Li Lei", "1,2", "86", c, reportWritten<Staff>(report));
         },
         "POST", "/staff/create", "mobileNum=13911112222&name=Li+Lei&roleIds=1%2C2"},
        {"StaffService.update (prefix 852)",
         [member](QObject *c, auto report) {
             StaffService().update(member, "61112222", "Li Lei", "2", "852", c, reportWritten<Staff>(report));
         },
         "POST", "/staff/update", "sid=" + m + "&mobileNum=61112222&name=Li+Lei&roleIds=2&mobileNumPrefix=852"},
        {"StaffService.addRole",
         [member](QObject *c, auto report) { StaffService().addRole(member, kPhotographerRole, c, reportWritten(report)); },
         "POST", "/staff/role/add", "rid=1&sid=" + m},
        {"RoleService.getListByStaff",
         [member](QObject *c, auto report) { RoleService().getListByStaff(member, c, reportStatus<QList<Role>>(report)); },
         "GET", "/role/list/staff", "sid=" + m},
        {"StaffService.deleteStaff",
         [member](QObject *c, auto report) { StaffService().deleteStaff(member, c, reportWritten(report)); }, "POST",
         "/staff/delete", "sid=" + m},
        {"RoleService.getList", [](QObject *c, auto report) { RoleService().getList(c, reportStatus<QList<Role>>(report)); },
         "GET", "/role/list", ""},
        {"RoleService.getPermissionList",
         [](QObject *c, auto report) { RoleService().getPermissionList(kDeskRole, c, reportStatus<QList<Permission>>(report)); },
         "GET", "/role/permissions", "rid=2"},
        {"RoleService.create (description trimmed)",
         [](QObject *c, auto report) {
             RoleService().create("Guide", "1,15", "  new  ", c, reportWritten<Role>(report));
         },
         "POST", "/role/create", "title=Guide&permissionIds=1%2C15&desc=new"},
        {"RoleService.update (blank description left out)",
         [role](QObject *c, auto report) {
             // Three spaces trim to nothing, and the expected body then has no desc key at all
             // instead of an empty one.
             RoleService().update(role, "Guide 2", "15", "   ", c, reportWritten<Role>(report));
         },
         "POST", "/role/update", "rid=" + r + "&title=Guide+2&permissionIds=15"},
        {"RoleService.remove",
         [role](QObject *c, auto report) { RoleService().remove(role, c, reportWritten(report)); }, "POST",
         "/role/delete", "rid=" + r},
        {"PermissionService.getList",
         [](QObject *c, auto report) { PermissionService().getList(c, reportStatus<QList<Permission>>(report)); }, "GET",
         "/permission/list", ""},
        {"StaffService.updateInfo (not a staff session)",
         [](QObject *c, auto report) { StaffService().updateInfo("image/avatar/me.png", c, reportWritten(report)); },
         "POST", "/staff/info/update", "avatar=image%2Favatar%2Fme.png", false},
    });
}

// What the lists and writes give back, read through the records.
TEST_F(AccountTeamTest, MembersAndRolesRoundTrip)
{
    auto created = awaitWrite<Role>([](QObject *c, auto done) {
        RoleService().create(QStringLiteral("化妆师"), "1,2", "  妆面与造型 ", c, done);
    });
    ASSERT_EQ(created.ending, WriteEnding::Done);
    // Fatal on purpose: the next line dereferences the value.
    ASSERT_TRUE(created.value);
    const Role role = *created.value;
    EXPECT_EQ(role.title, QStringLiteral("化妆师"));
    EXPECT_EQ(role.desc, QStringLiteral("妆面与造型"));
    EXPECT_EQ(role.staffCount, 0);

    auto member = awaitWrite<Staff>([&](QObject *c, auto done) {
        StaffService().create("13911113333", QStringLiteral("小李"), ServiceRules::joinIds({role.id}), "86", c, done);
    });
    ASSERT_TRUE(member.value);
    // The request named the role by id, but the record answers with the role's title.
    EXPECT_EQ(member.value->roles, QStringLiteral("化妆师"));

    auto holders = call<QList<Staff>>([&](QObject *c, auto done) { StaffService().getListByRole(role.id, c, done); });
    // Fatal, since first() must not be called on an empty list.
    ASSERT_EQ(holders.value->size(), 1);
    EXPECT_EQ(holders.value->first().mobileNum, QStringLiteral("13911113333"));

    // A role its members still hold is refused, with the bar titled as the row says.
    bars.clear();
    auto removed = awaitWrite<NoData>([&](QObject *c, auto done) { RoleService().remove(role.id, c, done); });
    EXPECT_EQ(removed.ending, WriteEnding::Refused);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0].title, QStringLiteral("删除失败："));
    EXPECT_FALSE(bars[0].content.isEmpty());

    // The same number twice is refused with the backend's message under "失败：".
    bars.clear();
    // The member made above still holds this number, as the only removal tried was the role's, and
    // that was refused.
    auto twice = awaitWrite<Staff>([&](QObject *c, auto done) {
        StaffService().create("13911113333", QStringLiteral("小李"), ServiceRules::joinIds({role.id}), "86", c, done);
    });
    EXPECT_EQ(twice.ending, WriteEnding::Refused);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0].title, QStringLiteral("失败："));
}

// The stand-in enforces the permission keys for staff: the demo member's
// role has neither "viewRole" nor "manageStaff".
TEST_F(AccountTeamTest, StaffWithoutTheKeysAreRefused)
{
    signInAsStaff();
    auto roles = call<QList<Role>>([](QObject *c, auto done) { RoleService().getList(c, done); });
    // A refused read still hands over a list, an empty one, so the value can be dereferenced.
    EXPECT_TRUE(roles.value->isEmpty());
    EXPECT_EQ(roles.status.code, QStringLiteral("9992"));
    signInAsStaff(); // the refused read signed the member out
    auto created = awaitWrite<Staff>(
        [](QObject *c, auto done) { StaffService().create("13911114444", "X", "1", "86", c, done); });
    EXPECT_EQ(created.ending, WriteEnding::Refused);
    EXPECT_EQ(created.status.code, QStringLiteral("9992"));
    // The member list of the plan editor needs no key.
    auto members = call<QList<Staff>>([](QObject *c, auto done) { StaffService().getList(c, done); });
    // Sent in the session of the refused create, without signing in again: unlike the refused
    // read, a refused write leaves the member signed in.
    EXPECT_TRUE(members.status.ok());
    // A lower bound, so that further demo members do not break the test.
    EXPECT_GE(members.value->size(), 4);
}

} // namespace
