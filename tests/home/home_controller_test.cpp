// The home page's controller: its reads, the version check, the sign-out
// and what stays behind after it.
#include "home_controller_fixture.h"

#include "platform/key_value_store.h"
#include "platform/overlay_host.h"
#include "service/api_session.h"
#include "widget/info_bar.h"
#include "widget/view_util.h"
#include "support/shown_bars.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

const std::vector<EventName> kHomeEvents = {Events::photogUpdated,   Events::storageUpdated,   Events::projectCreated,
                                            Events::projectDeleted,  Events::projectUnDeleted, Events::staffRoleUpdated,
                                            Events::authUpdated};

class HomeControllerTest : public HomeControllerFixture
{
protected:
    // Gives each bar as "title|content", so a bar without a title starts with "|". The list is
    // empty once the page or its overlay host is gone.
    QStringList barTexts() const
    {
        QStringList texts;
        if (OverlayHost *host = page ? OverlayHost::of(page) : nullptr)
            for (InfoBar *bar : test::seenInfoBars(host->infoBarLayer()))
                texts.append(bar->title() + QLatin1Char('|') + bar->content());
        return texts;
    }
    // Also 0 when there is no page or no host, so it can be called after the home page has been
    // left.
    int dialogs() const
    {
        OverlayHost *host = page ? OverlayHost::of(page) : nullptr;
        return host ? host->count() : 0;
    }
    // The backend's latest build for "mac".
    void publishVersion(int build)
    {
        // Each call adds a row and replaces none, so builds published earlier in a test stay in
        // the table.
        standIn().database().exec(
            QStringLiteral("INSERT INTO versions (platform, version, version_name, \"desc\", down_url, review_status,"
                           " active_status) VALUES ('mac', ?, '2.1.0', '新功能', 'https://example.com/v.dmg', 1, 1)"),
            {build});
    }
    [[nodiscard]] bool waitForReads()
    {
        // The log shows that a request arrived, not that its reply was handled. Only photog()
        // proves a reply, so tests that depend on the version reply wait a little longer
        // themselves.
        return waitFor([&] {
            return !requestLog().forPath(QStringLiteral("/photog/info")).isEmpty()
                   && !requestLog().forPath(QStringLiteral("/version/last")).isEmpty()
                   && HomeController::find() && HomeController::find()->photog();
        });
    }
};

TEST_F(HomeControllerTest, LoadsTheStudiosStateAtStart)
{
    signInAsMain();
    HomeController *home = openHome();
    ASSERT_TRUE(waitForReads());
    // This reply is not covered by waitForReads and needs a wait of its own.
    ASSERT_TRUE(waitFor([&] { return home->photogMp().has_value(); }));
    EXPECT_EQ(home->photog()->id, DemoData::studioId);
    EXPECT_EQ(home->storage(), home->photog()->storage);
    EXPECT_FALSE(requestLog().forPath(QStringLiteral("/project/count")).isEmpty());
    EXPECT_FALSE(requestLog().forPath(QStringLiteral("/auth/info")).isEmpty());
    EXPECT_EQ(ViewUtil::globalContext(), page.data());
}

