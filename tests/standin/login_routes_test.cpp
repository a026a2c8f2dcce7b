// Sign-in by text-message code: codes, the main account's and the staff
// member's sign-in, the studio choice and the records they answer.
#include "support/standin_fixture.h"

#include "api_code.h"
#include "demo_data.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace vantrel::standin {
namespace {

using Json = nlohmann::ordered_json;

// The JSON kinds that hasKind() can tell apart. Presence decides what a missing or null value
// means to expectReadable().
enum class Kind { Integer, Text, Object };
enum class Presence { Required, Optional };

// One row of a rule table. It is a plain aggregate of literal types, so the tables below can be
// constexpr arrays.
struct KeyRule
{
    const char *key;
    Kind kind;
    Presence presence;
};

// Kind::Integer takes signed and unsigned whole numbers, but neither 1.0 nor a number written as
// text such as "1".
bool hasKind(const Json &value, Kind kind)
{
    switch (kind) {
    case Kind::Integer: return value.is_number_integer();
    case Kind::Text: return value.is_string();
    case Kind::Object: return value.is_object();
    }
    // The three cases all return, so this line is for a value outside the enumerators and lets the
    // check fail.
    return false;
}

// Checks a record against the keys and value kinds the application's
// record reader demands: a required key must be there with its kind, an
// optional one may be null.
template<std::size_t N>
void expectReadable(const Json &record, const KeyRule (&rules)[N])
{
    // A fatal assertion ends this helper and not the test that called it, so the caller's later
    // checks still run on the same record.
    ASSERT_TRUE(record.is_object()) << record.dump();
    // The table comes in as a reference to an array, so its length is deduced and a new row is
    // checked without further changes. Keys without a row are not reported: sessionToken, for
    // example, passes unnoticed here.
    for (const KeyRule &rule : rules) {
        SCOPED_TRACE(rule.key);
        // contains() has to come first, since [] on a const object must not be used with a missing
        // key. A null counts as absent: it fails a required key and is skipped for an optional
        // one.
        const bool present = record.contains(rule.key) && !record[rule.key].is_null();
        if (rule.presence == Presence::Required) {
            // The first missing required key stops the check of this record. A wrong kind, by
            // contrast, is noted and the next rule is still tried.
            ASSERT_TRUE(present) << record.dump();
        }
        // An optional key that is there must still have the right kind: "years" may be null, but
        // not "3".
        if (present) {
            EXPECT_TRUE(hasKind(record[rule.key], rule.kind)) << record[rule.key].dump();
        }
    }
}

// For wallet and staff these rules ask for an object and look no deeper. Tests check the contents
// separately with walletRules and staffRules. staff is optional because a main account's record
// carries null there.
constexpr KeyRule photogRules[] = {
    {"id", Kind::Integer, Presence::Required},          {"mobileNum", Kind::Text, Presence::Required},
    {"mobileNumPrefix", Kind::Text, Presence::Optional}, {"avatar", Kind::Text, Presence::Required},
    {"nickname", Kind::Text, Presence::Required},       {"gender", Kind::Integer, Presence::Optional},
    {"type", Kind::Integer, Presence::Optional},        {"province", Kind::Text, Presence::Optional},
    {"city", Kind::Text, Presence::Optional},           {"cityNew", Kind::Text, Presence::Optional},
    {"address", Kind::Text, Presence::Optional},        {"location", Kind::Text, Presence::Optional},
    {"redBookId", Kind::Text, Presence::Optional},      {"years", Kind::Integer, Presence::Optional},
    {"intro", Kind::Text, Presence::Optional},          {"contactNum", Kind::Text, Presence::Optional},
    {"showContactNum", Kind::Integer, Presence::Optional}, {"wxQrCode", Kind::Text, Presence::Optional},
    {"showWxQrCode", Kind::Integer, Presence::Optional}, {"infoCover", Kind::Text, Presence::Required},
    {"platform", Kind::Text, Presence::Required},       {"storage", Kind::Integer, Presence::Required},
    {"storageUsed", Kind::Integer, Presence::Required}, {"lastUpdateTime", Kind::Integer, Presence::Required},
    {"createTime", Kind::Integer, Presence::Required},  {"wallet", Kind::Object, Presence::Required},
    {"staff", Kind::Object, Presence::Optional},
};

// The four amounts are required whole numbers, so an amount sent as text or with a decimal point
// fails. The payment account's details may be null.
constexpr KeyRule walletRules[] = {
    {"photogId", Kind::Integer, Presence::Required}, {"rate", Kind::Integer, Presence::Optional},
    {"subMchid", Kind::Text, Presence::Optional},    {"account", Kind::Text, Presence::Optional},
    {"income", Kind::Integer, Presence::Required},   {"withdraw", Kind::Integer, Presence::Required},
    {"balance", Kind::Integer, Presence::Required},  {"balanceFroze", Kind::Integer, Presence::Required},
};

// Used on the nested staff object, which is there when a staff member signed in. Its gid repeats
// the id of the studio record around it.
constexpr KeyRule staffRules[] = {
    {"id", Kind::Integer, Presence::Required},          {"gid", Kind::Integer, Presence::Required},
    {"mobileNum", Kind::Text, Presence::Required},      {"mobileNumPrefix", Kind::Text, Presence::Optional},
    {"avatar", Kind::Text, Presence::Required},         {"nickname", Kind::Text, Presence::Required},
    {"roles", Kind::Text, Presence::Optional},          {"lastUpdateTime", Kind::Integer, Presence::Required},
    {"createTime", Kind::Integer, Presence::Required},
};

// Applied to the entries of /login/permissions one by one. permissionCodes() reads "code" as text
// without checking it first, so that key has to stay required.
constexpr KeyRule permissionRules[] = {
    {"id", Kind::Integer, Presence::Required},      {"groupTitle", Kind::Text, Presence::Optional},
    {"groupId", Kind::Integer, Presence::Required}, {"title", Kind::Text, Presence::Required},
    {"desc", Kind::Text, Presence::Required},       {"code", Kind::Text, Presence::Required},
};

// QString copies for form fields and code lookups. Comparisons with JSON values use the DemoData
// constants directly.
const QString studioMobile = QString::fromLatin1(DemoData::studioMobile);
const QString staffMobile = QString::fromLatin1(DemoData::staffMobile);

class LoginRoutesTest : public StandInFixture
{
protected:
    QString requestCode(const char *path, const QString &mobile, const QString &prefix = {})
    {
        FormItems form{{"mobileNum", mobile}};
        if (!prefix.isEmpty())
            form.append({"mobileNumPrefix", prefix});
        EXPECT_EQ(postForm(path, form).code(), ApiCode::success);
        return standIn().lastSignInCode(mobile, prefix.isEmpty() ? QStringLiteral("86") : prefix);
    }

