#include "support/service_fixture.h"

#include "demo_data.h"
#include "service/api_session.h"
#include "service/login_service.h"
#include "service/photog_service.h"
#include "service/write_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// A write's contract row reports whether the backend did it.
WriteDone<> doneOf(std::function<void(bool)> report)
{
    // Done alone counts as success here. Refused, StillUnknown and also Settled are reported as
    // false.
    return [report = std::move(report)](const Written<NoData> &w) { report(w.ending == WriteEnding::Done); };
}


const QString kStudioMobile = QString::fromLatin1(DemoData::studioMobile);
const QString kStaffMobile = QString::fromLatin1(DemoData::staffMobile);
// A member of the demo studio with a Hong Kong number.
const QString kHongKongMobile = QStringLiteral("61234567");

class AccountSignInTest : public ServiceFixture
{
protected:
    template <class T> Result<T> await(std::function<void(QObject *, Done<Result<T>>)> start)
    {
        // Hands back the whole Result, with its code and data, where a test has to look at the
        // backend's own code. If no answer arrived the check below fails and the caller gets an
        // empty Result.
        auto answer = call<Result<T>>(start);
        EXPECT_TRUE(answer.arrived);
        return answer.value.value_or(Result<T>{});
    }

    // Keeps the account of a successful sign-in, as the sign-in page does.
    void keep(const Photog &account)
    {
        // Storing reports back through a callback, so the helper waits for it; a request sent
        // earlier could go out without the account. The assertion is fatal for this helper alone,
        // and the calling test continues after it.
        bool stored = false;
        ApiSession::shared().storeAccount(std::make_shared<Photog>(account), context(), [&](bool) { stored = true; });
        ASSERT_TRUE(waitFor([&] { return stored; }));
    }
};

// Two contract runs in a fixed order: the first has the codes sent, the second signs in with them.
// The default prefix 86 leaves mobileNumPrefix out of the form, while 852 adds it.
TEST_F(AccountSignInTest, SignInCallsSendTheirForms)
{
    runContract({
        {"getCode (86: no prefix key)",
         [](QObject *c, auto report) { LoginService().getCode(kStudioMobile, "86", c, reportWritten(report)); },
         "POST", "/login/code/get", "mobileNum=13800000000"},
        {"getStaffCode (852)",
         [](QObject *c, auto report) {
             LoginService().getStaffCode(kHongKongMobile, "852", c, reportWritten(report));
         },
         "POST", "/login/staff/code/get", "mobileNum=61234567&mobileNumPrefix=852"},
        {"getMobileNumPrefixList",
         [](QObject *c, auto report) {
             LoginService().getMobileNumPrefixList(c, reportStatus<QList<MobileNumPrefix>>(report));
         },
         "GET", "/login/prefix/list", ""},
    });
    const QByteArray code = standIn().lastSignInCode(kStudioMobile).toLatin1();
    const QByteArray staffCode = standIn().lastSignInCode(kHongKongMobile, "852").toLatin1();
    // An empty code would still produce a well-formed request, so the test stops here instead of
    // failing later with a misleading refusal.
    ASSERT_FALSE(code.isEmpty() || staffCode.isEmpty());
    runContract({
        {"loginByCode",
         [code](QObject *c, auto report) {
             LoginService().loginByCode(kStudioMobile, code, "86", c, reportWritten<Photog>(report));
         },
         "POST", "/login/code", "mobileNum=13800000000&code=" + code},
        {"getPhotogByStaff",
         [staffCode](QObject *c, auto report) {
             // The studio list is asked for before the staff login and with the same code. Listing
             // leaves the code valid, whereas a login uses it up, so these two rows can't change
             // places.
             LoginService().getPhotogByStaff(kHongKongMobile, staffCode, "852", c,
                                             reportStatus<Result<QList<PhotogSimple>>>(report));
         },
         "POST", "/login/list", "mobileNum=61234567&code=" + staffCode + "&mobileNumPrefix=852"},
        {"loginStaffByCode (gid first)",
         [staffCode](QObject *c, auto report) {
             LoginService().loginStaffByCode(DemoData::studioId, kHongKongMobile, staffCode, "852", c,
                                             reportWritten<Photog>(report));
         },
         "POST", "/login/staff/code", "gid=10001&mobileNum=61234567&code=" + staffCode + "&mobileNumPrefix=852"},
    });
}