// The rows build on each other. Build 1 runs against the seed's 1 and gets the bar; 100 against
// the new 101 gets the dialog; 101 against 101 stays silent at the start; 102 is then published
// and found by hand. Changing the order or the numbers of one row changes what the later ones see.
TEST_F(HomeControllerTest, VersionCheck)
{
    struct Row
    {
        const char *name;
        const char *runningBuild;
        int publishedBefore; // 0: none
        int publishedAfter;  // published once the home page is open; 0: none
        bool silent;
        bool dialog;
        bool latestBar;
    };
    // The backend's versions add up row after row (the seed has build 1).
    const QList<Row> rows = {
        {"latest build by hand", "1", 0, 0, false, false, true},
        {"newer build at start", "100", 101, 0, true, true, false},
        {"latest build at start", "101", 0, 0, true, false, false},
        {"newer build by hand", "101", 0, 102, false, true, false},
    };
    HomeController::Timing timing = shortTiming();
    // Ten minutes, so that the periodic reload stays out of the way and each version request comes
    // from the start or from the check by hand.
    timing.versionReloadMs = 600000;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        store().setValue(StoredKeys::version, row.runningBuild);
        if (row.publishedBefore)
            publishVersion(row.publishedBefore);
        signInAsMain();
        HomeController *home = openHome(timing);
        // Attached before the wait, so an announcement made while the first replies come in is
        // counted.
        QSignalSpy announced(home, &HomeController::newVersionAvailable);
        ASSERT_TRUE(waitForReads());
        // Lets the reply of the check at the start be handled before a newer build is published,
        // so that only the check by hand can find that build.
        settle(50);
        if (row.publishedAfter)
            publishVersion(row.publishedAfter);
        if (!row.silent) {
            // The check at the start must have found nothing new, otherwise the count at the end
            // could not be put down to the check by hand.
            EXPECT_EQ(announced.count(), 0);
            requestLog().clear();
            home->checkVersion(false);
            ASSERT_TRUE(waitFor([&] { return !requestLog().forPath(QStringLiteral("/version/last")).isEmpty(); }));
        }
        settle(100);
        EXPECT_EQ(announced.count(), row.dialog ? 1 : 0);
        EXPECT_EQ(barTexts().contains(QStringLiteral("|当前已经是最新版本")), row.latestBar);
        // Ends this row's controller with its timers and listeners before the next row opens
        // another.
        Registry::shared().remove<HomeController>();
    }
}

TEST_F(HomeControllerTest, ManualCheckWhoseReadFailsSaysLatest)
{
    signInAsMain();
    HomeController *home = openHome();
    ASSERT_TRUE(waitForReads());
    // Added after the first reads were seen, so that it is the check by hand that meets the
    // failure.
    faults().add(QStringLiteral("/version/last"), Fault::httpStatus(503), 2);
    home->checkVersion(false);
    ASSERT_TRUE(waitFor([&] { return !barTexts().isEmpty(); }));
    // Compares the whole list, so a second bar, for instance one about the failed read, would fail
    // the test.
    EXPECT_EQ(barTexts(), QStringList({"|当前已经是最新版本"}));
    EXPECT_FALSE(home->version().has_value());
}

TEST_F(HomeControllerTest, VersionIsReadAgainWithoutDialog)
{
    signInAsMain();
    HomeController *home = openHome();
    ASSERT_TRUE(waitForReads());
    ASSERT_TRUE(home->isVersionReloadRunning());
    publishVersion(7);
    // No check is asked for here: the short timing reloads the version every 60 ms and has to pick
    // up build 7 by itself.
    ASSERT_TRUE(waitFor([&] { return home->version() && home->version()->version == 7; }));
    EXPECT_EQ(dialogs(), 0);
}

TEST_F(HomeControllerTest, RejectedStoredAccountGoesToLoginWithoutDialog)
{
    signInAsMain();
    // The client still holds its account while the backend no longer knows the session, so the
    // first reads of the home page are rejected.
    standIn().accounts().closeAllSessions();
    openHome();
    ASSERT_TRUE(waitFor([] { return HomeController::find() == nullptr; }));
    EXPECT_EQ(router->currentName(), QStringLiteral("login"));
    // A depth of 1 means that the home page was replaced, so there is no way back to it from the
    // login page.
    EXPECT_EQ(router->depth(), 1);
    EXPECT_EQ(ApiSession::shared().account(), nullptr);
    EXPECT_EQ(dialogs(), 0);
}

