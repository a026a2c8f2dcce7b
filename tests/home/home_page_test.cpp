// The home page: which pane each entry shows for the account signed in,
// group headers, the side-pane switcher and its stored state, the user
// menu, the menu bar's window items, and what goes with the page.
#include "home_fixture.h"

#include "demo_data.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/home/home_controller.h"
#include "controller/upload/upload_controller.h"
#include "model/photog.h"
#include "page/combo/combo_pane.h"
#include "page/customer/customer_pane.h"
#include "page/dashboard/dashboard_pane.h"
#include "page/dashboard/recent_project_tile.h"
#include "page/setting/version_dialog.h"
#include "page/fast_project/fast_project_pane.h"
#include "page/project/project_pane.h"
#include "page/project/recycle_pane.h"
#include "page/project_group/project_group_pane.h"
#include "page/role/role_pane.h"
#include "page/home/account_card.h"
#include "page/home/home_menu_bar.h"
#include "page/home/home_navigation.h"
#include "page/home/home_panes.h"
#include "page/home/home_page.h"
#include "page/home/home_title_bar.h"
#include "page/home/user_menu.h"
#include "controller/helper/helper_controller.h"
#include "page/helper/helper_pane.h"
#include "page/schedule/schedule_pane.h"
#include "page/storage/storage_pane.h"
#include "page/upload/upload_overlay.h"
#include "page/wallet/wallet_pane.h"
#include "page/photog_home/photog_pane.h"
#include "page/portfolio/portfolio_pane.h"
#include "page/schedule/reservation_views.h"
#include "widget/pane/my_navigation_pane.h"
#include "platform/key_value_store.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

namespace vantrel::test {
namespace {

// Adds a walk over the entries to the fixture: choose() presses an entry, shown() names the pane
// then on view, and checkEveryEntry() compares that name with the key of the entry's row.
class HomePageTest : public HomeFixture
{
protected:
    HomeController *home() const { return HomeController::find(); }

    // What the body shows for the label: the pane's kind and title.
    static QString shown(HomePage *page)
    {
        // Apart from "none", the names returned are the keys of the pane table's rows, which
        // checkEveryEntry() relies on; a new kind of pane needs its cast here. With no current
        // pane each cast gives null and the result is "none".
        QWidget *pane = page->currentPane();
        if (qobject_cast<DashboardPane *>(pane))
            return QStringLiteral("dashboard");
        if (qobject_cast<StoragePane *>(pane))
            return QStringLiteral("storage");
        if (qobject_cast<HelperPane *>(pane))
            return QStringLiteral("tutorial");
        if (qobject_cast<FastProjectPane *>(pane))
            return QStringLiteral("fastProjects");
        if (qobject_cast<ProjectPane *>(pane))
            return QStringLiteral("projects");
        if (qobject_cast<RecyclePane *>(pane))
            return QStringLiteral("recycle");
        if (qobject_cast<CustomerPane *>(pane))
            return QStringLiteral("customers");
        if (qobject_cast<RolePane *>(pane))
            return QStringLiteral("roles");
        if (qobject_cast<ProjectGroupPane *>(pane))
            return QStringLiteral("groupProjects");
        if (qobject_cast<ComboPane *>(pane))
            return QStringLiteral("combos");
        if (qobject_cast<WalletPane *>(pane))
            return QStringLiteral("wallet");
        if (qobject_cast<SchedulePane *>(pane))
            return QStringLiteral("schedule");
        if (qobject_cast<PhotogPane *>(pane))
            return QStringLiteral("photogHome");
        if (qobject_cast<PortfolioPane *>(pane))
            return QStringLiteral("portfolios");
        if (qobject_cast<ReservationPane *>(pane))
            return QStringLiteral("reservations");
        return QStringLiteral("none");
    }

    // Chooses the entry of the label as a click on the pane does (the
    // storage entry, absent until the account's storage is read, through
    // the controller).
    void choose(HomePage *page, int index)
    {
        if (QWidget *view = page->navigationPane()->viewAt(index)) {
            // The view may be the button itself or a widget that holds it.
            auto *button = qobject_cast<QAbstractButton *>(view);
            if (!button)
                button = view->findChild<QAbstractButton *>();
            // Leaves this helper only; the calling test goes on, with the failure recorded.
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            home()->changeIndex(index);
        }
        settle();
    }

