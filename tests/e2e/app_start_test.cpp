// The application library started in-process on the offscreen platform, as
// the runner starts it, with the system services that can't act here faked.
#include "controller/dashboard/dashboard_controller.h"
#include "controller/home/home_controller.h"
#include "controller/login/login_controller.h"
#include "controller/upload/upload_controller.h"
#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "main/my_app.h"
#include "main/splash_page.h"
#include "widget/theme.h"
#include "main/vantrel_app.h"
#include "platform/app_settings.h"
#include "platform/credential_store.h"
#include "support/fake_file_dialogs.h"
#include "support/fake_file_opener.h"
#include "support/fake_url_opener.h"
#include "platform/key_value_store.h"
#include "platform/platform_services.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_device_info.h"
#include "platform/qt_file_drops.h"
#include "platform/qt_package_info.h"
#include "platform/qt_screen_info.h"
#include "platform/qt_standard_folders.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "platform/window_control.h"
#include "platform/window_size_limits.h"
#include "model/photog.h"

#include <sys/stat.h>
#include "model/customer.h"
#include "model/photo_draft.h"
#include "model/photo_port.h"
#include "model/project.h"
#include "model/project_group.h"
#include "page/auth/auth_page.h"
#include "page/combo/combo_page.h"
#include "page/combo/showcase_gallery_page.h"
#include "page/customer/customer_detail_pane.h"
#include "page/customer/customer_search_pane.h"
#include "page/onsite/project_local_play_page.h"
#include "page/onsite/project_local_select_page.h"
#include "page/photo/photo_gallery_page.h"
#include "page/portfolio/portfolio_page.h"
#include "page/project/project_page.h"
#include "page/project/project_title_bar.h"
#include "page/project_group/photo_splitter_page.h"
#include "page/project/project_item.h"
#include "page/project_group/group_title_bar.h"
#include "page/project_group/project_group_item.h"
#include "page/project_group/project_group_page.h"
#include "page/upload/upload_overlay.h"
#include "widget/container_with_more.h"
#include "widget/home_btn.h"
#include "page/tools/delete_tool_page.h"
#include "page/tools/photo_splitter_tool_page.h"
#include "page/tools/pick/select_page.h"
#include "widget/view_util.h"
#include "page/login/login_form.h"
#include "page/login/login_page.h"
#include "controller/helper/helper_controller.h"
#include "service/api_session.h"
#include "service/call_status.h"
#include "service/error_bar.h"
#include "service/photo_draft_service.h"
#include "service/role_service.h"
#include "service/write_runner.h"
#include "widget/info_bar.h"
#include "fault.h"
#include "widget/message_dialog.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/progress_ring.h"
#include "platform/overlay_host.h"

#include "build_config.h"
#include "support/shown_bars.h"
#include "support/standin_fixture.h"

#include "account_store.h"
#include "demo_data.h"
#include "sign_in_codes.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using vantrel::standin::Fault;

namespace {

class AppStartTest : public standin::StandInFixture
{
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        ASSERT_TRUE(AppSettings::shared().setApiBaseUrl(baseUrl().toString()));
        ASSERT_TRUE(AppSettings::shared().setWsUrl(webSocketUrl().toString()));
    }

    // The folder "app" does not exist in the fresh temporary directory. Tests rely on that: one
    // creates it to plant a damaged file, another puts a plain file in its place so that it can't
    // be created.
    QString storePath() const { return _dir.filePath(QStringLiteral("app/store.json")); }

    // A project the studio made through the backend, as the backend reads it back.
    void createProject(const QString &title, Project *project)
    {
        // The failed checks in this helper end only the helper, not the test, so callers wrap it
        // in ASSERT_NO_FATAL_FAILURE. Otherwise a test would go on with an empty project.
        const standin::HttpAnswer created = postJson(QStringLiteral("/project/create"), {{"title", title.toStdString()}}, &mainSession());
        ASSERT_EQ(created.code(), QStringLiteral("0000"));
        const qint64 projectId = created.json()["data"].value("id", qint64(0));
        // The answer to the creation is used for its id only; the project handed out comes from
        // this second request.
        const standin::HttpAnswer info = get(QStringLiteral("/project/info?id=%1").arg(projectId), &mainSession());
        ASSERT_EQ(info.code(), QStringLiteral("0000"));
        *project = Project::fromJson(info.json()["data"]);
    }

    // A step of its own and not part of SetUp, so that a test can first write the store file or
    // add a fault, or register too few services on purpose.
    void registerServices()
    {
        services.registerFileDrops(std::make_unique<QtFileDrops>());
        services.registerDeviceInfo(std::make_unique<QtDeviceInfo>());
        services.registerFileDialogs(std::make_unique<FakeFileDialogs>());
        services.registerFileOpener(std::make_unique<FakeFileOpener>());
        services.registerPackageInfo(std::make_unique<QtPackageInfo>());
        services.registerStandardFolders(std::make_unique<QtStandardFolders>());
        services.registerScreenInfo(std::make_unique<QtScreenInfo>());
        services.registerPreferenceStore(std::make_unique<KeyValueStore>(storePath()));
        services.registerClipboard(std::make_unique<QtClipboard>());
        services.registerUrlOpener(std::make_unique<FakeUrlOpener>());
        // The window control and the size limits are given the window itself, so it has to exist
        // before the services are registered.
        services.registerWindowControl(std::make_unique<WindowControl>(window));
        services.registerWindowSizeLimits(std::make_unique<WindowSizeLimits>(window));
    }

    void TearDown() override
    {
        delete window;
        AppSettings::shared().resetToDefaults();
        StandInFixture::TearDown();
    }

    // The demo studio's account record as the sign-in stores it.
    std::shared_ptr<Photog> mainAccount()
    {
        const auto &session = mainSession();
        return std::make_shared<Photog>(
            Photog::fromJson(standIn().accounts().photog({session.gid, session.sid}, session.token)));
    }

