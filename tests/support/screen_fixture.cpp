#include "support/screen_fixture.h"

#include "controller/main/main_controller.h"
#include "platform/app_settings.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "support/top_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace vantrel::standin {

void ScreenFixture::SetUp()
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
    addRoutes(*router);
    Router::setShared(router.get());
    router->clearAndReplace(QStringLiteral("home"));
    page = router->currentPage();
    OverlayHost::install(page);
    ViewUtil::setGlobalContext(page);
    stack->show();
    Registry::shared().emplace<MainController>();
}

void ScreenFixture::TearDown()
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

HomeController::Timing ScreenFixture::quietHomeTiming()
{
    HomeController::Timing timing;
    timing.versionReloadMs = 600000;
    timing.uploadOverlayMs = 600000;
    return timing;
}

HomeController *ScreenFixture::putHome(const HomeController::Timing &timing)
{
    auto controller = std::make_unique<HomeController>(page, 0);
    controller->setTiming(timing);
    return Registry::shared().put(std::move(controller));
}

HomeController *ScreenFixture::openSignedInHome(const DemoSession &session)
{
    signIn(session);
    HomeController *home = putHome();
    return waitFor([&] { return home->photog() != nullptr; }) ? home : nullptr;
}

QWidget *ScreenFixture::topDialog() const
{
    // Dialogs open over the page in view.
    return test::topDialog(router && router->currentPage() ? router->currentPage() : page.data());
}

void ScreenFixture::shootWindow(const QString &folder, const QString &name, const QList<QSize> &sizes,
                                const std::function<void()> &prepare)
{
    const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/") + folder;
    QDir().mkpath(dir);
    for (const QSize size : sizes) {
        stack->resize(size);
        if (prepare)
            prepare();
        // Laid out again, and the pictures the new size asks for painted.
        settlePictures();
        QImage image(stack->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::pageBackground());
        stack->render(&image);
        // Popups (a completer's list) are windows of their own: laid over where they show.
        QPainter painter(&image);
        for (QWidget *popup : QApplication::topLevelWidgets())
            if (popup != stack.get() && popup->isVisible() && popup->windowType() == Qt::Popup)
                popup->render(&painter, popup->mapToGlobal(QPoint()) - stack->mapToGlobal(QPoint()));
        painter.end();
        image.save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(size.width()));
    }
    stack->resize(1318, 720);
}

} // namespace vantrel::standin
