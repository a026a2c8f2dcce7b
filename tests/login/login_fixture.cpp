/*
 * Puts a real login page into a stacked-widget window, drives it with simulated key and mouse
 * events, and reads back what it shows and what it sent. SetUp() installs the services, router and
 * bar hooks through process-wide pointers, and TearDown() takes the page down before withdrawing
 * the pointers it may use. A test calls openLoginPage() before the typing and clicking helpers,
 * which dereference form() without a check. They act on whichever login page the router shows at
 * that moment, so they keep working after a page is replaced.
 */
#include "login_fixture.h"
#include "support/top_dialog.h"

#include "controller/main/main_controller.h"
#include "widget/theme.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "service/error_bar.h"
#include "widget/info_bar.h"
#include "widget/view_util.h"

#include "account_store.h"
#include "sign_in_codes.h"
#include "support/shown_bars.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

namespace vantrel::standin {

void LoginFixture::SetUp()
{
    ServiceFixture::SetUp();
    // A fatal assertion in the base SetUp() only returns from that function, so without this check
    // the rest would run on a half-built fixture.
    if (HasFatalFailure())
        return;
    Theme::apply(qApp);
    // The writes' bars show on the page in view, as the application shows
    // them (and are kept in `bars` and `warnings` too).
    ErrorBar::setHook([this](const QString &title, const QString &content) {
        bars.append({title, content});
        ViewUtil::showGlobalInfoBar(title, content, InfoBarSeverity::error);
    });
    ErrorBar::setWarningHook([this](const QString &content) {
        warnings.append(content);
        ViewUtil::showGlobalInfoBar({}, content, InfoBarSeverity::warning);
    });
    _services = std::make_unique<PlatformServices>();
    auto browser = std::make_unique<FakeUrlOpener>();
    // The raw pointer is taken before the move hands ownership to _services; browser() is
    // therefore valid only until TearDown() resets _services.
    _browser = browser.get();
    _services->registerUrlOpener(std::move(browser));
    PlatformServices::setShared(_services.get());
    Registry::shared().emplace<MainController>();

    _stack = std::make_unique<QStackedWidget>();
    _stack->resize(1318, 720);
    _router = new Router(_stack.get(), _stack.get());
    Router::setShared(_router);
    _router->addRoute(QStringLiteral("login"), QStringLiteral("/login"),
                      [](const QVariantMap &) { return new LoginPage; });
    _router->addRoute(QStringLiteral("home"), QStringLiteral("/home"), [](const QVariantMap &) {
        auto *home = new QWidget;
        home->setObjectName(QStringLiteral("homeStandIn"));
        return home;
    });
}

void LoginFixture::TearDown()
{
    ViewUtil::setGlobalContext(nullptr);
    // The window and its pages go first, and settle() runs their deferred deletes, while the
    // router pointer, controllers and services are still registered for code that runs during
    // destruction.
    _stack.reset();
    settle();
    Router::setShared(nullptr);
    Registry::shared().remove<LoginController>();
    Registry::shared().remove<MainController>();
    PlatformServices::setShared(nullptr);
    _services.reset();
    ServiceFixture::TearDown();
}

void LoginFixture::openLoginPage()
{
    _router->clearAndReplace(QStringLiteral("login"));
    _stack->show();
    // Qt reports a focus widget only within the active window, so the tests that check
    // QApplication::focusWidget() depend on this.
    QApplication::setActiveWindow(_stack.get());
    settle();
}

LoginPage *LoginFixture::page() const
{
    return _router ? qobject_cast<LoginPage *>(_router->currentPage()) : nullptr;
}

void LoginFixture::typeNumber(const QString &number)
{
    QLineEdit *box = form()->mobileBox();
    // Clearing by key press keeps the path a user takes: QLineEdit emits textEdited for it, which
    // setText() does not. The Backspace also empties the box when `number` is empty.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, number);
}

void LoginFixture::typeCode(const QString &code)
{
    QLineEdit *box = form()->codeBox();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, code);
}

void LoginFixture::tickAgreement()
{
    // A click toggles the box, so a second call without this check would untick it.
    if (!form()->agreementBox()->isChecked())
        QTest::mouseClick(form()->agreementBox(), Qt::LeftButton);
}

void LoginFixture::chooseLoginType(int type)
{
    QTest::mouseClick(form()->tab(type), Qt::LeftButton);
}

void LoginFixture::clickCodeButton()
{
    QTest::mouseClick(form()->codeButton(), Qt::LeftButton);
    // Returns at once if the click started no request, for instance when the number was refused or
    // the consent dialog opened. Callers must check the outcome themselves.
    ASSERT_TRUE(waitFor([this] { return !controller()->isSendingCode(); }));
}

void LoginFixture::clickSignIn()
{
    QTest::mouseClick(form()->loginButton(), Qt::LeftButton);
}

QString LoginFixture::textedCode(const QString &number) const
{
    return const_cast<LoginFixture *>(this)->standIn().signInCodes().lastCode(number);
}

int LoginFixture::callsBesidesPrefixList()
{
    int calls = 0;
    for (const LoggedRequest &request : requestLog().all())
        calls += request.path != QLatin1String("/login/prefix/list");
    return calls;
}

QStringList LoginFixture::infoBars() const
{
    QStringList texts;
    if (OverlayHost *overlay = host())
        for (InfoBar *bar : test::seenInfoBars(overlay->infoBarLayer()))
            texts.append(bar->title() + QLatin1Char('|') + bar->content());
    return texts;
}

void LoginFixture::clearInfoBars()
{
    // Deletes immediately, not through deleteLater(), so an infoBars() call right after sees none
    // of the old bars.
    if (OverlayHost *overlay = host())
        qDeleteAll(overlay->infoBarLayer()->findChildren<InfoBar *>());
}

QWidget *LoginFixture::topDialog() const
{
    OverlayHost *overlay = host();
    return overlay ? test::topDialog(overlay) : nullptr;
}

void LoginFixture::settle(int rounds)
{
    test::handlePosted(rounds);
}

QList<qint64> LoginFixture::seedStaffStudios(const QString &staffNumber, int count)
{
    AccountStore &accounts = standIn().accounts();
    QList<qint64> ids;
    for (int i = 1; i <= count; ++i) {
        // The index completes the owner's number and the studio's name: i = 3 gives 13700000003
        // and 第3影楼. Up to nine studios the numbers have eleven digits.
        const auto gid = accounts.createStudio(QStringLiteral("86"), QStringLiteral("1370000000%1").arg(i),
                                               QStringLiteral("第%1影楼").arg(i));
        // An empty list tells the caller that seeding failed; studios created in earlier rounds
        // stay in the store.
        if (!gid)
            return {};
        accounts.addStaff(*gid, QStringLiteral("86"), staffNumber, QStringLiteral("员工%1").arg(i), {});
        ids.append(*gid);
    }
    return ids;
}

} // namespace vantrel::standin
