// The application library started in-process on the offscreen platform, as
// the runner starts it, with the system services that can't act here faked.
#include "main/start_page.h"
#include "main/theme.h"
#include "main/vantrel_app.h"
#include "platform/credential_store.h"
#include "platform/fake_file_dialogs.h"
#include "platform/fake_file_opener.h"
#include "platform/fake_url_opener.h"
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

#include "build_config.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

class AppStartTest : public ::testing::Test
{
protected:
    QString storePath() const { return _dir.filePath(QStringLiteral("app/store.json")); }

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
        services.registerWindowControl(std::make_unique<WindowControl>(window));
        services.registerWindowSizeLimits(std::make_unique<WindowSizeLimits>(window));
    }

    void TearDown() override { delete window; }

    QTemporaryDir _dir;
    // The services outlive the window, as in the runner.
    PlatformServices services;
    QPointer<QMainWindow> window = new QMainWindow;
};

// A controller that notes whether it was closed.
class ProbeController : public Controller
{
public:
    explicit ProbeController(bool *closed) : _closed(closed) {}
    void onClose() override { *_closed = true; }

private:
    bool *_closed;
};

TEST_F(AppStartTest, ShowsTheFirstScreenInTheDarkLook)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->size(), QSize(1318, 720));
    EXPECT_EQ(window->minimumSize(), QSize(1318, 720));
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    ASSERT_NE(Router::shared(), nullptr);
    EXPECT_EQ(Router::shared()->currentName(), QStringLiteral("splash"));
    auto *page = qobject_cast<StartPage *>(Router::shared()->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    ASSERT_NE(CredentialStore::shared(), nullptr);
    EXPECT_EQ(PlatformServices::shared(), &services);

    // The CJK font that setup installs is the application's font.
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Noto Sans CJK SC"));

    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR));
    const QString file = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/start_page.png");
    ASSERT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    EXPECT_EQ(shot.pixelColor(5, 5), Theme::pageBackground());

    // The progress text is drawn: its area holds more than the background.
    auto *progress = page->findChild<QLabel *>(QStringLiteral("startProgress"));
    ASSERT_NE(progress, nullptr);
    const QRect area(progress->mapTo(window, QPoint(0, 0)), progress->size());
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lit += shot.pixelColor(x, y).lightness() > 80 ? 1 : 0;
    EXPECT_GT(lit, 50);
}

TEST_F(AppStartTest, StoresTheInstallationFactsAtStart)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    KeyValueStore reread(storePath());
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.stringValue(QStringLiteral("version")), QString::number(build::kBuildNumber));
    EXPECT_EQ(reread.stringValue(QStringLiteral("versionName")), QString::fromUtf8(build::kVersionName));
    EXPECT_EQ(reread.stringValue(QStringLiteral("platform")), QStringLiteral("mac"));
    EXPECT_EQ(reread.stringValue(QStringLiteral("platformVersion")).count(QLatin1Char('.')), 2);
    EXPECT_FALSE(reread.stringValue(QStringLiteral("arch")).isEmpty());
}

TEST_F(AppStartTest, CorruptStoreStillStarts)
{
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"photog\": {broken");
    file.close();
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(KeyValueStore::shared()->stringValue(QStringLiteral("platform")), QStringLiteral("mac"));
    EXPECT_TRUE(QFile::exists(storePath() + QStringLiteral(".unreadable")));
}

TEST_F(AppStartTest, EndsWithTheWindow)
{
    registerServices();
    ASSERT_TRUE(startApplication(window, &services));
    bool closed = false;
    Registry::shared().emplace<ProbeController>(&closed);
    KeyValueStore::shared()->setValue(QStringLiteral("isHomeDrawerOpen"), true);

    delete window;
    EXPECT_TRUE(closed);
    EXPECT_EQ(Registry::shared().count(), 0);
    EXPECT_EQ(Router::shared(), nullptr);
    EXPECT_EQ(KeyValueStore::shared(), nullptr);
    EXPECT_EQ(CredentialStore::shared(), nullptr);
    EXPECT_EQ(PlatformServices::shared(), nullptr);
    // What was written in memory only is not lost.
    KeyValueStore reread(storePath());
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.value(QStringLiteral("isHomeDrawerOpen")), true);
}

TEST_F(AppStartTest, RefusesToStartWithoutEveryService)
{
    services.registerPreferenceStore(std::make_unique<KeyValueStore>(storePath()));
    EXPECT_FALSE(startApplication(window, &services));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(startApplication(window, nullptr));
}

} // namespace
