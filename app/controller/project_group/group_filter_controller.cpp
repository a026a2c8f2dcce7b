/*
 * Loads the picks of all members of a group, hands their distinct names to the base controller,
 * and builds the extraction plan from the full picks. A start passes the permission test and the
 * check for a failed load before the base's start is called. The plan reads the options from the
 * members when it is asked for, and the backend call is built to work without this controller.
 */
#include "controller/project_group/group_filter_controller.h"

#include "controller/main/main_controller.h"
#include "controller/main/permission_keys.h"
#include "model/photo_draft.h"
#include "model/project_group.h"
#include "service/photo_draft_service.h"
#include "service/project_group_service.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <algorithm>

namespace vantrel {

GroupFilterController::GroupFilterController(QWidget *context, const ProjectGroup &group, QObject *parent)
    : FilterBaseController(context, parent), _groupId(group.id), _groupTitle(group.title)
{
}

GroupFilterController::~GroupFilterController() = default;

void GroupFilterController::onInit()
{
    initNameList();
}

void GroupFilterController::initNameList()
{
    // The flag starts out true, so the first load emits nothing here; a later one announces that
    // loading began.
    if (!_isLoading) {
        _isLoading = true;
        emit changed();
    }
    PhotoDraftService().getListBySelectAndGroup(_groupId, this, [this](QList<PhotoDraft> photos, const CallStatus &status) {
        _isLoading = false;
        if (!status.ok()) {
            // The names read before stay; with none, the pane shows the failure.
            _namesFailure = status;
            ReadFailedView::showErrorBar(status);
            emit changed();
            return;
        }
        _namesFailure.reset();
        _picks.clear();
        QStringList names;
        for (const PhotoDraft &photo : std::as_const(photos)) {
            const QString member = photo.project ? photo.project->title : QString();
            const qint64 memberId = photo.project ? photo.project->id : photo.projectId;
            // One entry is kept for each photo, while names stay unique. If two members picked
            // IMG_1.jpg, there are two picks but one name. Without a project the member's title is
            // empty and the id comes from the photo.
            _picks.append({photo.originalName, photo.tags, photo.remark, member, memberId});
            if (!names.contains(photo.originalName))
                names.append(photo.originalName);
        }
        std::sort(names.begin(), names.end());
        setNames(names);
    });
}

void GroupFilterController::changeDistinct(bool value)
{
    // The choice feeds makePlan, so it is fixed while the status is anything but idle.
    if (_status != idle)
        return;
    _distinct = value;
    emit changed();
}

bool GroupFilterController::startGroup()
{
    bool allowed;
    if (_permissionTest) {
        allowed = _permissionTest(PermissionKeys::filterPhoto);
    } else {
        const MainController *main = MainController::find();
        // With no main controller the start is refused.
        allowed = main && main->hasPermission(PermissionKeys::filterPhoto);
    }
    if (!allowed) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
        return false;
    }
    // Picks never read are not "no files to extract".
    if (_namesFailure && nameList().isEmpty()) {
        ReadFailedView::showErrorBar(*_namesFailure);
        return false;
    }
    return start();
}

ExtractionPlan GroupFilterController::makePlan() const
{
    // The remark option counts only with _filterType 2. With _filterType 1 and _needRemark set,
    // the first flag passed is false and the second is true.
    return PickExtraction::planGroup(_picks, matchList(), _srcPath, outputRoot(), _distinct,
                                     _needRemark && _filterType == 2, _filterType == 1, _needRemarkInTxt);
}

FilterBaseController::BackendCall GroupFilterController::backendCall() const
{
    // Copied out so that the returned call holds no pointer to this controller.
    const qint64 id = _groupId;
    // The write outlives the dialog; its ending is told to the run's end,
    // which knows whether the dialog is still there.
    return [id](std::function<void(WriteEnding, const CallStatus &)> done) {
        ProjectGroupService().doFilter(id, nullptr, [done](const Written<NoData> &written) {
            done(written.ending, written.status);
        });
    };
}

} // namespace vantrel
