// Sign-in end to end against the stand-in: the main account, a staff member
// with one and with several studios, and the failures on the way.
#include "main/store_notices.h"
#include "login_fixture.h"

#include "model/photog.h"
#include "page/login/select_photog_account_dialog.h"
#include "platform/credential_store.h"
#include "platform/key_value_store.h"
#include "platform/router.h"
#include "service/api_session.h"
#include "service/login_service.h"
#include "widget/progress_ring.h"

#include "account_store.h"
#include "fault.h"
#include "demo_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

namespace {

// Most cases follow one path: prepare() fills the form up to the last click, clickSignIn() or a
// key press starts the sign-in, and waitFor() lets it finish. The result is then read from the
// router, the request log, the key-value store and the credential store.
class SignInTest : public LoginFixture
{
protected:
    // Number, code request and code typed, agreement ticked.
    void prepare(int loginType, const QString &number)
    {
        openLoginPage();
        chooseLoginType(loginType);
        tickAgreement();
        typeNumber(number);
        clickCodeButton();
        // ASSERT_ macros return from the function they stand in and need it to return void, which
        // is why prepare() gives nothing back. The code can be read for typing only after the
        // request has gone through, so the countdown is checked first.
        ASSERT_TRUE(controller()->isCountingDown());
        typeCode(textedCode(number));
    }

    bool reachedHome()
    {
        return waitFor([this] { return router()->currentName() == QLatin1String("home"); });
    }

    // Turns the callback read of the credential store into a plain return value. The separate flag
    // is needed because an empty optional is also a valid answer: it tells "no token stored" from
    // "no answer yet". The callback writes to locals by reference, so the wait has to come before
    // the return.
    std::optional<QString> storedToken()
    {
        std::optional<QString> token;
        bool read = false;
        CredentialStore::shared()->read(ApiSession::tokenKey(), context(), [&](std::optional<QString> value) {
            token = value;
            read = true;
        });
        EXPECT_TRUE(waitFor([&] { return read; }));
        return token;
    }