    // Returns the whole answer and checks nothing, so that refusals can be tested with it as well
    // as successes.
    Json signInMain(const QString &mobile, const QString &code)
    {
        return postForm("/login/code", {{"mobileNum", mobile}, {"code", code}}).json();
    }

    // Collects the codes in the order the route answers them. The session signs the request, so
    // the result depends on whether it belongs to the main account or to a staff member.
    QStringList permissionCodes(const DemoSession &session)
    {
        QStringList codes;
        const Json answer = get("/login/permissions", &session).json();
        for (const Json &p : answer["data"])
            codes << QString::fromStdString(p["code"].get<std::string>());
        return codes;
    }
};

TEST_F(LoginRoutesTest, CodeRequestPrintsASixDigitCodeAndAnswersNoData)
{
    QStringList lines;
    // The sink has to be in place before the request, or the line would be printed without being
    // caught.
    standIn().signInCodes().setSink([&lines](const QString &line) { lines << line; });
    const HttpAnswer answer = postForm("/login/code/get", {{"mobileNum", studioMobile}});
    // The whole object is compared, so an additional key such as "data" would fail the test.
    EXPECT_EQ(answer.json(), Json({{"code", "0000"}, {"message", "成功"}}));
    const QString code = standIn().lastSignInCode(studioMobile);
    EXPECT_TRUE(QRegularExpression("^\\d{6}$").match(code).hasMatch()) << code.toStdString();
    // Comparing with a list of one also proves that a request prints a single line.
    EXPECT_EQ(lines, QStringList{QStringLiteral("sign-in code for 13800000000: ") + code});
}

TEST_F(LoginRoutesTest, MainAccountSignsInWithTheCodeAndGetsAReadablePhotogWithItsToken)
{
    const Json answer = signInMain(studioMobile, requestCode("/login/code/get", studioMobile));
    // Success is asserted before "data" is touched: the answer is const, and [] can't be used on a
    // const object for a key that isn't there.
    ASSERT_EQ(answer["code"], "0000") << answer.dump();
    const Json &photog = answer["data"];
    expectReadable(photog, photogRules);
    expectReadable(photog["wallet"], walletRules);
    EXPECT_EQ(photog["id"], DemoData::studioId);
    EXPECT_EQ(photog["mobileNum"], DemoData::studioMobile);
    EXPECT_EQ(photog["mobileNumPrefix"], "86");
    // The staff key is present with the value null. The test also reads it through a const
    // reference, which needs the key to exist.
    EXPECT_TRUE(photog["staff"].is_null());
    EXPECT_FALSE(photog.contains("password"));
    // The token comes right after the id, and opens the signed routes.
    ASSERT_EQ(std::next(photog.begin()).key(), "sessionToken");
    // The sid of 0 makes this a main account session. It is built from the answer alone, so the
    // request below shows that the token handed out really works.
    const DemoSession session{DemoData::studioId, 0,
                              QString::fromStdString(photog["sessionToken"].get<std::string>())};
    const Json info = get("/photog/info", &session).json();
    EXPECT_EQ(info["code"], "0000");
    EXPECT_EQ(info["data"]["id"], DemoData::studioId);
    // The token is part of the sign-in answer and does not come back in later reads of the same
    // record.
    EXPECT_FALSE(info["data"].contains("sessionToken"));
    EXPECT_EQ(permissionCodes(session).size(), 21);
}

TEST_F(LoginRoutesTest, CodesAreRefusedWhenWrongUsedExpiredOrOfTheOtherKind)
{
    const QString code = requestCode("/login/code/get", studioMobile);
    // The code can be any six digits, so a fixed wrong one could match it by chance. If the code
    // is "000000", the test tries "111111" instead.
    const QString wrong = code == "000000" ? "111111" : "000000";
    EXPECT_EQ(signInMain(studioMobile, wrong)["code"], ApiCode::wrongCode);
    // An empty code is refused as a bad parameter, a different answer from the one for a code that
    // doesn't match.
    EXPECT_EQ(signInMain(studioMobile, "")["code"], ApiCode::badParameter);
    // A wrong try leaves the right code usable, but only once.
    EXPECT_EQ(signInMain(studioMobile, code)["code"], "0000");
    // A spent code gets the same answer as a wrong one, not an answer of its own.
    EXPECT_EQ(signInMain(studioMobile, code)["code"], ApiCode::wrongCode);

    // A staff code does not sign the main account in.
    const QString staffCode = requestCode("/login/staff/code/get", studioMobile);
    EXPECT_EQ(signInMain(studioMobile, staffCode)["code"], ApiCode::wrongCode);

    // Valid for five minutes, not a millisecond longer.
    standIn().clock().setNow(1'700'000'000'000);
    const QString lastMoment = requestCode("/login/code/get", studioMobile);
    standIn().clock().advance(SignInCodes::lifetimeMs - 1);
    EXPECT_EQ(signInMain(studioMobile, lastMoment)["code"], "0000");
    // This code is requested after the first advance, so its age starts at zero again. At an age
    // of lifetimeMs - 1 a code still works; at exactly lifetimeMs it is expired and gets
    // codeExpired, not wrongCode.
    const QString tooLate = requestCode("/login/code/get", studioMobile);
    standIn().clock().advance(SignInCodes::lifetimeMs);
    EXPECT_EQ(signInMain(studioMobile, tooLate)["code"], ApiCode::codeExpired);
}

TEST_F(LoginRoutesTest, RepeatedWrongCodesVoidTheCode)
{
    const QString code = requestCode("/login/code/get", studioMobile);
    const QString wrong = code == "000000" ? "111111" : "000000";
    // All the tries up to the limit, the last one included, answer wrongCode. The effect shows
    // afterwards, when even the right code no longer signs in. Which error it then gets is left
    // open.
    for (int i = 0; i < SignInCodes::maxWrongTries; ++i)
        EXPECT_EQ(signInMain(studioMobile, wrong)["code"], ApiCode::wrongCode);
    EXPECT_NE(signInMain(studioMobile, code)["code"], "0000");
}

TEST_F(LoginRoutesTest, ChecksTheMobileNumberByItsPrefix)
{
    // An empty prefix means that the form has no prefix key at all, which is not the same as
    // sending an empty one.
    struct Case
    {
        const char *mobile;
        const char *prefix;
        const char *code;
    };
    // The pairs show which rule applies. Eight digits pass under 852, so the mainland pattern is
    // not used there, while the same number under "8a" fails because of the prefix itself. Without
    // a prefix the number is judged as a mainland one.
    const Case cases[] = {
        {"13800000000", "", "0000"},
        {"19912345678", "86", "0000"},
        {"", "", ApiCode::badParameter},
        {"12800000000", "", ApiCode::badParameter},   // no mainland number starts 12
        {"1380000000", "", ApiCode::badParameter},    // ten digits
        {"1380000000a", "", ApiCode::badParameter},
        {"12345678", "852", "0000"},
        {"12345678", "8a", ApiCode::badParameter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mobile) + " +" + c.prefix);
        FormItems form{{"mobileNum", c.mobile}};
        // Looks at the first character, which is the terminating zero when the prefix is empty.
        if (*c.prefix)
            form.append(qMakePair(QStringLiteral("mobileNumPrefix"), QString::fromLatin1(c.prefix)));
        EXPECT_EQ(postForm("/login/code/get", form).code(), c.code);
        // The staff route has to judge a number just as the main account's route does, so both run
        // against the same table.
        EXPECT_EQ(postForm("/login/staff/code/get", form).code(), c.code);
    }
}

