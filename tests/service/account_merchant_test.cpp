#include "support/service_fixture.h"

#include "service/auth_service.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// The form keys of a save, in their order on the wire.
const char *const kFormKeys[] = {
    "id", "subjectType", "licenseCopy", "licenseNumber", "licenseAddress", "periodBegin", "periodEnd", "legalPerson",
    "idCardCopy", "idCardNational", "idCardName", "idCardNumber", "idCardAddress", "cardPeriodBegin", "cardPeriodEnd",
    "contactEmail", "merchantName", "merchantShortname", "servicePhone", "bankAccountType", "accountName",
    "accountBank", "bankAddressCode", "bankBranchId", "bankName", "accountNumber"};

class AccountMerchantTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        signInAsMain();
    }

    // The newest application is the one with the highest seq. The id is queried afresh on each
    // call, so the result moves on once a newer application exists; the table must hold at least
    // one row.
    QString latestId()
    {
        return standIn().database().scalar("SELECT id FROM auth_applyments ORDER BY seq DESC LIMIT 1")->toString();
    }

    void setLatestStatus(int status)
    {
        standIn().database().exec("UPDATE auth_applyments SET status = ? WHERE id = ?", {status, latestId()});
    }

    // A new draft after the demo studio's application was rejected.
    AuthApplyment newDraft()
    {
        setLatestStatus(-1);
        // latestId() runs inside the lambda, when the write starts, and so names the application
        // just marked as rejected.
        auto draft =
            awaitWrite<AuthApplyment>([this](QObject *c, auto done) { AuthService().newApply(latestId(), c, done); });
        EXPECT_TRUE(draft.value);
        // A missing value has already failed the test above; the empty application just lets the
        // caller run on without dereferencing nothing.
        return draft.value.value_or(AuthApplyment{});
    }
};

TEST_F(AccountMerchantTest, EveryMethodSendsItsRequest)
{
    // The card photo has to exist for its row to succeed. The licence row names a key that was not
    // stored, and its trailing false expects the call to fail.
    standIn().objects().put("image/auth/1-card.png", "png", nullptr);
    // Read before the contract runs, because the newApply row creates a newer application and
    // latestId() then names that draft.
    const QByteArray approved = latestId().toUtf8();
    setLatestStatus(-2);
    runContract({
        {"getLastInfo",
         [](QObject *c, auto report) { AuthService().getLastInfo(c, reportStatus<std::optional<AuthApplyment>>(report)); },
         "GET", "/auth/info", ""},
        {"newApply",
         [approved](QObject *c, auto report) {
             AuthService().newApply(QString::fromUtf8(approved), c, reportWritten<AuthApplyment>(report));
         },
         "POST", "/auth/new", "id=" + approved},
        {"getOcrCard",
         [](QObject *c, auto report) {
             AuthService().getOcrCard("image/auth/1-card.png", c, reportStatus<std::optional<Json>>(report));
         },
         "GET", "/auth/ocr/card", "imageUrl=image%2Fauth%2F1-card.png"},
        {"getOcrLicense (no such photo)",
         [](QObject *c, auto report) {
             AuthService().getOcrLicense("image/auth/none.png", c, reportStatus<std::optional<Json>>(report));
         },
         "GET", "/auth/ocr/license", "imageUrl=image%2Fauth%2Fnone.png", false},
    });

    // The draft keeps the rejected form; an unfilled field travels as "null".
    AuthApplyment draft;
    draft.id = latestId();
    draft.subjectType = "SUBJECT_TYPE_PERSONAL";
    // Spells out the expected body in the order of kFormKeys: "id=<draft
    // id>&subjectType=SUBJECT_TYPE_PERSONAL&licenseCopy=null&..." and so on. Two of the 26 keys
    // carry a value, the other 24 travel as "null".
    QByteArray saved;
    for (const char *key : kFormKeys) {
        const QByteArray k(key);
        const QByteArray value = k == "id" ? draft.id.toUtf8() : k == "subjectType" ? QByteArray("SUBJECT_TYPE_PERSONAL") : QByteArray("null");
        saved += (saved.isEmpty() ? "" : "&") + k + "=" + value;
    }
    // The save goes first and stores a form that is nearly all unfilled, which is why the submit
    // after it is expected to fail.
    runContract({
        {"save",
         [draft](QObject *c, auto report) { AuthService().save(draft, c, reportWritten<AuthApplyment>(report)); },
         "POST", "/auth/save", saved},
        {"submit (incomplete form)",
         [draft](QObject *c, auto report) {
             AuthService().submit(draft.id, c, reportWritten<AuthApplyment>(report));
         },
         "POST", "/auth/submit", "id=" + draft.id.toUtf8(), false},
    });
}

