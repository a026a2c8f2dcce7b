// Projects, groups, presets, tags, packs, orders and logs.
#include "fixtures.h"

#include "model/photos_pack.h"
#include "model/project.h"
#include "model/project_group.h"
#include "model/project_group_tag_event_type.h"
#include "model/project_log.h"
#include "model/project_optional.h"
#include "model/project_order.h"
#include "model/project_order_optional.h"
#include "model/project_setting.h"
#include "model/record_error.h"
#include "model/selected_project_setting_tag.h"
#include "model/user_project.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::with;
using test::without;

// Projects, groups, presets, tags, orders and logs are read from JSON, and the tests fix what a
// missing, null or wrongly typed key leads to: a default, an empty optional or a RecordError
// naming the key. A second group of rules concerns text: PhotosPack reads and writes one pack as
// fields joined by dashes, and ProjectOrder turns a comma-separated run of such packs into a list
// or a line for display. Status texts and colours are compared through tables that also hold
// values outside the known range.
TEST(Project, ReadsAFullAnswer)
{
    const Project p = Project::fromJson(test::projectJson());
    EXPECT_EQ(p.id, 1);
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.groupId, 9);
    EXPECT_EQ(p.title, "婚纱照");
    EXPECT_EQ(p.timeLimit, 1700000000000);
    EXPECT_EQ(p.lastUpdateTime, 1700000000001);
    EXPECT_EQ(p.negativeDnWay, 2);
    EXPECT_EQ(p.addServicePrice, "150.0,10-0-9900-A-12900-1-#x#");
    // The sizes are asserted before indexing, since reading past the end of a QList is undefined.
    // The second tag has no count, which must stay empty and not become 0.
    ASSERT_EQ(p.tagsNew.size(), 2);
    EXPECT_EQ(p.tagsNew[0].count, 3);
    EXPECT_FALSE(p.tagsNew[1].count.has_value());
    ASSERT_EQ(p.groupTags.size(), 1);
    EXPECT_EQ(p.groupTags[0].projectCount, 3);
    ASSERT_TRUE(p.projectGroup && p.staff);
    EXPECT_EQ(p.projectGroup->title, "毕业照");
    EXPECT_EQ(p.staff->nickname, "小李");
}

TEST(Project, DefaultsOfMissingOrNullKeys)
{
    // Runs the same checks twice, first with the keys removed and then with them set to null,
    // because both must give the same result.
    for (const bool asNull : {false, true}) {
        Json json = test::projectJson();
        for (const char *key : {"negativeDnWay", "negativeDnLimit", "statusNegative", "statusFinal", "timeLimit",
                                "projectGroup", "staff", "tagsNew", "groupTags"}) {
            if (asNull)
                json[key] = nullptr;
            else
                json.erase(key);
        }
        const Project p = Project::fromJson(json);
        // The full fixture reads as 2 here, as the test above shows, so a 1 can only be the
        // default. The two status fields fall back to 0 instead, and timeLimit stays empty because
        // no number could stand for "no limit set".
        EXPECT_EQ(p.negativeDnWay, 1);
        EXPECT_EQ(p.negativeDnLimit, 1);
        EXPECT_EQ(p.statusNegative, 0);
        EXPECT_EQ(p.statusFinal, 0);
        EXPECT_FALSE(p.timeLimit.has_value());
        EXPECT_FALSE(p.projectGroup.has_value());
        EXPECT_FALSE(p.staff.has_value());
        EXPECT_TRUE(p.tagsNew.isEmpty());
        EXPECT_TRUE(p.groupTags.isEmpty());
    }
}