TEST_F(LoginRoutesTest, FirstSignInOfANewNumberCreatesItsStudio)
{
    const QString mobile = "13700001234";
    FormItems form{{"mobileNum", mobile}, {"mobileNumPrefix", "852"}};
    ASSERT_EQ(postForm("/login/code/get", form).code(), "0000");
    // The code goes in as the last item of the form. The second sign-in below depends on that
    // position.
    form.append({"code", standIn().lastSignInCode(mobile, "852")});
    const Json first = postForm("/login/code", form).json();
    ASSERT_EQ(first["code"], "0000") << first.dump();
    expectReadable(first["data"], photogRules);
    EXPECT_NE(first["data"]["id"], DemoData::studioId);
    EXPECT_EQ(first["data"]["mobileNumPrefix"], "852");

    // The first code is spent, so a second sign-in needs a new one. The request is written out
    // because form now holds a code item too.
    ASSERT_EQ(postForm("/login/code/get", {{"mobileNum", mobile}, {"mobileNumPrefix", "852"}}).code(), "0000");
    // Replaces the old code in place and leaves the number and prefix as they were.
    form.last().second = standIn().lastSignInCode(mobile, "852");
    // The same id again: the second sign-in finds the studio made by the first and does not make
    // another.
    EXPECT_EQ(postForm("/login/code", form).json()["data"]["id"], first["data"]["id"]);
}