// A refused submission shows the backend's message alone. A submission
// already made (its answer lost before) is no refusal: the backend holds it.
TEST_F(AccountMerchantTest, SubmitFailureShowsTheMessageAlone)
{
    // value() throws if no answer came, and the outer dereference takes the application out of the
    // optional that the answer holds.
    const AuthApplyment approved = *call<std::optional<AuthApplyment>>(
                                        [](QObject *c, auto done) { AuthService().getLastInfo(c, done); })
                                        .value.value();
    // The seeded application is already past submission, which the next step relies on: submitting
    // it again has to end as Settled rather than Refused.
    EXPECT_EQ(approved.status, 3);
    bars.clear();
    auto submitted =
        awaitWrite<AuthApplyment>([&](QObject *c, auto done) { AuthService().submit(approved.id, c, done); });
    EXPECT_EQ(submitted.ending, WriteEnding::Settled) << "an application submitted already";
    EXPECT_TRUE(bars.isEmpty());

    const AuthApplyment draft = newDraft();
    // The draft starts from the complete rejected form, so clearing one column is enough to make
    // the submission incomplete.
    standIn().database().exec("UPDATE auth_applyments SET contact_email = NULL WHERE id = ?", {draft.id});
    auto incomplete = awaitWrite<AuthApplyment>([&](QObject *c, auto done) { AuthService().submit(draft.id, c, done); });
    EXPECT_EQ(incomplete.ending, WriteEnding::Refused);
    // Fatal, because the next lines index the first bar.
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0].title, QString());
    EXPECT_EQ(bars[0].content, incomplete.status.message);
}

// A save that fails right before the submission stops it: nothing reaches
// "/auth/submit" and the save's message is shown.
TEST_F(AccountMerchantTest, SaveAndSubmitStopsWhenTheSaveFails)
{
    AuthApplyment draft = newDraft();
    faults().add("/auth/save", Fault::bodyCode("1001", QStringLiteral("认证资料保存失败")));
    bars.clear();
    requestLog().clear();
    auto answer =
        awaitWrite<AuthApplyment>([&](QObject *c, auto done) { AuthService().saveAndSubmit(draft, c, done); });
    // The combined call ends with the ending and the code of the save, since that was the step
    // that failed.
    EXPECT_EQ(answer.ending, WriteEnding::Refused);
    EXPECT_EQ(answer.status.code, QStringLiteral("1001"));
    EXPECT_TRUE(requestLog().forPath("/auth/submit").isEmpty());
    EXPECT_EQ(bars, QList<Bar>{(Bar{QStringLiteral("失败："), QStringLiteral("认证资料保存失败")})});
    // Read from the table rather than from the answer: 0 is the draft before submission, while a
    // submission that went through shows 1 in the next test.
    EXPECT_EQ(standIn().database().scalar("SELECT status FROM auth_applyments WHERE id = ?", {draft.id})->toInt(), 0);
}

TEST_F(AccountMerchantTest, SaveAndSubmitSendsWhatWasSaved)
{
    AuthApplyment draft = newDraft(); // the rejected form, complete
    // Changed only in memory, so finding this address in the answer proves that the edited form
    // was saved before it was submitted.
    draft.contactEmail = "new@example.com";
    bars.clear();
    auto answer =
        awaitWrite<AuthApplyment>([&](QObject *c, auto done) { AuthService().saveAndSubmit(draft, c, done); });
    ASSERT_EQ(answer.ending, WriteEnding::Done);
    ASSERT_TRUE(answer.value);
    EXPECT_EQ(answer.value->status, 1);
    EXPECT_EQ(answer.value->contactEmail, QStringLiteral("new@example.com"));
    EXPECT_EQ(lastRequest("/auth/submit").body, "id=" + draft.id.toUtf8());
    EXPECT_TRUE(bars.isEmpty());
}

TEST_F(AccountMerchantTest, StaffCannotFileTheApplication)
{
    // Replaces the main account that SetUp() signed in.
    signInAsStaff();
    auto info = call<std::optional<AuthApplyment>>([](QObject *c, auto done) { AuthService().getLastInfo(c, done); });
    EXPECT_TRUE(*info.value); // the dashboard shows the state to everyone
    // The outer optional is the answer that arrived, the inner one the application it may hold.
    AuthApplyment draft = **info.value;
    auto saved = awaitWrite<AuthApplyment>([&](QObject *c, auto done) { AuthService().save(draft, c, done); });
    EXPECT_EQ(saved.ending, WriteEnding::Refused);
    EXPECT_EQ(saved.status.code, QStringLiteral("9992"));
}

} // namespace