// Pins which profile keys are sent and which are left out. An optional field that was not set is
// missing from the body, while one set to an empty string still travels as a key without a value.
TEST_F(AccountSignInTest, StudioCallsSendTheirForms)
{
    signInAsMain();
    PhotogService::ProfileUpdate bare;
    bare.nickname = "Studio A";
    // Set but empty, so these appear as "province=&cityNew=&address=" and "redBookId=". The
    // avatar, intro, contactNum and wxQrCode stay unset and must not appear at all.
    bare.province = bare.cityNew = bare.address = bare.redBookId = "";
    bare.location = "31.23,121.47";
    // Starts as a copy of the bare profile, so the two expected bodies differ just by the four
    // optional keys, which take their fixed places between the others.
    PhotogService::ProfileUpdate full = bare;
    full.avatar = storedPicture(QStringLiteral("image/avatar/"), QStringLiteral("png"));
    full.intro = "Hi";
    full.contactNum = "021-1234";
    full.wxQrCode = storedPicture(QStringLiteral("image/wxqr/"), QStringLiteral("png"));
    const QString cover = storedPicture(QStringLiteral("image/card/"));
    // Picture keys contain slashes, which the form carries encoded: "image/card/" becomes
    // "image%2Fcard%2F".
    const auto form = [](const QString &key) { return QUrl::toPercentEncoding(key); };
    runContract({
        {"PhotogService.getInfo",
         [](QObject *c, auto report) { PhotogService().getInfo(c, reportStatus<std::optional<Photog>>(report)); }, "GET",
         "/photog/info", ""},
        {"PhotogService.updateInfo (no new images)",
         [bare](QObject *c, auto report) { PhotogService().updateInfo(bare, c, doneOf(report)); }, "POST",
         "/photog/info/update", "nickname=Studio+A&province=&cityNew=&address=&location=31.23%2C121.47&redBookId="},
        {"PhotogService.updateInfo (everything given)",
         [full](QObject *c, auto report) { PhotogService().updateInfo(full, c, doneOf(report)); }, "POST",
         "/photog/info/update",
         "nickname=Studio+A&avatar=" + form(*full.avatar) + "&intro=Hi&province=&cityNew=&address="
         "&location=31.23%2C121.47&contactNum=021-1234&wxQrCode=" + form(*full.wxQrCode) + "&redBookId="},
        {"PhotogService.updateInfoSetting (both on, no cover)",
         [](QObject *c, auto report) {
             // Both switches travel as 1 or 0 in either state, but without a new cover the
             // infoCover key is dropped.
             PhotogService().updateInfoSetting(std::nullopt, true, true, c, doneOf(report));
         },
         "POST", "/photog/info/update", "showContactNum=1&showWxQrCode=1"},
        {"PhotogService.updateInfoSetting (new cover)",
         [cover](QObject *c, auto report) {
             PhotogService().updateInfoSetting(cover, false, true, c, doneOf(report));
         },
         "POST", "/photog/info/update", "showContactNum=0&showWxQrCode=1&infoCover=" + form(cover)},
        {"PhotogService.getLocation",
         [](QObject *c, auto report) {
             // The form writes a space as a plus sign, so "Nanjing Road" arrives as
             // "Nanjing+Road".
             PhotogService().getLocation("Shanghai", "Shanghai", "Nanjing Road", c, reportStatus<QList<LbsLocation>>(report));
         },
         "GET", "/photog/location", "province=Shanghai&city=Shanghai&address=Nanjing+Road"},
        {"PhotogService.getMiniCode",
         [](QObject *c, auto report) { PhotogService().getMiniCode(c, reportStatus<std::optional<QString>>(report)); },
         "POST", "/photog/mini/code", "width=375"},
        {"PhotogService.getCodeToBind",
         [](QObject *c, auto report) { PhotogService().getCodeToBind(c, reportStatus<std::optional<QString>>(report)); },
         "GET", "/photog/account/bind/code", ""},
        {"PhotogService.bindAlipayCount",
         [](QObject *c, auto report) {
             PhotogService().bindAlipayCount("a@example.com", "Wang", c, doneOf(report));
         },
         "POST", "/photog/account/bind/alipay", "account=a%40example.com&name=Wang"},
        {"LoginService.getPermissions",
         [](QObject *c, auto report) { LoginService().getPermissions(c, reportStatus<QList<Permission>>(report)); }, "GET",
         "/login/permissions", ""},
    });
}