    // The account stored before the application starts, as a past run left it.
    void storeAccountBeforeStart()
    {
        // A store object of its own writes the file and is gone before the application's store is
        // made, so the file is all that passes between the two.
        KeyValueStore before(storePath());
        before.setValue(StoredKeys::photog, mainAccount()->toJson());
        ASSERT_TRUE(before.save());
    }

    // Starts the application over the stored account and expects the login
    // page with the sign-out bar `shown` ("title|content") on it, and the
    // stored account gone.
    void expectSignedOutAtStart(const QString &shown)
    {
        // Registers the services and starts the application itself. The caller does neither, and
        // sets up the stored account and the reason for the sign-out beforehand.
        registerServices();
        ASSERT_TRUE(startApplication(window, &services));
        Router *router = Router::shared();
        ASSERT_TRUE(waitFor([&] { return router->currentName() == QStringLiteral("login"); }, 20000));
        // The login page may be up before its bar is, so the bar gets a wait of its own.
        ASSERT_TRUE(waitFor([&] { return test::seenInfoBarTexts(window).contains(shown); }))
            << test::seenInfoBarTexts(window).join(QLatin1Char(',')).toStdString();
        // Checks each bar in view and not just the expected one: a bar on any page but the login
        // page fails here.
        for (InfoBar *bar : test::seenInfoBars(window))
            EXPECT_TRUE(router->currentPage()->isAncestorOf(bar));
        EXPECT_TRUE(KeyValueStore::shared()->value(StoredKeys::photog).is_null()) << "the stored account is gone";
        QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR));
        window->grab().save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/signed_out_reason.png"));
    }

    // Stores the account without going through the login page. It opens no page: the caller
    // replaces the login page with the home page when it needs that.
    void signInNow()
    {
        bool stored = false;
        // The callback writes to a local variable, so the wait below also keeps that variable
        // alive until the callback has come.
        ApiSession::shared().storeAccount(mainAccount(), window, [&](bool) { stored = true; });
        ASSERT_TRUE(waitFor([&] { return stored; }));
    }

    // Signs in on the login page with the number's code, as the user does,
    // and waits for the home page. A number's first sign-in makes its studio.
    void signInWithCode(const QString &number, bool asStaff = false)
    {
        // The controller is registered by the login page's form, so find() gives nullptr until
        // that form is there.
        ASSERT_TRUE(waitFor([] { return LoginController::find() != nullptr; }));
        LoginController *login = LoginController::find();
        // The account type is chosen before the code is requested, so that the request and the
        // sign-in are made for the same type.
        if (asStaff)
            login->changeLoginType(LoginController::staffAccount);
        login->setAgreed(true);
        login->setMobileNum(number);
        login->getValidateCode();
        ASSERT_TRUE(waitFor([&] { return !standIn().signInCodes().lastCode(number).isEmpty(); }));
        login->setCode(standIn().signInCodes().lastCode(number));
        // The form is reached through the page on top, so this also proves that the login page is
        // the one in view.
        auto *page = qobject_cast<LoginPage *>(Router::shared()->currentPage());
        ASSERT_NE(page, nullptr);
        page->form()->signIn();
        // The sign-in ends with the token in the system's credential store,
        // which may take its time.
        ASSERT_TRUE(waitFor([] { return Router::shared()->currentName() == QLatin1String("home"); }, 30000))
            << "still signing in: " << login->isLoggingIn();
    }

    // The sum of the dashboard's project figures.
    static double projectTotal(const DashboardController &dashboard)
    {
        // One sum over all the statuses: above zero it shows that figures with projects have been
        // read, and for a new studio it has to be exactly zero.
        double total = 0;
        for (const auto &count : dashboard.projectCounts())
            total += double(count.total);
        return total;
    }

    WindowControl *windowControl() { return services.windowControl(); }

    // The open close confirmation, or nullptr.
    MessageDialog *closeDialog()
    {
        // Without a running application there is no confirmation to ask for. With one but no open
        // dialog the cast is given null and returns null, so callers have one value to test for
        // both cases.
        MyApp *app = MyApp::instance();
        return app ? qobject_cast<MessageDialog *>(app->closeConfirmation().dialog()) : nullptr;
    }


    // Members are destroyed in reverse order, so the directory declared first outlasts the
    // services, whose preference store has its file in it.
    QTemporaryDir _dir;
    // The services outlive the window, as in the runner.
    PlatformServices services;
    // A guarded pointer, because some tests delete the window to end the application. It turns
    // null then, and TearDown does not delete the window twice.
    QPointer<QMainWindow> window = new QMainWindow;
};

// A controller that notes whether it was closed.
class ProbeController : public Controller
{
public:
    // The flag belongs to the test and must outlive the controller.
    explicit ProbeController(bool *closed) : _closed(closed) {}
    // Set here and not in a destructor, so the flag proves that the controller was closed properly
    // and not merely freed.
    void onClose() override { *_closed = true; }

private:
    bool *_closed;
};

// Nothing is written to the store path beforehand, so this is the very first start on a machine:
// no folder, no file and no account.
TEST_F(AppStartTest, EmptyStoreShowsTheLoginPageInTheDarkLook)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->size(), QSize(1318, 720));
    EXPECT_EQ(window->minimumSize(), QSize(1318, 720));
    // A default-constructed QLocale takes the application's default locale, so this checks that
    // the start has set one, whatever the system's language is.
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    ASSERT_NE(Router::shared(), nullptr);
    // "/" is asked for first; without a stored account it leads to the login page.
    EXPECT_EQ(Router::shared()->currentName(), QStringLiteral("login"));
    // A depth of 1 means that the login page took the place of the first route and does not lie on
    // top of it, so there is no page to go back to.
    EXPECT_EQ(Router::shared()->depth(), 1);
    EXPECT_NE(MainController::find(), nullptr);
    ASSERT_NE(CredentialStore::shared(), nullptr);
    // The shared pointer is the fixture's own object and not a copy, which is why that object has
    // to outlive the application.
    EXPECT_EQ(PlatformServices::shared(), &services);

    // The CJK font that setup installs is the application's font.
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Noto Sans CJK SC"));

    // Lets the events still queued from the start be handled before the picture is taken.
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR));
    const QString file = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/start_login.png");
    ASSERT_TRUE(shot.save(file, "PNG")) << file.toStdString();
}

