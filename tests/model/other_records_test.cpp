// Team, visitor, merchant application and the small records.
#include "fixtures.h"

#include "model/auth_applyment.h"
#include "model/gender.h"
#include "model/lbs_location.h"
#include "model/mobile_num_prefix.h"
#include "model/my_storage_pack.h"
#include "model/notice.h"
#include "model/permission.h"
#include "model/record_error.h"
#include "model/role.h"
#include "model/user_footprint.h"
#include "model/version.h"
#include "model/ws_message.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::with;
using test::without;

// Comparing dumps also fixes the key order. The two removed keys come back as explicit nulls in
// their usual places.
TEST(User, WritesAbsentValuesAsNull)
{
    EXPECT_EQ(User::fromJson(test::userJson()).toJson().dump(), test::userJson().dump());
    const User anonymous = User::fromJson(without(without(test::userJson(), "mobileNum"), "gender"));
    EXPECT_EQ(anonymous.toJson().dump(),
              R"({"id":55,"avatar":"https://cdn/u.png","nickname":"小王","gender":null,"mobileNum":null})");
    // 0 has a text of its own, "unknown", while a missing gender gives an empty one.
    EXPECT_EQ(genderText(2), "女");
    EXPECT_EQ(genderText(0), "未知");
    EXPECT_EQ(genderText(std::nullopt), "");
}

// "createTime" may be a text as long as it holds an integer: "1600000000000" is read, "2020年" is
// refused. "desc" may be missing, "permissionCount" may not.
TEST(Role, CheckedTimesMustBeIntegers)
{
    const Json role = Json::parse(R"({"id": 1, "gid": 100, "title": "修图", "permissionCount": 3, "staffCount": 2,
        "lastUpdateTime": 1, "createTime": "1600000000000"})");
    EXPECT_EQ(Role::fromJson(role).staffCount, 2);
    EXPECT_FALSE(Role::fromJson(role).desc.has_value());
    EXPECT_THROW(Role::fromJson(with(role, "createTime", "2020年")), RecordError);
    EXPECT_THROW(Role::fromJson(without(role, "permissionCount")), RecordError);

    const Permission permission = Permission::fromJson(
        Json::parse(R"({"id": 1, "groupId": 2, "title": "t", "desc": "d", "code": "manageDraft"})"));
    EXPECT_EQ(permission.code, "manageDraft");
    EXPECT_FALSE(permission.groupTitle.has_value());
}

TEST(UserFootprint, TargetTextsAndOptionalSharer)
{
    // Indexed by "targetType". The types 1 to 8 have texts; 0 and 9 lie just outside and give an
    // empty one.
    const char *texts[] = {"", "小程序主页", "套系", "作品", "套系列表页", "作品列表页", "发起了预约", "取消了预约",
                           "在线选片", ""};
    for (qint64 type = 0; type <= 9; ++type) {
        const UserFootprint f = UserFootprint::fromJson(with(test::footprintJson(), "targetType", type));
        EXPECT_EQ(f.targetDesc(), QString::fromUtf8(texts[type])) << type;
    }
    // Without a sharer the record is still read and keeps its source.
    const UserFootprint direct = UserFootprint::fromJson(without(test::footprintJson(), "sourceUser"));
    EXPECT_EQ(direct.source, 3);
    EXPECT_FALSE(direct.sourceUser.has_value());

    EXPECT_THROW(UserFootprint::fromJson(without(test::footprintJson(), "user")), RecordError);
    Json noCover = test::footprintJson();
    // without() removes keys of the outermost object only, so the nested "cover" is erased by
    // hand.
    noCover["target"].erase("cover");
    EXPECT_THROW(UserFootprint::fromJson(noCover), RecordError);
}

