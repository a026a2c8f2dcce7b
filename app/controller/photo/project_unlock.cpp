#include "controller/photo/project_unlock.h"

#include "controller/main/permission_keys.h"
#include "controller/project/project_detail_controller.h"
#include "service/project_service.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QPointer>

namespace vantrel {

void ProjectUnlock::send(ProjectDetailController *detail, std::function<void(const CallStatus &)> done)
{
    if (!detail)
        return;
    if (!detail->requirePermission(PermissionKeys::manageProject)) {
        if (done)
            done(CallStatus::refused(QString(), QStringLiteral("您没有该操作的权限，请联系管理员")));
        return;
    }
    // The project is read again on the write's touched events, whatever the
    // ending; the answer is taken by the detail controller, which outlives the bar.
    ProjectService().unlock(detail->project().id, detail,
                            [guard = QPointer<ProjectDetailController>(detail), done = std::move(done)](
                                const Written<NoData> &written) {
                                if (carriedOut(written.ending) && guard)
                                    guard->markUnlocked();
                                DoneBar::tell(written.ending, QStringLiteral("已解锁"));
                                if (done)
                                    done(written.status);
                            });
}

} // namespace vantrel
