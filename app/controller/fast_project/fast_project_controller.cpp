/*
 * Fixes the project type at 3; all behaviour comes from ProjectController.
 */
#include "controller/fast_project/fast_project_controller.h"

namespace vantrel {

FastProjectController::FastProjectController(QObject *parent) : ProjectController(3, parent) {}

FastProjectController::~FastProjectController() = default;

} // namespace vantrel
