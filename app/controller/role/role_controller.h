#pragma once

#include "platform/event_bus.h"
#include "model/role.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// The studio's roles for the roles pane. Any change of a role or a member,
// wherever it was made, reloads the list once, so the member counts stay
// current. The writes are declared in RoleService: they announce
// "roleCreated", "roleUpdated" or "roleDeleted" once they have ended, and
// this controller reloads on those.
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
    // The writes answer with their ending (write.h): the runner has shown
    // the wait and told any failure or unknown outcome; a create whose
    // outcome stayed unknown is looked for before it is sent again.
    void createRole(const QString &title, const QString &permissionIds, const QString &desc, QObject *context,
                    WriteDone<Role> done);
    void updateRole(qint64 rid, const QString &title, const QString &permissionIds, const QString &desc,
                    QObject *context, WriteDone<Role> done);
    void deleteRole(qint64 rid, QObject *context, WriteDone<> done);

    const QList<Role> &roleList() const { return _roleList; }
    ListState state() const { return _state; }
    // How the latest read answered.
    const CallStatus &lastStatus() const { return _lastStatus; }

signals:
    void changed();

private:
    QList<Role> _roleList;
    ListState _state = ListState::firstLoad;
    CallStatus _lastStatus = CallStatus::done();
    QList<EventBus::ListenerId> _listeners;
    int _generation = 0;
};

} // namespace vantrel
