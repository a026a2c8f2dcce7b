#include "controller/project/recycle_controller.h"

#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/project_service.h"
#include "service/write_outcome.h"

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
    return ProjectMonthGroup::keyOf(project.lastUpdateTime);
}

void RecycleController::removeAll(std::function<void(bool, const CallStatus &)> done)
{
    ProjectService().removeAllProjectForever(this, [this, done](bool ok, const CallStatus &status) {
        if (ok) {
            loadProjectList();
            bus().emitEvent(Events::photogUpdated);
        } else if (WriteOutcome::reread(status, this, [this, done, status] {
                       loadProjectList();
                       bus().emitEvent(Events::photogUpdated);
                       if (done)
                           done(false, status);
                   })) {
            return;
        }
        if (done)
            done(ok, status);
    });
}

} // namespace vantrel
