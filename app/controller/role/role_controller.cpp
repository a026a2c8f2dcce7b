/*
 * Keeps the list of roles current by reading it whole, once at the start and again on each role or
 * staff event. The writes go straight to the service and never patch `_roleList`; the list changes
 * only when a read succeeds. `_generation` numbers the reads, so that overlapping ones cannot put
 * an older list over a newer one.
 */
#include "controller/role/role_controller.h"

#include "platform/registry.h"
#include "service/role_service.h"
#include "widget/read_failed_view.h"

namespace vantrel {

RoleController::RoleController(QObject *parent)
    : Controller(parent)
{
}

RoleController::~RoleController() = default;

RoleController *RoleController::find()
{
    return Registry::shared().find<RoleController>();
}

void RoleController::onInit()
{
    // The listeners come before the first read, so a change announced while it runs starts a newer
    // read.
    EventBus &events = bus();
    for (const EventName &name : {Events::roleCreated, Events::roleDeleted, Events::roleUpdated, Events::staffDeleted,
                                  Events::staffCreated, Events::staffUpdated})
        _listeners << events.on(name, [this](const QVariant &) { loadRoleList(); }, this);
    loadRoleList();
}

void RoleController::onClose()
{
    for (EventBus::ListenerId id : std::as_const(_listeners))
        bus().off(id);
    _listeners.clear();
}

// If read 2 starts before read 1 has answered, read 1 changes no state, yet its `done` still hears
// its own result. For the newest read, `changed` goes out before `done`, so `done` finds the new
// state.
void RoleController::loadRoleList(std::function<void(bool ok)> done)
{
    const int generation = ++_generation;
    RoleService().getList(this, [this, generation, done](QList<Role> roles, const CallStatus &status) {
        // Overlapping reads end on the newest: an older answer is dropped.
        if (generation == _generation) {
            _lastStatus = status;
            if (status.ok()) {
                _roleList = std::move(roles);
                _state = ListState::loaded;
            } else {
                if (!done)
                    ReadFailedView::showErrorBar(status);
                // A failure after a successful read leaves the state at `loaded`, since the roles
                // read before are still there to show.
                if (_state != ListState::loaded)
                    _state = ListState::failed;
            }
            emit changed();
        }
        if (done)
            done(status.ok());
    });
}

void RoleController::createRole(const QString &title, const QString &permissionIds, const QString &desc,
                                QObject *context, WriteDone<Role> done)
{
    RoleService().create(title, permissionIds, desc, context, std::move(done));
}

void RoleController::updateRole(qint64 rid, const QString &title, const QString &permissionIds, const QString &desc,
                                QObject *context, WriteDone<Role> done)
{
    RoleService().update(rid, title, permissionIds, desc, context, std::move(done));
}

void RoleController::deleteRole(qint64 rid, QObject *context, WriteDone<> done)
{
    RoleService().remove(rid, context, std::move(done));
}

} // namespace vantrel
