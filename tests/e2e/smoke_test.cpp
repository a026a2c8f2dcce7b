// The whole application against the stand-in: the library starts offscreen
// with its settings pointing at an in-process stand-in, shows its first
// screen, talks to nothing but the stand-in, and ends cleanly with its
// window.
#include "support/standin_fixture.h"

#include "page/login/login_page.h"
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

#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

class SmokeTest : public standin::StandInFixture
{
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        AppSettings &settings = AppSettings::shared();
        const QString base = baseUrl().toString();
        ASSERT_TRUE(settings.setApiBaseUrl(base));
        ASSERT_TRUE(settings.setWsUrl(webSocketUrl().toString()));
        ASSERT_TRUE(settings.setCdnBaseUrl(base + standIn().cloud().cdnPrefix));
        ASSERT_TRUE(settings.setRegionQueryHost(base + QStringLiteral("/qiniu-uc")));

        // Fakes only where the real service would act outside this process.
        _services.registerFileDrops(std::make_unique<QtFileDrops>());
        _services.registerDeviceInfo(std::make_unique<QtDeviceInfo>());
        _services.registerFileDialogs(std::make_unique<FakeFileDialogs>());
        _services.registerFileOpener(std::make_unique<FakeFileOpener>());
        _services.registerPackageInfo(std::make_unique<QtPackageInfo>());
        _services.registerStandardFolders(std::make_unique<QtStandardFolders>());
        _services.registerScreenInfo(std::make_unique<QtScreenInfo>());
        _services.registerPreferenceStore(
            std::make_unique<KeyValueStore>(_home.filePath(QStringLiteral("store.json"))));
        _services.registerClipboard(std::make_unique<QtClipboard>());
        _services.registerUrlOpener(std::make_unique<FakeUrlOpener>());
        _services.registerWindowControl(std::make_unique<WindowControl>(_window));
        _services.registerWindowSizeLimits(std::make_unique<WindowSizeLimits>(_window));
    }

    void TearDown() override
    {
        delete _window;
        AppSettings::shared().resetToDefaults();
        StandInFixture::TearDown();
    }

    // Every request the application made has a route of the stand-in.
    void expectOnlyKnownRequests()
    {
        for (const auto &request : requestLog().all()) {
            standin::RouteTable::Match match = standin::RouteTable::Match::NoPath;
            const bool upgrade = request.header("upgrade").toLower() == "websocket";
            EXPECT_TRUE(upgrade || standIn().routes().find(request.verb, request.path, &match))
                << request.verb.toStdString() << ' ' << request.path.toStdString();
        }
    }

    QTemporaryDir _home;
    PlatformServices _services; // outlives the window, as in the runner
    QPointer<QMainWindow> _window = new QMainWindow;
};

TEST_F(SmokeTest, StartsShowsTheFirstScreenAndEndsWithItsWindow)
{
    ASSERT_TRUE(startApplication(_window, &_services));
    ASSERT_NE(Router::shared(), nullptr);
    EXPECT_TRUE(_window->isVisible());
    // Nobody is signed in on a fresh installation: the first screen is the login page.
    EXPECT_EQ(Router::shared()->currentName(), QStringLiteral("login"));
    auto *first = qobject_cast<LoginPage *>(Router::shared()->currentPage());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());

    // Whatever the start-up goes on to do, it keeps a screen and stays up.
    test::letTimersPass(1500);
    ASSERT_TRUE(_window);
    EXPECT_TRUE(_window->isVisible());
    ASSERT_NE(Router::shared(), nullptr);
    EXPECT_NE(Router::shared()->currentPage(), nullptr);
    EXPECT_FALSE(Router::shared()->currentName().isEmpty());
    expectOnlyKnownRequests();

    delete _window;
    EXPECT_EQ(Router::shared(), nullptr);
    EXPECT_EQ(Registry::shared().count(), 0);
    EXPECT_EQ(KeyValueStore::shared(), nullptr);
    EXPECT_EQ(CredentialStore::shared(), nullptr);
    EXPECT_EQ(PlatformServices::shared(), nullptr);

    // Nothing goes on once the window is gone.
    const qsizetype requests = requestLog().size();
    test::letTimersPass(500);
    EXPECT_EQ(requestLog().size(), requests);
}

} // namespace
} // namespace vantrel