TEST_F(AppStartTest, StoresTheInstallationFactsAtStart)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    // A second store on the same path reads what is on the disk. The shared store would also show
    // values that were only set in memory.
    KeyValueStore reread(storePath());
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.stringValue(StoredKeys::version), QString::number(build::kBuildNumber));
    EXPECT_EQ(reread.stringValue(StoredKeys::versionName), QString::fromUtf8(build::kVersionName));
    EXPECT_EQ(reread.stringValue(StoredKeys::platform), QStringLiteral("mac"));
    // Two dots mean a version in three parts: 14.5.0 passes, 14.5 does not.
    EXPECT_EQ(reread.stringValue(StoredKeys::platformVersion).count(QLatin1Char('.')), 2);
    EXPECT_FALSE(reread.stringValue(StoredKeys::arch).isEmpty());
}

// A start that finds the facts as they are leaves the file alone: no wait
// for the disk before the first page is painted.
TEST_F(AppStartTest, LeavesTheStoreAloneWhenTheInstallationFactsAreUnchanged)
{
    // The same classes that registerServices() installs supply the facts here, so what is stored
    // below equals what the start finds and no value counts as changed.
    const QtPackageInfo package;
    const QtDeviceInfo device;
    {
        KeyValueStore before(storePath());
        before.setValue(StoredKeys::version, package.buildNumber().toStdString());
        before.setValue(StoredKeys::versionName, package.versionName().toStdString());
        before.setValue(StoredKeys::platform, "mac");
        before.setValue(StoredKeys::platformVersion, device.osVersion().toStdString());
        before.setValue(StoredKeys::arch, device.architecture().toStdString());
        ASSERT_TRUE(before.save());
    }
    // A save puts a new file in place of the old one.
    const auto inodeOf = [this] {
        struct stat info = {};
        // A failed stat gives 0, which the check below rules out. Otherwise two failures in a row
        // would compare as equal and pass for an untouched file.
        return ::stat(QFile::encodeName(storePath()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    // Taken after the first store has saved and before the start, so any save in between shows as
    // another inode.
    const ino_t before = inodeOf();
    ASSERT_NE(before, ino_t(0));
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    // The same inode means that the file was not replaced. Comparing the contents would prove
    // nothing, since a needless save would write the same facts.
    EXPECT_EQ(inodeOf(), before) << "the store was written again";
    // The login page is up and reads the same facts.
    EXPECT_EQ(KeyValueStore::shared()->stringValue(StoredKeys::version), package.buildNumber());
}

TEST_F(AppStartTest, CorruptStoreStillStarts)
{
    // Opening a QFile for writing does not create the folders above it.
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The object breaks off in the middle, so the file can't be parsed as JSON.
    file.write("{\"photog\": {broken");
    file.close();
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    EXPECT_TRUE(window->isVisible());
    // The store works again after the damage: the start has put its facts into it as it does with
    // an empty one.
    EXPECT_EQ(KeyValueStore::shared()->stringValue(StoredKeys::platform), QStringLiteral("mac"));
    // The damaged file is kept under a name of its own, and the page in view says where.
    const QString aside = KeyValueStore::shared()->brokenFile();
    // Only the beginning of the name is fixed here; the full path comes from brokenFile() and is
    // used for the checks below.
    ASSERT_TRUE(QFileInfo(aside).fileName().startsWith(QStringLiteral("store.json.broken-"))) << aside.toStdString();
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy has to match byte for byte, so that nothing the user had in the file is lost.
    EXPECT_EQ(kept.readAll(), QByteArray("{\"photog\": {broken"));
    // The bar's texts are compared as "title|content", here with the path of the kept file at the
    // end of the content.
    const QString told = QStringLiteral("设置文件已损坏，已恢复为默认设置|原文件已另存为 ") + aside;
    ASSERT_TRUE(waitFor([&] { return test::seenInfoBarTexts(window).contains(told); }))
        << test::seenInfoBarTexts(window).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Router::shared()->currentName(), QStringLiteral("login"));
}

TEST_F(AppStartTest, StoreThatCannotBeWrittenIsToldOnceAndTheSettingsLiveOn)
{
    // A file stands where the data folder should be.
    QFile blocker(QFileInfo(storePath()).absolutePath());
    // The file bears the name of the folder "app", so creating the folder fails, and with it each
    // save below it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    const QString title = QStringLiteral("设置无法保存：数据文件夹无法创建");
    // The content ends with the folder's path, so the user is told which folder to look at.
    const QString told = title + QStringLiteral("|本次的更改在退出前仍然有效，但下次启动时不会保留。数据文件夹：")
                         + QFileInfo(storePath()).absolutePath();
    ASSERT_TRUE(waitFor([&] { return test::seenInfoBarTexts(window).contains(told); }))
        << test::seenInfoBarTexts(window).join(QLatin1Char(',')).toStdString();

    // Further saves fail the same way: nothing more is told, and what was
    // set is still there.
    KeyValueStore *store = KeyValueStore::shared();
    // The rounds set 3, 4 and 5. Each save has to report its failure, and the last value, 5, is
    // the one expected in memory further down.
    for (int i = 0; i < 3; ++i) {
        store->setValue(StoredKeys::taskNumSaveTime, 3 + i);
        EXPECT_FALSE(store->save());
    }
    // Gives a second bar, raised later by a timer, the time to appear before the count.
    test::letTimersPass(300);
    int made = 0;
    // Counts every bar under the window by its title, in view or not. A repeat that waits unseen
    // would be found too, and the first bar has to be there still.
    for (const InfoBar *bar : window->findChildren<InfoBar *>())
        made += bar->title() == title ? 1 : 0;
    EXPECT_EQ(made, 1);
    EXPECT_EQ(store->value(StoredKeys::taskNumSaveTime), 5);
    EXPECT_EQ(Router::shared()->currentName(), QStringLiteral("login"));
}

// Nothing but the deletion of the window ends the application here; there is no separate call to
// shut it down.
TEST_F(AppStartTest, EndsWithTheWindow)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    bool closed = false;
    // The registry builds the controller from the pointer passed on and owns it, so the test
    // learns of its end through the flag alone.
    Registry::shared().emplace<ProbeController>(&closed);
    // Deliberately without a save() after it: the value reaches the disk only if the end of the
    // application writes the store.
    KeyValueStore::shared()->setValue(StoredKeys::isHomeDrawerOpen, true);

    delete window;
    EXPECT_TRUE(closed);
    // Zero covers the application's own controllers as well as the probe.
    EXPECT_EQ(Registry::shared().count(), 0);
    EXPECT_EQ(Router::shared(), nullptr);
    EXPECT_EQ(KeyValueStore::shared(), nullptr);
    EXPECT_EQ(CredentialStore::shared(), nullptr);
    EXPECT_EQ(PlatformServices::shared(), nullptr);
    // What was written in memory only is not lost.
    KeyValueStore reread(storePath());
    // The shared store is gone by now, so only the file itself can answer.
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.value(StoredKeys::isHomeDrawerOpen), true);
}

