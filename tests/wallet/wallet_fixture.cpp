#include "wallet_fixture.h"

#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "page/auth/auth_page.h"
#include "page/wallet/wallet_pane.h"
#include "platform/app_settings.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDir>
#include <QImage>

namespace vantrel::standin {

void WalletScreenFixture::SetUp()
{
    ServiceFixture::SetUp();
    if (HasFatalFailure())
        return;
    useApplicationLook();
    ASSERT_TRUE(AppSettings::shared().setWsUrl(webSocketUrl().toString()));
    services = std::make_unique<PlatformServices>();
    auto dialogs = std::make_unique<FakeFileDialogs>();
    files = dialogs.get();
    services->registerFileDialogs(std::move(dialogs));
    PlatformServices::setShared(services.get());
    stack = std::make_unique<QStackedWidget>();
    stack->resize(1318, 720);
    router = std::make_unique<Router>(stack.get());
    router->addRoute(QStringLiteral("home"), QStringLiteral("/home"), [](const QVariantMap &) { return new QWidget; });
    router->addRoute(QStringLiteral("login"), QStringLiteral("/login"), [](const QVariantMap &) { return new QWidget; });
    router->addRoute(AuthPage::routeName(), QStringLiteral("/auth"), [](const QVariantMap &) { return new AuthPage; });
    Router::setShared(router.get());
    router->clearAndReplace(QStringLiteral("home"));
    page = router->currentPage();
    OverlayHost::install(page);
    ViewUtil::setGlobalContext(page);
    stack->show();
    Registry::shared().emplace<MainController>();
}

void WalletScreenFixture::TearDown()
{
    Registry::shared().removeAll();
    ViewUtil::setGlobalContext(nullptr);
    Router::setShared(nullptr);
    router.reset();
    stack.reset();
    QApplication::processEvents();
    PlatformServices::setShared(nullptr);
    services.reset();
    AppSettings::shared().resetToDefaults();
    ServiceFixture::TearDown();
}

HomeController *WalletScreenFixture::openHome(const DemoSession &session)
{
    signIn(session);
    auto controller = std::make_unique<HomeController>(page, 0);
    HomeController::Timing timing;
    timing.versionReloadMs = 600000;
    timing.uploadOverlayMs = 600000;
    controller->setTiming(timing);
    HomeController *home = Registry::shared().put(std::move(controller));
    return waitFor([&] { return home->photog() != nullptr; }) ? home : nullptr;
}

QWidget *WalletScreenFixture::topDialog() const
{
    // Dialogs open over the page in view.
    OverlayHost *host = OverlayHost::of(router && router->currentPage() ? router->currentPage() : page.data());
    return host && host->topmost() > 0 ? host->dialog(host->topmost()) : nullptr;
}

void WalletScreenFixture::shoot(const QString &name, bool bothSizes)
{
    const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/wallet");
    QDir().mkpath(dir);
    const QList<QSize> sizes = bothSizes ? QList<QSize>{QSize(1318, 720), QSize(1920, 1080)} : QList<QSize>{QSize(1318, 720)};
    for (const QSize size : sizes) {
        stack->resize(size);
        for (WalletPane *pane : page->findChildren<WalletPane *>())
            pane->setGeometry(page->rect());
        // Laid out again, and the pictures the new size asks for painted.
        settlePictures();
        QImage image(stack->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::pageBackground());
        stack->render(&image);
        image.save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(size.width()));
    }
    stack->resize(1318, 720);
}

} // namespace vantrel::standin
