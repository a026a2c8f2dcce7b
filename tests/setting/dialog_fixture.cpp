/*
 * Builds and takes down the shown page that dialog tests act on. SetUp starts the backend fixture,
 * shares the platform services, signs in and then shows the page, in that order. TearDown runs the
 * other way, so the page is destroyed while the services and the backend still stand. Between the
 * two, tests read the page's info bars or save it as a picture.
 */
#include "dialog_fixture.h"

#include "widget/theme.h"
#include "widget/view_util.h"
#include "support/shown_bars.h"

#include <QApplication>
#include <QDir>
#include <QImage>

namespace vantrel::test {

void DialogFixture::SetUp()
{
    ServiceFixture::SetUp();
    if (HasFatalFailure())
        return;
    useApplicationLook();
    _services = std::make_unique<PlatformServices>();
    auto opener = std::make_unique<FakeUrlOpener>();
    // The bare pointer is taken before the move, since opener is empty afterwards.
    browser = opener.get();
    _services->registerUrlOpener(std::move(opener));
    PlatformServices::setShared(_services.get());

    store().setValue(StoredKeys::version, "100");
    store().setValue(StoredKeys::versionName, "2.0.3");
    signInAsMain();
    // Signing in may leave requests in the log; clearing it lets requestsTo count from zero in
    // each test.
    requestLog().clear();

    page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    page->resize(1318, 720);
    host = OverlayHost::install(page.get());
    page->show();
    QApplication::setActiveWindow(page.get());
    ViewUtil::setGlobalContext(page.get());
    settle();
}

void DialogFixture::TearDown()
{
    ViewUtil::setGlobalContext(nullptr);
    page.reset();
    settle();
    PlatformServices::setShared(nullptr);
    _services.reset();
    ServiceFixture::TearDown();
}

void DialogFixture::settle(int rounds)
{
    test::handlePosted(rounds);
}

QStringList DialogFixture::infoBarTitles() const
{
    QStringList titles;
    for (const InfoBar *bar : test::seenInfoBars(host->infoBarLayer()))
        titles.append(bar->title());
    return titles;
}

void DialogFixture::shot(const QString &name)
{
    settle(10);
    const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/dialogs");
    QDir().mkpath(dir);
    // Twice the page's size at a device pixel ratio of 2: a 1318 x 720 page gives a 2636 x 1440
    // picture, painted in the page's own coordinates.
    QImage image(page->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Theme::pageBackground());
    page->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace vantrel::test
