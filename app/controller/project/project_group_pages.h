#pragma once

#include <QtGlobal>

namespace vantrel {

class Controller;

// The page controller of a group project while that group's page is open:
// a `ProjectGroupDetailController` registered under "id-" + the group's id.
// It is found by its class name, so project cards can offer pinning before
// and without including the group pages.
class ProjectGroupPages
{
public:
    static constexpr const char *kDetailControllerClass = "ProjectGroupDetailController";

    // nullptr while the group's page is not open.
    static Controller *detailController(qint64 groupId);
    static bool isOpen(qint64 groupId) { return detailController(groupId) != nullptr; }
    // Asks the open page to move the member project to the top of its group
    // (the controller's invokable `reorderToTop(qint64)`); false when the
    // page is not open or has no such method.
    static bool reorderToTop(qint64 groupId, qint64 projectId);
};

} // namespace vantrel
