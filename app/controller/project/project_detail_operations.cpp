// The detail controller's operations that the project drawer starts: quick
// operations on drafts by star rating, the status reset and the plan binding.

#include "controller/project/project_detail_controller.h"
#include "service/photo_draft_service.h"
#include "service/project_service.h"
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
