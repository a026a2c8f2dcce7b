#include "page/dashboard/dashboard_pane.h"

namespace vantrel {

DashboardPane::DashboardPane(QWidget *parent)
    : QWidget(parent)
{
}

DashboardPane::~DashboardPane() = default;

} // namespace vantrel