    // Gives a null value when no account has been stored; the failure cases rely on that.
    nlohmann::ordered_json storedAccount() { return store().value(StoredKeys::photog); }
};

TEST_F(SignInTest, MainAccountSignsInStoresTheAccountWithoutSecretsAndGoesHome)
{
    prepare(LoginController::mainAccount, QString::fromLatin1(DemoData::studioMobile));
    clickSignIn();
    ASSERT_TRUE(reachedHome());
    // A depth of 1 means home stands alone, with no login page beneath it to go back to.
    EXPECT_EQ(router()->depth(), 1);

    EXPECT_EQ(wire(lastRequest(QStringLiteral("/login/code/get"))), "mobileNum=13800000000");
    EXPECT_TRUE(wire(lastRequest(QStringLiteral("/login/code"))).startsWith("mobileNum=13800000000&code="));
    // The main account belongs to one studio, so no studio list is asked for.
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/login/list")).isEmpty());

    const auto account = storedAccount();
    ASSERT_TRUE(account.is_object());
    EXPECT_EQ(account.value("id", 0), DemoData::studioId);
    // The default is null, so a missing key and a key written as null both pass.
    EXPECT_TRUE(account.value("staff", nlohmann::ordered_json()).is_null());

    // The token is in the credential store only, and it opens a session.
    const auto token = storedToken();
    ASSERT_TRUE(token && !token->isEmpty());
    EXPECT_TRUE(standIn().accounts().findSession(QByteArray::number(DemoData::studioId), "", token->toUtf8()));
    // Saving now makes the file match the store's present state, so the bytes read next are
    // current.
    ASSERT_TRUE(store().save());
    QFile file(store().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_FALSE(onDisk.contains(token->toUtf8()));
    EXPECT_FALSE(onDisk.contains("sessionToken"));
    EXPECT_FALSE(onDisk.contains("password"));
    // This shows that the account did reach the file. Without it, the three absences above would
    // also hold for an empty file.
    EXPECT_TRUE(onDisk.contains("\"photog\""));
}

TEST_F(SignInTest, ReturnInTheCodeBoxSignsIn)
{
    prepare(LoginController::mainAccount, QString::fromLatin1(DemoData::studioMobile));
    QTest::keyClick(form()->codeBox(), Qt::Key_Return);
    ASSERT_TRUE(reachedHome());
    // Exactly one request: Return must not send the sign-in twice.
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/login/code")).size(), 1);
}

TEST_F(SignInTest, StaffWithOneStudioSignsInToItWithoutAChoice)
{
    prepare(LoginController::staffAccount, QString::fromLatin1(DemoData::staffMobile));
    clickSignIn();
    ASSERT_TRUE(reachedHome());
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/login/staff/code/get"))), "mobileNum=13900000000");
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/login/code/get")).isEmpty());
    // The gid is filled in from the number's only studio, without a dialog in between.
    EXPECT_TRUE(wire(lastRequest(QStringLiteral("/login/staff/code"))).startsWith("gid=10001&mobileNum=13900000000&code="));
    const auto account = storedAccount();
    EXPECT_EQ(account.value("id", 0), DemoData::studioId);
    ASSERT_TRUE(account.contains("staff"));
    EXPECT_EQ(account["staff"].value("id", 0), DemoData::staffId);
    // The stored number is spelled out here instead of taken from LoginController, so a change to
    // the constant's value would show up as a failure.
    EXPECT_EQ(store().value(StoredKeys::lastLoginType), 2);
}

TEST_F(SignInTest, StaffWithThreeStudiosChoosesOneInTheDialog)
{
    const QString number = QStringLiteral("13600000008");
    const QList<qint64> studios = seedStaffStudios(number, 3);
    ASSERT_EQ(studios.size(), 3);
    prepare(LoginController::staffAccount, number);
    clickSignIn();
    ASSERT_TRUE(waitFor([this] { return qobject_cast<SelectPhotogAccountDialog *>(topDialog()) != nullptr; }));
    auto *dialog = qobject_cast<SelectPhotogAccountDialog *>(topDialog());
    ASSERT_EQ(dialog->rows().size(), 3);
    // The sign-in still counts as running while the dialog waits for an answer. It ends with a
    // choice or, as the next test shows, with the dialog being closed.
    EXPECT_TRUE(controller()->isLoggingIn());
    // Numbers are shown masked, never in full.
    const auto *mobile = dialog->rows()[1]->findChild<QLabel *>(QStringLiteral("studioMobile"));
    EXPECT_EQ(mobile->text(), QStringLiteral("137****0002"));

    QTest::mouseClick(dialog->rows()[1], Qt::LeftButton);
    ASSERT_TRUE(reachedHome());
    // The ampersand closes the number: without it, a gid of 10 would also match a request with
    // 100. Using the second studio shows that the clicked row decides, not the first in the list.
    EXPECT_TRUE(wire(lastRequest(QStringLiteral("/login/staff/code")))
                    .startsWith(QStringLiteral("gid=%1&").arg(studios[1]).toUtf8()));
    // The type of the default decides the type value() returns, so qint64(0) reads the id in 64
    // bits; a plain 0 would read it as int.
    EXPECT_EQ(storedAccount().value("id", qint64(0)), studios[1]);
}

TEST_F(SignInTest, ClosingTheStudioChoiceLeavesTheFormReady)
{
    const QString number = QStringLiteral("13600000008");
    ASSERT_EQ(seedStaffStudios(number, 3).size(), 3);
    prepare(LoginController::staffAccount, number);
    clickSignIn();
    ASSERT_TRUE(waitFor([this] { return qobject_cast<SelectPhotogAccountDialog *>(topDialog()) != nullptr; }));
    QTest::keyClick(topDialog(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([this] { return !controller()->isLoggingIn(); }));
    EXPECT_TRUE(form()->loginButton()->isEnabled());
    // No studio was chosen, so the sign-in request itself was never sent.
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/login/staff/code")).isEmpty());
    EXPECT_TRUE(storedAccount().is_null());
    EXPECT_EQ(router()->currentName(), QStringLiteral("login"));
}

TEST_F(SignInTest, StaffNumberOfNoStudioIsRefused)
{
    prepare(LoginController::staffAccount, QStringLiteral("13512345678"));
    clickSignIn();
    ASSERT_TRUE(waitFor([this] { return !controller()->isLoggingIn(); }));
    // A recorded bar reads as title, then "|", then text. A leading "|" therefore means a bar
    // without a title.
    EXPECT_TRUE(infoBars().contains(QStringLiteral("|账号不存在")));
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/login/staff/code")).isEmpty());
    EXPECT_TRUE(storedAccount().is_null());
}

TEST_F(SignInTest, WrongCodeEmptiesTheCodeBoxAndShowsTheBackendsMessage)
{
    struct Row
    {
        const char *name;
        int loginType;
        const char *number;
    };
    const Row rows[] = {
        {"main account", LoginController::mainAccount, DemoData::studioMobile},
        {"staff", LoginController::staffAccount, DemoData::staffMobile},
    };
    // Both login types run in one test, so prepare() opens the login page afresh in each pass and
    // nothing typed in the first is left for the second.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        prepare(row.loginType, QString::fromLatin1(row.number));
        const QString right = textedCode(QString::fromLatin1(row.number));
        // prepare() has typed the right code, which is now replaced by one sure to be wrong:
        // 000000, or 111111 in case the right code happens to be 000000.
        typeCode(right == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000"));
        // Bars raised while the code was requested are dropped, so that the check below can
        // compare the whole list and not just look for one entry.
        clearInfoBars();
        clickSignIn();
        // While the sign-in runs the button is disabled and shows its ring.
        EXPECT_FALSE(form()->loginButton()->isEnabled());
        // isVisibleTo() asks whether the ring would show along with the form, whatever the state
        // of the window around it. The check has to come before waitFor(), which lets the answer
        // in and ends the running state.
        EXPECT_TRUE(form()->loginRing()->isVisibleTo(form()));
        ASSERT_TRUE(waitFor([this] { return !controller()->isLoggingIn(); }));
        EXPECT_TRUE(form()->loginButton()->isEnabled());
        EXPECT_FALSE(form()->loginRing()->isVisibleTo(form()));
        EXPECT_EQ(form()->codeBox()->text(), QString());
        // Only the code is emptied; the number stays, so the user need not type it again.
        EXPECT_EQ(form()->mobileBox()->text(), QString::fromLatin1(row.number));
        EXPECT_EQ(infoBars(), QStringList{QStringLiteral("|验证码错误")});
        EXPECT_TRUE(storedAccount().is_null());
        EXPECT_EQ(router()->currentName(), QStringLiteral("login"));
    }
}

// A sign-in whose answer is lost after the backend signed the number in:
// no account arrived, so the page stays, keeps the code for one more try,
// says so in its own words, and lets a new code be asked for at once.
TEST_F(SignInTest, ASignInWhoseAnswerWasLostStaysWithTheCodeAndOffersANewOne)
{
    const QString number = QString::fromLatin1(DemoData::studioMobile);
    prepare(LoginController::mainAccount, number);
    const QString code = textedCode(number);
    // The fault takes one answer only: the next click on the same path, further down, gets a
    // proper reply from the backend.
    faults().add(QStringLiteral("/login/code"), Fault::afterApplying(Fault::closeConnection()));
    clearInfoBars();
    clickSignIn();
    ASSERT_TRUE(waitFor([this] { return !controller()->isLoggingIn(); }));
    EXPECT_EQ(router()->currentName(), QStringLiteral("login"));
    EXPECT_TRUE(storedAccount().is_null());
    EXPECT_EQ(form()->codeBox()->text(), code);
    EXPECT_EQ(infoBars(), QStringList{QStringLiteral("|") + LoginService::signInUnknownText()});
    // The countdown is cut short, not left to run out, and the button has its normal label again.
    // The later clickCodeButton() depends on this.
    EXPECT_FALSE(controller()->isCountingDown());
    EXPECT_EQ(form()->codeButton()->text(), QStringLiteral("获取验证码"));

    // The code was used up by the sign-in that was lost: the backend says so,
    // and a new code signs in.
    clickSignIn();
    ASSERT_TRUE(waitFor([this] { return !controller()->isLoggingIn(); }));
    EXPECT_TRUE(infoBars().contains(QStringLiteral("|请先获取验证码")));
    clickCodeButton();
    ASSERT_TRUE(controller()->isCountingDown());
    typeCode(textedCode(number));
    clickSignIn();
    EXPECT_TRUE(reachedHome());
    // Three sign-in requests: the one whose answer was lost, the one refused for the used code,
    // and the one that succeeded.
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/login/code")).size(), 3);
}

TEST_F(SignInTest, AccountThatCannotBeStoredIsNoSignIn)
{
    // A store that cannot be written: its file path is a folder.
    QTemporaryDir dir;
    KeyValueStore broken(dir.path());
    // Puts the real store back when the scope ends, also when an assertion returns early. It is
    // declared after the broken store and so destroyed before it, which means the shared pointer
    // never refers to a store that is gone.
    struct Swap
    {
        KeyValueStore *back;
        ~Swap() { KeyValueStore::setShared(back); }
    } swap{&store()};
    KeyValueStore::setShared(&broken);
    // The application's notices of a store that cannot be saved, as at start.
    QObject notices;
    StoreNotices::watch(&broken, true, &notices);
    prepare(LoginController::mainAccount, QString::fromLatin1(DemoData::studioMobile));
    clickSignIn();
    ASSERT_TRUE(waitFor([this] { return !controller()->isLoggingIn(); }));
    EXPECT_EQ(router()->currentName(), QStringLiteral("login"));
    // A sign-in that cannot be stored must leave nothing behind: neither an account in the running
    // session nor a token in the credential store.
    EXPECT_FALSE(ApiSession::shared().account());
    EXPECT_FALSE(storedToken().has_value());
    // One bar, naming the folder: the store's own notice ("the change holds
    // until exit") would contradict it.
    EXPECT_EQ(infoBars(), QStringList{QStringLiteral("登录失败：|") + LoginController::notStoredText()})
        << infoBars().join(QStringLiteral(" ; ")).toStdString();
    // The folder is worked out from the broken store's own path and turned to native separators,
    // the form in which the user reads it.
    EXPECT_TRUE(LoginController::notStoredText().contains(
        QDir::toNativeSeparators(QFileInfo(broken.filePath()).absolutePath())))
        << LoginController::notStoredText().toStdString();
}

} // namespace

} // namespace vantrel::standin
