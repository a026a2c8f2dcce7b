#pragma once

// The stand-in in-process with the demo studio signed in (ServiceFixture),
// a shown 1318 x 720 page with its overlay host as the global context, the
// platform services with a recording browser, and shots of the page as PNG
// files under the build folder.
#include "support/service_fixture.h"

#include "support/fake_url_opener.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "widget/info_bar.h"

#include <QStringList>
#include <QWidget>

#include <memory>

namespace vantrel::test {

class DialogFixture : public standin::ServiceFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets posted events and zero timers run (first frames, deleteLater).
    static void settle(int rounds = 5);
    // Runs the event loop until the condition holds.
    [[nodiscard]] static bool waitFor(const std::function<bool()> &done, int timeoutMs = test::kWaitMs)
    {
        return StandInFixture::waitFor(done, timeoutMs);
    }

    // Titles of the info bars on the page now.
    QStringList infoBarTitles() const;
    // The page rendered into <build>/test-output/dialogs/<name>.png.
    void shot(const QString &name);
    // Requests to the path since the test began (or the log was cleared).
    int requestsTo(const QString &path) { return requestLog().forPath(path).size(); }

    std::unique_ptr<QWidget> page;
    OverlayHost *host = nullptr;
    FakeUrlOpener *browser = nullptr;

private:
    std::unique_ptr<PlatformServices> _services;
};

} // namespace vantrel::test
