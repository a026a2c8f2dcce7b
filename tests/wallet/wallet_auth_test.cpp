// The merchant application: the form's patterns and rules (dates against a
// fixed now), the bank region table, the recognition answers, saves that
// keep what is typed and make one application, and the page by state.

#include "wallet_fixture.h"

#include "controller/auth/auth_controller.h"
#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "database.h"
#include "page/auth/auth_page.h"
#include "platform/app_settings.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "routes/auth_routes.h"
#include "support/fake_file_dialogs.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QScrollBar>
#include <QScrollArea>

#include <gtest/gtest.h>
#include <functional>
#include <nlohmann/json.hpp>

namespace vantrel::standin {
namespace {

// Each row runs one check on one text. A licence number may have 18 characters, or 15 digits that
// do not start with 0; 14 and 16 digits fail. An ID card number may end in x or X, and
// 310101199013011234 fails because its month reads 13. An email fails with a dot before the @ or
// two dots after it. A short name fails at 1 and at 30 characters, a phone number at 2 and at 21
// digits, and both fail with a space.
TEST(AuthRules, PatternsOfTheForm)
{
    const struct
    {
        bool (*check)(const QString &);
        const char *text;
        bool ok;
    } cases[] = {
        {&AuthController::isLicenseNumber, "91310101MA1FL0000X", true},
        {&AuthController::isLicenseNumber, "91310101MA1FL0000I", false},
        {&AuthController::isLicenseNumber, "91310101MA1FL0000Z", false},
        {&AuthController::isLicenseNumber, "110105012345678", true},
        {&AuthController::isLicenseNumber, "010105012345678", false},
        {&AuthController::isLicenseNumber, "11010501234567", false},
        {&AuthController::isLicenseNumber, "1101050123456789", false},
        {&AuthController::isIdCardNumber, "310101199001011234", true},
        {&AuthController::isIdCardNumber, "31010119900101123x", true},
        {&AuthController::isIdCardNumber, "31010119900101123X", true},
        {&AuthController::isIdCardNumber, "310101900101123", false},
        {&AuthController::isIdCardNumber, "310101199013011234", false},
        {&AuthController::isEmail, "studio@example.com", true},
        {&AuthController::isEmail, "a.b@example.com", false},
        {&AuthController::isEmail, "a@mail.example.com", false},
        {&AuthController::isEmail, "a@example.museum", false},
        {&AuthController::isShortName, "光影摄影", true},
        {&AuthController::isShortName, "Studio#1", true},
        {&AuthController::isShortName, "光", false},
        {&AuthController::isShortName, "光影 摄影", false},
        {&AuthController::isShortName, "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一", false},
        {&AuthController::isServicePhone, "021-61234567", true},
        {&AuthController::isServicePhone, "12", false},
        {&AuthController::isServicePhone, "123456789012345678901", false},
        {&AuthController::isServicePhone, "021 6123", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.check(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST(AuthRules, RecognitionAnswersAreCheckedBeforeUse)
{
    using J = nlohmann::ordered_json;
    // Wraps a text the way the recognition answer does, as an object with the text under value.
    const auto value = [](const char *text) { return J{{"value", text}}; };
    J licence = {{"has_head", true},
                 {"credit_code", value("91310101MA1FL0000X")},
                 {"name", value("上海光影摄影工作室")},
                 {"address", value("上海市黄浦区")},
                 {"legal_representative", value("王小明")},
                 {"operation_term", value("2020年01月02日 至 长期")},
                 {"found_date", value("2019年03月04日")}};
    // The answer is an optional: a reading that cannot be used comes back empty as a whole, not
    // half filled.
    auto read = AuthController::readLicense(licence);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->periodBegin, QStringLiteral("2020-01-02"));
    EXPECT_EQ(read->periodEnd, QStringLiteral("长期"));
    licence["operation_term"] = value("2020年01月02日至2040年01月01日");
    EXPECT_EQ(AuthController::readLicense(licence)->periodEnd, QStringLiteral("2040-01-01"));
    // An empty term is no error: the founding date, 2019-03-04, becomes the beginning and the end
    // is open.
    licence["operation_term"] = value("");
    read = AuthController::readLicense(licence);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->periodBegin, QStringLiteral("2019-03-04"));
    EXPECT_EQ(read->periodEnd, QStringLiteral("长期"));
    // A term that is there but cannot be read does not fall back to the founding date; the whole
    // reading is refused. The rows are a wrong date format, a month 13, a single date and a lone
    // joining word.
    for (const char *bad : {"2020-01-02 至 长期", "2020年13月02日 至 长期", "2020年01月02日", "至"}) {
        licence["operation_term"] = value(bad);
        EXPECT_FALSE(AuthController::readLicense(licence)) << bad;
    }
    licence["has_head"] = false;
    EXPECT_FALSE(AuthController::readLicense(licence));
    EXPECT_FALSE(AuthController::readLicense(std::nullopt));

    // A valid range is eight digits, one hyphen, then eight digits or the word for no end. A row
    // with an empty begin expects no range at all: seven digits, a month 13, a missing second half
    // and a second half with hyphens of its own are all refused.
    const struct
    {
        const char *text;
        const char *begin; // "" unreadable
        const char *end;
    } thru[] = {{"20200101-20400101", "2020-01-01", "2040-01-01"},
                {"20200101-长期", "2020-01-01", "长期"},
                {"2020010-20400101", "", ""},
                {"20201301-20400101", "", ""},
                {"20200101", "", ""},
                {"20200101-2040-01-01", "", ""},
                {"", "", ""},
                {"abcdefgh-长期", "", ""}};
    for (const auto &c : thru) {
        const auto range = AuthController::readValidThru(QString::fromUtf8(c.text));
        // The first character of begin tells whether a range is expected; it is the terminating
        // zero for an empty text.
        EXPECT_EQ(range.has_value(), *c.begin != 0) << c.text;
        if (range) {
            EXPECT_EQ(range->first, QString::fromUtf8(c.begin));
            EXPECT_EQ(range->second, QString::fromUtf8(c.end));
        }
    }
    EXPECT_TRUE(AuthController::readCardFront(J{{"idno", "310101199001011234"}, {"name", "王小明"}}));
    // A card front without its number is of no use, even when the name was read.
    EXPECT_FALSE(AuthController::readCardFront(J{{"name", "王小明"}}));
    // The key is made of the two numbers and the lower-cased extension; the folder and the name of
    // the local file do not get into it.
    EXPECT_EQ(AuthController::imageKey(10001, 1700000000000, QStringLiteral("/tmp/a b/card.JPG")),
              QStringLiteral("image/auth/10001-1700000000000.jpg"));
    // Dots in folder names and a doubled dot before the extension must not leak into the key: the
    // part after the last dot, png, is what counts.
    EXPECT_EQ(AuthController::imageKey(10001, 5, QStringLiteral("/tmp/x.p/g../..png")), QStringLiteral("image/auth/10001-5.png"));
}

// The short and the long spelling of a state fall into one group, for example NEED_SIGN and
// APPLYMENT_STATE_TO_BE_SIGNED into 3. An empty or unknown state gives 0.
TEST(AuthRules, StateGroups)
{
    const struct
    {
        const char *state;
        int group;
    } cases[] = {{"APPLYMENT_STATE_AUDITING", 1}, {"NEED_CONFIRMED", 2}, {"APPLYMENT_STATE_TO_BE_CONFIRMED", 2},
                 {"NEED_SIGN", 3},  {"APPLYMENT_STATE_TO_BE_SIGNED", 3}, {"SIGNING", 4}, {"APPLYMENT_STATE_SIGNING", 4},
                 {"FINISH", 5},     {"APPLYMENT_STATE_FINISHED", 5},     {"", 0},        {"OTHER", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(AuthPage::stateGroup(QString::fromLatin1(c.state)), c.group) << c.state;
}

class AuthFlowTest : public WalletScreenFixture
{
protected:
    // A studio without any application.
    void forgetApplications()
    {
        // Works on the database directly, so a page that is already open does not notice; call it
        // before openPage.
        standIn().database().exec(QStringLiteral("DELETE FROM auth_applyments WHERE gid = ?"), {mainSession().gid});
    }

    AuthPage *openPage()
    {
        if (!AuthPage::open())
            return nullptr;
        auto *page = qobject_cast<AuthPage *>(router->currentPage());
        // A staff member's page has no controller and loads nothing, so it is returned without a
        // wait. Null means that the page did not open or that another page is on top.
        if (page && page->controller()) {
            EXPECT_TRUE(waitFor([&] { return !page->controller()->isLoading(); }));
        }
        return page;
    }

    // Counts stored rows and not requests, so that a save which was carried out but never answered
    // is counted too.
    qint64 applications()
    {
        return standIn()
            .database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM auth_applyments WHERE gid = ?"), {mainSession().gid})
            .value_or(0)
            .toLongLong();
    }

};

TEST_F(AuthFlowTest, ValidationFollowsTheStepsAndAFixedNow)
{
    openHome(mainSession());
    forgetApplications();
    AuthPage *page = openPage();
    ASSERT_TRUE(page && page->controller());
    AuthController *auth = page->controller();
    // A studio without an application is first asked what kind of business it is.
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("authSubjectChoice")));
    shoot(QStringLiteral("auth-subject-choice"));
    auth->changeSubjectType(QString::fromLatin1(AuthController::kIndividual));
    // Choosing the kind saves by itself, and the answer brings the id. Waiting for both keeps that
    // save from running into the checks below.
    ASSERT_TRUE(waitFor([&] { return !auth->isSaving() && !auth->applyment()->id.isEmpty(); }));
    // The clock is handed to validate, so the rows below do not depend on the day the test runs.
    // 2026-12-17 is one day ahead of it and is therefore a beginning in the future.
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
    const struct
    {
        // The fifth row breaks two rules at once, as its beginning lies in the future and also
        // after its end; the message about the order wins. In the third row the open end leaves
        // just the future to complain about.
        const char *begin, *end, *error;
    } terms[] = {{"2020-01-01", "长期", ""},
                 {"2020-01-01", "2030-01-01", ""},
                 {"2026-12-17", "长期", "开始时间不能大于当前时间"},
                 {"2020-01-01", "2019-01-01", "开始时间不能大于结束时间"},
                 {"2027-01-01", "2026-12-31", "开始时间不能大于结束时间"},
                 {"", "长期", "请选择营业期限"}};
    auth->setField(QStringLiteral("licenseCopy"), QStringLiteral("image/auth/demo-license.png"));
    for (const auto &t : terms) {
        // Without this a message from the row before would still stand where a good row expects
        // none.
        auth->clearErrMsg();
        auth->setField(QStringLiteral("periodBegin"), QString::fromUtf8(t.begin));
        auth->setField(QStringLiteral("periodEnd"), QString::fromUtf8(t.end));
        auth->validate(now);
        EXPECT_EQ(auth->errorOf(QStringLiteral("period")), QString::fromUtf8(t.error)) << t.begin << " " << t.end;
    }
    // Step 0 of a sole proprietorship checks the licence but not step 1.
    auth->clearErrMsg();
    auth->validate(now);
    EXPECT_EQ(auth->errorOf(QStringLiteral("licenseNumber")), QStringLiteral("请填写营业执照注册号"));
    EXPECT_EQ(auth->errorOf(QStringLiteral("merchantShortname")), QString());
    // At step 2 the check also covers step 1, which is why the short name is now reported together
    // with the bank branch.
    auth->changeMenuIndex(2);
    auth->validate(now);
    EXPECT_EQ(auth->errorOf(QStringLiteral("merchantShortname")), QStringLiteral("请填写商户简称"));
    EXPECT_EQ(auth->errorOf(QStringLiteral("bankBranch")), QStringLiteral("请完善开户支行信息"));
    // Typing clears a field's message.
    auth->setField(QStringLiteral("licenseNumber"), QStringLiteral("91310101MA1FL0000X"));
    EXPECT_EQ(auth->errorOf(QStringLiteral("licenseNumber")), QString());
    shoot(QStringLiteral("auth-form-account"));
    auth->changeMenuIndex(0);
    shoot(QStringLiteral("auth-form-subject"));
    auth->changeMenuIndex(1);
    shoot(QStringLiteral("auth-form-business"));

    // The bank region: a province gives its code and clears the city.
    auth->loadCities({QStringLiteral("110000,北京,北京市"), QStringLiteral("110100,北京,北京市,北京市"),
                      QStringLiteral("440000,广东,广东省"), QStringLiteral("440100,广州,广东省,广州市"),
                      QStringLiteral("440106,天河,广东省,广州市,天河区"), QStringLiteral("440300,深圳,广东省,深圳市,深圳市\r")});
    // Each line holds a code, a short name and then the province, the city and the district as far
    // as they apply. A province named by several lines is listed once.
    EXPECT_EQ(auth->provinceList(), (QStringList{QStringLiteral("北京市"), QStringLiteral("广东省")}));
    auth->changeProvince(QStringLiteral("广东省"));
    EXPECT_EQ(auth->field(QStringLiteral("bankAddressCode")), QStringLiteral("440000"));
    // Lines of districts add no city of their own: 440106 names 广州市 again, and it stays one entry.
    EXPECT_EQ(auth->cityList(), (QStringList{QStringLiteral("广州市"), QStringLiteral("深圳市")}));
    // This city is named by a single line, which also has a district and ends in a carriage
    // return; its code 440300 must be found all the same.
    auth->changeCity(QStringLiteral("深圳市"));
    EXPECT_EQ(auth->field(QStringLiteral("bankAddressCode")), QStringLiteral("440300"));
    auth->changeProvince(QStringLiteral("北京市"));
    // A city left over from the former province would not belong to the new one.
    EXPECT_FALSE(auth->city().has_value());
    auth->changeCity(QStringLiteral("北京市"));
    EXPECT_EQ(auth->field(QStringLiteral("bankAddressCode")), QStringLiteral("110000")) << "the province's line comes first";
    // A key typed into a box with a message clears it, and the form is built
    // again under the typing hand: the box keeps the keys, its focus and its
    // text, and the old one lives until its key press has returned.
    auth->changeMenuIndex(2);
    auth->validate(now);
    ASSERT_EQ(auth->errorOf(QStringLiteral("bankBranch")), QStringLiteral("请完善开户支行信息"));
    QApplication::processEvents();
    // Looks the box up anew on each call, because a rebuilt form has a new box and the replaced
    // one may still be among the page's children. Visibility tells them apart.
    const auto branchBox = [page] {
        for (QLineEdit *edit : page->findChildren<QLineEdit *>(QStringLiteral("auth_bankBranchId")))
            if (edit->isVisibleTo(page))
                return edit;
        return static_cast<QLineEdit *>(nullptr);
    };
    for (const char key : {'1', '0', '2', '2'}) {
        QLineEdit *box = branchBox();
        ASSERT_TRUE(box);
        box->setFocus();
        QTest::keyClick(box, key);
        // processEvents leaves deferred deletions alone, so they are sent by hand. The replaced
        // box is really gone before the next key, and a pointer kept from the last round would
        // dangle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    EXPECT_EQ(auth->errorOf(QStringLiteral("bankBranch")), QString());
    EXPECT_EQ(auth->field(QStringLiteral("bankBranchId")), QStringLiteral("1022"));
    ASSERT_TRUE(branchBox());
    // All four keys arrived in order although the first one cleared the message and had the form
    // built again.
    EXPECT_EQ(branchBox()->text(), QStringLiteral("1022"));
}

TEST_F(AuthFlowTest, SavesKeepTypingAndMakeOneApplication)
{
    openHome(mainSession());
    forgetApplications();
    AuthPage *page = openPage();
    ASSERT_TRUE(page && page->controller());
    AuthController *auth = page->controller();
    // Two first saves at once: one application.
    faults().add(QStringLiteral("/auth/save"), Fault::delay(400), 1);
    // This starts the first save, which the fault holds back for 400 ms; the call to saveApplyment
    // below falls into that time.
    auth->changeSubjectType(QString::fromLatin1(AuthController::kPersonal));
    auth->setField(QStringLiteral("contactEmail"), QStringLiteral("studio@example.com"));
    auth->saveApplyment();
    // Typed while the first save is on its way.
    auth->setField(QStringLiteral("idCardName"), QStringLiteral("王小明"));
    // Two requests in all: the second is sent with the id that the first one's answer brought, so
    // it updates the row instead of adding one.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/auth/save")) == 2 && !auth->isSaving(); }));
    EXPECT_EQ(applications(), 1);
    const QList<LoggedRequest> saves = requestLog().forPath(QStringLiteral("/auth/save"));
    EXPECT_EQ(saves[0].formItems().value(0).second, QString()) << "the first save has no id";
    EXPECT_EQ(saves[1].formItems().value(0).second, auth->applyment()->id) << "the second carries the id";
    // The answer to a save must not overwrite what was typed after the save had started.
    EXPECT_EQ(auth->field(QStringLiteral("idCardName")), QStringLiteral("王小明"));
    EXPECT_EQ(auth->field(QStringLiteral("contactEmail")), QStringLiteral("studio@example.com"));

    // A save made as the form is filled in whose answer is lost drops
    // nothing typed, shows no wait, and is told once, by the form; the next
    // save stores it and the form's note goes.
    const auto notice = [page]() -> QString {
        // Gives the text of the note in view, or an empty string when there is none, which the
        // last wait of this test relies on.
        for (QLabel *label : page->findChildren<QLabel *>(QStringLiteral("authSaveNotice")))
            if (label->isVisibleTo(page))
                return label->text();
        return {};
    };
    // The fault covers two requests, one for each of the two lost saves below; the third save gets
    // through.
    faults().add(QStringLiteral("/auth/save"), Fault::httpStatus(503), 2);
    // Emptied so that the checks below speak of these saves and not of earlier ones.
    warnings.clear();
    bars.clear();
    auth->setField(QStringLiteral("idCardAddress"), QStringLiteral("上海市黄浦区南京东路100号"));
    // Stays empty until the save has ended, which tells "not over yet" from every way it can end.
    std::optional<WriteEnding> lost;
    auth->saveApplyment([&](WriteEnding ending) { lost = ending; });
    EXPECT_EQ(topDialog(), nullptr) << "no loading dialog while typing";
    ASSERT_TRUE(waitFor([&] { return lost.has_value() && !auth->isSaving(); }));
    // An answer of 503 does not tell whether the save was carried out, so the ending is unknown
    // and not a plain failure.
    EXPECT_EQ(*lost, WriteEnding::StillUnknown);
    EXPECT_EQ(auth->field(QStringLiteral("idCardAddress")), QStringLiteral("上海市黄浦区南京东路100号"));
    ASSERT_TRUE(waitFor([&] { return notice() == AuthController::unsavedText(); }));
    // A second lost save says nothing more.
    lost.reset();
    auth->saveApplyment([&](WriteEnding ending) { lost = ending; });
    // The reset makes this a wait for the second ending; the first one's value would let it pass
    // at once.
    ASSERT_TRUE(waitFor([&] { return lost.has_value() && !auth->isSaving(); }));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(bars.isEmpty());
    EXPECT_EQ(notice(), AuthController::unsavedText());
    shoot(QStringLiteral("auth-save-answer-lost"), false);
    bool saved = false;
    // Turns true for a save that is done and for no other ending, so another lost answer would
    // show as a timeout.
    auth->saveApplyment([&](WriteEnding ending) { saved = ending == WriteEnding::Done; });
    ASSERT_TRUE(waitFor([&] { return saved; }));
    ASSERT_TRUE(waitFor([&] { return notice().isEmpty(); }));
    // Reads the stored row: the address was typed before the two lost saves and must have come
    // through with the third.
    EXPECT_EQ(standIn()
                  .database()
                  .scalar(QStringLiteral("SELECT id_card_address FROM auth_applyments WHERE id = ?"), {auth->applyment()->id})
                  .value_or(QVariant())
                  .toString(),
              QStringLiteral("上海市黄浦区南京东路100号"));
}

// The first save, which starts the studio's application, stored with its
// answer lost: the draft is found again and the form goes on in it; a second
// application is never started.
TEST_F(AuthFlowTest, AFirstSaveWhoseAnswerWasLostStartsOneApplication)
{
    openHome(mainSession());
    forgetApplications();
    AuthPage *page = openPage();
    ASSERT_TRUE(page && page->controller());
    AuthController *auth = page->controller();
    faults().add(QStringLiteral("/auth/save"), Fault::afterApplying(Fault::closeConnection()), 1);
    auth->changeSubjectType(QString::fromLatin1(AuthController::kPersonal));
    auth->setField(QStringLiteral("contactEmail"), QStringLiteral("studio@example.com"));
    // The lost answer could not bring the id, so an id here means that the stored draft was found.
    ASSERT_TRUE(waitFor([&] { return !auth->isSaving() && !auth->applyment()->id.isEmpty(); }));
    auth->saveApplyment();
    ASSERT_TRUE(waitFor([&] { return !auth->isSaving(); }));
    // Leaves time for a late or repeated save to arrive, which could otherwise add its row after
    // the count.
    settleRequests(300);
    EXPECT_EQ(applications(), 1);
    EXPECT_TRUE(bars.isEmpty()) << "nothing carried out is told as failed";
    // Looked up under the id the controller holds, which shows that the later save went into the
    // same row.
    EXPECT_EQ(standIn()
                  .database()
                  .scalar(QStringLiteral("SELECT contact_email FROM auth_applyments WHERE id = ?"), {auth->applyment()->id})
                  .value_or(QVariant())
                  .toString(),
              QStringLiteral("studio@example.com"));
}

TEST_F(AuthFlowTest, StaffMemberIsTurnedAwayAndNothingIsAsked)
{
    openHome(staffSession());
    // Drops what opening the home page asked for, so that the log starts with this page.
    requestLog().clear();
    AuthPage *page = openPage();
    ASSERT_TRUE(page);
    // Without a controller there is nothing that could read or save an application.
    EXPECT_FALSE(page->controller());
    ASSERT_TRUE(waitFor([&] { return page->staffNotice() != nullptr; }));
    shoot(QStringLiteral("auth-staff-notice"));
    EXPECT_EQ(requestsTo(QStringLiteral("/auth/info")), 0);
    auto *ok = page->staffNotice()->findChild<QAbstractButton *>(QStringLiteral("authStaffOk"));
    ASSERT_TRUE(ok);
    // The click closes the page and may delete it. The guard then turns null instead of dangling,
    // and comparing it with the current page stays valid either way.
    QPointer<AuthPage> guard(page);
    ok->click();
    ASSERT_TRUE(waitFor([&] { return router->currentPage() != guard.data(); }));
    EXPECT_EQ(requestsTo(QStringLiteral("/auth/save")), 0);
}

// A failed read of the application is not a studio without one: the page
// says that it could not read and offers to read again, never a fresh start
// that would make a second application.
TEST_F(AuthFlowTest, AFailedReadOffersToReadAgainNotAFreshApplication)
{
    openHome(mainSession());
    // The studio has an application that waits for a signature, so a good read must lead to the
    // progress view and a fresh start would be plainly wrong.
    ASSERT_TRUE(AuthRoutes::setState(standIn().context(), mainSession().gid, 2,
                                     QStringLiteral("{\"applyment_state\":\"NEED_SIGN\",\"sign_url\":\"https://example.com/sign?id=1\"}")));
    const qint64 before = applications();
    // Two ways for a read to fail: a server error, and an answer that arrives but cannot be
    // parsed.
    for (const Fault &fault : {Fault::httpStatus(503), Fault::notJson()}) {
        faults().add(QStringLiteral("/auth/info"), fault);
        AuthPage *page = openPage();
        ASSERT_TRUE(page && page->controller());
        // A rebuild shows its new view, and lets the one it replaced go, on the next turn.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The choice of a business kind is the way into a new application, so it must not show
        // after a failed read.
        EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("authSubjectChoice")));
        auto *failed = page->findChild<ReadFailedView *>(QStringLiteral("authReadFailed"));
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->isVisibleTo(page));
        EXPECT_FALSE(failed->reason().isEmpty());
        auto *retry = failed->findChild<QAbstractButton *>();
        ASSERT_TRUE(retry);
        retry->click();
        // Reading again gets the real answer, and the page moves on to the progress view without
        // being opened anew.
        ASSERT_TRUE(waitFor([&] { return page->findChild<QWidget *>(QStringLiteral("authProgress")) != nullptr; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(page->findChild<ReadFailedView *>(QStringLiteral("authReadFailed")));
        // The page is taken down completely, so that the next fault meets a new page and a new
        // read.
        router->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Neither the failed reads nor the retries may have written anything.
    EXPECT_EQ(applications(), before);
    EXPECT_EQ(requestsTo(QStringLiteral("/auth/save")), 0);
}

// Each row stores a state and opens a new page on it. An approved and a rejected application both
// show the form, one that needs a signature shows the progress view instead. None of the three may
// be edited, so the bottom bar is missing throughout.
TEST_F(AuthFlowTest, PageFollowsTheApplicationsStates)
{
    openHome(mainSession());
    const struct
    {
        qint64 status;
        const char *wx;
        const char *shot;
        const char *object;
    } states[] = {{3, "{\"applyment_state\":\"APPLYMENT_STATE_FINISHED\"}", "auth-approved", "authFormView"},
                  {2, "{\"applyment_state\":\"NEED_SIGN\",\"sign_url\":\"https://example.com/sign?id=1\"}", "auth-progress-sign",
                   "authProgress"},
                  {-1, "", "auth-rejected", "authFormView"}};
    for (const auto &s : states) {
        ASSERT_TRUE(AuthRoutes::setState(standIn().context(), mainSession().gid, s.status, QString::fromUtf8(s.wx)));
        AuthPage *page = openPage();
        ASSERT_TRUE(page && page->controller());
        EXPECT_TRUE(page->findChild<QWidget *>(QString::fromLatin1(s.object))) << s.shot;
        if (s.status == 2) {
            // The code to sign with belongs to the state that carries a sign_url.
            EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("authSignCode")));
        }
        if (s.status == -1) {
            // A rejected application offers a new one by a button, while its own form stays closed
            // to changes.
            EXPECT_TRUE(page->findChild<QAbstractButton *>(QStringLiteral("authNewApply")));
        }
        EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("authBottomBar"))) << "read-only";
        shoot(QString::fromLatin1(s.shot));
        router->pop();
        // Removes the popped page before the next state is set, so each row works with one page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}


// The form is built anew on every change. A person who scrolled to a field
// and types into it, or uploads a picture, keeps the form where it was and
// the typing in the field they are looking at.
TEST_F(AuthFlowTest, ARebuiltFormKeepsItsScrollAndTheFocusedBoxInView)
{
    openHome(mainSession());
    forgetApplications();
    AuthPage *page = openPage();
    ASSERT_TRUE(page && page->controller());
    AuthController *auth = page->controller();
    auth->changeSubjectType(QString::fromLatin1(AuthController::kEnterprise));
    ASSERT_TRUE(waitFor([&] { return page->findChild<QLineEdit *>(QStringLiteral("auth_contactEmail")); }));
    // As in the application, the loading sign shows over the page in view.
    ViewUtil::setGlobalContext(page);
    // Qt reports a focus widget for the active window alone; without this focusWidget could stay
    // null and the keys below would have no target.
    QApplication::setActiveWindow(stack.get());

    // Finds the bar of the form in view each time it is called, as each rebuild brings a new one.
    // Null means that no form is showing, so callers test it before use.
    const auto formBar = [&]() -> QScrollBar * {
        auto *area = page->findChild<QScrollArea *>(QStringLiteral("authFormScroll"));
        return area && area->isVisible() ? area->verticalScrollBar() : nullptr;
    };
    // The rows build on each other: the first types ab into the box, and the second expects that
    // text to be still there after its rebuilds.
    const struct
    {
        const char *name;
        std::function<void(QLineEdit *)> change;
        const char *typed; // what the box holds afterwards
    } cases[] = {
        {"a keystroke into a box that shows an error",
         [&](QLineEdit *) {
             // Each key goes where the keyboard's keys go: to the focus.
             for (const char key : {'a', 'b'})
                 QTest::keyClick(QApplication::focusWidget(), key);
         },
         "ab"},
        {"a picture uploaded above the box",
         [&](QLineEdit *) {
             // What an uploaded picture leads to: the form rebuilt with it,
             // then again when its reading comes back under the loading sign.
             auth->setField(QStringLiteral("idCardNational"), QStringLiteral("auth/card-national.jpg"));
             emit auth->changed();
             // Goes on until the reading has been asked for once and the loading dialog has
             // closed, because the dialog takes the focus away while it shows and the form has to
             // get it back.
             auth->recognise(2);
             ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/auth/ocr/card")) == 1 && !topDialog(); }));
         },
         "ab"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the form a message above which the scroll range is larger; when typing clears it,
        // the new form is shorter than the old one.
        auth->setError(QStringLiteral("contactEmail"), QStringLiteral("请填写联系邮箱"));
        auth->changeMenuIndex(0);
        // A form that fits its window has nothing to scroll, and the check of the position would
        // then prove nothing.
        ASSERT_TRUE(waitFor([&] { return formBar() && formBar()->maximum() > 0; }))
            << "the form scrolls: " << (formBar() ? formBar()->maximum() : -1);
        // Kept to be compared with later bars: a different one shows that the form was built
        // again.
        QScrollBar *bar = formBar();
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        auto *box = page->findChild<QLineEdit *>(QStringLiteral("auth_contactEmail"));
        ASSERT_TRUE(box);
        box->setFocus();
        box->setCursorPosition(box->text().size());
        // The focus must have arrived before the change, as the keys go to whatever holds it.
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == box; }));
        c.change(box);
        // Where it was, or as far as the new form goes when its message went.
        ASSERT_TRUE(waitFor([&] {
            // If the old position was 300 and the new form ends at 280, then 280 is right; if it
            // reaches 320, the position must still be 300. Zero is refused in any case, since it
            // would mean a jump to the top.
            return formBar() && formBar() != bar && formBar()->value() > 0
                   && formBar()->value() == std::min(scrolled, formBar()->maximum());
        })) << "the rebuilt form went back to " << (formBar() ? formBar()->value() : -1) << " of "
            << (formBar() ? formBar()->maximum() : -1) << " from " << scrolled;
        QWidget *focus = QApplication::focusWidget();
        auto *focused = qobject_cast<QLineEdit *>(focus);
        ASSERT_TRUE(focused) << "the focus is on "
                             << (focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ')
                                             + focus->objectName()
                                       : QStringLiteral("nothing"))
                                    .toStdString();
        // The box is a new object after the rebuild, so it is known by its name and not by its
        // pointer.
        EXPECT_EQ(focused->objectName(), QStringLiteral("auth_contactEmail"));
        EXPECT_EQ(focused->text(), QString::fromUtf8(c.typed));
        // The box and the controller must agree, otherwise a save would send something other than
        // what is shown.
        EXPECT_EQ(auth->field(QStringLiteral("contactEmail")), QString::fromUtf8(c.typed));
        QWidget *viewport = page->findChild<QScrollArea *>(QStringLiteral("authFormScroll"))->viewport();
        ASSERT_TRUE(waitFor([&] {
            // The box's corner is put into the viewport's coordinates, and its whole rectangle has
            // to lie inside; a box cut off at the edge does not count as in view.
            const QRect shown(focused->mapTo(viewport, QPoint(0, 0)), focused->size());
            return viewport->rect().contains(shown);
        })) << "the focused box is in view";
    }
    shoot(QStringLiteral("auth-rebuilt-scrolled"));
}

} // namespace
} // namespace vantrel::standin
