/*
 * Creates the controller with its parent and finds the live one by its type in the shared
 * registry.
 */
#include "controller/photog_home/photog_home_controller.h"

#include "platform/registry.h"

namespace vantrel {

PhotogHomeController::PhotogHomeController(QObject *parent) : Controller(parent) {}

PhotogHomeController::~PhotogHomeController() = default;

PhotogHomeController *PhotogHomeController::find()
{
    return Registry::shared().find<PhotogHomeController>();
}

} // namespace vantrel
