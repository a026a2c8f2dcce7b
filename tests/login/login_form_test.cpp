// The login form's behaviour short of signing in: the code countdown, the
// agreement, the number checks, what is remembered between runs, the
// prefix menu, the boxes and the controller's registration.
#include "login_fixture.h"

#include "page/login/agreement_dialog.h"
#include "page/login/user_agreement.h"
#include "platform/key_value_store.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "service/api_session.h"
#include "service/login_service.h"
#include "widget/common_dialog.h"
#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/my_title_bar.h"

#include "fault.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

namespace vantrel::standin {

namespace {

using LoginFormTest = LoginFixture;

// Eleven digits beginning with 13, which the check for prefix 86 accepts, so tests using it get
// past the number check.
const QString kNumber = QStringLiteral("13800000000");

TEST_F(LoginFormTest, CodeButtonCountsDownFromSixtyToZeroThenOffersANewCode)
{
    openLoginPage();
    tickAgreement();
    typeNumber(kNumber);
    // The whole countdown has to finish within the wait of 10000 below, so the ticks are made far
    // shorter than the seconds they stand for.
    controller()->setCountdownTickInterval(5);
    QStringList shown;
    QObject::connect(controller(), &LoginController::changed, form(), [this, &shown] {
        const QString text = form()->codeButton()->text();
        // Equal neighbours are dropped, so the test compares the sequence of button texts and not
        // how often the controller signals a change.
        if (shown.isEmpty() || shown.last() != text)
            shown.append(text);
    });
    QTest::mouseClick(form()->codeButton(), Qt::LeftButton);
    // The size check keeps the wait from ending on the resting label before a countdown has run: a
    // failed request would record only 发送中 and 获取验证码, two entries, and time out here with the list
    // printed.
    ASSERT_TRUE(waitFor([&] { return shown.size() > 2 && shown.last() == QStringLiteral("获取验证码"); }, 10000))
        << shown.join(QLatin1Char(',')).toStdString();

    QStringList expected{QStringLiteral("发送中")};
    // Zero is shown too, so this adds 61 texts, and the full list has 63 with the sending text and
    // the resting label.
    for (int s = 60; s >= 0; --s)
        expected.append(QString::number(s) + QStringLiteral("秒后获取"));
    expected.append(QStringLiteral("获取验证码"));
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(controller()->isCountdownTimerActive());
    // The counter is back at its start value for the next request, not left at the zero it ended
    // on.
    EXPECT_EQ(controller()->countdown(), 60);
    // The code box took the focus once the code was sent.
    EXPECT_EQ(QApplication::focusWidget(), form()->codeBox());
}

TEST_F(LoginFormTest, SecondCodeRequestDuringTheCountdownSendsNothingButKeepsTheNumber)
{
    openLoginPage();
    tickAgreement();
    typeNumber(kNumber);
    clickCodeButton();
    ASSERT_TRUE(controller()->isCountingDown());
    typeNumber(QStringLiteral("13912345678"));
    // No request starts, so the helper's wait ends at once. The log still holds one entry from the
    // first click, yet the stored number has become the second one: saving it does not depend on
    // sending.
    clickCodeButton();
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/login/code/get")).size(), 1);
    EXPECT_EQ(store().stringValue(StoredKeys::lastLoginMobileNum), QStringLiteral("13912345678"));
}

TEST_F(LoginFormTest, FailedCodeRequestShowsTheMessageAndStartsNoCountdown)
{
    // The service answers, but with an error code in the body. That is a definite refusal, unlike
    // a lost answer, so the button returns to its resting label and a new try is possible
    // immediately.
    faults().add(QStringLiteral("/login/code/get"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("发送太频繁")));
    openLoginPage();
    tickAgreement();
    typeNumber(kNumber);
    clickCodeButton();
    EXPECT_FALSE(controller()->isCountingDown());
    EXPECT_FALSE(controller()->isCountdownTimerActive());
    EXPECT_EQ(form()->codeButton()->text(), QStringLiteral("获取验证码"));
    // The bar has no title, so its text starts with the separator.
    EXPECT_EQ(infoBars(), QStringList{QStringLiteral("|发送太频繁")});
}

// The stand-in texts the code and the answer is lost: a code may be on its
// way, so the countdown starts (a new request would void it) and the page
// says so in the code's own words; no "失败", no wait of its own.
TEST_F(LoginFormTest, ACodeWhoseAnswerWasLostStartsTheCountdownAndSaysItMayHaveBeenSent)
{
    faults().add(QStringLiteral("/login/code/get"), Fault::afterApplying(Fault::closeConnection()));
    openLoginPage();
    tickAgreement();
    typeNumber(kNumber);
    clearInfoBars();
    // Clicked directly because clickCodeButton() waits until the request has ended, and the
    // sending state checked next would be over by then.
    QTest::mouseClick(form()->codeButton(), Qt::LeftButton);
    EXPECT_EQ(form()->codeButton()->text(), QStringLiteral("发送中")) << "the button is the busy sign";
    EXPECT_EQ(topDialog(), nullptr) << "no loading dialog over the form";
    ASSERT_TRUE(waitFor([this] { return !controller()->isSendingCode(); }));
    EXPECT_TRUE(controller()->isCountingDown());
    EXPECT_TRUE(controller()->isCountdownTimerActive());
    EXPECT_EQ(form()->codeButton()->text(), QStringLiteral("60秒后获取"));
    EXPECT_EQ(infoBars(), QStringList{QStringLiteral("|") + LoginService::codeMaybeSentText()});
    EXPECT_EQ(QApplication::focusWidget(), form()->codeBox());
    // One entry shows that the lost answer was not followed by a silent second request.
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/login/code/get")).size(), 1);
    EXPECT_FALSE(textedCode(kNumber).isEmpty()) << "the code the user receives";
}

TEST_F(LoginFormTest, CodeRequestAsksForConsentFirst)
{
    openLoginPage();
    typeNumber(kNumber);

    // Closing the dialog sends nothing and leaves the box unticked.
    QTest::mouseClick(form()->codeButton(), Qt::LeftButton);
    auto *dialog = qobject_cast<AgreementDialog *>(topDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("用户协议"));
    QTest::mouseClick(dialog->titleBar()->closeButton(), Qt::LeftButton);
    // The dialog may go away through posted events or a deferred delete, so topDialog() is read
    // only after these have run.
    settle();
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_FALSE(form()->agreementBox()->isChecked());
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/login/code/get")).isEmpty());

    // Agreeing ticks the box and sends the request.
    QTest::mouseClick(form()->codeButton(), Qt::LeftButton);
    // Fetched again because the second click opens a new dialog; the pointer from the first one
    // must not be used after its closing.
    dialog = qobject_cast<AgreementDialog *>(topDialog());
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->agreeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return controller()->isCountingDown(); }));
    EXPECT_TRUE(form()->agreementBox()->isChecked());
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/login/code/get")).size(), 1);
}