TEST_F(AppStartTest, RefusesToStartWithoutEveryService)
{
    // One service out of the full set, so the start has something to work with and must still
    // refuse.
    services.registerPreferenceStore(std::make_unique<KeyValueStore>(storePath()));
    EXPECT_FALSE(startApplication(window, &services));
    // The refusal comes before anything is shown: the user never sees a window of an application
    // that did not start.
    EXPECT_FALSE(window->isVisible());
    // Missing services altogether are refused with the same false.
    EXPECT_FALSE(startApplication(window, nullptr));
}

TEST_F(AppStartTest, StoredAccountPassesTheSplashPageToHome)
{
    storeAccountBeforeStart();
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    Router *router = Router::shared();
    // Checked without a wait, since the splash page has to be there as soon as the start returns.
    // After a wait the home page might already have taken its place.
    ASSERT_EQ(router->currentName(), QStringLiteral("splash"));
    auto *splash = qobject_cast<SplashPage *>(router->currentPage());
    ASSERT_NE(splash, nullptr);
    EXPECT_NE(splash->findChild<ProgressRing *>(), nullptr);
    EXPECT_NE(splash->findChild<MyDragToMoveArea *>(), nullptr);
    QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR));
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/splash_page.png"), "PNG"));
    // A point close to the corner, away from the ring, so it shows the plain background of the
    // page.
    EXPECT_EQ(shot.pixelColor(5, 5), Theme::pageBackground());
    // Neither the home nor the login page is up: a close request is ignored.
    windowControl()->requestClose();
    // The request neither asks nor closes: no dialog is open, and the next line makes sure that
    // the window has stayed.
    EXPECT_EQ(closeDialog(), nullptr);
    EXPECT_TRUE(window->isVisible());

    ASSERT_TRUE(waitFor([&] { return router->currentName() == QStringLiteral("home"); }));
    // Nothing to go back to.
    EXPECT_EQ(router->depth(), 1);
    // The splash page was replaced, not covered. If it were still beneath, going back would lead
    // the user to a page that only waits.
    EXPECT_FALSE(router->canPop());
    // The menu depends on the account's permissions, so the full number for the studio's main
    // account shows that they were in place before the home page came up.
    EXPECT_EQ(MainController::find()->menuLabels().size(), 18);
}

TEST_F(AppStartTest, FailedCallsShowTheirBarOnTheShownPage)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    // Signed in as the login form does it: the account and its token stored,
    // then the home page in place of the login page.
    signInNow();
    ASSERT_TRUE(Router::shared()->replace(QStringLiteral("home")));
    ASSERT_TRUE(waitFor([&] { return Router::shared()->currentName() == QStringLiteral("home"); }));
    // Guarded, so that each case can check that the home page survived the failure before it.
    QPointer<QWidget> home = Router::shared()->currentPage();
    // One failing write and the single bar expected for it. The call reports through done whether
    // the write was carried out.
    struct Case
    {
        const char *name;
        const char *path;
        Fault fault;
        std::function<void(QObject *, Done<bool>)> call;
        QString title;
        QString content;
        InfoBarSeverity severity;
    };
    // The cases cover two endings. A refusal with a code of the backend is a known failure and
    // gives an error with a title. A 503 leaves open whether the write took place, so it gives a
    // warning without a title.
    const QList<Case> cases = {
        {"a write the backend could not do", "/role/delete", Fault::bodyCode("9999", "系统繁忙"),
         [](QObject *context, Done<bool> done) {
             RoleService().remove(1, context, [done](const Written<NoData> &w) { done(carriedOut(w.ending), w.status); });
         },
         QStringLiteral("删除失败："), QStringLiteral("系统繁忙"), InfoBarSeverity::error},
        {"a write whose answer was a server error", "/role/delete", Fault::httpStatus(503),
         [](QObject *context, Done<bool> done) {
             RoleService().remove(1, context, [done](const Written<NoData> &w) { done(carriedOut(w.ending), w.status); });
         },
         // No screen that shows roles is open: nothing is read again.
         QString(), WriteRunner::unknownNoReadMessage(), InfoBarSeverity::warning},
        {"a declared write whose answer was a server error", "/photo/draft/check/all", Fault::httpStatus(503),
         [](QObject *context, Done<bool> done) {
             PhotoDraftService().checkAll(1, context, [done](const Written<bool> &written) {
                 done(carriedOut(written.ending), written.status);
             });
         },
         QString(), WriteRunner::unknownNoReadMessage(), InfoBarSeverity::warning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(home);
        // Bars of the case before would spoil the count of exactly one below.
        for (InfoBar *old : window->findChildren<InfoBar *>())
            old->dismiss();
        QCoreApplication::processEvents();
        // Added before the call is made, so that this very request meets the fault.
        faults().add(QString::fromLatin1(c.path), c.fault);
        // Empty until the callback has come, which tells "no answer yet" apart from the answer
        // false.
        std::optional<bool> answered;
        c.call(home, [&](bool ok, const CallStatus &) { answered = ok; });
        ASSERT_TRUE(waitFor([&] { return answered.has_value(); }));
        // False in the uncertain cases too: a write counts as carried out only when that is known.
        EXPECT_FALSE(*answered);
        QList<InfoBar *> shown;
        ASSERT_TRUE(waitFor([&] {
            // The list is kept from the round in which the wait succeeded, so the checks below
            // look at the same bars that ended it.
            shown = test::seenInfoBars(window);
            return !shown.isEmpty();
        }));
        // One failed call gives one bar; a second one would mean that the failure is reported in
        // two places.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(home->isAncestorOf(shown[0]));
        EXPECT_EQ(shown[0]->title(), c.title);
        EXPECT_EQ(shown[0]->content(), c.content);
        EXPECT_EQ(shown[0]->severity(), c.severity);
        // A failure stays a failure's time; a warning keeps the usual one.
        EXPECT_EQ(shown[0]->duration(), c.severity == InfoBarSeverity::error ? InfoBar::kFailureMs : 2000);
    }
    QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR));
    EXPECT_TRUE(window->grab().toImage().save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/start_error_bar.png"), "PNG"));

    // The bars end with the application.
    delete window;
    // The hook is reached statically and so does not end with a window by itself. It has to be
    // empty once the application is gone.
    EXPECT_FALSE(ErrorBar::hook());
}

