#include "controller/photo/project_unlock.h"

#include "controller/main/permission_keys.h"
#include "controller/project/project_detail_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/project_service.h"
#include "widget/view_util.h"

#include <QPointer>
#include <QVariantMap>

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
    const qint64 id = detail->project().id;
    // The answer is taken by the detail controller, which outlives the bar.
    ProjectService().unlock(id, detail, [guard = QPointer<ProjectDetailController>(detail), id,
                                         done = std::move(done)](bool ok, const CallStatus &status) {
        if (ok && guard)
            guard->markUnlocked();
        if (ok || status.needsReread())
            bus().emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), id}});
        if (ok) {
            bus().emitEvent(Events::projectSettingUpdated, QVariantMap{{QStringLiteral("value"), id}});
            ViewUtil::showGlobalInfoBar(QStringLiteral("已解锁"), {}, InfoBarSeverity::success);
        }
        if (done)
            done(status);
    });
}

} // namespace vantrel
