#pragma once

#include "model/plan.h"
#include "page/schedule/plan_actions.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace vantrel {

class CharAvatar;
class Flyout;
class PressableCard;
struct MenuFlyoutItem;

// The schedule's card of one plan: name and time, phone, package and
// price, person in charge, state and payment, the bound project or
// "+ 创建选片项目" ("查看详情" and "编辑转档" for an undated plan). A click opens the details; the menu (right click, or
// the button shown while hovered) carries the plan's actions. A card shows
// another state of its plan, or another plan, in place (setPlan()): a list
// that refreshes keeps its cards. The children carry no style sheet of their
// own: the card's rules (styleRules()) come from an ancestor that holds them
// (marked with the property "planCardRules"), else from the card itself.

class PlanDetailItem : public QWidget
{
    Q_OBJECT
public:
    // `context` runs the card's calls and outlives it (the list's controller).
    PlanDetailItem(const Plan &plan, QObject *context, bool showFullDate = false, QWidget *parent = nullptr);
    ~PlanDetailItem() override;

    static constexpr int kWidth = 240;

    const Plan &plan() const { return _actions.plan(); }
    void setPlan(const Plan &plan);
    // The rules of the cards' parts, for a list holding many to give once.
    static const QString &styleRules();
    const PlanActions &actions() const { return _actions; }
    // The card's own copy: eight lines, nine with a person in charge.
    static QString copyText(const Plan &plan);
    // The time as the card shows it.
    static QString timeText(const Plan &plan, bool showFullDate);
    QList<MenuFlyoutItem> menuItems() const;
    void openMenuAt(const QPoint &windowPoint);
    QPointer<Flyout> menuFlyout() const { return _flyout; }
    // The texts the card shows, in order.
    QStringList texts() const;

private:
    PlanActions _actions;
    bool _showFullDate = false;
    PressableCard *_card = nullptr;
    QToolButton *_menuButton = nullptr;
    QLabel *_name = nullptr;
    QLabel *_time = nullptr;
    QLabel *_mobile = nullptr;
    QLabel *_combo = nullptr;
    QWidget *_headRow = nullptr;
    QHBoxLayout *_headLayout = nullptr;
    CharAvatar *_avatar = nullptr;
    QString _avatarShown; // the picture and name the avatar was made for
    QLabel *_status = nullptr;
    QLabel *_pay = nullptr;
    QPushButton *_project = nullptr;
    QWidget *_undatedRow = nullptr;
    QPushButton *_create = nullptr;
    QPointer<Flyout> _flyout;
};

} // namespace vantrel