// Two sign-ins in one run of the application. The first one fills the dashboard, the second has to
// start from nothing, so data left from the first studio would show.
TEST_F(AppStartTest, SigningInAsAnotherStudioShowsItsOwnDashboard)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    ASSERT_EQ(Router::shared()->currentName(), QStringLiteral("login"));

    signInWithCode(QString::fromLatin1(standin::DemoData::studioMobile));
    // Waits for real projects and figures of the first studio. Without them the empty dashboard of
    // the second one would prove nothing.
    ASSERT_TRUE(waitFor([] {
        const DashboardController *dashboard = DashboardController::find();
        return dashboard && !dashboard->recentProjects().isEmpty() && projectTotal(*dashboard) > 0;
    }));
    // Guarded, so that the test can see the controller being destroyed. find() alone would show
    // only that it had left the registry.
    QPointer<DashboardController> first = DashboardController::find();
    ASSERT_NE(Registry::shared().find<UploadController>(), nullptr);

    HomeController::find()->logout();
    ASSERT_TRUE(waitFor([] { return Router::shared()->currentName() == QLatin1String("login"); }));
    // The home page went, and every controller it owned with it.
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_EQ(DashboardController::find(), nullptr);
    EXPECT_EQ(Registry::shared().find<UploadController>(), nullptr);
    EXPECT_EQ(Registry::shared().find<HelperController>(), nullptr);
    EXPECT_EQ(HomeController::find(), nullptr);
    // A listener left behind would still be called for a home page that no longer exists.
    EXPECT_EQ(bus().listenerCount(Events::planUpdated), 0);

    // A number never seen before: its first sign-in makes a new, empty
    // studio. (The account is stored as the sign-in stores it.)
    const QString other = QStringLiteral("13912345678");
    const auto gid = standIn().accounts().createStudio(QStringLiteral("86"), other, QStringLiteral("新影楼"));
    ASSERT_TRUE(gid.has_value());
    // If the two studios were the same, the comparison of their dashboards would be meaningless.
    ASSERT_NE(*gid, standin::DemoData::studioId);
    const standin::DemoSession session = openSession(*gid);
    auto account = std::make_shared<Photog>(
        Photog::fromJson(standIn().accounts().photog({session.gid, session.sid}, session.token)));
    bool permissionsSet = false;
    ApiSession::shared().storeAccount(account, window, {});
    // The permissions are set after the account is stored and before the home page opens, and this
    // is the step the test waits for.
    MainController::find()->setPermissions(window, [&] { permissionsSet = true; });
    ASSERT_TRUE(waitFor([&] { return permissionsSet; }));
    Router::shared()->replace(QStringLiteral("home"));
    // Waits for all six status figures. Before they arrive the total is zero anyway, and the check
    // for an empty studio would pass too early.
    ASSERT_TRUE(waitFor([] {
        const DashboardController *dashboard = DashboardController::find();
        return dashboard && dashboard->projectCounts().size() == 6;
    }));
    const DashboardController *second = DashboardController::find();
    EXPECT_EQ(projectTotal(*second), 0);
    EXPECT_TRUE(second->recentProjects().isEmpty());
    EXPECT_FALSE(second->lockedProject().has_value());
    // Its figures were read for the new studio.
    const QByteArray newGid = QByteArray::number(*gid);
    // The log also holds the first studio's requests, so a single request with the new studio's id
    // is enough, and the earlier ones are no failure.
    bool readForNewStudio = false;
    for (const auto &request : requestLog().forPath(QStringLiteral("/project/count/status")))
        readForNewStudio = readForNewStudio || request.header("gid") == newGid;
    EXPECT_TRUE(readForNewStudio);
}

