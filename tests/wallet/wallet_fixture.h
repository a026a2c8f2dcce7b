#pragma once

// The wallet's and the merchant application's screens on the screens of a
// signed-in studio, with a route for the merchant application page.

#include "support/screen_fixture.h"

namespace vantrel::standin {

class WalletScreenFixture : public ScreenFixture
{
protected:
    void addRoutes(Router &router) override;

    // Signs in and registers a home controller that has read the account.
    HomeController *openHome(const DemoSession &session) { return openSignedInHome(session); }
    int requestsTo(const QString &path) { return int(requestLog().forPath(path).size()); }
    // Renders the window to build/shots/wallet at 1318 x 720 and, unless
    // `bothSizes` is false, 1920 x 1080.
    void shoot(const QString &name, bool bothSizes = true);
};

} // namespace vantrel::standin
