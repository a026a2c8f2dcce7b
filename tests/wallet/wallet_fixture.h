#pragma once

// The wallet's and the merchant application's screens on the in-process
// stand-in: a page set as the global context (bars and dialogs land on
// it), routes for the home page and the merchant application page, the
// MainController, fake file dialogs, and helpers to sign in with a home
// controller and to render the window at both sizes.

#include "support/service_fixture.h"

#include "platform/platform_services.h"
#include "platform/router.h"
#include "support/fake_file_dialogs.h"

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include <memory>

namespace vantrel {
class HomeController;
}

namespace vantrel::standin {

class WalletScreenFixture : public ServiceFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs in and registers a home controller that has read the account.
    HomeController *openHome(const DemoSession &session);
    int requestsTo(const QString &path) { return int(requestLog().forPath(path).size()); }
    // The topmost dialog over the page in view (the router's), or nullptr.
    QWidget *topDialog() const;
    // Renders the window to build/shots/wallet at 1318 x 720 and, unless
    // `bothSizes` is false, 1920 x 1080.
    void shoot(const QString &name, bool bothSizes = true);

    std::unique_ptr<QStackedWidget> stack;
    std::unique_ptr<Router> router;
    QPointer<QWidget> page;
    std::unique_ptr<PlatformServices> services;
    FakeFileDialogs *files = nullptr;
};

} // namespace vantrel::standin
