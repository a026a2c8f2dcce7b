#pragma once

#include "model/plan.h"
#include "page/schedule/plan_actions.h"
#include "widget/flyout/menu_flyout.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace vantrel {

class DashboardController;
class Flyout;
class PressableCard;

// The card of one shooting plan in the day column: name, state, package and
// price, person in charge. A click opens the plan's details; the context
// menu (right click, or the button shown while hovered) copies, edits,
// changes the state or the payment state, and deletes. Changes are
// announced with "planUpdated"; the card shows a plan read again through
// `setPlan`.
class DashboardPlanItem : public QWidget
{
    Q_OBJECT
public:
    DashboardPlanItem(const Plan &plan, DashboardController *controller, QWidget *parent = nullptr);
    ~DashboardPlanItem() override;

    static constexpr int kWidth = 205;
    static constexpr int kHeight = 86;

    const Plan &plan() const { return _plan; }
    // Takes the plan as read again; the card is drawn anew only when what
    // it shows changed.
    void setPlan(const Plan &plan);
    // What the card shows of a plan.
    static QStringList shownFacts(const Plan &plan);

    // The entries of the menu and of its two sub-menus for the plan.
    QList<MenuFlyoutItem> menuItems() { return _actions.menuItems(); }
    static QList<int> statusChoices(const Plan &plan) { return PlanActions::statusChoices(plan); }
    static QList<int> payStatusChoices(const Plan &plan) { return PlanActions::payStatusChoices(plan); }
    // The line under the name: package, price, or "未选择套系".
    static QString comboLine(const Plan &plan);

    // The menu's actions (the card's click opens the plan's details).
    void copyInfo() { _actions.copyInfo(); }
    void edit() { _actions.edit(); }
    void chooseStatus(int status) { _actions.chooseStatus(status); }
    void choosePayStatus(int status) { _actions.choosePayStatus(status); }
    void deletePlan() { _actions.deletePlan(); }
    // Asks the backend; `done` gets how the write ended.
    void changeStatus(int status, std::function<void(WriteEnding)> done = {}) { _actions.changeStatus(status, std::move(done)); }
    void changePayStatus(int status, std::function<void(WriteEnding)> done = {}) { _actions.changePayStatus(status, std::move(done)); }

    void openMenuAt(const QPoint &windowPoint);
    QPointer<Flyout> menuFlyout() const { return _flyout; }

private:
    void _buildCard();

    Plan _plan;
    QPointer<DashboardController> _controller;
    PlanActions _actions;
    PressableCard *_card = nullptr;
    QToolButton *_menuButton = nullptr;
    QPointer<Flyout> _flyout;
};

} // namespace vantrel