TEST_F(AppStartTest, CloseAsksOnTheHomeOrLoginPageOnly)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    MyApp *app = MyApp::instance();
    ASSERT_NE(app, nullptr);
    // Stays the page on top throughout the test, since no row below changes the route.
    QWidget *page = Router::shared()->currentPage();

    // The login page's form registered its controller: the request asks.
    windowControl()->requestClose();
    MessageDialog *asked = closeDialog();
    ASSERT_NE(asked, nullptr);
    asked->cancelButton()->click();
    // Lets the closing of the dialog run through before the test looks for it again.
    QCoreApplication::processEvents();
    EXPECT_EQ(closeDialog(), nullptr);
    EXPECT_TRUE(window->isVisible());

    // A state in which a close request has to ask, with the steps that bring it about and undo it.
    struct Row
    {
        const char *name;
        std::function<void()> setUp;
        std::function<void()> tearDown;
    };
    const QList<Row> rows = {
        {"login page", [] {}, [] {}},
        {"home page",
         [&] {
             signInNow();
             // Registers the controller of the home page without opening that page. The dialog
             // then still appears over the login page, where the count below looks for it.
             Registry::shared().emplace<HomeController>(page, 0);
         },
         [] { Registry::shared().remove<HomeController>(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.setUp();
        // On macOS Qt reports the Command key as Control and the Control key as Meta, so both are
        // tried with Q.
        for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::MetaModifier}) {
            QTest::keyClick(window, Qt::Key_Q, modifier);
            MessageDialog *dialog = closeDialog();
            ASSERT_NE(dialog, nullptr);
            // The dialog's texts are spread over several labels, so they are gathered first and
            // then searched, independent of their order.
            QStringList texts;
            for (QLabel *label : dialog->findChildren<QLabel *>())
                texts.append(label->text());
            EXPECT_TRUE(texts.contains(QStringLiteral("确定要退出Vantrel吗？"))) << texts.join('|').toStdString();
            EXPECT_TRUE(texts.join('|').contains(QStringLiteral("期待下次再见~")));
            EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("点错了"));
            EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("确定"));
            // A second request while it is open opens no second one.
            windowControl()->requestClose();
            // Counts the overlays on the page: two would mean that the second request had stacked
            // another dialog on the first.
            EXPECT_EQ(OverlayHost::of(page)->count(), 1);
            dialog->cancelButton()->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(closeDialog(), nullptr);
            EXPECT_TRUE(window->isVisible());
        }
        row.tearDown();
    }

    // After all the cancelled rounds, one that is confirmed. It comes last, since the window is
    // gone from view afterwards.
    windowControl()->requestClose();
    ASSERT_NE(closeDialog(), nullptr);
    closeDialog()->confirmButton()->click();
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
}

TEST_F(AppStartTest, ShortcutsMinimiseLater)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    // Shortens the delay to 60 ms. It has to stay well below the 400 ms that the negative rows
    // wait, or a minimise that should not happen could come after the check.
    MyApp::instance()->setMinimizeDelay(60);
    struct Row
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool minimises;
    };
    const QList<Row> rows = {
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true},
        {"Meta+W", Qt::Key_W, Qt::MetaModifier, true},
        {"W alone", Qt::Key_W, Qt::NoModifier, false},
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes the minimise of the row before, so that each row starts with a window that is up.
        windowControl()->restore();
        windowControl()->show();
        QCoreApplication::processEvents();
        ASSERT_FALSE(windowControl()->isMinimized());
        QTest::keyClick(window, row.key, row.modifiers);
        // Straight after the key the window must still be up: the shortcut only starts the delay.
        // This holds for every row, and the difference shows below.
        EXPECT_FALSE(windowControl()->isMinimized());
        if (row.minimises) {
            EXPECT_TRUE(waitFor([&] { return windowControl()->isMinimized(); }));
        } else {
            // Nothing to wait for here, so the test lets several times the delay go by before it
            // looks.
            test::letTimersPass(400);
            EXPECT_FALSE(windowControl()->isMinimized());
        }
    }
}

TEST_F(AppStartTest, FullScreenFlagFollowsTheWindow)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    MainController *main = MainController::find();
    ASSERT_NE(main, nullptr);
    // The change goes through the window and not through the controller, so the flag can become
    // true only if the controller hears of it. That news comes with an event, hence the wait, in
    // both directions.
    windowControl()->setFullScreen(true);
    ASSERT_TRUE(waitFor([&] { return main->isFullScreen(); }));
    windowControl()->setFullScreen(false);
    ASSERT_TRUE(waitFor([&] { return !main->isFullScreen(); }));
}

