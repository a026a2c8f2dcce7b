/*
 * Hands the parent to QObject, which then deletes the controller with it.
 */
#include "platform/controller.h"

namespace vantrel {

Controller::Controller(QObject *parent) : QObject(parent) {}

Controller::~Controller() = default;

} // namespace vantrel
