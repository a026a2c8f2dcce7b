#include "team_fixture.h"

#include "service/write_runner.h"

#include "controller/main/permission_keys.h"
#include "controller/role/role_controller.h"
#include "controller/role/staff_writes.h"
#include "platform/registry.h"
#include "fault.h"
#include "fault_script.h"
#include "database.h"
#include "live_channel.h"
#include "model/ws_message.h"

#include <QSqlQuery>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

using Json = nlohmann::ordered_json;

// Joins ids into the comma-separated text posted as "permissionIds": {3, 7} becomes "3,7", and an
// empty list becomes an empty string.
QString teamIds(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// Gives the cases below a caller with limited keys, a snapshot of the team, and a runner that
// plays one table of writes for two callers.
class TeamStandInTest : public TeamFixture
{
protected:
    // The 店长 of the seed: "viewRole" and "manageStaff", no wallet key.
    DemoSession manager() { return memberSession(QStringLiteral("13900000003")); }

    // A snapshot of what the escalations must leave alone.
    QString teamState()
    {
        // Each row is tagged with its source, so a role's permission cannot be mistaken for a
        // member's role with the same numbers. Roles enter only as a count, and members as id,
        // number and nickname; a write that touches another column needs that column added here to
        // be noticed.
        QStringList rows;
        // The ORDER BY spans the whole union: without it the same rows could come back in another
        // order, and two equal states would compare as different.
        QSqlQuery q = standIn().database().exec(QStringLiteral(
            "SELECT 'r', rid, pid FROM role_permissions UNION ALL SELECT 's', sid, rid FROM staff_roles"
            " UNION ALL SELECT 'm', id, mobile_num || nickname FROM staff UNION ALL SELECT 'n', COUNT(*), 0 FROM roles"
            " ORDER BY 1, 2, 3"));
        while (q.next())
            rows << q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
        return rows.join(QLatin1Char('|'));
    }

    // One request, used unchanged in both passes. `what` is the label shown when an expectation
    // fails for this entry; it is a bare pointer, so give it a string literal.
    struct TeamWrite
    {
        const char *what;
        const char *path;
        FormItems form;
    };
    // Each write is refused to `caller` (with `message` when one is given)
    // and leaves the team as it was; the main account's is then accepted.
    void expectRefusedThenAcceptedFromMain(const QList<TeamWrite> &writes, const DemoSession &caller,
                                          const QString &message = {})
    {
        // All refusals run first, against data no entry has altered. Mixing in the accepted writes
        // would let an earlier entry change the roles and members a later refusal depends on.
        for (const TeamWrite &w : writes) {
            SCOPED_TRACE(w.what);
            // Taken anew for each entry, so a write that slips through is blamed on its own entry
            // and not on those after it.
            const QString before = teamState();
            const HttpAnswer refused = postForm(QString::fromLatin1(w.path), w.form, &caller);
            EXPECT_NE(refused.code(), "0000");
            if (!message.isEmpty()) {
                EXPECT_EQ(QString::fromStdString(refused.json()["message"].get<std::string>()), message);
            }
            EXPECT_EQ(teamState(), before);
        }
        // The same forms from another caller. Acceptance here shows that the refusal above came
        // from who asked, not from a wrong path or a malformed form. The writes add up in list
        // order, so each entry must still be valid after those before it.
        for (const TeamWrite &w : writes) {
            SCOPED_TRACE(std::string("main account: ") + w.what);
            EXPECT_EQ(postForm(QString::fromLatin1(w.path), w.form, &mainSession()).code(), "0000");
        }
    }
};

TEST_F(TeamStandInTest, CatalogueHoldsExactlyTheDeclaredKeysInNavigationGroups)
{
    const HttpAnswer answer = get(QStringLiteral("/permission/list"), &mainSession());
    ASSERT_EQ(answer.code(), "0000");
    QStringList codes;
    QSet<QString> groups;
    // Kept in a named variable because a range-for directly over json()["data"] may not keep a
    // temporary document alive while its elements are read (before C++23).
    const Json body = answer.json();
    for (const Json &p : body["data"]) {
        codes << QString::fromStdString(p["code"].get<std::string>());
        groups << QString::fromStdString(p["groupTitle"].get<std::string>());
    }
    using K = PermissionKeys;
    // Listed by hand: a key added to the catalogue must be added here too, or the comparison below
    // fails.
    const QStringList declared = {K::viewProjects.toString(),    K::viewProject.toString(),   K::manageProject.toString(),
                                  K::manageDraft.toString(),     K::manageFinal.toString(),   K::filterPhoto.toString(),
                                  K::submitStatus.toString(),    K::viewShowcase.toString(),  K::viewCombo.toString(),
                                  K::manageCombo.toString(),     K::viewPortfolio.toString(), K::managePortfolio.toString(),
                                  K::viewWallet.toString(),      K::manageWallet.toString(),  K::viewSchedule.toString(),
                                  K::managePlan.toString(),      K::exportExcel.toString(),   K::viewReservation.toString(),
                                  K::viewRole.toString(),        K::manageStaff.toString(),   K::viewCustomer.toString()};
    // Sorted copies make the order irrelevant, yet as lists and not sets they still fail on a key
    // served twice.
    QStringList sortedCodes = codes, sortedDeclared = declared;
    sortedCodes.sort();
    sortedDeclared.sort();
    EXPECT_EQ(sortedCodes, sortedDeclared);
    // Tested in one direction only: each group must be a navigation title, while a navigation
    // title without any keys is accepted.
    const QStringList navigation = MainController::mainGroupTitles();
    for (const QString &group : groups)
        EXPECT_TRUE(navigation.contains(group)) << group.toStdString();
}

TEST_F(TeamStandInTest, SeedHasARealisticTeam)
{
    const HttpAnswer members = get(QStringLiteral("/staff/list"), &mainSession());
    ASSERT_EQ(members.code(), "0000");
    QSet<QString> prefixes;
    // Each flag is gathered over the whole list, so one member showing the trait is enough.
    bool twelveDigits = false, picture = false, initials = false;
    const Json list = members.json();
    for (const Json &m : list["data"]) {
        prefixes << QString::fromStdString(m["mobileNumPrefix"].get<std::string>());
        // size() counts bytes, which for digits is the number of characters.
        twelveDigits = twelveDigits || m["mobileNum"].get<std::string>().size() == 12;
        // An empty avatar sets `initials`, any other sets `picture`: the conditional yields the
        // chosen flag itself, and the assignment goes to that.
        const std::string avatar = m["avatar"].get<std::string>();
        (avatar.empty() ? initials : picture) = true;
        if (!avatar.empty()) {
            EXPECT_EQ(avatar.rfind("http://", 0), 0u) << avatar;
        }
    }
    EXPECT_GE(list["data"].size(), 25u);
    EXPECT_EQ(prefixes, (QSet<QString>{"86", "852", "853", "886"}));
    EXPECT_TRUE(twelveDigits);
    EXPECT_TRUE(picture && initials);
    // Read without a session, unlike the lists above.
    EXPECT_EQ(get(QStringLiteral("/login/prefix/list")).json()["data"].size(), 6u);

    // The refusal case below rests on this mix: manageStaff lets the 店长 try team writes, and the
    // lack of wallet keys is what gets them refused.
    const QStringList managerKeys = keysOf(memberId(QStringLiteral("13900000003")));
    EXPECT_TRUE(managerKeys.contains("viewRole") && managerKeys.contains("manageStaff"));
    EXPECT_FALSE(managerKeys.contains("viewWallet") || managerKeys.contains("manageWallet"));
    const Json roles = get(QStringLiteral("/role/list"), &mainSession()).json()["data"];
    bool empty = false, longDesc = false;
    // "desc" may be something other than a string, and get<std::string>() would throw on that, so
    // is_string() comes first. The length is taken after conversion to QString: 20 Chinese
    // characters count as 20 there, but as 60 bytes in the UTF-8 std::string.
    for (const Json &r : roles) {
        empty = empty || r["staffCount"] == 0;
        longDesc = longDesc || (r["desc"].is_string() && QString::fromStdString(r["desc"].get<std::string>()).size() == 20);
    }
    EXPECT_TRUE(empty && longDesc);
}

// The 店长 holds no wallet key: every way of handing one out is refused and
// changes nothing; the main account may do each of them.
TEST_F(TeamStandInTest, NoKeyIsHandedOutByOneWhoLacksIt)
{
    const qint64 own = roleId(QStringLiteral("店长"));
    const qint64 finance = roleId(QStringLiteral("财务"));
    const qint64 wallet = permissionId(QStringLiteral("manageWallet"));
    const qint64 financeMember = memberId(QStringLiteral("13900000005"));
    const qint64 service = memberId(QStringLiteral("13900000004"));
    // All the role's present keys plus the wallet key, so the attempt differs from the present
    // state by that one key and takes none away.
    const QString ownPlusWallet = teamIds(permissionIdsOf(own) << wallet);
    // The entries cover widening a role, making one, and giving one to a new or existing member.
    // The edit of the finance member keeps the finance role and changes the number: sending back a
    // role the caller could not grant is refused as well.
    const QList<TeamWrite> cases = {
        {"own role gains manageWallet", "/role/update",
         {{"rid", QString::number(own)}, {"title", "店长"}, {"permissionIds", ownPlusWallet}}},
        {"new role with manageWallet", "/role/create", {{"title", "收银"}, {"permissionIds", QString::number(wallet)}}},
        {"finance role given to a member", "/staff/role/add",
         {{"rid", QString::number(finance)}, {"sid", QString::number(service)}}},
        {"new member with the finance role", "/staff/create",
         {{"mobileNum", "13912345678"}, {"name", "新人"}, {"roleIds", QString::number(finance)}}},
        {"edit of a member holding manageWallet", "/staff/update",
         {{"sid", QString::number(financeMember)}, {"mobileNum", "13912345679"}, {"name", "钱雨桐"},
          {"roleIds", QString::number(finance)}}},
        {"member edited into the finance role", "/staff/update",
         {{"sid", QString::number(service)}, {"mobileNum", "13900000004"}, {"name", "赵子涵"},
          {"roleIds", QString::number(finance)}}},
    };
    const DemoSession shop = manager();
    // The expected message pins the reason, so a refusal for some other cause fails. After this
    // call the main account has really added manageWallet to 店长, so further wallet refusals for
    // this caller belong before it.
    expectRefusedThenAcceptedFromMain(cases, shop, QStringLiteral("不能分配自己没有的权限"));
    // Keys the caller holds may be handed out.
    EXPECT_EQ(postForm(QStringLiteral("/role/create"),
                       {{"title", "助理"}, {"permissionIds", QString::number(permissionId("viewSchedule"))}}, &shop)
                  .code(),
              "0000");
}

// Viewing roles needs "viewRole"; creating, changing and deleting them, and
// adding a member to one, need "manageStaff", which the main account holds
// with every other key.
TEST_F(TeamStandInTest, RoleWritesNeedManageStaff)
{
    const qint64 gid = mainSession().gid;
    const qint64 viewer = *standIn().accounts().addRole(gid, QStringLiteral("查看者"), {"viewRole"});
    // This member's only role carries "viewRole" alone, which makes the missing "manageStaff" the
    // one thing that separates reading from writing below.
    const DemoSession looker =
        openSession(gid, *standIn().accounts().addStaff(gid, "86", "13911112222", QStringLiteral("路人"), {viewer}));
    const qint64 photographer = roleId(QStringLiteral("摄影师"));
    // Made without members, so the main account's delete in the second pass meets an empty role.
    const qint64 unused = *standIn().accounts().addRole(gid, QStringLiteral("空角色"), {"viewRole"});
    // A role of only the caller's own key: what refuses adding a member to it
    // is the missing "manageStaff", not a key handed out.
    const qint64 listening = *standIn().accounts().addRole(gid, QStringLiteral("旁听"), {"viewRole"});
    // The only key the forms below post, and one the caller holds, so no refusal can be put down
    // to handing out a key they lack.
    const QString viewRole = QString::number(permissionId(QStringLiteral("viewRole")));
    const QList<TeamWrite> cases = {
        {"a permission taken from a role", "/role/update",
         {{"rid", QString::number(photographer)}, {"title", "摄影师"}, {"permissionIds", viewRole}}},
        {"a role of the caller's own keys", "/role/create", {{"title", "旁观"}, {"permissionIds", viewRole}}},
        {"a role without members deleted", "/role/delete", {{"rid", QString::number(unused)}}},
        {"a member added to a role", "/staff/role/add",
         {{"rid", QString::number(listening)}, {"sid", QString::number(memberId(QStringLiteral("13900000004")))}}},
    };
    // The reads must succeed first: they show that the session is valid and "viewRole" works,
    // which leaves the refused writes to be explained by the missing key.
    EXPECT_EQ(get(QStringLiteral("/role/list"), &looker).code(), "0000");
    EXPECT_EQ(get(QStringLiteral("/role/permissions?rid=%1").arg(photographer), &looker).code(), "0000");
    // No message is passed, so any code but "0000" counts as refused, together with an unchanged
    // snapshot.
    expectRefusedThenAcceptedFromMain(cases, looker);
}

// A member whose keys changed is told on their links at once; a deleted
// member's links get 98 and close; a member whose keys stayed hears nothing.
TEST_F(TeamStandInTest, ChangedMembersAreToldOnTheirLinks)
{
    const DemoSession finance = memberSession(QStringLiteral("13900000005"));
    const DemoSession other = memberSession(QStringLiteral("13900000004"));
    // The handlers connected below hold a reference to their client, so it must stay in place
    // while the socket can still signal. `received` keeps the order of arrival, which first() and
    // last() rely on.
    struct Client
    {
        QWebSocket socket;
        QStringList received;
        bool closed = false;
    };
    Client financeClient, otherClient;
    const auto connectClient = [this](Client &client, const DemoSession &s) {
        QObject::connect(&client.socket, &QWebSocket::textMessageReceived,
                         [&client](const QString &text) { client.received << text; });
        QObject::connect(&client.socket, &QWebSocket::disconnected, [&client] { client.closed = true; });
        QUrl url = webSocketUrl();
        // The link is opened in the name of one session, given by the three values in the query.
        url.setQuery(QStringLiteral("gid=%1&sid=%2&token=%3").arg(s.gid).arg(s.sid).arg(s.token));
        client.socket.open(url);
    };
    connectClient(financeClient, finance);
    connectClient(otherClient, other);
    ASSERT_TRUE(waitFor([this] { return standIn().live().linkCount() == 2; }));

    const qint64 role = roleId(QStringLiteral("财务"));
    // Everything the role had except viewWallet, so that one key is the whole change for its
    // members.
    QList<qint64> kept = permissionIdsOf(role);
    kept.removeAll(permissionId(QStringLiteral("viewWallet")));
    ASSERT_EQ(postForm(QStringLiteral("/role/update"),
                       {{"rid", QString::number(role)}, {"title", "财务"}, {"permissionIds", teamIds(kept)}},
                       &mainSession())
                  .code(),
              "0000");
    ASSERT_TRUE(waitFor([&] { return !financeClient.received.isEmpty(); }));
    const WsMessage message = WsMessage::fromJson(Json::parse(financeClient.received.first().toStdString()));
    EXPECT_EQ(message.type, 6);
    EXPECT_EQ(message.action, 1);
    // Keys are read on every call: the wallet read is refused at once.
    EXPECT_EQ(postJson(QStringLiteral("/project/order/list"), Json::object(), &finance).code(), "9992");

    ASSERT_EQ(postForm(QStringLiteral("/staff/delete"), {{"sid", QString::number(finance.sid)}}, &mainSession()).code(),
              "0000");
    ASSERT_TRUE(waitFor([&] { return financeClient.closed; }));
    // Counted only after the close, when nothing more can arrive on this link: one notice for the
    // changed keys and one for the deletion.
    ASSERT_EQ(financeClient.received.size(), 2);
    EXPECT_EQ(WsMessage::fromJson(Json::parse(financeClient.received.last().toStdString())).type, 98);
    // A deleted member gets a different code from one who merely lacks a key, who got "9992"
    // above.
    EXPECT_EQ(get(QStringLiteral("/photog/info"), &finance).code(), "0001");
    // Silence cannot be waited for, so it is judged last, once the other link has had both its
    // notices and closed.
    EXPECT_TRUE(otherClient.received.isEmpty());
    EXPECT_FALSE(otherClient.closed);
}

// Team writes whose answer was lost after the stand-in carried them out: each
// ends as carried out, settled by what the backend holds, and a second try
// makes no twin.
TEST_F(TeamStandInTest, WritesOfUnknownOutcomeAnswerByWhatTheTeamHolds)
{
    signInWith(mainSession());
    Lease<RoleController> roles = Registry::shared().leaseNew<RoleController>();
    // Waits for the first load to end in whatever way; that the list really holds roles is awaited
    // further down.
    ASSERT_TRUE(waitFor([&] { return roles.get()->state() != RoleController::ListState::firstLoad; }));
    // Gives -1 when the query yields no row, so a broken statement cannot pass for the 0 that the
    // delete checks expect.
    const auto count = [this](const QString &sql) {
        QSqlQuery q = standIn().database().exec(sql);
        return q.next() ? q.value(0).toInt() : -1;
    };
    const auto lostAfterApplying = [this](const char *path) {
        faults().add(QString::fromLatin1(path), Fault::afterApplying(Fault::closeConnection()));
    };

    // 新建角色 twice: the first found made, the second makes no twin.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        lostAfterApplying("/role/create");
        // New in each round: a value left from the first press would end the second wait at once.
        std::optional<WriteEnding> made;
        roles.get()->createRole(QStringLiteral("后期主管"), QString::number(permissionId(QStringLiteral("viewRole"))),
                                QString(), roles.get(), [&](const Written<Role> &w) { made = w.ending; });
        ASSERT_TRUE(waitFor([&] { return made.has_value(); }));
        EXPECT_EQ(*made, WriteEnding::Settled);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM roles WHERE title = '后期主管'")), 1);
    }
    EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage()));
    EXPECT_TRUE(bars.isEmpty()) << "nothing carried out is told as failed";
    const qint64 retoucher = roleId(QStringLiteral("后期主管"));
    // Any role but the new one will do, so the last match is kept; 0 stands for none found.
    // Waiting for more than one entry makes sure there is another role to pick.
    qint64 other = 0;
    ASSERT_TRUE(waitFor([&] { return roles.get()->roleList().size() > 1; }));
    for (const Role &role : roles.get()->roleList())
        if (role.id != retoucher)
            other = role.id;
    ASSERT_NE(other, 0);

    // +新增成员: made, found by its number.
    lostAfterApplying("/staff/create");
    std::optional<WriteEnding> member;
    // With no member id given, the save goes out as a creation, on the path set to lose its
    // answer.
    StaffWrites::save(std::nullopt, QStringLiteral("13612345678"), QStringLiteral("小周"), QString::number(retoucher),
                      QStringLiteral("86"), [&](const Written<Staff> &w) { member = w.ending; });
    ASSERT_TRUE(waitFor([&] { return member.has_value(); }));
    EXPECT_EQ(*member, WriteEnding::Settled);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM staff WHERE mobile_num = '13612345678'")), 1);
    const qint64 sid = memberId(QStringLiteral("13612345678"));
    ASSERT_GT(sid, 0);

    // A role given, its answer lost: the role's members hold the member.
    lostAfterApplying("/staff/role/add");
    std::optional<WriteEnding> given;
    Role role;
    // It has to be a role the member does not hold yet. The save above already gave them 后期主管, so
    // finding them among that role's members would prove nothing about this write.
    role.id = other;
    StaffWrites::addRole(sid, role, [&](const Written<NoData> &w) { given = w.ending; });
    ASSERT_TRUE(waitFor([&] { return given.has_value(); }));
    EXPECT_EQ(*given, WriteEnding::Settled);

    // A delete, its answer lost, then again: both carried out, none "失败".
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        lostAfterApplying("/staff/delete");
        std::optional<WriteEnding> removed;
        StaffWrites::remove(sid, [&](const Written<NoData> &w) { removed = w.ending; });
        ASSERT_TRUE(waitFor([&] { return removed.has_value(); }));
        // Accepts whichever ending counts as carried out, since the two presses differ: the first
        // removes the member, the second finds them already gone.
        EXPECT_TRUE(carriedOut(*removed));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM staff WHERE mobile_num = '13612345678'")), 0);
    }
    // Answered at once, "成员不存在" is the member gone: done, not failed.
    std::optional<WriteEnding> again;
    StaffWrites::remove(sid, [&](const Written<NoData> &w) { again = w.ending; });
    ASSERT_TRUE(waitFor([&] { return again.has_value(); }));
    EXPECT_EQ(*again, WriteEnding::Settled);
    // Nothing in this case clears `bars`, so this covers all its writes, from the first role to
    // the last delete.
    EXPECT_TRUE(bars.isEmpty());
}

} // namespace
} // namespace vantrel::standin
