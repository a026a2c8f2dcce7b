#pragma once

#include "controller/main/permission_keys.h"
#include "controller/schedule/plan_writes.h"
#include "model/plan.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QToolButton;
class QWidget;

namespace vantrel {

class PressableCard;
struct CreatedProject;
struct MenuFlyoutItem;

// What every plan card does with its plan: details, copying, editing, state
// and payment changes, deletion with or without the bound project, opening
// the project and creating one from the plan. The changes are PlanWrites'
// ("managePlan"; "manageProject" for a new project); the card itself never
// changes its plan.
// Info bars and dialogs open on the card; calls run on the caller's
// context, which outlives the card.
class PlanActions
{
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using CreateProject = std::function<void(std::optional<qint64> planId, qint64 settingId,
                                             std::optional<QList<qint64>> tagIds, const QString &title, qint64 type,
                                             std::function<void(const CreatedProject &)> done)>;

    PlanActions(QWidget *card, const Plan &plan, QObject *context, PermissionTest allowed, CreateProject create,
                std::function<QString(const Plan &)> copyText);

    const Plan &plan() const { return _plan; }
    // The card shows another state of the plan (or another plan): the
    // actions act on that from now on.
    void setPlan(const Plan &plan) { _plan = plan; }

    // The menu: "复制信息", "编辑内容", "变更状态为", "变更付款情况", "删除".
    QList<MenuFlyoutItem> menuItems() const;
    static QList<int> statusChoices(const Plan &plan);
    static QList<int> payStatusChoices(const Plan &plan);

    void openDetail() const;
    void copyInfo() const;
    void edit() const;
    void chooseStatus(int status) const;
    void choosePayStatus(int status) const;
    void deletePlan() const;
    void changeStatus(int status, std::function<void(WriteEnding)> done = {}) const;
    void changePayStatus(int status, std::function<void(WriteEnding)> done = {}) const;
    // "项目：": reads the bound project and opens its page.
    void openProject() const;
    // "+ 创建选片项目" (and the second half of "确定，并创建项目").
    void createProject() const;

    // A card's "···" button: shown while the card is hovered, keeping its
    // room when hidden; a click calls `open` with a window point beside it.
    static QToolButton *menuButton(PressableCard *card, std::function<void(const QPoint &windowPoint)> open);

private:
    void _refuse(const QString &content) const;
    void _shotDialog() const;

    QPointer<QWidget> _card;
    Plan _plan;
    QPointer<QObject> _context;
    PlanWrites _writes;
    CreateProject _create;
    std::function<QString(const Plan &)> _copyText;
};

} // namespace vantrel