// Every page the router can push shows the global notices and the loading
// dialog raised while it is on top on itself, where the user looks, and
// not on the home page beneath it.
TEST_F(AppStartTest, GlobalNoticesAndLoadingShowOnEveryPushedPage)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    signInNow();
    Router *router = Router::shared();
    ASSERT_TRUE(router->replace(QStringLiteral("home")));
    ASSERT_TRUE(waitFor([&] { return router->currentName() == QStringLiteral("home"); }));

    Project project;
    // The project and the group are really created on the backend, since the pages opened below
    // are given their ids.
    ASSERT_NO_FATAL_FAILURE(createProject(QStringLiteral("走廊婚纱"), &project));
    const standin::HttpAnswer groupMade =
        postJson(QStringLiteral("/project/group/create"), {{"title", "毕业季"}}, &mainSession());
    ASSERT_EQ(groupMade.code(), QStringLiteral("0000"));
    ProjectGroup group;
    group.id = groupMade.json()["data"].value("id", qint64(0));
    group.title = QStringLiteral("毕业季");

    // The photos and the customer are made up here and never sent to the backend. They only give
    // the pages something to open with; what those pages show is not checked.
    PhotoDraft draft;
    draft.id = 1;
    draft.projectId = project.id;
    draft.url = QStringLiteral("photo/draft/1.jpg");
    PhotoGalleryArgs viewer;
    viewer.projectId = project.id;
    viewer.photos = {makePhotoRecord(draft)};
    viewer.totalCount = 1;
    ShowcaseGalleryArgs samples;
    PhotoPort sample;
    sample.id = 1;
    sample.url = QStringLiteral("photo/port/1.jpg");
    samples.photos = {sample};
    samples.total = 1;
    Customer customer;
    customer.id = 1;
    customer.nickname = QStringLiteral("王女士");

    // The route is the name expected on top after open(), whose result tells whether the page was
    // pushed at all.
    struct Case
    {
        const char *name;
        QString route;
        std::function<bool()> open;
    };
    const QList<Case> cases = {
        {"project page", ProjectPage::routeName(), [&] { return ProjectPage::open(project); }},
        {"photo viewer", PhotoGalleryPage::routeName(), [&] { return PhotoGalleryPage::open(viewer); }},
        {"on-site picking", ProjectLocalSelectPage::routeName(), [&] { return ProjectLocalSelectPage::open(project); }},
        {"on-site slideshow", ProjectLocalPlayPage::routeName(), [&] { return ProjectLocalPlayPage::open(project); }},
        {"group page", ProjectGroupPage::routeName(), [&] { return ProjectGroupPage::open(group); }},
        {"package editor", ComboPage::routeName(), [] { return ComboPage::open(Combo()); }},
        {"portfolio editor", PortfolioPage::routeName(), [] { return PortfolioPage::open(Portfolio()); }},
        {"merchant application", AuthPage::routeName(), [] { return AuthPage::open(); }},
        {"splitter tool", PhotoSplitterToolPage::routeName(),
         [&] { return router->push(PhotoSplitterToolPage::routeName()); }},
        {"group splitter", PhotoSplitterPage::routeName(),
         [&] { return PhotoSplitterPage::open(group, _dir.path(), {}); }},
        {"pick tool", SelectPage::routeName(), [&] { return router->push(SelectPage::routeName()); }},
        {"delete tool", DeleteToolPage::routeName(), [&] { return router->push(DeleteToolPage::routeName()); }},
        {"customer search", CustomerSearchPane::routeName(), [] { return CustomerSearchPane::open({}); }},
        {"customer detail", CustomerDetailPane::routeName(), [&] { return CustomerDetailPane::open({}, customer); }},
        {"showcase samples", ShowcaseGalleryPage::routeName(), [&] { return ShowcaseGalleryPage::open(samples); }},
    };
    QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/pushed"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(waitFor([&] { return router->currentName() == c.route; }));
        // Guarded, because the notice and the loading dialog must not cost the page its life; this
        // is checked right after the events have run.
        QPointer<QWidget> page = router->currentPage();
        // The name of the case makes the text unique, so a bar left from an earlier page can't be
        // taken for this one.
        const QString text = QStringLiteral("已保存 ") + QString::fromLatin1(c.name);
        ViewUtil::showGlobalInfoBar(text, {}, InfoBarSeverity::success);
        const DialogHandle loading = ViewUtil::showLoading(QStringLiteral("正在保存"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(page);
        EXPECT_EQ(router->currentName(), c.route) << "the page stays on top";
        // The bar has no content, so its text ends with the separator, as in "已保存 group page|".
        ASSERT_TRUE(waitFor([&] { return test::seenInfoBarTexts(window).contains(text + QLatin1Char('|')); }))
            << test::seenInfoBarTexts(window).join(QLatin1Char(',')).toStdString();
        // Only the bar raised here is checked for its place; a page may show bars of its own in
        // the meantime.
        for (InfoBar *bar : test::seenInfoBars(window))
            if (bar->title() == text) {
                EXPECT_TRUE(page->isAncestorOf(bar));
            }
        // One on the page and, in the next line, one in the whole window: together they rule out a
        // second dialog on the home page beneath.
        EXPECT_EQ(test::seenLoadingDialogs(page), 1);
        EXPECT_EQ(test::seenLoadingDialogs(window), 1);
        window->grab().save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/pushed/%1.png").arg(c.route));
        ViewUtil::hideLoading(loading);
        for (InfoBar *bar : window->findChildren<InfoBar *>())
            bar->dismiss();
        // The home page replaced the login page and so lies at depth 1. Popping down to it gives
        // each case the same starting point.
        while (router->depth() > 1)
            router->pop();
        ASSERT_TRUE(waitFor([&] { return router->currentName() == QStringLiteral("home"); }));
        // A deleteLater() is carried out only when its event is delivered. Delivering these events
        // now ends the popped page before the next case opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The member who may only look at projects presses "本地选片" on a project:
// the refusal shows on the project page, not on the home page beneath it.
TEST_F(AppStartTest, AViewOnlyMemberSeesTheRefusalOnTheProjectPage)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    Project project;
    // Created in the main session, before the member signs in, since that member may only look at
    // projects.
    ASSERT_NO_FATAL_FAILURE(createProject(QStringLiteral("走廊婚纱"), &project));

    // The second argument picks the staff login, which is how a member of a studio signs in.
    signInWithCode(QString::fromLatin1(standin::DemoData::viewerMobile), true);
    ASSERT_TRUE(ProjectPage::open(project));
    Router *router = Router::shared();
    ASSERT_TRUE(waitFor([&] { return router->currentName() == ProjectPage::routeName(); }));
    auto *page = qobject_cast<ProjectPage *>(router->currentPage());
    ASSERT_TRUE(page);
    // Lets the page finish its reads before the click, so that the refusal does not race with
    // them.
    settleRequests();
    page->titleBar()->localSelectButton()->click();
    const QString refusal = QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员");
    ASSERT_TRUE(waitFor([&] { return test::seenInfoBarTexts(window).contains(refusal); }))
        << test::seenInfoBarTexts(window).join(QLatin1Char(',')).toStdString();
    // No bar in view may lie outside the project page, whichever it is.
    for (InfoBar *bar : test::seenInfoBars(window))
        EXPECT_TRUE(page->isAncestorOf(bar)) << bar->title().toStdString();
    // The same page object is still on top, so the picking page was not opened behind the refusal.
    EXPECT_EQ(router->currentPage(), page) << "nothing opened";
    QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR));
    window->grab().save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/view_only_local_select_refused.png"));
}

// The first read of the account after start-up fails: the user is signed
// out and the login page says why (the account could not be read), where a
// wrong code would have said something else.
TEST_F(AppStartTest, AFailedFirstAccountReadSignsOutAndTheLoginPageSaysWhy)
{
    // Added before the start, so that the first read of the account meets it.
    faults().add(QStringLiteral("/photog/info"), Fault::notJson());
    storeAccountBeforeStart();
    // An unreadable body is told as such, not as the backend being busy.
    ASSERT_NO_FATAL_FAILURE(expectSignedOutAtStart(QStringLiteral("已退出登录|读取账号信息失败（数据无法识别），请重新登录")));
}

