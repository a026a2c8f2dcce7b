// The detail controller's column writes: filing the project under a column
// of the studio and taking it off again, from the column bar.

#include "controller/project/project_detail_controller.h"
#include "service/project_group_tag_service.h"
#include "widget/view_util.h"

#include <algorithm>

namespace vantrel {

namespace {

void detailTagsTell(const ProjectDetailController::StatusAnswer &done, const CallStatus &status)
{
    if (done)
        done(status);
}

// Compares ids alone, so a tag whose other fields differ from the held one still counts as the
// same column.
bool detailTagsHolds(const QList<ProjectGroupTag> &tags, qint64 id)
{
    return std::any_of(tags.cbegin(), tags.cend(), [id](const ProjectGroupTag &t) { return t.id == id; });
}

} // namespace

void ProjectDetailController::attachGroupTag(const ProjectGroupTag &tag, StatusAnswer done)
{
    // Tested before the permission, so a column already held answers done with no bar and no
    // request, whoever is signed in.
    if (detailTagsHolds(_project.groupTags, tag.id))
        return detailTagsTell(done, CallStatus::done());
    if (!_allowed(PermissionKeys::manageProject))
        return detailTagsTell(done, CallStatus::refused(QString(), QString()));
    // Works on a copy and hands it over whole, so views hear one `changed`, before the request is
    // sent.
    QList<ProjectGroupTag> tags = _project.groupTags;
    tags.prepend(tag);
    setGroupTags(std::move(tags));
    ProjectGroupTagService::Target target;
    target.pid = _project.id;
    // Whatever the ending, the bar reads the record again on what the write
    // touched; a refusal takes the chip off at once.
    ProjectGroupTagService().mapAddV2(target, {tag.id}, this, [this, id = tag.id, done](const Written<NoData> &w) {
        switch (w.ending) {
        case WriteEnding::Refused:
        case WriteEnding::NotArrived: {
            // Starts from the list held now, not the one built before sending: a read may have
            // replaced the record meanwhile, and its other columns must stay.
            QList<ProjectGroupTag> now = _project.groupTags;
            now.removeIf([id](const ProjectGroupTag &t) { return t.id == id; });
            setGroupTags(std::move(now));
            break;
        }
        case WriteEnding::Done:
        case WriteEnding::Settled:
        case WriteEnding::StillUnknown:
            break;
        }
        detailTagsTell(done, w.status);
    });
}

void ProjectDetailController::detachGroupTag(const ProjectGroupTag &tag, StatusAnswer done)
{
    // Here the permission comes first, unlike in attachGroupTag: without it even a column not held
    // answers refused.
    if (!_allowed(PermissionKeys::manageProject))
        return detailTagsTell(done, CallStatus::refused(QString(), QString()));
    QList<ProjectGroupTag> tags = _project.groupTags;
    const auto found = std::find_if(tags.cbegin(), tags.cend(), [&](const ProjectGroupTag &t) { return t.id == tag.id; });
    if (found == tags.cend())
        return detailTagsTell(done, CallStatus::done());
    // The position is taken while `found` is still valid; removeAt changes the list it points
    // into.
    const qsizetype at = found - tags.cbegin();
    tags.removeAt(at);
    setGroupTags(std::move(tags));
    ProjectGroupTagService::Target target;
    target.pid = _project.id;
    // The lambda keeps its own copy of the tag and its position, since the record no longer holds
    // either when a refusal has to restore them.
    ProjectGroupTagService().removeMap(target, tag.id, this, [this, tag, at, done](const Written<NoData> &w) {
        switch (w.ending) {
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar(QStringLiteral("移除栏目成功"), {}, InfoBarSeverity::success);
            break;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived: {
            // The backend kept it filed: it comes back where it was.
            QList<ProjectGroupTag> now = _project.groupTags;
            // A read that ended in between may already have brought the column back; inserting
            // again would show it twice.
            if (!detailTagsHolds(now, tag.id)) {
                // The list may have shrunk since: with `at` 3 and two columns left, the tag goes
                // in at 2, the end.
                now.insert(qMin(at, now.size()), tag);
                setGroupTags(std::move(now));
            }
            break;
        }
        case WriteEnding::Settled:
        case WriteEnding::StillUnknown:
            break;
        }
        detailTagsTell(done, w.status);
    });
}

} // namespace vantrel