// What the studio's writes change, read back through the studio record.
TEST_F(AccountSignInTest, StudioRecordFollowsItsWrites)
{
    signInAsMain();
    PhotogService::ProfileUpdate profile;
    profile.nickname = QStringLiteral("光影摄影");
    profile.avatar = storedPicture(QStringLiteral("image/avatar/"), QStringLiteral("png"));
    profile.province = QStringLiteral("上海市");
    profile.cityNew = QStringLiteral("黄浦区");
    profile.address = QStringLiteral("南京东路100号");
    profile.location = "31.23,121.47";
    profile.redBookId = "";
    // Sends a write and answers whether the backend did it.
    const auto done = [this](const std::function<void(QObject *, WriteDone<>)> &start) {
        // Stays empty until the write reports. waitFor() keeps the event loop turning meanwhile,
        // so one write has ended before the next one starts.
        std::optional<WriteEnding> ending;
        start(context(), [&ending](const Written<NoData> &w) { ending = w.ending; });
        EXPECT_TRUE(waitFor([&ending] { return ending.has_value(); }));
        // An empty optional equals no ending, so a write that did not report in time counts as not
        // done.
        return ending == WriteEnding::Done;
    };
    EXPECT_TRUE(done([&](QObject *c, auto d) { PhotogService().updateInfo(profile, c, d); }));
    // The two switches get different values, so the 0 and 1 read back below would reveal them
    // being swapped.
    EXPECT_TRUE(done([](QObject *c, auto d) { PhotogService().updateInfoSetting(std::nullopt, false, true, c, d); }));
    EXPECT_TRUE(done([](QObject *c, auto d) { PhotogService().bindAlipayCount("a@example.com", "王", c, d); }));
    // Read after the three writes have ended. value() throws if the answer or the record is
    // absent, which ends the test before the comparisons.
    const Photog photog = call<std::optional<Photog>>([](QObject *c, auto done) { PhotogService().getInfo(c, done); })
                              .value->value();
    EXPECT_EQ(photog.nickname, QStringLiteral("光影摄影"));
    // The profile was sent with a bare object key, but the record returns a full address: the base
    // URL, "/cdn/" and that key.
    EXPECT_EQ(photog.avatar, baseUrl().toString() + "/cdn/" + *profile.avatar);
    EXPECT_EQ(photog.cityNew, QStringLiteral("黄浦区"));
    EXPECT_EQ(photog.showContactNum, 0);
    EXPECT_EQ(photog.showWxQrCode, 1);
    EXPECT_TRUE(photog.wallet.hasAliAccount());

    auto code = call<std::optional<QString>>([](QObject *c, auto done) { PhotogService().getMiniCode(c, done); });
    // Dereferencing the answer gives the inner optional, which is empty when there is no code to
    // show.
    ASSERT_TRUE(*code.value);
    EXPECT_TRUE((*code.value)->startsWith("data:image/png;base64,"));
    auto places = call<QList<LbsLocation>>(
        [](QObject *c, auto done) { PhotogService().getLocation(QStringLiteral("上海市"), QStringLiteral("上海市"), QStringLiteral("南京东路"), c, done); });
    EXPECT_EQ(places.value->size(), 3);

    // An empty name is refused with the error bar; a failed mini code shows none.
    bars.clear();
    // Only the name changes; the rest is the profile accepted above, so the refusal comes from the
    // empty name.
    profile.nickname = "";
    EXPECT_FALSE(done([&](QObject *c, auto d) { PhotogService().updateInfo(profile, c, d); }));
    EXPECT_EQ(bars.size(), 1);
    faults().add("/photog/mini/code", Fault::bodyCode("1001", "失败"));
    auto failed = call<std::optional<QString>>([](QObject *c, auto done) { PhotogService().getMiniCode(c, done); });
    EXPECT_FALSE(*failed.value);
    // Still the one bar left by the refused name, which shows that the failed mini code added
    // none.
    EXPECT_EQ(bars.size(), 1);
}

