#include "controller/home/home_controller.h"

#include "platform/registry.h"

namespace vantrel {

HomeController::HomeController(QWidget *context, int index, QObject *parent)
    : Controller(parent), _context(context), _index(index)
{
}

HomeController::~HomeController() = default;

HomeController *HomeController::find()
{
    return Registry::shared().find<HomeController>();
}

void HomeController::onInit() {}
void HomeController::onReady() {}
void HomeController::onClose() {}

void HomeController::changeIndex(int index)
{
    _index = index;
    emit changed();
}

void HomeController::setDrawerOpen(bool open)
{
    _isDrawerOpen = open;
    emit changed();
}

void HomeController::setDrawerExpanded(bool expanded)
{
    _isDrawerExpanded = expanded;
    emit changed();
}

void HomeController::initDrawerOpen() {}
void HomeController::loadPhotog() {}
void HomeController::loadProjectCount() {}
void HomeController::loadAuthStatus() {}
void HomeController::loadMp() {}
void HomeController::loadVersion() {}
void HomeController::checkVersion(bool) {}
void HomeController::toWallet() {}
void HomeController::logout() {}
void HomeController::connectWebSocket() {}
void HomeController::closeWebSocket() {}
void HomeController::onWsMessage(const QString &) {}

} // namespace vantrel
