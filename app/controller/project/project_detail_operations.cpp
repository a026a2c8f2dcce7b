// The detail controller's operations that the project drawer starts: quick
// operations on drafts by star rating, the status reset and the plan binding.

#include "controller/project/project_detail_controller.h"
#include "service/photo_draft_service.h"
#include "service/project_service.h"
#include "service/write_outcome.h"
#include "widget/view_util.h"

#include <QStringList>
#include <QVariantMap>

namespace vantrel {

namespace {

QString detailOpsStars(const QList<int> &stars)
{
    QStringList parts;
    for (int star : stars)
        parts.append(QString::number(star));
    return parts.join(QLatin1Char(','));
}

void detailOpsFinish(const ProjectDetailController::Finished &done)
{
    if (done)
        done();
}

void detailOpsAnswer(const ProjectDetailController::Answer &done, bool ok)
{
    if (done)
        done(ok);
}

} // namespace

void ProjectDetailController::setGroupTags(QList<ProjectGroupTag> tags)
{
    _project.groupTags = std::move(tags);
    emit changed();
}

void ProjectDetailController::fastRemove(const QList<int> &stars, Finished done)
{
    if (!_allowed(PermissionKeys::manageDraft))
        return detailOpsFinish(done);
    PhotoDraftService().fastRemove(_project.id, detailOpsStars(stars), this, [this, done](Result<bool> result, const CallStatus &status) {
        // "0103" says which stayed ("已删除2张，…"): no already-done refusal.
        if (result.code != QLatin1String("0103") && status.needsReread()) {
            // Not known which went: the page reads the project and its photos again.
        } else if (result.code == QLatin1String("0000")) {
            if (_context)
                ViewUtil::showInfoBar(_context, QStringLiteral("已删除"), {}, InfoBarSeverity::success);
        } else if (result.code == QLatin1String("0103")) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("部分成功："), result.message, InfoBarSeverity::warning);
        } else {
            ViewUtil::showGlobalInfoBar(QStringLiteral("删除失败："), result.message);
            return detailOpsFinish(done);
        }
        refreshData([this, done](bool) {
            bus().emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), _project.id}});
            bus().emitEvent(Events::storageUpdated);
            detailOpsFinish(done);
        });
    });
}

void ProjectDetailController::fastRecommend(const QList<int> &stars, Finished done)
{
    if (!_allowed(PermissionKeys::manageDraft))
        return detailOpsFinish(done);
    PhotoDraftService().fastRecommend(_project.id, detailOpsStars(stars), this, [this, done](bool ok, const CallStatus &status) {
        if (WriteOutcome::reread(status, this, [this, done] { refreshData([done](bool) { detailOpsFinish(done); }); }))
            return;
        if (!ok)
            return detailOpsFinish(done);
        ViewUtil::showGlobalInfoBar(QStringLiteral("已推荐"), {}, InfoBarSeverity::success);
        refreshData([done](bool) { detailOpsFinish(done); });
    });
}

void ProjectDetailController::resetStatus(bool holdOn, bool lock, Answer done)
{
    if (!_allowed(PermissionKeys::submitStatus))
        return detailOpsAnswer(done, false);
    ProjectService().resetStatus(_project.id, holdOn, lock, this, [this, done](bool ok, const CallStatus &status) {
        // The views reload the project as the backend now has it, also
        // after a refusal.
        bus().emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), _project.id}});
        if (ok || status.needsReread())
            refreshData();
        detailOpsAnswer(done, ok);
    });
}

void ProjectDetailController::bindPlan(const Plan &plan, Answer done)
{
    const qint64 planId = plan.id;
    ProjectService().bindPlan(_project.id, planId, this, [this, done, planId](bool ok, const CallStatus &status) {
        // Not known whether it was bound: the plan read again tells.
        if (WriteOutcome::reread(status, this, [this, done, planId] {
                loadProject([this, done, planId] { detailOpsAnswer(done, !_planFailure && _plan && _plan->id == planId); });
            }))
            return;
        if (!ok)
            return detailOpsAnswer(done, false);
        loadProject([done] { detailOpsAnswer(done, true); });
    });
}

void ProjectDetailController::unBindPlan(const Plan &plan, Answer done)
{
    const qint64 planId = plan.id;
    ProjectService().unBindPlan(_project.id, planId, this, [this, done, planId](bool ok, const CallStatus &status) {
        if (WriteOutcome::reread(status, this, [this, done, planId] {
                loadProject([this, done, planId] { detailOpsAnswer(done, !_planFailure && (!_plan || _plan->id != planId)); });
            }))
            return;
        if (!ok)
            return detailOpsAnswer(done, false);
        loadProject([done] { detailOpsAnswer(done, true); });
    });
}

} // namespace vantrel
