/*
 * Turns a title into one backend write after a permission test: an update when the controller was
 * built with a column, otherwise a create that carries the pgid and pid. A refused save runs the
 * caller's callback before save returns; otherwise the callback gets what the service answered.
 * When a new column is to be announced, the bus event goes out before that callback runs.
 */
#include "controller/project/project_group_tag_edit_controller.h"

#include "controller/main/main_controller.h"
#include "model/project_group_tag_event_type.h"
#include "platform/event_bus.h"
#include "service/project_group_tag_service.h"
#include "widget/view_util.h"

namespace vantrel {

ProjectGroupTagEditController::ProjectGroupTagEditController(qint64 pgid, qint64 pid,
                                                             std::optional<ProjectGroupTag> renamed, QObject *parent)
    : Controller(parent), _pgid(pgid), _pid(pid), _renamed(std::move(renamed))
{
}

bool ProjectGroupTagEditController::_allowed() const
{
    bool allowed = true;
    // An injected test replaces the main controller's answer entirely, refusals included.
    if (_permissionTest) {
        allowed = _permissionTest(PermissionKeys::manageProject);
    } else if (const MainController *main = MainController::find()) {
        // Without a signed-in account's rights to test, the backend's own check stands.
        allowed = main->hasPermission(PermissionKeys::manageProject);
    }
    if (!allowed)
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), QStringLiteral("您没有该操作的权限，请联系管理员"));
    return allowed;
}

void ProjectGroupTagEditController::save(const QString &title, Saved done)
{
    if (!_allowed()) {
        if (done)
            done({WriteEnding::Refused, std::nullopt, CallStatus::refused(QString(), QString())});
        return;
    }
    const bool filed = _pgid > 0 || _pid > 0;
    const bool renames = _renamed.has_value();
    // The flags are copied in, so the answer is judged by the call that sent it. With pgid 12 and
    // pid 0, filed is true and no created event is emitted.
    const auto answered = [filed, renames, done](const Written<ProjectGroupTag> &written) {
        // A dialog waiting for a column it asked for picks the new one.
        if (written.ending == WriteEnding::Done && written.value && !filed && !renames)
            bus().emitEvent(ProjectGroupTagEventType::created, QVariant::fromValue(*written.value));
        if (done)
            done(written);
    };
    if (_renamed)
        ProjectGroupTagService().update(_renamed->id, title, this, answered);
    else
        ProjectGroupTagService().create(title, {_pgid, _pid}, this, answered);
}

} // namespace vantrel
