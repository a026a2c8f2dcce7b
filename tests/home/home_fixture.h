#pragma once

// The home page's world for tests: the stand-in in-process with a signed-in
// account, a main window driven by the platform's window control, a fake
// address opener, the main controller registered, and shots of screens as
// PNG files under the build folder.
#include "support/service_fixture.h"

#include "support/pointer.h"

#include "controller/main/main_controller.h"
#include "support/fake_url_opener.h"
#include "platform/platform_services.h"
#include "platform/window_control.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

namespace vantrel {
class HomePage;
}

namespace vantrel::test {

class HomeFixture : public standin::ServiceFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new home page as the window's page, shown.
    HomePage *openHome();
    // Reads the signed-in account's permissions into the main controller.
    void loadPermissions();
    MainController *main() const;
    WindowControl *windowControl() const { return services->windowControl(); }
    QList<QUrl> openedUrls() const;

    // Runs the event loop until the condition holds.
    [[nodiscard]] static bool waitUntil(const std::function<bool()> &condition, int milliseconds = test::kWaitMs);
    static void settle(int rounds = 5);
    // Renders the widget into <output>/home/<name>.png.
    static void saveShot(QWidget *widget, const QString &name);

    std::unique_ptr<PlatformServices> services;
    FakeUrlOpener *urls = nullptr;
    QPointer<QMainWindow> window;
};

} // namespace vantrel::test
