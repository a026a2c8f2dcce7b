// The detail controller's column writes: filing the project under a column
// of the studio and taking it off again, from the column bar.

#include "controller/project/project_detail_controller.h"
#include "model/project_group_tag_event_type.h"
#include "platform/event_bus.h"
#include "service/project_group_tag_service.h"
#include "service/write_outcome.h"
#include "widget/view_util.h"

#include <algorithm>

namespace vantrel {

namespace {

void detailTagsTell(const ProjectDetailController::StatusAnswer &done, const CallStatus &status)
{
    if (done)
        done(status);
}

bool detailTagsHolds(const QList<ProjectGroupTag> &tags, qint64 id)
{
    return std::any_of(tags.cbegin(), tags.cend(), [id](const ProjectGroupTag &t) { return t.id == id; });
}

} // namespace

void ProjectDetailController::attachGroupTag(const ProjectGroupTag &tag, StatusAnswer done)
{
    if (detailTagsHolds(_project.groupTags, tag.id))
        return detailTagsTell(done, CallStatus::done());
    if (!_allowed(PermissionKeys::manageProject))
        return detailTagsTell(done, CallStatus::refused(QString(), QString()));
    QList<ProjectGroupTag> tags = _project.groupTags;
    tags.prepend(tag);
    setGroupTags(std::move(tags));
    ProjectGroupTagService::Target target;
    target.pid = _project.id;
    ProjectGroupTagService().mapAddV2(target, {tag.id}, this, [this, id = tag.id, done](bool ok, const CallStatus &status) {
        if (ok) {
            bus().emitEvent(ProjectGroupTagEventType::mapUpdated);
            return detailTagsTell(done, status);
        }
        // Not known whether it was filed: the record read again shows it.
        if (WriteOutcome::reread(status, this, [this, done, status] { loadProject([done, status] { detailTagsTell(done, status); }); }))
            return;
        // The backend kept it unfiled: so does the record.
        QList<ProjectGroupTag> now = _project.groupTags;
        now.removeIf([id](const ProjectGroupTag &t) { return t.id == id; });
        setGroupTags(std::move(now));
        detailTagsTell(done, status);
    });
}

void ProjectDetailController::detachGroupTag(const ProjectGroupTag &tag, StatusAnswer done)
{
    if (!_allowed(PermissionKeys::manageProject))
        return detailTagsTell(done, CallStatus::refused(QString(), QString()));
    QList<ProjectGroupTag> tags = _project.groupTags;
    const auto found = std::find_if(tags.cbegin(), tags.cend(), [&](const ProjectGroupTag &t) { return t.id == tag.id; });
    if (found == tags.cend())
        return detailTagsTell(done, CallStatus::done());
    const qsizetype at = found - tags.cbegin();
    tags.removeAt(at);
    setGroupTags(std::move(tags));
    ProjectGroupTagService::Target target;
    target.pid = _project.id;
    ProjectGroupTagService().removeMap(target, tag.id, this, [this, tag, at, done](bool ok, const CallStatus &status) {
        if (ok) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("移除栏目成功"), {}, InfoBarSeverity::success);
            bus().emitEvent(ProjectGroupTagEventType::mapUpdated);
            return detailTagsTell(done, status);
        }
        if (WriteOutcome::reread(status, this, [this, done, status] { loadProject([done, status] { detailTagsTell(done, status); }); }))
            return;
        // The backend kept it filed: it comes back where it was.
        QList<ProjectGroupTag> now = _project.groupTags;
        if (!detailTagsHolds(now, tag.id)) {
            now.insert(qMin(at, now.size()), tag);
            setGroupTags(std::move(now));
        }
        detailTagsTell(done, status);
    });
}

} // namespace vantrel
