/*
 * Finds a group's open page controller in the shared registry and calls its pinning method by name
 * through Qt's meta-object system.
 */
#include "controller/project/project_group_pages.h"

#include "platform/controller.h"
#include "platform/registry.h"

#include <QMetaObject>
#include <QString>

namespace vantrel {

Controller *ProjectGroupPages::detailController(qint64 groupId)
{
    return Registry::shared().findByClassName(kDetailControllerClass, Registry::tagFor(QString::number(groupId)));
}

bool ProjectGroupPages::reorderToTop(qint64 groupId, qint64 projectId)
{
    Controller *controller = detailController(groupId);
    // True means the method was invoked, directly within this call; it doesn't tell whether the
    // move succeeded.
    return controller && QMetaObject::invokeMethod(controller, "reorderToTop", Qt::DirectConnection, Q_ARG(qint64, projectId));
}

} // namespace vantrel
