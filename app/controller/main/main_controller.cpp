#include "controller/main/main_controller.h"

#include "platform/registry.h"

namespace vantrel {

MainController::MainController(QObject *parent)
    : Controller(parent)
{
}

MainController::~MainController() = default;

MainController *MainController::find()
{
    return Registry::shared().find<MainController>();
}

bool MainController::hasPermission(const QString &) const
{
    return false;
}

bool MainController::showMenu(const QString &) const
{
    return false;
}

void MainController::setPermissions(QObject *context, std::function<void()> done)
{
    if (done && context)
        done();
}

void MainController::setFullScreen(bool on)
{
    if (_isFullScreen == on)
        return;
    _isFullScreen = on;
    emit changed();
}

} // namespace vantrel
