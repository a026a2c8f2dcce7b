#include "dashboard_fixture.h"

#include "platform/overlay_host.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QElapsedTimer>

namespace vantrel::standin {

void DashboardFixture::SetUp()
{
    ServiceFixture::SetUp();
    if (HasFatalFailure())
        return;
    useApplicationLook();
    page = std::make_unique<QWidget>();
    page->resize(1318, 720);
    OverlayHost::install(page.get());
    page->show();
    ViewUtil::setGlobalContext(page.get());
    signInAsMain();
    requestLog().clear();
}

void DashboardFixture::TearDown()
{
    ViewUtil::setGlobalContext(nullptr);
    page.reset();
    QApplication::processEvents();
    ServiceFixture::TearDown();
}

QStringList DashboardFixture::allPermissions()
{
    return {"viewSchedule", "viewReservation", "viewShowcase", "viewProjects", "viewProject",
            "manageProject", "managePlan"};
}

std::unique_ptr<DashboardController> DashboardFixture::makeController(const QStringList &granted)
{
    auto controller = std::make_unique<DashboardController>();
    const QSet<QString> keys(granted.begin(), granted.end());
    controller->setPermissionTest([keys](const QString &key) { return keys.contains(key); });
    return controller;
}

void DashboardFixture::settleLoads(int quietMs)
{
    // Quiet for a while: no new request reached the stand-in.
    qsizetype seen = -1;
    QElapsedTimer quiet;
    quiet.start();
    waitFor([&] {
        if (requestLog().size() != seen) {
            seen = requestLog().size();
            quiet.restart();
        }
        return quiet.elapsed() >= quietMs;
    }, 5000);
}

QStringList DashboardFixture::takeInfoBars()
{
    QStringList out;
    for (InfoBar *bar : page->findChildren<InfoBar *>()) {
        if (bar->property("taken").toBool())
            continue;
        out.append(bar->title() + QLatin1Char('|') + bar->content());
        bar->setProperty("taken", true);
    }
    return out;
}

QStringList DashboardFixture::requestedPaths()
{
    QStringList out;
    for (const LoggedRequest &request : requestLog().all())
        out.append(request.path);
    return out;
}

} // namespace vantrel::standin