TEST(AuthApplyment, StatusTable)
{
    struct Case
    {
        qint64 status;
        Json wxInfo; // null: no "wxInfo"
        const char *desc, *button;
        QRgb color;
    };
    // Only the rows for status 2 vary "wxInfo": its state, in either of two spellings, moves the
    // texts on to signing or to opening permissions, and a missing or different state falls back
    // to those of status 2 alone. An unlisted status such as 7 has no description but still gets
    // the view button.
    const Case cases[] = {
        {0, nullptr, "草稿", "提交认证", 0x80FFFFFF},
        {1, nullptr, "审核中", "查看", 0xFF00E64B},
        {2, nullptr, "已初审", "查看", 0xFF00E64B},
        {2, Json::object(), "已初审", "查看", 0xFF00E64B},
        {2, {{"applyment_state", "NEED_SIGN"}}, "待签约", "去签约", 0xFF00E64B},
        {2, {{"applyment_state", "APPLYMENT_STATE_TO_BE_SIGNED"}}, "待签约", "去签约", 0xFF00E64B},
        {2, {{"applyment_state", "SIGNING"}}, "开通权限中", "查看", 0xFF00E64B},
        {2, {{"applyment_state", "APPLYMENT_STATE_SIGNING"}}, "开通权限中", "查看", 0xFF00E64B},
        {2, {{"applyment_state", "APPLYMENT_STATE_AUDITING"}}, "已初审", "查看", 0xFF00E64B},
        {3, nullptr, "审核通过", "查看", 0xFF00E64B},
        {-1, nullptr, "已驳回", "重新认证", 0xFFFF5050},
        {-2, nullptr, "已驳回", "重新认证", 0xFFFF5050},
        {-3, nullptr, "已撤销", "重新认证", 0x80FFFFFF},
        {7, nullptr, "", "查看", 0x80FFFFFF},
    };
    for (const Case &c : cases) {
        Json json = with(test::authApplymentJson(), "status", c.status);
        // A null in the table means the key is taken out, not sent as null.
        json = c.wxInfo.is_null() ? without(json, "wxInfo") : with(json, "wxInfo", c.wxInfo);
        const AuthApplyment a = AuthApplyment::fromJson(json);
        EXPECT_EQ(a.statusDesc(), QString::fromUtf8(c.desc)) << json.dump();
        EXPECT_EQ(a.statusButton(), QString::fromUtf8(c.button)) << json.dump();
        // Colours are written as AARRGGBB, so 0x80FFFFFF is half-transparent white. rgba() keeps
        // that alpha, which rgb() would replace with full opacity.
        EXPECT_EQ(a.statusColor().rgba(), c.color) << json.dump();
    }
    EXPECT_EQ(AuthApplyment::fromJson(test::authApplymentJson()).statusTips(),
              "您的独立账户认证（微信）已审核完成，请尽快完成签约，超时账户认证将失效。");
}

TEST(AuthApplyment, SubjectTypeText)
{
    struct Case
    {
        Json type;
        const char *desc;
    };
    // A null type gives the same text as the personal one, so the getter needs no value to be
    // present.
    const Case cases[] = {{"SUBJECT_TYPE_INDIVIDUAL", "个体工商户"},
                          {"SUBJECT_TYPE_ENTERPRISE", "企业"},
                          {"SUBJECT_TYPE_PERSONAL", "个人"},
                          {nullptr, "个人"}};
    for (const Case &c : cases)
        EXPECT_EQ(AuthApplyment::fromJson(with(test::authApplymentJson(), "subjectType", c.type)).typeDesc(),
                  QString::fromUtf8(c.desc));
}

TEST(AuthApplyment, SaveSendsAllTwentySixKeys)
{
    const Json full = AuthApplyment::fromJson(test::authApplymentJson()).toMap();
    // What is saved equals the full answer minus three keys that are read but not sent back. As
    // dumps are compared, the order of the keys counts too.
    Json expected = without(without(without(test::authApplymentJson(), "reviewMessage"), "status"), "wxInfo");
    EXPECT_EQ(full.dump(), expected.dump());

    const Json onlyId = AuthApplyment::fromJson(Json::parse(R"({"id": "A-2", "status": 0})")).toMap();
    // An assertion that stops the test, because the iterator steps below need a filled object.
    ASSERT_EQ(onlyId.size(), 26u);
    EXPECT_EQ(onlyId.begin().key(), "id");
    EXPECT_EQ(onlyId.at("id"), "A-2");
    EXPECT_EQ((--onlyId.end()).key(), "accountNumber");
    // Starts behind "id": the 25 other keys are sent as null and not left out.
    for (auto it = ++onlyId.begin(); it != onlyId.end(); ++it)
        EXPECT_TRUE(it->is_null()) << it.key();
}