TEST_F(HomeControllerTest, FailedLaterReadKeepsTheAccount)
{
    signInAsMain();
    HomeController *home = openHome();
    ASSERT_TRUE(waitForReads());
    faults().add(QStringLiteral("/photog/info"), Fault::httpStatus(503), 2);
    // Drops the read made at the start, so the two requests waited for below are the direct call
    // and the one caused by the event.
    requestLog().clear();
    home->loadPhotog();
    bus().emitEvent(Events::photogUpdated);
    ASSERT_TRUE(waitFor([&] { return requestLog().forPath(QStringLiteral("/photog/info")).size() >= 2; }));
    // A request is logged before its failed reply has been handled, so a sign-out set off by that
    // reply needs time to show.
    settle(100);
    ASSERT_EQ(HomeController::find(), home);
    ASSERT_NE(home->photog(), nullptr);
    EXPECT_EQ(home->photog()->id, DemoData::studioId);
}

TEST_F(HomeControllerTest, EventsReadWhatChanged)
{
    signInAsMain();
    HomeController *home = openHome();
    ASSERT_TRUE(waitForReads());
    // The projects are created straight on the backend, without an event, so the controller keeps
    // its old count until one is sent.
    for (const char *title : {"新项目", "又一个"})
        ASSERT_EQ(postJson(QStringLiteral("/project/create"), nlohmann::ordered_json{{"title", title}}, &mainSession())
                      .code(),
                  QStringLiteral("0000"));
    const int count = get(QStringLiteral("/project/count"), &mainSession()).json()["data"].get<int>();
    ASSERT_GE(count, 2);
    // The held count must be out of date at this point, or the wait after the event would pass
    // without any read.
    ASSERT_NE(home->projectCount(), count);
    bus().emitEvent(Events::projectCreated);
    ASSERT_TRUE(waitFor([&] { return home->projectCount() == count; }));

    // What the studio's photos take, and 4 MB of other content besides.
    const qint64 photos = home->storageUsed();
    // With photos above 0, the sum checked below shows that both parts are counted and that the
    // new value does not replace the old.
    ASSERT_GT(photos, 0);
    standIn().database().exec(QStringLiteral("UPDATE studios SET storage_used = 4096 WHERE id = ?"),
                              {DemoData::studioId});
    int storageSignals = 0;
    QObject::connect(home, &HomeController::storageChanged, context(), [&] { ++storageSignals; });
    bus().emitEvent(Events::storageUpdated);
    ASSERT_TRUE(waitFor([&] { return storageSignals == 1; }));
    EXPECT_EQ(home->storageUsed(), photos + 4096);

    requestLog().clear();
    bus().emitEvent(Events::authUpdated);
    ASSERT_TRUE(waitFor([&] { return !requestLog().forPath(QStringLiteral("/auth/info")).isEmpty(); }));
}

// Two rounds are needed to catch leftovers: a listener that survived the first sign-out would make
// the count 2 after the second sign-in.
TEST_F(HomeControllerTest, SigningInAndOutLeavesOneSetOfTimersAndListeners)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        signInAsMain();
        HomeController *home = openHome();
        QSignalSpy overlayDue(home, &HomeController::uploadOverlayDue);
        ASSERT_TRUE(waitForLink(home));
        for (EventName name : kHomeEvents)
            EXPECT_EQ(bus().listenerCount(name), 1) << name.text();
        EXPECT_TRUE(home->isVersionReloadRunning());
        // The overlay signal is awaited before the sign-out, so its timer has already fired when
        // the quiet time below is measured.
        ASSERT_TRUE(waitFor([&] { return overlayDue.count() == 1; }));

        // The controller is removed as a result of this call, so home must not be used after it.
        home->logout();
        ASSERT_TRUE(waitFor([] { return HomeController::find() == nullptr; }));
        EXPECT_EQ(router->currentName(), QStringLiteral("login"));
        for (EventName name : kHomeEvents)
            EXPECT_EQ(bus().listenerCount(name), 0) << name.text();
        // What was sent before the sign-out may still be arriving; once that has
        // settled, nothing of the controller runs on: no version reload, no
        // ping, no link.
        settle(200);
        requestLog().clear();
        standIn().live().clearFrames();
        // Long enough for three version reloads of 60 ms and about five pings of 40 ms, so a timer
        // still running would leave a trace.
        settle(200);
        // Collected as verb and path, so that a failure names the requests that came late.
        QStringList late;
        for (const LoggedRequest &request : requestLog().all())
            late << QString::fromLatin1(request.verb) + u' ' + request.path;
        EXPECT_TRUE(late.isEmpty()) << late.join(u',').toStdString();
        EXPECT_TRUE(standIn().live().framesReceived().isEmpty());
        EXPECT_EQ(standIn().live().linkCount(), 0);
    }
}