TEST(Project, RequiredKeysAndKindsThatFail)
{
    struct Case
    {
        const char *key;
        Json value; // null: the key is removed
    };
    // The rows with a value break the kind expected: timeLimit is refused as a number, 3.0 is a
    // floating-point value in JSON even though it is whole, "17:00" is no integer, and staff must
    // be an object. As null marks removal, this table cannot express a key that is present but
    // null.
    const Case cases[] = {
        {"captureTimes", nullptr}, // checked although not kept
        {"photogId", nullptr},
        {"watermarkType", nullptr},
        {"timeLimit", 1700000000000},
        {"status", 3.0},
        {"lastUpdateTime", "17:00"},
        {"cover", nullptr},
        {"staff", "小李"},
    };
    for (const Case &c : cases) {
        const Json json = c.value.is_null() ? without(test::projectJson(), c.key)
                                            : with(test::projectJson(), c.key, c.value);
        try {
            Project::fromJson(json);
            ADD_FAILURE() << c.key << " accepted";
        } catch (const RecordError &error) {
            // The path must name exactly the key that was changed, so a failure caused by some
            // other part of the fixture does not count.
            EXPECT_EQ(error.keyPath(), QString::fromLatin1(c.key));
        }
    }
}

TEST(ProjectStatus, ColoursAndTexts)
{
    struct Case
    {
        std::optional<qint64> status;
        // Two colours are kept because the types disagree on status 1: Project gives 0xFF00E64B
        // and ProjectSimple 0xFF89FAB2. In the other rows both are the same.
        QRgb project, simple;
        const char *desc;
    };
    // 0, 7 and no status at all share one fallback: an empty text and white with alpha 0x33, which
    // is 51 of 255 or 20 percent.
    const Case cases[] = {
        {1, 0xFF00E64B, 0xFF89FAB2, "待发送"}, {2, 0xFF06E54C, 0xFF06E54C, "待选片"},
        {3, 0xFF51BEFF, 0xFF51BEFF, "已选片"}, {4, 0xFFD69AFF, 0xFFD69AFF, "已分片"},
        {5, 0xFF778899, 0xFF778899, "已精修"}, {6, 0xFF999999, 0xFF999999, "已交片"},
        {0, 0x33FFFFFF, 0x33FFFFFF, ""},       {7, 0x33FFFFFF, 0x33FFFFFF, ""},
        {std::nullopt, 0x33FFFFFF, 0x33FFFFFF, ""},
    };
    for (const Case &c : cases) {
        ProjectSimple simple;
        simple.status = c.status;
        ProjectOptional optional;
        optional.status = c.status;
        EXPECT_EQ(simple.statusColor().rgba(), c.simple);
        EXPECT_EQ(optional.statusDesc(), QString::fromUtf8(c.desc));
        // Project holds its status as a plain integer, so the row without a status can only be
        // tried on the two types where it is optional.
        if (c.status) {
            Project project;
            project.status = *c.status;
            EXPECT_EQ(project.statusColor().rgba(), c.project) << *c.status;
        }
    }
}

TEST(ProjectSimple, StatusIsOptionalAndRemovedDefaultsToZero)
{
    const ProjectSimple p = ProjectSimple::fromJson(
        without(without(without(test::projectSimpleJson(), "status"), "statusRemoved"), "groupId"));
    EXPECT_FALSE(p.status.has_value());
    // Of the three keys removed, only this one has a default. The other two stay empty, so an
    // absent status can be told from a status of 0.
    EXPECT_EQ(p.statusRemoved, 0);
    EXPECT_FALSE(p.groupId.has_value());
}

TEST(ProjectGroup, SharesTheProjectSettingsAndIgnoresProjectKeys)
{
    // Both replaced values would fail if they were read as integers. The read succeeds, which
    // shows a group never looks at these keys.
    const ProjectGroup g = ProjectGroup::fromJson(
        with(with(test::projectGroupJson(), "type", "not even an integer"), "draftPhotoCount", Json::array()));
    EXPECT_EQ(g.id, 9);
    EXPECT_EQ(g.projectCount, 40);
    EXPECT_EQ(g.nameCheckEnter, 1);
    EXPECT_EQ(g.cover, "https://cdn/g.png");
    EXPECT_EQ(g.tagsNew.size(), 2);

    // The two limits fall back to 1 just as in a project, but a missing cover is allowed here,
    // whereas Project refuses it.
    const ProjectGroup bare = ProjectGroup::fromJson(
        without(without(without(test::projectGroupJson(), "negativeDnWay"), "negativeDnLimit"), "cover"));
    EXPECT_EQ(bare.negativeDnWay, 1);
    EXPECT_EQ(bare.negativeDnLimit, 1);
    EXPECT_FALSE(bare.cover.has_value());

    EXPECT_THROW(ProjectGroup::fromJson(without(test::projectGroupJson(), "nameCheckEnter")), RecordError);
}