TEST(AuthApplyment, RefusesWrongKinds)
{
    EXPECT_THROW(AuthApplyment::fromJson(with(test::authApplymentJson(), "id", 1)), RecordError);
    EXPECT_THROW(AuthApplyment::fromJson(with(test::authApplymentJson(), "status", "2")), RecordError);
    EXPECT_THROW(AuthApplyment::fromJson(with(test::authApplymentJson(), "bankName", 5)), RecordError);
    // A text that holds JSON is not taken for the object itself.
    EXPECT_THROW(AuthApplyment::fromJson(with(test::authApplymentJson(), "wxInfo", "{}")), RecordError);
    // A state of another kind is refused on reading, so no getter can fail later.
    try {
        // The object has the right kind and only the state inside it is wrong, so the error has to
        // name the nested key.
        AuthApplyment::fromJson(with(test::authApplymentJson(), "wxInfo", {{"applyment_state", 3}}));
        ADD_FAILURE() << "accepted";
    } catch (const RecordError &error) {
        EXPECT_EQ(error.keyPath(), "wxInfo.applyment_state");
    }
    const AuthApplyment a = AuthApplyment::fromJson(test::authApplymentJson());
    // Keys of "wxInfo" other than the state stay available in the kept object.
    EXPECT_EQ(a.wxInfo->at("sign_url"), "https://pay/sign");
    EXPECT_EQ(a.applymentState(), "NEED_SIGN");
}

TEST(SmallRecords, ReadWhatTheScreensUse)
{
    // The two times differ in form, one a number and one a text, and both are accepted. "url" may
    // be missing.
    const Notice notice = Notice::fromJson(Json::parse(R"({"id": 1, "title": "t", "content": "c", "status": 0,
        "pubTime": 1, "createTime": "2"})"));
    EXPECT_FALSE(notice.url.has_value());

    const Json version = Json::parse(R"({"id": 1, "platform": "mac", "version": 120, "versionName": "1.2.0",
        "desc": "d", "downUrl": "https://d", "reviewStatus": 1, "activeStatus": 1})");
    EXPECT_EQ(Version::fromJson(version).version, 120);
    // Unlike the times of a notice, the version number is not accepted as a text.
    EXPECT_THROW(Version::fromJson(with(version, "version", "120")), RecordError);

    const MyStoragePack held = MyStoragePack::fromJson(test::myStoragePackJson());
    EXPECT_EQ(held.endTime, 1800000000000);
    EXPECT_EQ(held.pack.storage, 100);
    // These times are refused when written as a bare number, although "endTime" is read into an
    // integer.
    for (const char *key : {"startTime", "endTime"})
        EXPECT_THROW(MyStoragePack::fromJson(with(test::myStoragePackJson(), key, 1800000000000)), RecordError);

    const QList<MobileNumPrefix> prefixes = MobileNumPrefix::builtIn();
    ASSERT_EQ(prefixes.size(), 4);
    EXPECT_EQ(prefixes[3].prefix, "886");
    EXPECT_EQ(prefixes[3].name, "中国台湾");
}

TEST(Location, AcceptsWholeNumbersAsCoordinates)
{
    struct Case
    {
        Json lat;
        std::optional<double> read;
    };
    // 30 without a fraction is read as 30.0. A text is refused even if it holds a number, and so
    // is null, since a coordinate is required.
    const Case cases[] = {{30.5, 30.5}, {30, 30.0}, {-1e-3, -0.001}, {"30.5", std::nullopt}, {nullptr, std::nullopt}};
    for (const Case &c : cases) {
        // The longitude stays valid, so a refusal can only come from the latitude.
        const Json json = Json::object({{"lat", c.lat}, {"lng", 120.0}});
        if (c.read) {
            EXPECT_DOUBLE_EQ(Location::fromJson(json).lat, *c.read);
        } else {
            EXPECT_THROW(Location::fromJson(json), RecordError) << c.lat.dump();
        }
    }
    const LbsLocation place = LbsLocation::fromJson(
        Json::parse(R"({"id": "p1", "title": "西湖", "address": "杭州", "location": {"lat": 30, "lng": 120}})"));
    EXPECT_DOUBLE_EQ(place.location.lng, 120.0);
    // The location is the same as above; only the numeric id, where a text is required, makes the
    // read fail.
    EXPECT_THROW(LbsLocation::fromJson(Json::parse(R"({"id": 1, "title": "t", "address": "a",
        "location": {"lat": 30, "lng": 120}})")), RecordError);
}

TEST(WsMessage, TextForm)
{
    // The form joins type, action and target id with hyphens. A missing target id is written as
    // "null", so there are still three parts.
    EXPECT_EQ(WsMessage::fromJson(test::wsMessageJson()).toString(), "1-2-77");
    const WsMessage bare = WsMessage::fromJson(Json::parse(R"({"type": 3, "action": 1})"));
    EXPECT_FALSE(bare.title.has_value());
    EXPECT_EQ(bare.toString(), "3-1-null");
    // The target id must be a text; the number 5 is refused and not converted.
    EXPECT_THROW(WsMessage::fromJson(Json::parse(R"({"type": 3, "action": 1, "targetId": 5})")), RecordError);
}

} // namespace
} // namespace vantrel