TEST_F(HomeControllerTest, SignOutRequestOfTheHttpBaseEndsTheSignIn)
{
    signInAsMain();
    openHome();
    ASSERT_TRUE(waitForReads());
    // The rejection is carried by the code in the reply's body. One ordinary read that meets it
    // has to end the sign-in, unlike the 503 replies in the test of the failed later read.
    faults().add(QStringLiteral("/project/count"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("请重新登录")));
    HomeController::find()->loadProjectCount();
    ASSERT_TRUE(waitFor([] { return HomeController::find() == nullptr; }));
    EXPECT_EQ(router->currentName(), QStringLiteral("login"));
    EXPECT_EQ(ApiSession::shared().account(), nullptr);
}

TEST_F(HomeControllerTest, ToWalletNeedsTheIncomeEntry)
{
    struct Row
    {
        const char *name;
        bool main;
        bool moves;
    };
    for (const Row &row : {Row{"main account", true, true}, Row{"staff without wallet", false, false}}) {
        SCOPED_TRACE(row.name);
        if (row.main)
            signInAsMain();
        else
            signInAsStaff();
        // The menu labels depend on the permissions, so these must be set before the labels are
        // checked and toWallet() is called.
        bool set = false;
        MainController::find()->setPermissions(context(), [&] { set = true; });
        ASSERT_TRUE(waitFor([&] { return set; }));
        // The demo staff member's role has no "viewWallet".
        ASSERT_EQ(MainController::find()->menuLabels().contains(QStringLiteral("我的收入")), row.main);
        HomeController *home = openHome();
        ASSERT_TRUE(waitForReads());
        // An open dialog shows the side effect: it has to be gone when the page changes and still
        // be there when the move is refused.
        ViewUtil::showMyDialog(page, new QWidget);
        ASSERT_EQ(dialogs(), 1);
        home->toWallet();
        settle(50);
        if (row.moves) {
            // The wallet's place is looked up by its label, as its index depends on which entries
            // the account may see.
            EXPECT_EQ(home->index(), MainController::find()->menuLabels().indexOf(QStringLiteral("我的收入")));
            EXPECT_EQ(dialogs(), 0);
        } else {
            // 0 is the index the fixture creates the controller with, so it shows that nothing was
            // selected.
            EXPECT_EQ(home->index(), 0);
            EXPECT_EQ(dialogs(), 1);
            EXPECT_TRUE(barTexts().contains(QStringLiteral("没有相关权限，请联系管理员|")));
        }
        Registry::shared().remove<HomeController>();
    }
}

TEST_F(HomeControllerTest, DrawerFollowsTheStoredChoice)
{
    struct Row
    {
        const char *name;
        // Null stands for a key that is not stored at all; the loop removes the key then instead
        // of writing null.
        nlohmann::ordered_json stored;
        bool open;
    };
    for (const Row &row : {Row{"missing", nullptr, true}, Row{"closed", false, false}, Row{"open", true, true}}) {
        SCOPED_TRACE(row.name);
        if (row.stored.is_null())
            store().remove(StoredKeys::isHomeDrawerOpen);
        else
            store().setValue(StoredKeys::isHomeDrawerOpen, row.stored);
        signInAsMain();
        HomeController *home = openHome();
        // The choice is read by this call, so the store has to be prepared before it. A missing
        // key counts as open.
        home->initDrawerOpen();
        EXPECT_EQ(home->isDrawerOpen(), row.open);
        // Both getters are checked because right after the start the drawer must already be in its
        // final state, open or closed.
        EXPECT_EQ(home->isDrawerExpanded(), row.open);
        Registry::shared().remove<HomeController>();
    }
}

} // namespace
