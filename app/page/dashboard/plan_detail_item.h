#pragma once

#include "model/plan.h"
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
// announced with "planUpdated"; the card itself never changes its plan.
class PlanDetailItem : public QWidget
{
    Q_OBJECT
public:
    PlanDetailItem(const Plan &plan, DashboardController *controller, QWidget *parent = nullptr);
    ~PlanDetailItem() override;

    static constexpr int kWidth = 205;
    static constexpr int kHeight = 86;

    const Plan &plan() const { return _plan; }

    // The entries of the menu and of its two sub-menus for the plan.
    QList<MenuFlyoutItem> menuItems();
    static QList<int> statusChoices(const Plan &plan);
    static QList<int> payStatusChoices(const Plan &plan);
    // The line under the name: package, price, or "未选择套系".
    static QString comboLine(const Plan &plan);
    // The plan's summary put on the clipboard by "复制信息".
    static QString copyText(const Plan &plan);

    // The menu's actions.
    void copyInfo();
    void edit();
    void chooseStatus(int status);
    void choosePayStatus(int status);
    void deletePlan();
    // Asks the backend; `done` gets whether it accepted.
    void changeStatus(int status, std::function<void(bool)> done = {});
    void changePayStatus(int status, std::function<void(bool)> done = {});

    void openMenuAt(const QPoint &windowPoint);
    QPointer<Flyout> menuFlyout() const { return _flyout; }

private:
    // Refuses with the card's bar when the user may not change plans.
    bool _mayChange();
    void _refuse(const QString &content);
    void _change(bool payment, int status, std::function<void(bool)> done);
    void _shotDialog();
    void _createBoundProject();
    void _deleteWith(int action);

    Plan _plan;
    QPointer<DashboardController> _controller;
    PressableCard *_card = nullptr;
    QToolButton *_menuButton = nullptr;
    QPointer<Flyout> _flyout;
};

} // namespace vantrel
