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

// A write over the drafts the backend answered: `done` when it changed some,
// `none` when there were none to change. Other endings were told by the
// shared bars.
void detailOpsTellDrafts(const Written<bool> &written, const QString &done, const QString &none)
{
    switch (written.ending) {
    case WriteEnding::Done:
        if (written.value.value_or(false))
            ViewUtil::showGlobalInfoBar(done, {}, InfoBarSeverity::success);
        else
            ViewUtil::showGlobalInfoBar({}, none, InfoBarSeverity::warning);
        return;
    case WriteEnding::Settled:
    case WriteEnding::Refused:
    case WriteEnding::NotArrived:
    case WriteEnding::StillUnknown:
        return;
    }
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
    // The page, its photos and the storage read again on what the write
    // touched, whatever its ending ("0103" names those that stayed).
    PhotoDraftService().fastRemove(_project.id, detailOpsStars(stars), this, [this, done](const Written<NoData> &w) {
        switch (w.ending) {
        case WriteEnding::Done:
            if (_context)
                ViewUtil::showInfoBar(_context, QStringLiteral("已删除"), {}, InfoBarSeverity::success);
            break;
        case WriteEnding::Settled:
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            break;
        }
        detailOpsFinish(done);
    });
}

void ProjectDetailController::fastRecommend(const QList<int> &stars, Finished done)
{
    if (!_allowed(PermissionKeys::manageDraft))
        return detailOpsFinish(done);
    PhotoDraftService().fastRecommend(_project.id, detailOpsStars(stars), this, [done](const Written<bool> &w) {
        detailOpsTellDrafts(w, QStringLiteral("已推荐"), QStringLiteral("没有可推荐的照片"));
        detailOpsFinish(done);
    });
}

void ProjectDetailController::checkAll(Finished done)
{
    if (!_allowed(PermissionKeys::manageDraft))
        return detailOpsFinish(done);
    // The page and its photos read again on what the write touched,
    // whatever its ending.
    PhotoDraftService().checkAll(_project.id, this, [done](const Written<bool> &w) {
        detailOpsTellDrafts(w, QStringLiteral("已勾选所有照片"), QStringLiteral("没有可勾选的照片"));
        detailOpsFinish(done);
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
