/*
 * Supplies the paged list with removed projects and its own month key, and passes the final
 * clearing to the project service. The four project events share one reload, so their arguments
 * are not read. Clearing reports its ending without changing the list here.
 */
#include "controller/project/recycle_controller.h"

#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/project_service.h"

namespace vantrel {

RecycleController::RecycleController(QObject *parent) : ProjectPagedList(parent) {}

RecycleController::~RecycleController() = default;

void RecycleController::onInit()
{
    loadProjectList();
    for (EventName name : {Events::projectCreated, Events::projectUpdated, Events::projectDeleted,
                           Events::projectUnDeleted})
        listen(name, [this](const QVariant &) { loadProjectList(); });
}

void RecycleController::fetchPage(qint64 offset, QObject *context, Done<QList<Project>> done)
{
    ProjectService().getListByRemoved(offset, context, std::move(done));
}

QString RecycleController::monthKeyOf(const Project &project) const
{
    // A project created in January and last updated in March is listed under March.
    return ProjectMonthGroup::keyOf(project.lastUpdateTime);
}

void RecycleController::removeAll(std::function<void(WriteEnding ending)> done)
{
    ProjectService().removeAllProjectForever(this, [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

} // namespace vantrel
