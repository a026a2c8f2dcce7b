#pragma once

#include "model/role.h"
#include "platform/registry.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace vantrel {

class FlowLayout;
class RoleController;

// The home page's "权限管理": the studio's roles as cards, the way into
// their permissions and members, and the creation of new roles. It finds
// the registered RoleController (the home page's row leases it) or leases
// its own. Viewing needs "viewRole" (the backend decides); creating, editing
// and deleting roles need "manageStaff", tested before the editor opens.
class RolePane : public QWidget
{
    Q_OBJECT
public:
    explicit RolePane(QWidget *parent = nullptr);
    ~RolePane() override;

    RoleController *controller() const { return _controller; }
    // "刷新": reloads the roles, then the signed-in account.
    void refresh();
    // The role editor for a role, or for a new role without one; without
    // "manageStaff" the refusal "无「管理成员」权限" instead.
    void editRole(const std::optional<Role> &role);

    // What the role area shows now.
    enum class AreaState
    {
        ring,
        error,
        cards,
    };
    AreaState areaState() const;
    int cardCount() const;

private:
    void _rebuild();
    QWidget *_roleCard(const Role &role);
    QWidget *_creationCard();

    Lease<RoleController> _lease;
    RoleController *_controller = nullptr;
    QStackedWidget *_area = nullptr;
    QWidget *_cards = nullptr;
    FlowLayout *_flow = nullptr;
    // The role cards shown, in the list's order (the creation card follows).
    QList<QPointer<QWidget>> _roleCards;
};

} // namespace vantrel
