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

void ProjectDetailController::resetStatus(bool holdOn, bool lock, WriteAnswer done)
{
    if (!_allowed(PermissionKeys::submitStatus))
        return done ? done(WriteEnding::Refused) : void();
    ProjectService().resetStatus(_project.id, holdOn, lock, this, [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

void ProjectDetailController::bindPlan(const Plan &plan, WriteAnswer done)
{
    ProjectService().bindPlan(_project.id, plan.id, this, [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

void ProjectDetailController::unBindPlan(const Plan &plan, WriteAnswer done)
{
    ProjectService().unBindPlan(_project.id, plan.id, this, [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

} // namespace vantrel
