#include "controller/role/role_controller.h"

#include "service/write_outcome.h"

#include <algorithm>
#include <memory>

#include "platform/registry.h"
#include "service/role_service.h"
#include "widget/read_failed_view.h"

#include <QPointer>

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
                if (_state != ListState::loaded)
                    _state = ListState::failed;
            }
            emit changed();
        }
        if (done)
            done(status.ok());
    });
}

void RoleController::_settleRole(const CallStatus &status, std::function<bool(const Role &)> matches,
                                 std::function<void(std::optional<Role>, const CallStatus &)> done)
{
    WriteOutcome::settleFound<Role>(
        status, this,
        [this, matches](auto answer) {
            loadRoleList([this, matches, answer](bool ok) {
                std::optional<Role> hit;
                for (const Role &role : std::as_const(_roleList))
                    if (matches(role))
                        hit = role;
                answer(ok, hit);
            });
        },
        std::move(done));
}

void RoleController::createRole(const QString &title, const QString &permissionIds, const QString &desc,
                                QObject *context, Done<std::optional<Role>> done)
{
    QPointer<QObject> guard(context);
    const QString sent = title.trimmed();
    QList<qint64> before;
    for (const Role &role : std::as_const(_roleList))
        before << role.id;
    RoleService().create(title, permissionIds, desc, this,
                         [this, guard, done, sent, before](std::optional<Role> role, const CallStatus &status) {
                             const auto answer = [guard, done](std::optional<Role> result, const CallStatus &s) {
                                 if (guard)
                                     done(std::move(result), s);
                             };
                             if (role || !status.needsReread()) {
                                 answer(std::move(role), status);
                                 return;
                             }
                             // Perhaps made ("角色名称已存在" after a lost answer):
                             // a role of the title sent that was not listed before.
                             _settleRole(status, [sent, before](const Role &r) {
                                 return r.title.trimmed() == sent && !before.contains(r.id);
                             }, answer);
                         });
}

void RoleController::updateRole(qint64 rid, const QString &title, const QString &permissionIds, const QString &desc,
                                QObject *context, Done<std::optional<Role>> done)
{
    QPointer<QObject> guard(context);
    const QString sent = title.trimmed();
    RoleService().update(rid, title, permissionIds, desc, this,
                         [this, guard, done, rid, sent](std::optional<Role> role, const CallStatus &status) {
                             const auto answer = [guard, done](std::optional<Role> result, const CallStatus &s) {
                                 if (guard)
                                     done(std::move(result), s);
                             };
                             if (role || !status.unknown()) {
                                 answer(std::move(role), status);
                                 return;
                             }
                             _settleRole(status, [rid, sent](const Role &r) {
                                 return r.id == rid && r.title.trimmed() == sent;
                             }, answer);
                         });
}

void RoleController::deleteRole(qint64 rid, QObject *context, Done<bool> done)
{
    QPointer<QObject> guard(context);
    RoleService().remove(rid, this, [this, guard, done, rid](bool ok, const CallStatus &status) {
        // Perhaps deleted: the list read again shows whether it is gone.
        if (!ok && WriteOutcome::reread(status, this, [this, guard, done, rid, status] {
                loadRoleList([this, guard, done, rid, status](bool read) {
                    const bool gone = read && std::none_of(_roleList.cbegin(), _roleList.cend(),
                                                           [rid](const Role &r) { return r.id == rid; });
                    if (guard)
                        done(gone, gone ? CallStatus::done() : status);
                });
            }))
            return;
        if (guard)
            done(ok, status);
    });
}

} // namespace vantrel