TEST_F(LoginRoutesTest, StaffMemberListsItsStudiosThenSignsInToOneWithTheSameCode)
{
    // One code serves two steps here. Listing the studios checks it without using it up, so the
    // sign-in that follows can send it again.
    const QString code = requestCode("/login/staff/code/get", staffMobile);
    const Json list = postForm("/login/list", {{"mobileNum", staffMobile}, {"code", code}}).json();
    ASSERT_EQ(list["code"], "0000") << list.dump();
    ASSERT_EQ(list["data"].size(), 1u);
    const Json &studio = list["data"][0];
    EXPECT_EQ(studio["id"], DemoData::studioId);
    EXPECT_TRUE(studio["avatar"].is_string());
    EXPECT_EQ(studio["nickname"], DemoData::studioName);

    const Json answer = postForm("/login/staff/code", {{"gid", QString::number(DemoData::studioId)},
                                                       {"mobileNum", staffMobile},
                                                       {"code", code}})
                            .json();
    ASSERT_EQ(answer["code"], "0000") << answer.dump();
    const Json &photog = answer["data"];
    expectReadable(photog, photogRules);
    // expectReadable() lets staff be null, so this call is what insists on an object for a staff
    // sign-in.
    expectReadable(photog["staff"], staffRules);
    EXPECT_EQ(photog["id"], DemoData::studioId);
    EXPECT_EQ(photog["staff"]["id"], DemoData::staffId);
    EXPECT_EQ(photog["staff"]["gid"], DemoData::studioId);
    EXPECT_EQ(photog["staff"]["roles"], DemoData::staffRole);
    // The choice shows the studio's avatar at the address the sign-in gives.
    EXPECT_EQ(studio["avatar"], photog["avatar"]);
    // The avatar has to be a full address that a client can load as it stands, not a path on the
    // server.
    EXPECT_TRUE(studio["avatar"].get<std::string>().starts_with("http://")) << studio.dump();

    // The same studio id as the main account's session, but with the member's sid, which belongs
    // to this token.
    const DemoSession session{DemoData::studioId, DemoData::staffId,
                              QString::fromStdString(photog["sessionToken"].get<std::string>())};
    const Json permissions = get("/login/permissions", &session).json()["data"];
    for (const Json &permission : permissions)
        expectReadable(permission, permissionRules);
    const QStringList codes = permissionCodes(session);
    // The two checks together show that the role narrows the list: one permission is granted and
    // another is held back.
    EXPECT_TRUE(codes.contains("viewProjects"));
    EXPECT_FALSE(codes.contains("viewWallet"));
    EXPECT_EQ(get("/photog/info", &session).json()["data"]["staff"]["id"], DemoData::staffId);
}