TEST(ProjectSetting, WatermarkKindsAreOptionalHere)
{
    // Removing watermarkType makes a Project fail; a preset takes it and leaves the field empty.
    const Json bare = without(without(test::projectSettingJson(), "watermarkType"), "watermarkOpacity");
    const ProjectSetting s = ProjectSetting::fromJson(bare);
    EXPECT_FALSE(s.watermarkType.has_value());
    EXPECT_FALSE(s.watermarkOpacity.has_value());
    EXPECT_EQ(s.isDefault, 1);
    EXPECT_EQ(s.timeLimitDays, 7);
    EXPECT_EQ(ProjectSetting::fromJson(test::projectSettingJson()).watermarkType, 1);
    EXPECT_THROW(ProjectSetting::fromJson(without(test::projectSettingJson(), "pwdCheck")), RecordError);
}

TEST(ProjectSettingTag, WritesCountOnlyWhenThereIsOne)
{
    EXPECT_EQ(ProjectSettingTag::fromJson(Json::parse(R"({"name": "a"})")).toJson().dump(), R"({"name":"a"})");
    // The input puts count first and the output puts name first, so the order comes from the
    // writer and not from the text read. The comparison is on the exact text, so changing the
    // order in toJson breaks it.
    EXPECT_EQ(ProjectSettingTag::fromJson(Json::parse(R"({"count": 2, "name": "a"})")).toJson().dump(),
              R"({"name":"a","count":2})");

    const ProjectSettingTag tag = ProjectSettingTag::fromJson(Json::parse(R"({"name": "a", "count": 2})"));
    // With no arguments copyWith keeps both fields; the call further down replaces both.
    const ProjectSettingTag copy = tag.copyWith();
    EXPECT_EQ(copy.name, "a");
    EXPECT_EQ(copy.count, 2);
    EXPECT_EQ(tag.copyWith(QStringLiteral("b"), 5).toJson().dump(), R"({"name":"b","count":5})");

    const SelectedProjectSettingTag selected(tag, 1);
    EXPECT_EQ(selected.name, "a");
    // The selected count is separate from the tag's own count, which is 2 here.
    EXPECT_EQ(selected.selectedCount, 1);
}

TEST(ProjectGroupTag, UseTimeOfAnyFormNeverFails)
{
    // Text, an integer, an object and a fraction must all leave the tag readable, and so must a
    // missing key. The other keys remain strict, as the photogId check at the end shows.
    for (const Json &useTime : {Json("not a number"), Json(1700000000000), Json::object(), Json(2.5)}) {
        const ProjectGroupTag tag = ProjectGroupTag::fromJson(with(test::projectGroupTagJson(), "useTime", useTime));
        EXPECT_EQ(tag.title, "2024");
    }
    EXPECT_EQ(ProjectGroupTag::fromJson(without(test::projectGroupTagJson(), "useTime")).orderNum, 1);
    EXPECT_THROW(ProjectGroupTag::fromJson(without(test::projectGroupTagJson(), "photogId")), RecordError);
}

TEST(ProjectGroupTagEventType, TextFormIsTheQualifiedName)
{
    // The text includes the type name and a dot, so returning the bare enumerator name would not
    // match.
    EXPECT_EQ(toString(ProjectGroupTagEventType::created), "ProjectGroupTagEventType.created");
    EXPECT_EQ(toString(ProjectGroupTagEventType::createAndMaped), "ProjectGroupTagEventType.createAndMaped");
    EXPECT_EQ(toString(ProjectGroupTagEventType::mapUpdated), "ProjectGroupTagEventType.mapUpdated");
}

