/*
 * Checks the team rules as plain functions on members and permissions built in memory, with no
 * page or server. Most tests walk a table of inputs and expected results, where an empty refusal
 * or member 0 means none. The tables also fix which rule wins when several apply, so a change of
 * order in the rules shows up here.
 */
#include "controller/role/team_rules.h"
#include "page/role/staff_info_dialog.h"
#include "utils/common_util.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Leaves the calling code unset, which the check of the default prefix relies on. The name is read
// as UTF-8 because the tables hold Chinese names.
Staff rulesMember(qint64 id, const char *mobile, const char *name)
{
    Staff s;
    s.id = id;
    s.mobileNum = QString::fromLatin1(mobile);
    s.nickname = QString::fromUtf8(name);
    return s;
}

Permission rulesPermission(qint64 id, std::optional<QString> group)
{
    Permission p;
    p.id = id;
    p.groupTitle = std::move(group);
    p.title = QStringLiteral("p%1").arg(id);
    return p;
}

TEST(TeamRules, StarMobileMasksByLength)
{
    // Eleven characters keep the first three and last four. Other lengths from four up lose their
    // first four, so 61234567 becomes ****4567, and anything shorter is shown unchanged.
    const QList<std::pair<QString, QString>> cases = {
        {"13812345678", "138****5678"}, {"61234567", "****4567"}, {"662345678901", "****45678901"},
        {"1234", "****"},               {"123", "123"},           {"", ""},
    };
    for (const auto &[mobile, shown] : cases)
        EXPECT_EQ(CommonUtil::formatStarMobile(mobile), shown) << mobile.toStdString();
}

TEST(TeamRules, SuggestionsMatchTheTrimmedTextIgnoringCase)
{
    const QList<Staff> members = {rulesMember(1, "13812345678", "Amy"), rulesMember(2, "13900000001", "林晓"),
                                  rulesMember(3, "61234567", "amanda")};
    struct Case
    {
        const char *typed;
        QList<qint64> ids;
    };
    // The search runs on the text as shown, with masked number and bracketed name. So "5678" finds
    // Amy through 138****5678 but not amanda, whose number shows as ****4567, and a blank box
    // lists everybody.
    const QList<Case> cases = {
        {"", {1, 2, 3}},       {"  ", {1, 2, 3}},   {"am", {1, 3}},      {" AM ", {1, 3}}, {"林", {2}},
        {"138****", {1}},      {"5678", {1}},       {"13812345678", {}}, // the full number is masked
        {"（林晓）", {2}},       {"bob", {}},
    };
    for (const Case &c : cases) {
        QList<qint64> ids;
        for (const Staff &s : TeamRules::matchSuggestions(members, QString::fromUtf8(c.typed)))
            ids << s.id;
        EXPECT_EQ(ids, c.ids) << c.typed;
    }
    EXPECT_EQ(TeamRules::suggestionText(members[1]), QStringLiteral("139****0001（林晓）"));
}