    void checkEveryEntry(HomePage *page)
    {
        // The labels follow from the permissions, so loadPermissions() has to come before this. A
        // position in this list is also the index that choose() takes and the controller reports.
        const QStringList labels = main()->menuLabels();
        ASSERT_FALSE(labels.isEmpty());
        // Holds only for a page on which nothing has been chosen yet.
        EXPECT_EQ(shown(page), QStringLiteral("dashboard"));
        for (int i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(labels[i].toStdString());
            const QString before = shown(page);
            choose(page, i);
            if (HomeNavigation::isGroupHeader(labels[i])) {
                // Pressing a header may not change the pane, whichever entry came before it.
                EXPECT_EQ(shown(page), before);
                continue;
            }
            EXPECT_EQ(home()->index(), i);
            // Every entry shows its own pane, of the kind its row names.
            const HomePane *row = HomePanes::forLabel(labels[i]);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(shown(page), row->key);
        }
    }
};

TEST_F(HomePageTest, EveryEntryOfTheMainAccountShowsItsPane)
{
    signInAsMain();
    loadPermissions();
    HomePage *page = openHome();
    ASSERT_NE(home(), nullptr);
    // The page is both the controller's context and the global one once it is open.
    EXPECT_EQ(home()->context(), page);
    EXPECT_EQ(ViewUtil::globalContext(), page);
    checkEveryEntry(page);

    // Panes are made once and kept.
    QWidget *tutorial = page->paneFor(HomeNavigation::tutorial);
    choose(page, 0);
    choose(page, int(main()->menuLabels().indexOf(HomeNavigation::tutorial)));
    EXPECT_EQ(page->currentPane(), tutorial);
}

TEST_F(HomePageTest, EveryEntryOfAStaffMemberShowsItsPane)
{
    signInAsStaff();
    loadPermissions();
    // With as many labels as the main account has, this test would only repeat the one above.
    ASSERT_LT(main()->menuLabels().size(), MainController::allMenuLabels().size());
    HomePage *page = openHome();
    checkEveryEntry(page);
}

// Each read of the account brings a new record of it: the side pane keeps
// its account card while what the card shows stays the same, and shows the
// new name when the studio's name has changed.
TEST_F(HomePageTest, TheAccountCardIsMadeAgainOnlyWhenWhatItShowsChanges)
{
    signInAsMain();
    loadPermissions();
    HomePage *page = openHome();
    ASSERT_NE(home(), nullptr);
    // The account is read asynchronously, so both the record and the card made from it have to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return home()->photog() && page->findChild<AccountCard *>(); }));
    // Reads the names from the tooltips of labels that are not hidden within the page. It looks
    // through the cards anew at each call, so it also works after the card has been replaced.
    const auto shownNames = [page] {
        QStringList names;
        for (AccountCard *card : page->findChildren<AccountCard *>()) {
            for (QLabel *label : card->findChildren<QLabel *>()) {
                if (label->isVisibleTo(page) && !label->toolTip().isEmpty())
                    names << label->toolTip();
            }
        }
        return names;
    };
    const auto readAccount = [this] {
        bool done = false;
        home()->loadPhotog([&done](bool) { done = true; });
        return waitUntil([&done] { return done; });
    };
    settle();
    // Becomes null when the card is deleted, so a new card that happens to get the same address
    // cannot pass for the old one.
    QPointer<AccountCard> card = page->findChild<AccountCard *>();
    const QString studio = home()->photog()->nickname;
    EXPECT_TRUE(shownNames().contains(studio)) << shownNames().join(QLatin1Char('|')).toStdString();

    // Holding the old record keeps its address in use, so the comparison below really tells a new
    // record from the old.
    const std::shared_ptr<Photog> before = home()->photog();
    ASSERT_TRUE(readAccount());
    settle();
    ASSERT_NE(home()->photog(), before); // a new record of the same account
    EXPECT_EQ(page->findChild<AccountCard *>(), card.data());

    standIn().database().exec(QStringLiteral("UPDATE studios SET nickname = ? WHERE id = ?"),
                              {QStringLiteral("新名工作室"), standin::DemoData::studioId});
    ASSERT_TRUE(readAccount());
    ASSERT_TRUE(waitUntil([&] { return shownNames().contains(QStringLiteral("新名工作室")); }))
        << shownNames().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shownNames().contains(studio));
}

TEST_F(HomePageTest, SidebarSwitcherIsRememberedAndWidensOnlyAfterThePaneOpened)
{
    signInAsMain();
    loadPermissions();
    HomePage *page = openHome();
    MyNavigationPane *pane = page->navigationPane();
    // The pane starts open, so the first click below closes it and the second opens it again.
    EXPECT_EQ(pane->displayMode(), MyNavigationPane::DisplayMode::open);

    QTest::mouseClick(page->titleBar()->sidebarSwitcher(), Qt::LeftButton);
    EXPECT_FALSE(home()->isDrawerOpen());
    EXPECT_FALSE(home()->isDrawerExpanded());
    EXPECT_EQ(pane->displayMode(), MyNavigationPane::DisplayMode::compact);
    EXPECT_FALSE(page->titleBar()->showsDrawerOpen());
    EXPECT_EQ(store().value(StoredKeys::isHomeDrawerOpen), false);

    // Opening goes in two steps: the open flag and the stored value change at once, the expanded
    // flag only after a delay. Hence it is still false right after the click and is then waited
    // for.
    QTest::mouseClick(page->titleBar()->sidebarSwitcher(), Qt::LeftButton);
    EXPECT_TRUE(home()->isDrawerOpen());
    EXPECT_FALSE(home()->isDrawerExpanded());
    EXPECT_EQ(store().value(StoredKeys::isHomeDrawerOpen), true);
    EXPECT_TRUE(waitUntil([&] { return home()->isDrawerExpanded(); }, 5000));

    // Opened and closed again within the delay: the wide card never shows
    // in the compact pane.
    page->switchSidebar();
    // From the open pane the three calls go closed, open, closed. The one in the middle starts the
    // delayed widening, which must not take effect after the last.
    page->switchSidebar();
    page->switchSidebar();
    // Something that must not happen leaves no condition to wait for, so a fixed time has to pass
    // before the flags are read.
    test::letTimersPass(350);
    EXPECT_FALSE(home()->isDrawerOpen());
    EXPECT_FALSE(home()->isDrawerExpanded());
}

TEST_F(HomePageTest, UserMenuPerStoredAccount)
{
    auto texts = [](const QList<MenuFlyoutItem> &items) {
        QStringList out;
        for (const MenuFlyoutItem &item : items)
            out << (item.kind == MenuFlyoutItem::Kind::separator ? QStringLiteral("—") : item.text);
        return out;
    };
    Photog studio;
    Photog member;
    // Having a staff record at all makes the account a staff member; an empty one is enough.
    member.staff = Staff();
    const QStringList mainMenu = {"编辑资料", "商户认证", "—", "退出登录"};
    // No account record gives the same menu as a main account's.
    EXPECT_EQ(texts(UserMenu::items(nullptr, {})), mainMenu);
    EXPECT_EQ(texts(UserMenu::items(&studio, {})), mainMenu);
    EXPECT_EQ(texts(UserMenu::items(&member, {})), (QStringList{"账号信息", "—", "退出登录"}));

    int signedOut = 0;
    UserMenu::Actions actions;
    actions.signOut = [&signedOut] { ++signedOut; };
    const auto items = UserMenu::items(&member, actions);
    // Signing out is the last item. It is the only action set here, so no other item may be
    // pressed.
    items.last().onPressed();
    EXPECT_EQ(signedOut, 1);
}

TEST_F(HomePageTest, MenuBarWindowItems)
{
    signInAsMain();
    loadPermissions();
    HomePage *page = openHome();
    auto *bar = qobject_cast<HomeMenuBar *>(page->menuBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(window->menuWidget(), bar);
    for (const auto &[menu, item] : std::initializer_list<std::pair<const char *, const char *>>{
             {"Vantrel", "关于我们"}, {"Vantrel", "退出"}, {"窗口", "最大化"}, {"窗口", "最小化"}, {"窗口", "全屏"},
             {"窗口", "退出全屏"}, {"预设", "选片预设"}, {"预设", "套系预设"}, {"预设", "作品预设"},
             {"帮助", "帮助中心"}, {"帮助", "意见反馈"}, {"帮助", "联系客服"}})
        EXPECT_NE(bar->item(QString::fromUtf8(menu), QString::fromUtf8(item)), nullptr) << menu << " " << item;

    // The page maximises the window once it is up.
    EXPECT_TRUE(waitUntil([&] { return windowControl()->isMaximized(); }));
    // The window is already maximised, so this checks that the item leaves it so and does not
    // switch it back.
    bar->item(QStringLiteral("窗口"), QStringLiteral("最大化"))->trigger();
    EXPECT_TRUE(waitUntil([&] { return windowControl()->isMaximized(); }));

    bar->item(QStringLiteral("窗口"), QStringLiteral("全屏"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return windowControl()->isFullScreen(); }));
    // In full screen the first choice of this item only leaves full screen, without minimising;
    // the second one minimises. The state is checked between the two to keep these steps apart.
    bar->item(QStringLiteral("窗口"), QStringLiteral("最小化"))->trigger();
    EXPECT_TRUE(waitUntil([&] { return !windowControl()->isFullScreen(); }));
    EXPECT_FALSE(windowControl()->isMinimized());
    bar->item(QStringLiteral("窗口"), QStringLiteral("最小化"))->trigger();
    EXPECT_TRUE(waitUntil([&] { return windowControl()->isMinimized(); }));

    bar->item(QStringLiteral("帮助"), QStringLiteral("意见反馈"))->trigger();
    // last() needs at least one opened address.
    ASSERT_FALSE(openedUrls().isEmpty());
    EXPECT_TRUE(openedUrls().last().toString().endsWith(QStringLiteral("/#index=4")));
}

TEST_F(HomePageTest, MenuBarDialogsOpenOverThePageOnTop)
{
    signInAsMain();
    loadPermissions();
    auto *stack = new QStackedWidget;
    window->setCentralWidget(stack);
    // Lives on this function's stack while shared with the whole program, so the earlier router
    // has to be put back before the end.
    Router router(stack);
    Router *before = Router::shared();
    Router::setShared(&router);
    // The stack of pages owns the page; this pointer only follows it and turns null when the page
    // is deleted.
    QPointer<HomePage> home;
    router.addRoute(QStringLiteral("home"), QStringLiteral("/home"), [&home](const QVariantMap &) {
        home = new HomePage;
        return home.data();
    });
    router.addRoute(QStringLiteral("other"), QStringLiteral("/other"), [](const QVariantMap &) { return new QWidget; });
    ASSERT_TRUE(router.replace(QStringLiteral("home")));
    windowControl()->show();
    settle();
    ASSERT_NE(home, nullptr);
    auto *bar = qobject_cast<HomeMenuBar *>(home->menuBar());
    ASSERT_NE(bar, nullptr);

    // A project page covers the home page: the presets open over it, where
    // they can be seen, and so do the placeholders.
    ASSERT_TRUE(router.push(QStringLiteral("other")));
    settle();
    // The page on top, not the home page whose menu bar is used: the dialog has to appear in the
    // host of this one.
    QWidget *top = router.currentPage();
    for (const char *item : {"选片预设", "套系预设"}) {
        bar->item(QStringLiteral("预设"), QString::fromUtf8(item))->trigger();
        settle();
        SCOPED_TRACE(item);
        ASSERT_NE(OverlayHost::of(top), nullptr);
        EXPECT_EQ(OverlayHost::of(top)->count(), 1);
        EXPECT_TRUE(OverlayHost::of(top)->isVisible());
        // Each round closes its dialog, so that the next one can again expect exactly one.
        OverlayHost::of(top)->closeAll();
        settle();
    }
    // The shared router is put back first; then replacing the central widget deletes the stack
    // with its pages, and settling carries this out while the local router still exists.
    Router::setShared(before);
    window->setCentralWidget(new QWidget);
    settle();
}

TEST_F(HomePageTest, PaneControllersGoWithThePageAndTheSessionStays)
{
    signInAsMain();
    loadPermissions();
    HomePage *page = openHome();
    // Opens the tutorial so that its controller is registered too; without this the later check
    // that it is gone would prove nothing.
    choose(page, int(main()->menuLabels().indexOf(HomeNavigation::tutorial)));
    // Shows that the controller object itself is deleted, not merely taken out of the registry.
    QPointer<DashboardController> dashboard = Registry::shared().find<DashboardController>();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_NE(Registry::shared().find<HelperController>(), nullptr);
    ASSERT_NE(Registry::shared().find<UploadController>(), nullptr);
    // Replacing the central widget gives the old page up for deletion later, which happens while
    // settling.
    window->setCentralWidget(new QWidget);
    settle();
    EXPECT_TRUE(dashboard.isNull());
    EXPECT_EQ(Registry::shared().find<DashboardController>(), nullptr);
    EXPECT_EQ(Registry::shared().find<HelperController>(), nullptr);
    EXPECT_EQ(Registry::shared().find<UploadController>(), nullptr);
    // The home controller outlasts the page, unlike the controllers of the panes, and the page's
    // menu bar leaves the window with it.
    EXPECT_NE(HomeController::find(), nullptr);
    EXPECT_EQ(window->menuWidget(), nullptr);
}

// The controller announces; the page opens what the user sees.
TEST_F(HomePageTest, TheControllersNoticesOpenTheVersionDialogAndTheTaskTab)
{
    signInAsMain();
    loadPermissions();
    HomePage *page = openHome();
    ASSERT_NE(home(), nullptr);

    // Sent by the test in the controller's place, so no version check has to run first.
    emit home()->newVersionAvailable();
    settle();
    OverlayHost *host = OverlayHost::of(page);
    ASSERT_NE(host, nullptr);
    EXPECT_NE(qobject_cast<VersionDialog *>(host->dialog(host->topmost())), nullptr);

    // Announced twice on purpose: the second notice has to find the overlay of the first, which
    // the count of one below confirms.
    emit home()->uploadOverlayDue();
    emit home()->uploadOverlayDue();
    settle();
    ASSERT_NE(qobject_cast<UploadOverlay *>(page->uploadOverlay()), nullptr);
    EXPECT_EQ(page->uploadOverlay()->parentWidget(), page);
    EXPECT_EQ(page->findChildren<UploadOverlay *>().size(), 1);
}

// Counts the widgets placed into the watched one: the parts a build made.
class DashboardPartsCounter : public QObject
{
public:
    // Counts additions only, not removals. It has to be set back before each change that is
    // measured, as partsBuiltBy does.
    int added = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event type makes the cast valid. While a child is being added it may not be fully
        // constructed, so only its being a widget is asked, which also leaves out layouts and
        // other plain objects.
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child()->isWidgetType())
            ++added;
        // Passes the event on, so that watching does not alter what the column receives.
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(HomePageTest, TheDashboardBuildsItsPartsOncePerTurnAndOnlyForWhatItShows)
{
    signInAsMain();
    loadPermissions();
    HomePage *page = openHome();
    auto *pane = qobject_cast<DashboardPane *>(page->currentPane());
    ASSERT_NE(pane, nullptr);
    // The first data has to be in and the open requests answered before counting starts; a late
    // answer would build parts that get counted for the wrong change.
    ASSERT_TRUE(waitUntil([pane] { return pane->findChild<RecentProjectTile *>() != nullptr; }));
    settleRequests();
    settle();
    // Finds the strip by its visible heading. A rebuild replaces the widgets, so it is looked up
    // anew and not kept.
    const auto toolsStrip = [pane]() -> QWidget * {
        for (QLabel *label : pane->findChildren<QLabel *>())
            if (label->text() == QStringLiteral("本地小工具") && label->isVisible())
                return label->parentWidget();
        return nullptr;
    };
    ASSERT_NE(toolsStrip(), nullptr);
    // The strip's parent holds the dashboard's parts side by side, so a part built anew shows up
    // as a child added to it.
    QWidget *column = toolsStrip()->parentWidget();
    DashboardPartsCounter counter;
    column->installEventFilter(&counter);
    // Settles before reading the count, because the dashboard puts building off to the event loop;
    // read right after the change, the count would miss it.
    const auto partsBuiltBy = [&](const std::function<void()> &change) {
        counter.added = 0;
        change();
        settle();
        return counter.added;
    };

    // A change of the dashboard's data (a new date: every part is built from
    // it) builds its parts again; three in one turn build them once.
    DashboardController *dashboard = pane->controller();
    const QDateTime now = QDateTime::currentDateTime();
    // Taken as the measure, so the test does not depend on how many parts there are. Building for
    // each of the three changes below would give about three times this number.
    const int once = partsBuiltBy([&] { dashboard->checkDate(now.addDays(1)); });
    EXPECT_GT(once, 0);
    EXPECT_EQ(partsBuiltBy([&] {
                  // Each call passes a day not used before, one, two and three days ahead, so that
                  // each is a real change of the data.
                  dashboard->checkDate(now.addDays(2));
                  emit home()->changed();
                  dashboard->checkDate(now.addDays(3));
              }),
              once);
    // An announcement that changed none of its data builds nothing.
    EXPECT_EQ(partsBuiltBy([&] { emit dashboard->changed(); }), 0);

    // The home page's data beyond the verification status (the account, the
    // counts of the navigation) is not on the dashboard: its parts stay.
    const QPointer<QWidget> tools = toolsStrip();
    bool counted = false;
    const QMetaObject::Connection answer = QObject::connect(home(), &HomeController::changed, [&] { counted = true; });
    EXPECT_EQ(partsBuiltBy([&] {
                  emit home()->changed();
                  // The signal sent just above has already set this. It is cleared so that the
                  // wait ends only with a signal that comes after the count has been asked for.
                  counted = false;
                  home()->loadProjectCount();
                  counted = waitUntil([&] { return counted; });
              }),
              0);
    // The connected function refers to a local variable of this test, while the controller lives
    // on after it.
    QObject::disconnect(answer);
    EXPECT_TRUE(counted);
    // The pointer would be null had the strip been replaced, so this shows that the same widget is
    // still there.
    EXPECT_TRUE(tools && tools->isVisible());

    // A verification under review brings the banner, saying what it is.
    faults().add(QStringLiteral("/auth/info"),
                 standin::Fault::successWith(R"({"id": "A-1", "status": 2,
                     "wxInfo": {"applyment_state": "NEED_SIGN", "sign_url": "https://pay/sign"}})"));
    // The prepared answer is added before this call, so that this read receives it.
    home()->loadAuthStatus();
    ASSERT_TRUE(waitUntil([pane] {
        auto *banner = pane->findChild<QWidget *>(QStringLiteral("merchantBanner"));
        return banner && banner->isVisible();
    }));
    // Guards the uses of the record below. The expected texts come from that record, so the test
    // checks that the banner shows its words without fixing the wording here.
    ASSERT_TRUE(home()->authApplyment());
    QStringList said;
    for (QLabel *label : pane->findChild<QWidget *>(QStringLiteral("merchantBanner"))->findChildren<QLabel *>())
        said << label->text();
    EXPECT_TRUE(said.contains(home()->authApplyment()->statusTips())) << said.join(u'|').toStdString();
    auto *button = pane->findChild<QPushButton *>(QStringLiteral("merchantButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), home()->authApplyment()->statusButton());
    // The counter ends with this function, the column only later with the window.
    column->removeEventFilter(&counter);
}

// Makes pictures for people to look at and compares nothing: three files, one for each size and
// one with the compact pane.
TEST_F(HomePageTest, ScreensAtBothSizes)
{
    signInAsMain();
    loadPermissions();
    HomePage *page = openHome();
    // Past the page's own maximising.
    test::letTimersPass(150);
    for (QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        // A maximised window would not keep the size set below, so this comes first.
        windowControl()->unmaximize();
        // Without the menu bar the page can fill the window, so the picture has the size its name
        // gives, such as home_page_1318x720.
        window->setMenuWidget(nullptr);
        window->resize(size);
        settle();
        saveShot(page, QStringLiteral("home_page_%1x%2").arg(size.width()).arg(size.height()));
    }
    // One switch from the open pane gives the compact one.
    page->switchSidebar();
    window->resize(1318, 720);
    settle();
    saveShot(page, QStringLiteral("home_page_compact"));
}

} // namespace
} // namespace vantrel::test
