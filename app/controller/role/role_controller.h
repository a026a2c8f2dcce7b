#pragma once

#include "platform/event_bus.h"
#include "model/role.h"
#include "platform/controller.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// The studio's roles for the roles pane. Any change of a role or a member,
// wherever it was made, reloads the list once, so the member counts stay
// current. The writes neither reload nor announce: their callers emit
// "roleCreated", "roleUpdated" or "roleDeleted".
class RoleController : public Controller
{
    Q_OBJECT
public:
    enum class ListState
    {
        firstLoad, // nothing has answered yet
        loaded,
        failed, // the latest answer was a failure, and no list was read before
    };

    explicit RoleController(QObject *parent = nullptr);
    ~RoleController() override;

    // The registered one, or nullptr.
    static RoleController *find();

    void onInit() override;
    void onClose() override;

    // Reads the list again; `done` gets whether this read succeeded (also
    // when a newer read answered first and this answer was dropped). A
    // failed read keeps the roles read before; without `done` (a reload of
    // its own) it shows the error bar, else the caller reports it.
    void loadRoleList(std::function<void(bool ok)> done = {});
    // The writes answer with the call's status. After an unknown outcome,
    // or a refusal that says it is so already ("角色名称已存在", "不存在"),
    // the list is read again and the write answers by what it holds: the
    // role of the title sent (created or updated), or the role gone.
    void createRole(const QString &title, const QString &permissionIds, const QString &desc, QObject *context,
                    Done<std::optional<Role>> done);
    void updateRole(qint64 rid, const QString &title, const QString &permissionIds, const QString &desc,
                    QObject *context, Done<std::optional<Role>> done);
    void deleteRole(qint64 rid, QObject *context, Done<bool> done);

    const QList<Role> &roleList() const { return _roleList; }
    ListState state() const { return _state; }
    // How the latest read answered.
    const CallStatus &lastStatus() const { return _lastStatus; }

signals:
    void changed();

private:
    // After a write of unknown outcome: the list read again, and the role
    // that `matches` what was sent, if it holds one.
    void _settleRole(const CallStatus &status, std::function<bool(const Role &)> matches,
                     std::function<void(std::optional<Role>, const CallStatus &)> done);

    QList<Role> _roleList;
    ListState _state = ListState::firstLoad;
    CallStatus _lastStatus = CallStatus::done();
    QList<EventBus::ListenerId> _listeners;
    int _generation = 0;
};

} // namespace vantrel