TEST(TeamRules, AssignmentSubmitDecides)
{
    const Staff amy = rulesMember(1, "13812345678", "Amy");
    const Staff lin = rulesMember(2, "13900000001", "林晓");
    const QList<Staff> members = {amy, lin};
    using Step = AssignChoice::Step;
    struct Case
    {
        const char *what;
        QString typed;
        std::optional<Staff> chosen;
        Step step;
        qint64 member;
    };
    // A choice counts only while the box still shows its text; otherwise the typed number decides.
    // Unlike the suggestion search, this does not trim, so a leading blank makes a member's own
    // number invalid.
    const QList<Case> cases = {
        {"chosen suggestion", TeamRules::suggestionText(amy), amy, Step::add, 1},
        {"exact number", "13900000001", std::nullopt, Step::add, 2},
        // The choice is dropped once the box shows another member's number.
        {"chosen, then another number typed", "13900000001", amy, Step::add, 2},
        {"mainland number of no member", "13700001234", std::nullopt, Step::offerCreation, 0},
        {"chosen, then a new number typed", "13700001234", amy, Step::offerCreation, 0},
        {"not a mainland number", "61234567", std::nullopt, Step::invalidNumber, 0},
        {"empty", "", std::nullopt, Step::invalidNumber, 0},
        {"number with blanks", " 13900000001", std::nullopt, Step::invalidNumber, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const AssignChoice choice = TeamRules::decideAssign(members, c.typed, c.chosen);
        EXPECT_EQ(choice.step, c.step);
        // Reads an absent member as 0, so the rows that add nobody also prove that no member is
        // handed back.
        EXPECT_EQ(choice.member ? choice.member->id : 0, c.member);
    }
}

TEST(TeamRules, MemberChecksByCallingCode)
{
    struct Case
    {
        const char *prefix;
        const char *mobile;
        const char *name;
        int roles;
        const char *refusal;
    };
    // The order is number, name, roles: the last row breaks all three rules and gets only the
    // message about the number. The name is judged without its outer blanks, so three spaces count
    // as empty while " 林晓 " passes.
    const QList<Case> cases = {
        {"86", "13812345678", "林晓", 1, ""},
        {"86", "1381234567", "林晓", 1, "无效的手机号码"},
        {"86", "", "林晓", 1, "无效的手机号码"},
        {"852", "", "林晓", 1, ""}, // other codes are left to the backend
        {"852", "123", "林晓", 1, ""},
        {"853", "662345678901", "林晓", 1, ""},
        {"86", "13812345678", "   ", 1, "请填写成员姓名"},
        {"86", "13812345678", " 林晓 ", 1, ""},
        {"86", "13812345678", "林晓", 0, "请为成员分配至少1个角色"},
        {"86", "12345", "", 0, "无效的手机号码"}, // the number is checked first
    };
    for (const Case &c : cases)
        EXPECT_EQ(TeamRules::checkMember(QString::fromLatin1(c.prefix), QString::fromLatin1(c.mobile),
                                         QString::fromUtf8(c.name), c.roles),
                  QString::fromUtf8(c.refusal))
            << c.prefix << " " << c.mobile << " " << c.name;

    Staff member = rulesMember(1, "61234567", "陈嘉欣");
    EXPECT_EQ(TeamRules::editPrefix(member), "86"); // absent: the default, not the account's
    member.mobileNumPrefix = QStringLiteral("852");
    EXPECT_EQ(TeamRules::editPrefix(member), "852");
}

TEST(TeamRules, TreeGroupsByFirstAppearanceAndSelectsInTreeOrder)
{
    // The groups are interleaved and the ids unsorted on purpose, so sorting by id or by title
    // would give a different result from first appearance. The permission without a group ends up
    // under "其他".
    const QList<Permission> catalogue = {rulesPermission(1, "在线选片"), rulesPermission(9, "团队管理"),
                                         rulesPermission(2, "在线选片"), rulesPermission(5, std::nullopt),
                                         rulesPermission(3, "团队管理")};
    const QList<PermissionGroup> groups = TeamRules::groupPermissions(catalogue);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].title, "在线选片");
    EXPECT_EQ(groups[1].title, "团队管理");
    EXPECT_EQ(groups[2].title, "其他");
    QList<qint64> ids;
    for (const PermissionGroup &g : groups)
        for (const Permission &p : g.permissions)
            ids << p.id;
    // Tree order goes group by group, so 2 comes before 9 although the catalogue lists it later.
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 9, 3, 5}));
    // Ticked in any order, listed in tree order; unknown ids are dropped.
    EXPECT_EQ(TeamRules::joinIds(TeamRules::selectionInTreeOrder(groups, {3, 9, 1, 77})), "1,9,3");
    // Permission 40 is held but not in the catalogue, so it has no place in the tree and is left
    // out.
    EXPECT_EQ(TeamRules::heldInCatalogue(groups, {rulesPermission(2, {}), rulesPermission(40, {})}),
              (QSet<qint64>{2}));
}

TEST(TeamRules, AvatarKeyKeepsTheExtensionAsWritten)
{
    // The key joins the member id, the second number and the file's extension, whose capitals are
    // kept.
    EXPECT_EQ(StaffInfoDialog::avatarKey(20001, 1765843200123, "/tmp/me.PNG"),
              "image/avatar/staff/20001-1765843200123.PNG");
    // The dot in the folder name a.b must not be taken for the start of the extension.
    EXPECT_EQ(StaffInfoDialog::avatarKey(7, 1, "/tmp/a.b/face.jpeg"), "image/avatar/staff/7-1.jpeg");
    // The limit itself is already too large: 1023999 passes and 1024000 does not.
    EXPECT_FALSE(StaffInfoDialog::tooLarge(1023999));
    EXPECT_TRUE(StaffInfoDialog::tooLarge(1024000));
}

} // namespace
} // namespace vantrel