TEST_F(LoginFormTest, SignInWithoutConsentShakesTheAgreementRowAndCallsNothing)
{
    openLoginPage();
    // Number and code are both filled in, which leaves the missing consent as the only reason to
    // stop the sign-in.
    typeNumber(kNumber);
    typeCode(QStringLiteral("123456"));
    const int restingX = form()->agreementRow()->x();
    int farthest = 0;
    QObject::connect(controller()->shakeAnimation(), &QVariantAnimation::valueChanged, form(), [&] {
        // Keeps the largest distance from rest in either direction. The row must move more than 5
        // and at most 10 pixels, then end exactly where it started, so that repeated shakes cannot
        // make it drift.
        farthest = qMax(farthest, qAbs(form()->agreementRow()->x() - restingX));
    });
    clickSignIn();
    // Read straight after the click with no wait: the shake starts within the click handler
    // itself.
    EXPECT_EQ(controller()->shakeAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_FALSE(controller()->isLoggingIn());
    ASSERT_TRUE(waitFor([this] { return controller()->shakeAnimation()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_GT(farthest, 5);
    EXPECT_LE(farthest, 10);
    EXPECT_EQ(form()->agreementRow()->x(), restingX);
    EXPECT_EQ(callsBesidesPrefixList(), 0);
}

TEST_F(LoginFormTest, AgreementLinksOpenTheAgreementPage)
{
    openLoginPage();
    QTest::mouseClick(form()->agreementLink(), Qt::LeftButton);
    ASSERT_EQ(browser()->opened().size(), 1);
    EXPECT_EQ(browser()->opened().first(), UserAgreement::address());
    // A file address is turned down, and the scheme check after it shows that the refused value
    // did not replace the https one.
    EXPECT_FALSE(UserAgreement::setAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_EQ(UserAgreement::address().scheme(), QStringLiteral("https"));
}

TEST_F(LoginFormTest, NumberChecksApplyToCodeRequestAndSignIn)
{
    struct Row
    {
        const char *prefix;
        const char *number;
        bool passes;
    };
    // The strict form applies to prefix 86 alone: the five digits of 12345 pass under 852, while
    // ten digits fail under 86.
    const Row rows[] = {
        {"86", "12345678901", false}, // 11 digits beginning with 12
        {"86", "13812345678", true},
        {"86", "1381234567", false},  // 10 digits
        {"852", "12345", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.prefix) + " " + row.number);
        // Each row gets a new page and with it a new controller, so a countdown started by a
        // passing row cannot hold back the next row's code request. The log is cleared because the
        // counts below are absolute.
        openLoginPage();
        requestLog().clear();
        tickAgreement();
        controller()->setMobileNumPrefix(QString::fromLatin1(row.prefix));
        typeNumber(QString::fromLatin1(row.number));
        typeCode(QStringLiteral("123456"));
        const QStringList refused{QStringLiteral("|无效的手机号码")};

        clickCodeButton();
        EXPECT_EQ(requestLog().forPath(QStringLiteral("/login/code/get")).size(), row.passes ? 1 : 0);
        // Compares two truth values: the refusal must be the only bar when the row fails. A
        // passing row may show some other bar, so an empty list is not demanded.
        EXPECT_EQ(infoBars() == refused, !row.passes);
        clearInfoBars();

        clickSignIn();
        // A refused number never starts a sign-in, so the wait ends at once for those rows.
        ASSERT_TRUE(waitFor([this] { return !controller()->isLoggingIn(); }));
        EXPECT_EQ(requestLog().forPath(QStringLiteral("/login/code")).size(), row.passes ? 1 : 0);
        EXPECT_EQ(infoBars() == refused, !row.passes);
        if (row.passes && QLatin1String(row.prefix) != QLatin1String("86")) {
            EXPECT_TRUE(wire(lastRequest(QStringLiteral("/login/code"))).endsWith("&mobileNumPrefix=852"));
        }
        clearInfoBars();
    }
}

TEST_F(LoginFormTest, EmptyBoxesAreNamed)
{
    openLoginPage();
    tickAgreement();
    // The number is asked for before the code: with both boxes empty only the first message
    // appears, and the second follows once a number is typed.
    clickSignIn();
    EXPECT_EQ(infoBars(), QStringList{QStringLiteral("|请填写手机号码")});
    clearInfoBars();
    typeNumber(kNumber);
    clickSignIn();
    EXPECT_EQ(infoBars(), QStringList{QStringLiteral("|请填写验证码")});
    EXPECT_EQ(callsBesidesPrefixList(), 0);
}

TEST_F(LoginFormTest, LastNumberPrefixAndTypeComeBackAtTheNextStart)
{
    openLoginPage();
    tickAgreement();
    controller()->setMobileNumPrefix(QStringLiteral("852"));
    typeNumber(QStringLiteral("51234567"));
    // The code request is what stores the number and prefix; the sign-in below stores the account
    // type.
    clickCodeButton();
    chooseLoginType(LoginController::staffAccount);
    clickSignIn(); // stores the type even though it fails for want of a code
    ASSERT_TRUE(store().save());

    // The next start reads the saved file.
    KeyValueStore reopened(store().filePath());
    ASSERT_TRUE(reopened.load());
    KeyValueStore::setShared(&reopened);
    // Puts the fixture's store back on every way out, including the early return of a failed
    // ASSERT. It is declared after `reopened`, so it is destroyed first and the shared pointer
    // never refers to a dead store.
    struct Back
    {
        KeyValueStore *store;
        ~Back() { KeyValueStore::setShared(store); }
    } back{&store()};
    openLoginPage();
    EXPECT_EQ(form()->mobileBox()->text(), QStringLiteral("51234567"));
    EXPECT_EQ(form()->prefixButton()->text(), QStringLiteral("+852"));
    // The account type may be restored a little after the page opens, so it is waited for, unlike
    // the number and prefix.
    ASSERT_TRUE(waitFor([this] { return controller()->loginType() == LoginController::staffAccount; }));
    EXPECT_EQ(form()->mobileBox()->placeholderText(), QStringLiteral("输入手机号直接登录"));
    chooseLoginType(LoginController::mainAccount);
    EXPECT_EQ(form()->mobileBox()->placeholderText(), QStringLiteral("输入手机号直接登录（无需注册）"));
}

TEST_F(LoginFormTest, PrefixMenuFallsBackToTheBuiltInList)
{
    // Set before the page opens, since opening it is what loads the list.
    faults().add(QStringLiteral("/login/prefix/list"), Fault::httpStatus(503));
    openLoginPage();
    ASSERT_TRUE(waitFor([this] { return !requestLog().forPath(QStringLiteral("/login/prefix/list")).isEmpty(); }));
    settle();
    EXPECT_EQ(form()->prefixButton()->text(), QStringLiteral("+86"));
    const QStringList entries{QStringLiteral("+86（中国大陆）"), QStringLiteral("+852（中国香港）"),
                              QStringLiteral("+853（中国澳门）"), QStringLiteral("+886（中国台湾）")};
    const QList<MenuFlyoutItem> items = form()->prefixMenuItems();
    ASSERT_EQ(items.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].text, entries[i]);
        // Only the first entry is marked, in line with the +86 on the button.
        EXPECT_EQ(items[i].selected, i == 0);
    }

    QTest::mouseClick(form()->prefixButton(), Qt::LeftButton);
    settle();
    auto *menu = page()->findChild<MenuFlyout *>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->rows().size(), 4);
    // Rows count from zero, so this picks the second entry, +852. The controller stores the prefix
    // without the plus sign that the button adds.
    menu->choose(1);
    settle();
    EXPECT_EQ(controller()->mobileNumPrefix(), QStringLiteral("852"));
    EXPECT_EQ(form()->prefixButton()->text(), QStringLiteral("+852"));
}

TEST_F(LoginFormTest, BoxesTakeDigitsOnlyUpToTheirLength)
{
    openLoginPage();
    QTest::keyClicks(form()->codeBox(), QStringLiteral("12a34567"));
    // The letter is dropped without using up a place, and the seventh digit no longer fits.
    EXPECT_EQ(form()->codeBox()->text(), QStringLiteral("123456"));
    EXPECT_EQ(controller()->code(), QStringLiteral("123456"));
    QTest::keyClicks(form()->mobileBox(), QStringLiteral("138x0000000012345"));
    // Twelve digits fit, one more than a number under prefix 86 may have; length for a given
    // prefix is checked on sending, not while typing.
    EXPECT_EQ(form()->mobileBox()->text(), QStringLiteral("138000000001"));
    EXPECT_EQ(controller()->mobileNum(), QStringLiteral("138000000001"));
}

TEST_F(LoginFormTest, ChangedPermissionsWarningShowsOnTheLoginPage)
{
    openLoginPage();
    ApiSession::shared().requestPermissionNotice();
    ASSERT_TRUE(waitFor([this] { return !infoBars().isEmpty(); }));
    // This bar has a title and no content, so the separator comes last.
    EXPECT_EQ(infoBars(), QStringList{QStringLiteral("权限发生变更，请重新登录|")});
}

TEST_F(LoginFormTest, EachLoginPageRegistersItsOwnControllerAndTakesItAlong)
{
    openLoginPage();
    LoginController *first = controller();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->context(), form());

    // Sign-out shows a new login page while the old one is still going.
    openLoginPage();
    ASSERT_NE(controller(), nullptr);
    EXPECT_EQ(controller()->context(), form());
    settle();
    ASSERT_NE(controller(), nullptr);
    EXPECT_EQ(controller()->context(), form());

    // With no login page left, nothing may stay registered. From here `first` is a dangling
    // pointer.
    router()->clearAndReplace(QStringLiteral("home"));
    settle();
    EXPECT_EQ(controller(), nullptr);
}

TEST_F(LoginFormTest, NarrowPageShowsNothing)
{
    openLoginPage();
    EXPECT_TRUE(form()->isVisible());
    // Only the width differs from the fixture's 1318 x 720, at which the form is visible, so the
    // hiding is due to width alone.
    window()->resize(999, 720);
    settle();
    EXPECT_FALSE(page()->showsContent());
    EXPECT_FALSE(form()->isVisible());
    EXPECT_FALSE(page()->titleBar()->isVisible());
}

} // namespace

} // namespace vantrel::standin