// The whole sign-in as the sign-in page drives it, against the stand-in.
TEST_F(AccountSignInTest, MainAccountSignsInWithItsCode)
{
    auto sent = awaitWrite<NoData>([](QObject *c, auto done) { LoginService().getCode(kStudioMobile, "86", c, done); });
    ASSERT_EQ(sent.ending, WriteEnding::Done);
    // Tried before the right code, so the login below also shows that a wrong attempt does not use
    // up the code that was sent.
    auto wrong = awaitWrite<Photog>(
        [](QObject *c, auto done) { LoginService().loginByCode(kStudioMobile, "000000", "86", c, done); });
    EXPECT_EQ(wrong.ending, WriteEnding::Refused);
    EXPECT_FALSE(wrong.value);
    // The backend's message alone.
    EXPECT_EQ(bars, QList<Bar>{(Bar{QString(), QStringLiteral("验证码错误")})});
    const QString code = standIn().lastSignInCode(kStudioMobile);
    auto signedIn =
        awaitWrite<Photog>([&](QObject *c, auto done) { LoginService().loginByCode(kStudioMobile, code, "86", c, done); });
    ASSERT_EQ(signedIn.ending, WriteEnding::Done);
    ASSERT_TRUE(signedIn.value);
    EXPECT_EQ(signedIn.value->id, DemoData::studioId);
    // No staff record marks the main account; a staff login fills it in.
    EXPECT_FALSE(signedIn.value->staff);
    // From here on requests go out in the name of this account.
    keep(*signedIn.value);
    auto info = call<std::optional<Photog>>([](QObject *c, auto done) { PhotogService().getInfo(c, done); });
    EXPECT_TRUE(info.status.ok());
    // A main account sends no sid, whereas the staff test below expects one beside its gid.
    EXPECT_EQ(lastRequest("/photog/info").header("sid"), QByteArray());
}

// Follows a member of two studios: one code lists both, signs in to the chosen one and is then
// spent. The rights and headers checked afterwards belong to the studio that was chosen.
TEST_F(AccountSignInTest, StaffSignsInToTheChosenStudioWithTheSameCode)
{
    // The demo member also works for a second studio.
    const auto other = standIn().accounts().createStudio("86", "13800000009", QStringLiteral("第二影楼"));
    // Fatal, because the new studio's id is dereferenced from here on.
    ASSERT_TRUE(other);
    const auto role = standIn().accounts().addRole(*other, QStringLiteral("助理"), {"viewCustomer"});
    // Uses the mobile number of the demo member, which is what ties one person to both studios.
    ASSERT_TRUE(standIn().accounts().addStaff(*other, "86", kStaffMobile, QStringLiteral("演示员工"), {*role}));

    auto sent = awaitWrite<NoData>([](QObject *c, auto done) { LoginService().getStaffCode(kStaffMobile, "86", c, done); });
    ASSERT_EQ(sent.ending, WriteEnding::Done);
    const QString code = standIn().lastSignInCode(kStaffMobile);
    auto studios = await<QList<PhotogSimple>>(
        [&](QObject *c, auto done) { LoginService().getPhotogByStaff(kStaffMobile, code, "86", c, done); });
    ASSERT_EQ(studios.code, QStringLiteral("0000"));
    // The demo studio and the one created above. A shorter list has to stop the test, since the
    // second entry is read next.
    ASSERT_EQ(studios.data->size(), 2);
    EXPECT_EQ(studios.data->at(1).id, *other);

    auto signedIn = awaitWrite<Photog>([&](QObject *c, auto done) {
        // The same code again, still good after the listing.
        LoginService().loginStaffByCode(DemoData::studioId, kStaffMobile, code, "86", c, done);
    });
    ASSERT_EQ(signedIn.ending, WriteEnding::Done);
    ASSERT_TRUE(signedIn.value && signedIn.value->staff);
    EXPECT_EQ(signedIn.value->id, DemoData::studioId);
    EXPECT_EQ(signedIn.value->staff->id, DemoData::staffId);
    // The permission request names no studio itself; it takes gid and sid from the account stored
    // here.
    keep(*signedIn.value);

    auto permissions = call<QList<Permission>>([](QObject *c, auto done) { LoginService().getPermissions(c, done); });
    ASSERT_TRUE(permissions.status.ok());
    QStringList keys;
    for (const Permission &p : *permissions.value)
        keys << p.code;
    // One right the member has and one the member lacks, so neither an empty list nor a list of
    // all rights would pass.
    EXPECT_TRUE(keys.contains("viewProjects"));
    EXPECT_FALSE(keys.contains("viewRole"));
    const LoggedRequest request = lastRequest("/login/permissions");
    // gid is the studio signed in to and sid the member acting in it.
    EXPECT_EQ(request.header("gid"), "10001");
    EXPECT_EQ(request.header("sid"), "20001");

    // The code signed someone in and is used up.
    auto again = awaitWrite<Photog>([&](QObject *c, auto done) {
        // The member belongs to this second studio as well, so the refusal comes from the spent
        // code and not from a missing membership.
        LoginService().loginStaffByCode(*other, kStaffMobile, code, "86", c, done);
    });
    EXPECT_EQ(again.ending, WriteEnding::Refused);
}

