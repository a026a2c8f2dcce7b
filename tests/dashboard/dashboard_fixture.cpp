/*
 * Gives dashboard tests a visible page for overlays and info bars, a signed-in session and
 * controllers whose permissions come from a plain list.
 */
#include "dashboard_fixture.h"

#include <algorithm>

#include "platform/overlay_host.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QElapsedTimer>

namespace vantrel::standin {

void DashboardFixture::SetUp()
{
    ServiceFixture::SetUp();
    // A fatal failure in the base only leaves the base's own SetUp, so it has to be checked here.
    if (HasFatalFailure())
        return;
    useApplicationLook();
    page = std::make_unique<QWidget>();
    page->resize(1318, 720);
    OverlayHost::install(page.get());
    page->show();
    ViewUtil::setGlobalContext(page.get());
    signInAsMain();
    // Comes after signing in, so tests start from an empty log.
    requestLog().clear();
}

void DashboardFixture::TearDown()
{
    // The global pointer is cleared before the page it refers to is destroyed.
    ViewUtil::setGlobalContext(nullptr);
    page.reset();
    QApplication::processEvents();
    ServiceFixture::TearDown();
}

DashboardFixture::Granted DashboardFixture::allPermissions()
{
    using K = PermissionKeys;
    return {K::viewSchedule, K::viewReservation, K::viewShowcase, K::viewProjects,
            K::viewProject,  K::manageProject,   K::managePlan};
}

std::unique_ptr<DashboardController> DashboardFixture::makeController(const Granted &granted)
{
    auto controller = std::make_unique<DashboardController>();
    // The test keeps its own copy of the list, so it can outlive the caller's argument.
    controller->setPermissionTest(
        [granted](PermissionKey key) { return std::find(granted.begin(), granted.end(), key) != granted.end(); });
    return controller;
}

void DashboardFixture::settleLoads(int quietMs)
{
    settleRequests(quietMs);
}

QStringList DashboardFixture::takeInfoBars()
{
    return ServiceFixture::takeInfoBars(page.get());
}

QStringList DashboardFixture::requestedPaths()
{
    QStringList out;
    for (const LoggedRequest &request : requestLog().all())
        out.append(request.path);
    return out;
}

} // namespace vantrel::standin