// The backend has ended the stored session: its reason already asks for a
// new sign-in, and the login page asks once, not twice.
// The backend ends the session while the studio works: the login page
// says why the user is there, and keeps saying it until they act.
TEST_F(AppStartTest, ASessionEndedMidUseIsToldOnTheLoginPageUntilTheUserActs)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    signInNow();
    Router *router = Router::shared();
    ASSERT_TRUE(router->replace(QStringLiteral("home")));
    ASSERT_TRUE(waitFor([&] { return router->currentName() == QStringLiteral("home"); }));
    settleRequests(); // the home page's first reads, the account's among them, have answered
    // The sessions end on the backend only. The application still holds its token and learns of
    // the end from the next call it makes.
    standIn().accounts().closeAllSessions();
    bus().emitEvent(Events::projectCreated); // the count read now meets the ended session
    ASSERT_TRUE(waitFor([&] { return router->currentName() == QStringLiteral("login"); }, 20000));
    const QString told = QStringLiteral("已退出登录|登录已失效，请重新登录");
    ASSERT_TRUE(waitFor([&] { return test::seenInfoBarTexts(window).contains(told); }))
        << test::seenInfoBarTexts(window).join(QLatin1Char(',')).toStdString();
    // Well beyond the 2000 ms that an ordinary bar stays, so one that took itself away would be
    // gone by now.
    test::letTimersPass(5000);
    EXPECT_TRUE(test::seenInfoBarTexts(window).contains(told)) << "still told after five seconds";
}

TEST_F(AppStartTest, AnEndedSessionAtStartAsksOnceToSignInAgain)
{
    // The order matters: the account is stored with the token of a live session, and that session
    // is closed afterwards. The application then starts with a token that the backend no longer
    // accepts.
    storeAccountBeforeStart();
    standIn().accounts().closeAllSessions();
    ASSERT_NO_FATAL_FAILURE(expectSignedOutAtStart(QStringLiteral("已退出登录|读取账号信息失败（登录已失效），请重新登录")));
}

// The owner opens a group from "团体选片" as the user does, by a click on
// its card: the group page comes on top with its members, the task centre
// and a global notice on it, and the home button brings the list back; a
// second visit goes the same way.
TEST_F(AppStartTest, AGroupOpensFromItsCardInTheGroupList)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    signInWithCode(QString::fromLatin1(standin::DemoData::studioMobile));
    Router *router = Router::shared();
    HomeController *home = HomeController::find();
    ASSERT_TRUE(home);
    // Looked up by its label, so the test does not depend on the position in the menu. A missing
    // entry gives -1 and fails the next check.
    const int groups = int(MainController::find()->menuLabels().indexOf(QStringLiteral("团体选片")));
    ASSERT_GE(groups, 0);
    home->changeIndex(groups);
    // The first group with members, scrolled into view as the user would.
    const auto groupCard = [&]() -> ProjectGroupItem * {
        for (ProjectGroupItem *item : router->currentPage()->findChildren<ProjectGroupItem *>()) {
            // Empty groups are passed over, since the group page is expected to show at least one
            // card.
            if (item->group().projectCount < 1 || !item->isVisible())
                continue;
            // Climbs to the nearest scroll area around the card and stops there; the margins of 0
            // scroll no further than needed.
            for (QWidget *up = item->parentWidget(); up; up = up->parentWidget())
                if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                    scroll->ensureWidgetVisible(item, 0, 0);
                    break;
                }
            // Gives nullptr while the card is not in view yet, so the waiting caller simply tries
            // again. Later groups are not tried in its place.
            return test::seenByUser(item->container()) ? item : nullptr;
        }
        return nullptr;
    };
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit == 0 ? "first visit" : "second visit");
        ASSERT_TRUE(waitFor([&] { return groupCard() != nullptr; }, 20000));
        // Looked up again after the wait, because the wait gives back only true or false and not
        // the card.
        ProjectGroupItem *card = groupCard();
        // Taken before the click, while the card is certainly there, to compare it with the group
        // page later.
        const QString title = card->group().title;
        QWidget *face = card->container();
        // A real mouse press at the middle of the card, so anything lying over it or a card that
        // ignores clicks would be noticed.
        QTest::mouseClick(face, Qt::LeftButton, {}, face->rect().center());
        ASSERT_TRUE(waitFor([&] { return router->currentName() == ProjectGroupPage::routeName(); }));
        auto *page = qobject_cast<ProjectGroupPage *>(router->currentPage());
        ASSERT_TRUE(page);
        // The grid and its cards come with the members' read, after the page itself is on top.
        ASSERT_TRUE(waitFor([&] { return page->content() == ProjectGroupPage::Content::grid && !page->cards().isEmpty(); },
                            20000));
        EXPECT_EQ(page->controller()->projectGroup().title, title);
        EXPECT_TRUE(test::seenByUser(page->cards().first()));
        // The task centre comes a moment after the home page is ready; a
        // quick click may open the group before it.
        ASSERT_TRUE(waitFor([&] { return page->findChild<UploadOverlay *>() != nullptr; }))
            << "the task centre is on the group page";
        UploadOverlay *taskCentre = page->findChild<UploadOverlay *>();
        EXPECT_TRUE(test::seenByUser(taskCentre));
        const QString notice = QStringLiteral("已刷新");
        ViewUtil::showGlobalInfoBar(notice, {}, InfoBarSeverity::success);
        // Searches the group page only, not the window, so a notice shown on the home page beneath
        // would not count.
        ASSERT_TRUE(waitFor([&] { return test::seenInfoBarTexts(page).contains(notice + QLatin1Char('|')); }));
        QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR));
        window->grab().save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/group_page_from_list_%1.png").arg(visit));

        auto *back = page->titleBar()->findChild<HomeBtn *>();
        ASSERT_TRUE(back);
        // Leaves by the button in the title bar and not through the router, so the way back is
        // tested as well.
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        ASSERT_TRUE(waitFor([&] { return router->currentName() == QStringLiteral("home"); }));
        // Ends the closed group page now, so that the second visit finds a new page and not
        // remains of the first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Searched afresh on the page now on top, as the pointer from before belongs to the time
        // on the group page.
        UploadOverlay *homeTaskCentre = router->currentPage()->findChild<UploadOverlay *>();
        ASSERT_TRUE(homeTaskCentre) << "the task centre came back to the home page";
        EXPECT_TRUE(test::seenByUser(homeTaskCentre));
    }
}

} // namespace
