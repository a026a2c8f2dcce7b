/*
 * Builds and takes down what a home page needs around it in each test. The platform services are
 * filled and made shared before the main controller is created, and TearDown goes the other way:
 * the registry is emptied, then the window is deleted, then the services end. The page belongs to
 * the window as its central widget, so it goes with the window.
 */
#include "home_fixture.h"

#include "page/home/home_page.h"
#include "widget/theme.h"
#include "platform/registry.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QTest>

namespace vantrel::test {

void HomeFixture::SetUp()
{
    ServiceFixture::SetUp();
    // A fatal failure in the base returns from the base's function only, so it has to be looked
    // for here before anything is built on it.
    if (HasFatalFailure())
        return;
    useApplicationLook();
    window = new QMainWindow;
    window->resize(1318, 720);
    services = std::make_unique<PlatformServices>();
    auto opener = std::make_unique<FakeUrlOpener>();
    // Taken before the move: the services own the opener, and this pointer is good only as long as
    // they are.
    urls = opener.get();
    services->registerUrlOpener(std::move(opener));
    services->registerWindowControl(std::make_unique<WindowControl>(window));
    PlatformServices::setShared(services.get());
    Registry::shared().emplace<MainController>();
}

void HomeFixture::TearDown()
{
    Registry::shared().removeAll();
    delete window;
    // Runs what the window's end has posted while the services are still there.
    settle();
    ViewUtil::setGlobalContext(nullptr);
    PlatformServices::setShared(nullptr);
    services.reset();
    ServiceFixture::TearDown();
}

HomePage *HomeFixture::openHome()
{
    auto *page = new HomePage;
    window->setCentralWidget(page);
    windowControl()->show();
    settle();
    return page;
}

void HomeFixture::loadPermissions()
{
    bool done = false;
    main()->setPermissions(context(), [&done] { done = true; });
    ASSERT_TRUE(waitUntil([&done] { return done; }));
}

MainController *HomeFixture::main() const
{
    return MainController::find();
}

QList<QUrl> HomeFixture::openedUrls() const
{
    return urls->opened();
}

bool HomeFixture::waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    return test::waitUntil(condition, milliseconds);
}

void HomeFixture::settle(int rounds)
{
    test::handlePosted(rounds);
}

void HomeFixture::saveShot(QWidget *widget, const QString &name)
{
    const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/home");
    QDir().mkpath(dir);
    settle();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::pageBackground());
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace vantrel::test
