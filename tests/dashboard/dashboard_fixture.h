#pragma once

// A signed-in demo studio on the in-process stand-in, a dark page set as the
// global context (info bars land on it), and a DashboardController whose
// permission test grants exactly the keys a test names.

#include "support/service_fixture.h"

#include "controller/dashboard/dashboard_controller.h"
#include "widget/info_bar.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace vantrel::standin {

class DashboardFixture : public ServiceFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Every permission the dashboard asks about.
    using Granted = std::vector<PermissionKey>;
    static Granted allPermissions();

    // A controller (not registered, not started) granted the keys.
    std::unique_ptr<DashboardController> makeController(const Granted &granted = allPermissions());
    // Runs a load and waits until it and the reads it starts have answered.
    void settleLoads(int quietMs = 400);

    // Info bars shown on the page since the last call, as "title|content".
    QStringList takeInfoBars();
    // The paths the stand-in saw, in order.
    QStringList requestedPaths();

    std::unique_ptr<QWidget> page;
};

} // namespace vantrel::standin
