#include "controller/schedule/plan_writes.h"

#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/project.h"
#include "service/schedule_service.h"
#include "service/write_outcome.h"
#include "widget/view_util.h"

#include <QVariant>

namespace vantrel {

PlanWrites::PlanWrites(QWidget *refusalContext, QObject *context, PermissionTest allowed)
    : _refusalContext(refusalContext), _context(context), _allowed(std::move(allowed))
{
}

bool PlanWrites::mayChange() const
{
    if (_allowed && _allowed(PermissionKeys::managePlan))
        return true;
    ViewUtil::showInfoBar(_refusalContext, QStringLiteral("抱歉："), MainController::noRightText());
    return false;
}

bool PlanWrites::mayCreateProject() const
{
    return _allowed && _allowed(PermissionKeys::manageProject);
}

void PlanWrites::changeStatus(qint64 planId, bool payment, int status, std::function<void(bool)> done) const
{
    if (!mayChange() || !_context) {
        if (done)
            done(false);
        return;
    }
    const DialogHandle loading = ViewUtil::showLoading();
    // The context outlives the card (a reload replaces the cards), so the
    // answer always arrives and the loading dialog always closes.
    auto answered = [loading, done, context = _context](bool ok, const CallStatus &status) {
        ViewUtil::hideLoading(loading);
        // Changed perhaps (no answer came, or the state is so already): the
        // schedule reads its plans again and shows what the backend holds.
        if (!ok && context)
            WriteOutcome::reread(status, context, [] { bus().emitEvent(Events::planUpdated); });
        if (ok) {
            bus().emitEvent(Events::planUpdated);
            ViewUtil::showGlobalInfoBar(QStringLiteral("变更成功"), {}, InfoBarSeverity::success);
        }
        if (done)
            done(ok);
    };
    if (payment)
        ScheduleService().changePlanPayStatus(planId, status, _context, answered);
    else
        ScheduleService().changePlanStatus(planId, status, _context, answered);
}

void PlanWrites::deletePlan(const Plan &plan, int action) const
{
    if (!_context || !mayChange())
        return;
    const DialogHandle loading = ViewUtil::showLoading();
    const std::optional<ProjectSimple> project = plan.project;
    QPointer<QObject> context(_context);
    ScheduleService().deletePlan(plan.id, action, _context, [loading, action, project, context](bool ok,
                                                                                              const CallStatus &status) {
        ViewUtil::hideLoading(loading);
        if (!ok) {
            // Deleted perhaps ("不存在" after a lost answer, or no answer):
            // the plans are read again.
            if (context)
                WriteOutcome::reread(status, context, [] { bus().emitEvent(Events::planUpdated); });
            return;
        }
        bus().emitEvent(Events::planUpdated);
        if (action == 2 && project) {
            Project deleted;
            deleted.id = project->id;
            deleted.title = project->title;
            deleted.status = project->status.value_or(0);
            bus().emitEvent(Events::projectDeleted, QVariant::fromValue(deleted));
        }
        ViewUtil::showGlobalInfoBar(QStringLiteral("已删除"), {}, InfoBarSeverity::success);
    });
}

} // namespace vantrel