TEST(PhotosPack, ReadsTheShortAndTheFullForm)
{
    struct Case
    {
        const char *text;
        const char *title;
        qint64 count, price, linePrice, isRecommend;
        QStringList services;
    };
    // The first two numbers add up to the count, and the third is the price. In "5-1-5000" that
    // gives 5 + 1 = 6 photos, and the title is built from the two numbers. The longer form adds
    // title, line price, recommended flag and services between # signs, so "#x#y#" gives x and y
    // while "##" or a single "#" gives none. Fields left off the end read as 0 or empty, and
    // anything after the services is ignored.
    const Case cases[] = {
        {"5-1-5000", "买5赠1", 6, 5000, 0, 0, {}},
        {"10-0-9900-A-12900-1-##", "A", 10, 9900, 12900, 1, {}},
        {"10-0-9900-A-12900-1-#x#y#", "A", 10, 9900, 12900, 1, {"x", "y"}},
        {"10-0-9900-精修十张-0-0-#x#-extra", "精修十张", 10, 9900, 0, 0, {"x"}},
        {"3-0-100-B", "B", 3, 100, 0, 0, {}},
        {"3-0-100-B-50", "B", 3, 100, 50, 0, {}},
        {"3-0-100-B-50-1-#", "B", 3, 100, 50, 1, {}},
    };
    for (const Case &c : cases) {
        const PhotosPack pack = PhotosPack::fromStr(QString::fromUtf8(c.text));
        EXPECT_EQ(pack.title, QString::fromUtf8(c.title)) << c.text;
        EXPECT_EQ(pack.count, c.count) << c.text;
        EXPECT_EQ(pack.price, c.price) << c.text;
        EXPECT_EQ(pack.linePrice, c.linePrice) << c.text;
        EXPECT_EQ(pack.isRecommend, c.isRecommend) << c.text;
        EXPECT_EQ(pack.services, c.services) << c.text;
    }
}

TEST(PhotosPack, MalformedTextsFail)
{
    // Three integers are the least a pack needs; an empty, fractional or non-numeric field fails,
    // also in the later positions. In the last text each number fits in 64 bits, but the sum
    // 9223372036854775807 + 1 does not, and it must fail instead of wrapping to a negative count.
    for (const char *text : {"", "5-1", "x-1-5000", "5-1-", "5-1-50.5", "5-1-5000-A-x", "5-1-5000-A-0-yes",
                             "9223372036854775807-1-0"}) {
        EXPECT_THROW(PhotosPack::fromStr(QString::fromUtf8(text)), RecordError) << text;
    }
}

TEST(PhotosPack, FullFormReadsBackAsTheSamePack)
{
    PhotosPack pack;
    pack.title = QStringLiteral("精修十张");
    pack.count = 10;
    pack.price = 9900;
    // The whole count goes into the first number with 0 as the second, so reading adds them up to
    // 10 again.
    EXPECT_EQ(pack.toStr(), "10-0-9900-精修十张-0-0-##");

    pack.services = {QStringLiteral("相册"), QStringLiteral("摆台")};
    pack.linePrice = 12900;
    pack.isRecommend = 1;
    const PhotosPack back = PhotosPack::fromStr(pack.toStr());
    EXPECT_EQ(back.toStr(), pack.toStr());
    // Services and count are compared directly as well, because a field that toStr left out would
    // be missing from both texts and they would still be equal.
    EXPECT_EQ(back.services, pack.services);
    EXPECT_EQ(back.count, 10);
}

