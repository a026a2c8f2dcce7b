/*
 * Guards and sends the schedule's writes on one plan. A write goes out only when the permission
 * test passes and the context object still exists; its answer then drives the success bar, the
 * caller's callback and, after a deletion, the project event. Both widget and context are held as
 * QPointer, so their destruction shows up as null here.
 */
#include "controller/schedule/plan_writes.h"

#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/project.h"
#include "service/schedule_service.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QVariant>

namespace vantrel {

PlanWrites::PlanWrites(QWidget *refusalContext, QObject *context, PermissionTest allowed)
    : _refusalContext(refusalContext), _context(context), _allowed(std::move(allowed))
{
}

bool PlanWrites::mayChange() const
{
    // An empty test counts as no right, so a missing test refuses instead of letting the write
    // through.
    if (_allowed && _allowed(PermissionKeys::managePlan))
        return true;
    ViewUtil::showInfoBar(_refusalContext, QStringLiteral("抱歉："), MainController::noRightText());
    return false;
}

bool PlanWrites::mayCreateProject() const
{
    return _allowed && _allowed(PermissionKeys::manageProject);
}

void PlanWrites::changeStatus(qint64 planId, bool payment, int status, std::function<void(WriteEnding)> done) const
{
    if (!mayChange() || !_context) {
        if (done)
            done(WriteEnding::Refused);
        return;
    }
    auto answered = [done](const Written<NoData> &written) {
        DoneBar::tell(written.ending, QStringLiteral("变更成功"));
        if (done)
            done(written.ending);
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
    // Copied out of the plan because the answer's callback must not rely on the caller's
    // reference.
    const std::optional<ProjectSimple> project = plan.project;
    ScheduleService().deletePlan(plan.id, action, _context, [action, project](const Written<NoData> &written) {
        if (!carriedOut(written.ending))
            return;
        // Only a carried out deletion with action 2 on a plan that has a project gets here;
        // listeners receive just its id, title and status, with 0 for an absent status.
        if (action == 2 && project) {
            Project deleted;
            deleted.id = project->id;
            deleted.title = project->title;
            deleted.status = project->status.value_or(0);
            bus().emitEvent(Events::projectDeleted, QVariant::fromValue(deleted));
        }
        DoneBar::tell(written.ending, QStringLiteral("已删除"));
    });
}

} // namespace vantrel