TEST_F(LoginRoutesTest, StaffOfSeveralStudiosChoosesAndOthersFindNone)
{
    AccountStore &accounts = standIn().accounts();
    // The staff member's number now belongs to two studios. Both calls answer an optional value,
    // which is asserted before it is dereferenced. The empty last argument adds the member without
    // any role.
    const auto second = accounts.createStudio("86", "13800000001", "第二家影楼");
    ASSERT_TRUE(second);
    const auto sid = accounts.addStaff(*second, "86", staffMobile, "兼职员工", {});
    ASSERT_TRUE(sid);

    const QString code = requestCode("/login/staff/code/get", staffMobile);
    const Json list = postForm("/login/list", {{"mobileNum", staffMobile}, {"code", code}}).json();
    ASSERT_EQ(list["data"].size(), 2u);
    // The demo studio comes first and the one joined later second, so the order of the list
    // matters to this check.
    EXPECT_EQ(list["data"][1]["id"], *second);

    // Not a member of this studio: no account, and the code is kept.
    const Json foreign = postForm("/login/staff/code", {{"gid", "99999"}, {"mobileNum", staffMobile}, {"code", code}})
                             .json();
    EXPECT_EQ(foreign["code"], ApiCode::noAccount);
    // The code has by now been through the listing and a refused choice. That it still works shows
    // that neither of them spent it.
    const Json chosen = postForm("/login/staff/code", {{"gid", QString::number(*second)},
                                                       {"mobileNum", staffMobile},
                                                       {"code", code}})
                            .json();
    EXPECT_EQ(chosen["data"]["staff"]["id"], *sid);
    // No roles come back as an empty text, not as null.
    EXPECT_EQ(chosen["data"]["staff"]["roles"], "");

    const QString stranger = "13611112222";
    const QString strangerCode = requestCode("/login/staff/code/get", stranger);
    const Json none = postForm("/login/list", {{"mobileNum", stranger}, {"code", strangerCode}}).json();
    // A number without any studio is not an error at this step. The answer is a success with an
    // empty array, which differs from null and from a missing key.
    EXPECT_EQ(none["code"], "0000");
    EXPECT_EQ(none["data"], Json::array());
}

} // namespace
} // namespace vantrel::standin
