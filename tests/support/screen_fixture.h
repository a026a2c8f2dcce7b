#pragma once

// The screens of a signed-in studio on the in-process stand-in: a dark page
// in a 1318 x 720 window, routed as "home" (and "login"), with its overlay
// host and set as the global context (info bars and dialogs land on it), the
// MainController, fake file dialogs, a home controller on demand, the dialog
// on top, and shots of the window at both sizes.

#include "support/service_fixture.h"

#include "controller/home/home_controller.h"
#include "platform/platform_services.h"
#include "platform/router.h"
#include "support/fake_file_dialogs.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QStackedWidget>
#include <QWidget>

#include <functional>
#include <memory>

namespace vantrel::standin {

class ScreenFixture : public ServiceFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Routes beside "home" and "login", added before the home page opens.
    virtual void addRoutes(Router &) {}

    // The home timing of a screen test: no version read nor upload overlay
    // comes in its time.
    static HomeController::Timing quietHomeTiming();
    // Registers a HomeController of the page with the timing.
    HomeController *putHome(const HomeController::Timing &timing = quietHomeTiming());
    // Signs in with the session and registers a home controller that has
    // read the account (nullptr when it never did).
    HomeController *openSignedInHome(const DemoSession &session);

    // The topmost dialog over the page in view (the router's), or nullptr.
    QWidget *topDialog() const;

    // Renders the window to build/shots/<folder>/<name>-<width>.png at each
    // size, popups laid over where they show; `prepare` runs after each
    // resize, then the pictures the size asks for arrive before the grab.
    void shootWindow(const QString &folder, const QString &name, const QList<QSize> &sizes,
                     const std::function<void()> &prepare = {});
    static QList<QSize> bothSizes() { return {QSize(1318, 720), QSize(1920, 1080)}; }

    std::unique_ptr<QStackedWidget> stack;
    std::unique_ptr<Router> router;
    QPointer<QWidget> page;
    std::unique_ptr<PlatformServices> services;
    FakeFileDialogs *files = nullptr;
};

} // namespace vantrel::standin