TEST_F(AccountSignInTest, NumberOfNoMemberListsNoStudio)
{
    const QString stranger = QStringLiteral("13911119999");
    // A code is sent even to a number that no studio knows. That it belongs to nobody shows in the
    // listing, which succeeds with an empty list instead of an error.
    ASSERT_EQ(awaitWrite<NoData>([&](QObject *c, auto done) { LoginService().getStaffCode(stranger, "86", c, done); })
                  .ending,
              WriteEnding::Done);
    auto studios = await<QList<PhotogSimple>>([&](QObject *c, auto done) {
        LoginService().getPhotogByStaff(stranger, standIn().lastSignInCode(stranger), "86", c, done);
    });
    EXPECT_EQ(studios.code, QStringLiteral("0000"));
    // The first half guards the second: data has to be present before it can be asked whether it
    // is empty.
    EXPECT_TRUE(studios.data && studios.data->isEmpty());
}

// A code request or a sign-in whose answer was lost has nothing to read
// again: each is told once, in its own words, and shows no wait of the
// runner (the form shows its own busy sign).
TEST_F(AccountSignInTest, LostSignInAnswersAreToldInTheirOwnWords)
{
    int waits = 0;
    // Counts every wait the runner announces and returns an empty function as its end. The count
    // has to be zero still after both lost answers.
    WriteRunner::setWaitHook([&waits](const QString &) -> std::function<void()> {
        ++waits;
        return [] {};
    });
    // The fault lets the backend do its work and then closes the connection, so the effect is real
    // and only the answer is missing. Faults, warnings and bars are cleared first, so the second
    // half can't be judged by what the first left behind.
    const auto lose = [this](const char *path) {
        faults().clear();
        faults().add(QString::fromLatin1(path), Fault::afterApplying(Fault::closeConnection()));
        warnings.clear();
        bars.clear();
    };
    lose("/login/code/get");
    auto code = awaitWrite<NoData>([](QObject *c, auto done) { LoginService().getCode(kStudioMobile, "86", c, done); });
    // The code was in fact sent, but the caller can't know that, so the ending is neither Done nor
    // Refused and the user gets a warning instead of an error bar.
    EXPECT_EQ(code.ending, WriteEnding::StillUnknown);
    EXPECT_EQ(warnings, QStringList{LoginService::codeMaybeSentText()});
    EXPECT_TRUE(bars.isEmpty());
    EXPECT_FALSE(standIn().lastSignInCode(kStudioMobile).isEmpty()) << "the code was texted";

    lose("/login/code");
    // The code from the first half, whose answer was lost, is a real one and is used for this
    // login.
    const QString texted = standIn().lastSignInCode(kStudioMobile);
    auto signedIn = awaitWrite<Photog>(
        [&](QObject *c, auto done) { LoginService().loginByCode(kStudioMobile, texted, "86", c, done); });
    EXPECT_EQ(signedIn.ending, WriteEnding::StillUnknown);
    // Even though the backend accepted the login, no account is handed on, so the form has nothing
    // to sign in with.
    EXPECT_FALSE(signedIn.value);
    EXPECT_EQ(warnings, QStringList{LoginService::signInUnknownText()});
    EXPECT_TRUE(bars.isEmpty());
    EXPECT_EQ(waits, 0);
}

} // namespace