TEST(ProjectOrder, ReadsTextTimesAndTypes)
{
    const ProjectOrder o = ProjectOrder::fromJson(test::projectOrderJson());
    EXPECT_EQ(o.id, "420000123");
    // The time and the type are integers in the record but must be texts in the JSON; the loop
    // below shows that a plain number is refused.
    EXPECT_EQ(o.payTime, 1700000000000);
    EXPECT_EQ(o.type, 1);
    EXPECT_EQ(o.project.title, "婚纱照");
    ASSERT_EQ(o.packs().size(), 1);
    EXPECT_EQ(o.packs()[0].title, "买5赠1");

    for (const char *key : {"payTime", "type"})
        EXPECT_THROW(ProjectOrder::fromJson(with(test::projectOrderJson(), key, 1)), RecordError) << key;
    EXPECT_THROW(ProjectOrder::fromJson(without(test::projectOrderJson(), "project")), RecordError);
    EXPECT_THROW(ProjectOrder::fromJson(without(test::projectOrderJson(), "payChannel")), RecordError);
    EXPECT_THROW(ProjectOrder::fromJson(with(test::projectOrderJson(), "withdrawTime", 1)), RecordError);
    // Null is accepted where a number is not, so an order without a withdrawal can still be read.
    EXPECT_NO_THROW(ProjectOrder::fromJson(with(test::projectOrderJson(), "withdrawTime", nullptr)));
    EXPECT_NO_THROW(ProjectOrder::fromJson(without(test::projectOrderJson(), "staff")));
}

TEST(ProjectOrder, AddOnLine)
{
    struct Case
    {
        std::optional<QString> text;
        const char *line;
    };
    // Prices are stored in hundredths of the amount shown, and trailing zeros are dropped: 5000
    // becomes 50, 1990 becomes 19.9, 5005 becomes 50.05 and 1 becomes 0.01. Several packs are
    // joined with a full-width comma.
    const Case cases[] = {
        {std::nullopt, "无"},
        {QStringLiteral("5-1-5000"), "买5赠1（￥50）"},
        {QStringLiteral("5-1-1990"), "买5赠1（￥19.9）"},
        {QStringLiteral("5-1-5005,10-0-1-A-0-0-##"), "买5赠1（￥50.05），A（￥0.01）"},
        {QStringLiteral("2-0-0"), "买2赠0（￥0）"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectOrder::getAddService(c.text), QString::fromUtf8(c.line)) << c.line;

    // No text means no packs, but an empty text counts as one malformed pack and fails. An empty
    // piece between two commas fails the whole list in the same way and is not skipped.
    EXPECT_TRUE(ProjectOrder::getPacks(std::nullopt).isEmpty());
    EXPECT_THROW(ProjectOrder::getPacks(QStringLiteral("5-1-5000,,1-0-1")), RecordError);
    EXPECT_THROW(ProjectOrder::getAddService(QStringLiteral("")), RecordError);
}

TEST(ProjectOrderOptional, ReadsTheExportRow)
{
    const ProjectOrderOptional o = ProjectOrderOptional::fromJson(
        Json::parse(R"({"id": "42", "projectId": 1, "status": 0, "addServicePrice": "5-1-5000"})"));
    EXPECT_EQ(o.id, "42");
    EXPECT_FALSE(o.amount.has_value());
    // The id has to be a text, so the same digits as a JSON number are refused.
    EXPECT_THROW(ProjectOrderOptional::fromJson(Json::parse(R"({"id": 42, "projectId": 1})")), RecordError);
}

TEST(ProjectLogAndPickers, ReadTheirNestedRecords)
{
    const ProjectLog log = ProjectLog::fromJson(test::projectLogJson());
    EXPECT_EQ(log.createTime, 1700000000000);
    ASSERT_TRUE(log.staff.has_value());
    EXPECT_EQ(log.staff->id, 7);

    const UserProject picker =
        UserProject::fromJson(with(Json::parse(R"({"isChief": 1})"), "user", test::userJson()));
    EXPECT_EQ(picker.isChief, 1);
    EXPECT_FALSE(picker.alias.has_value());
    EXPECT_EQ(picker.user.nickname, "小王");
    // Only the alias may be missing from a picker; without the nested user the record cannot be
    // read.
    EXPECT_THROW(UserProject::fromJson(Json::parse(R"({"isChief": 1})")), RecordError);

    const ProjectOptional member = ProjectOptional::fromJson(Json::parse(R"({"id": 2, "title": "A"})"));
    EXPECT_FALSE(member.draftPhotoCount.has_value());
    EXPECT_EQ(member.statusDesc(), "");
}

} // namespace
} // namespace vantrel
