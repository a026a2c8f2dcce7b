/*
 * Carries out what a plan card offers: it builds the menu, opens the dialogs and hands the writes
 * to PlanWrites. A state chosen in the menu passes the checks on rights and on the bound project,
 * then is refused in an info bar, asked about in a dialog or written. Dialog and service callbacks
 * run later, when the card may be gone, so they hold copied values and test the card pointer
 * before they touch it. Nothing here updates _plan after a write; a new state arrives through
 * setPlan().
 */
#include "page/schedule/plan_actions.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_util.h"
#include "model/plan_enums.h"
#include "widget/pressable_card.h"
#include "page/schedule/plan_dialogs.h"
#include "page/project/project_create_dialog.h"
#include "page/project/project_page.h"
#include "page/project_group/project_group_page.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "service/project_service.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/more_button.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>
#include <QVariantMap>

namespace vantrel {

// Card and context are kept as QPointers and turn null once the widget or object is destroyed,
// which the methods below test for. The object must stay copyable, since the dialog callbacks keep
// a whole copy of it.
PlanActions::PlanActions(QWidget *card, const Plan &plan, QObject *context, PermissionTest allowed,
                         CreateProject create, std::function<QString(const Plan &)> copyText)
    : _card(card), _plan(plan), _context(context), _writes(card, context, std::move(allowed)),
      _create(std::move(create)), _copyText(std::move(copyText))
{
}

// Status 0 gives 1 and 2, status 1 gives 0 and 2, status 2 gives 0, 1 and 2.
QList<int> PlanActions::statusChoices(const Plan &plan)
{
    QList<int> out;
    if (plan.status != 0)
        out << 0;
    if (plan.status != 1)
        out << 1;
    out << 2; // also when the plan has ended already
    return out;
}

// The current payment state is left out: payStatus 1 gives 0 and 2. A value outside 0 to 2 gives
// all three.
QList<int> PlanActions::payStatusChoices(const Plan &plan)
{
    QList<int> out;
    for (int status : {0, 1, 2})
        if (plan.payStatus != status)
            out << status;
    return out;
}

// The choices are fixed when the menu is built, but the entries capture this and read _plan when
// clicked. The object must therefore outlive an open menu; PlanDetailItem asks its flyout to close
// in its destructor.
QList<MenuFlyoutItem> PlanActions::menuItems() const
{
    QList<MenuFlyoutItem> states;
    for (int status : statusChoices(_plan))
        states << MenuFlyoutItem::entry(planStatusText(status), [this, status] { chooseStatus(status); });
    QList<MenuFlyoutItem> payments;
    for (int status : payStatusChoices(_plan))
        payments << MenuFlyoutItem::entry(planPayStatusText(status), [this, status] { choosePayStatus(status); });
    QList<MenuFlyoutItem> items{MenuFlyoutItem::entry(QStringLiteral("复制信息"), [this] { copyInfo(); }),
                                MenuFlyoutItem::entry(QStringLiteral("编辑内容"), [this] { edit(); })};
    // A plan without a time cannot be marked as shot: no state change.
    if (_plan.time)
        items << MenuFlyoutItem::subMenu(QStringLiteral("变更状态为"), states);
    items << MenuFlyoutItem::subMenu(QStringLiteral("变更付款情况"), payments)
          << MenuFlyoutItem::entry(QStringLiteral("删除"), [this] { deletePlan(); });
    return items;
}

void PlanActions::_refuse(const QString &content) const
{
    ViewUtil::showInfoBar(_card, {}, content);
}

void PlanActions::openDetail() const
{
    if (_card)
        PlanDetailDialog::open(_card, _plan);
}

void PlanActions::copyInfo() const
{
    // The card's own text wins; without a copyText function the text comes from ScheduleUtil.
    const QString text = _copyText ? _copyText(_plan) : ScheduleUtil::copyPlanText(_plan);
    Clipboard *clipboardService = platform::clipboard();
    if (clipboardService)
        clipboardService->setText(text);
    else
        QGuiApplication::clipboard()->setText(text);
    ViewUtil::showInfoBar(_card, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
}

void PlanActions::edit() const
{
    if (!_writes.mayChange() || !_card)
        return;
    // The dialog gets the id alone, not the card's copy of the plan.
    PlanEditDialog::Opening opening;
    opening.id = _plan.id;
    PlanEditDialog::open(_card, opening);
}

void PlanActions::chooseStatus(int status) const
{
    if (!_writes.mayChange())
        return;
    // A bound project restricts the state: 0 and 1 are refused outright, and 2 needs a project
    // status of at least 5. A project status of 4, or a missing one (taken as 0), is refused; 5
    // goes on to the write.
    if (_plan.project) {
        if (status == 0)
            return _refuse(QStringLiteral("变更失败，该计划已绑定选片项目"));
        if (status == 1)
            return _refuse(QStringLiteral("变更失败，计划绑定项目后，状态与项目同步"));
        if (status == 2 && _plan.project->status.value_or(0) < 5)
            return _refuse(QStringLiteral("变更失败，该计划已绑定的项目尚未精修完成"));
    }
    // Plans with a project have returned above, so the dialog's offer to create one is made just
    // to plans without.
    if (status == 1)
        return _shotDialog();
    changeStatus(status);
}

void PlanActions::choosePayStatus(int status) const
{
    changePayStatus(status);
}

void PlanActions::changeStatus(int status, std::function<void(WriteEnding)> done) const
{
    // The flag tells PlanWrites which value to write: false for the plan's state, true in
    // changePayStatus() for its payment.
    _writes.changeStatus(_plan.id, false, status, std::move(done));
}

void PlanActions::changePayStatus(int status, std::function<void(WriteEnding)> done) const
{
    _writes.changeStatus(_plan.id, true, status, std::move(done));
}

void PlanActions::_shotDialog() const
{
    ConfirmDialogOptions options;
    options.content = QStringLiteral("是否确定将该计划变更为「已拍摄」？");
    options.cancelText = QStringLiteral("仅变更状态");
    options.confirmText = QStringLiteral("确定，并创建项目");
    options.titleSize = 18;
    // Copied because the dialog can outlive the card and the PlanActions inside it. A setPlan()
    // made while the dialog is open does not redirect the answer to another plan.
    const PlanActions copy = *this;
    QPointer<QWidget> card = _card;
    // The cancel button is an answer of its own here: it writes state 1 and creates no project.
    options.cancelCallback = [copy, card] {
        if (card)
            copy.changeStatus(1);
    };
    options.callback = [copy, card] {
        if (!card)
            return;
        // Creating the project needs its own right: asked before the state moves.
        if (!copy._writes.mayCreateProject())
            return copy._refuse(MainController::noRightText());
        // The project is created from the ending of the write, so a state change that was not
        // carried out leaves no project behind.
        copy.changeStatus(1, [copy, card](WriteEnding ending) {
            if (carriedOut(ending) && card)
                copy.createProject();
        });
    };
    ViewUtil::showConfirmDialog(_card, QStringLiteral("修改档期状态"), std::move(options));
}

void PlanActions::createProject() const
{
    if (!_card)
        return;
    // Asked here too, because the card's create button calls this method directly, without the
    // dialog's check.
    if (!_writes.mayCreateProject())
        return void(ViewUtil::showInfoBar(_card, QStringLiteral("抱歉："), MainController::noRightText()));
    QPointer<QWidget> card = _card;
    const CreateProject create = _create;
    const qint64 planId = _plan.id;
    ProjectCreateOptions options;
    options.plan = _plan;
    ProjectCreateDialog::open(_card, options, [card, create, planId](const QVariant &result) {
        const QVariantMap map = result.toMap();
        // An empty result means there is nothing to create.
        if (!create || map.isEmpty())
            return;
        // Missing or null tags stay nullopt, while an empty list is passed on as an empty list, so
        // the receiver can tell the two apart.
        std::optional<QList<qint64>> tagIds;
        if (map.contains(QStringLiteral("tagIds")) && !map.value(QStringLiteral("tagIds")).isNull()) {
            QList<qint64> ids;
            for (const QVariant &id : map.value(QStringLiteral("tagIds")).toList())
                ids << id.toLongLong();
            tagIds = ids;
        }
        const QVariant plan = map.value(QStringLiteral("planId"));
        const qint64 type = map.value(QStringLiteral("type"), 1).toLongLong();
        // The dialog's planId wins and this plan's id fills in for a null one. A type that is
        // missing or 0 becomes 1; a type of 2 stays 2.
        create(plan.isNull() ? std::optional<qint64>(planId) : plan.toLongLong(),
               map.value(QStringLiteral("setting")).toLongLong(), tagIds, map.value(QStringLiteral("title")).toString(),
               type ? type : 1, [card](const CreatedProject &created) {
                   if (!card || !created.created())
                       return;
                   // Without a project the result must hold a group, which is dereferenced
                   // untested: created() has to guarantee one of the two.
                   if (created.project)
                       ProjectPage::open(*created.project);
                   else
                       ProjectGroupPage::open(*created.group);
               });
    });
}

QToolButton *PlanActions::menuButton(PressableCard *card, std::function<void(const QPoint &)> open)
{
    auto *button = new MoreButton;
    // The hidden button keeps its place in the layout, so the texts beside it don't jump when the
    // pointer enters or leaves the card.
    QSizePolicy keep = button->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    button->setSizePolicy(keep);
    button->hide();
    // The menu point lies 50 pixels left of and 24 below the button's top left corner, in window
    // coordinates. The button has no parent yet; the caller's layout gives it one.
    QObject::connect(button, &QToolButton::clicked, button,
                     [button, open] { open(button->mapTo(button->window(), QPoint(-50, 24))); });
    QObject::connect(card, &PressableCard::hoverChanged, button, &QWidget::setVisible);
    return button;
}

void PlanActions::openProject() const
{
    if (!_plan.project || !_card || !_context)
        return;
    const DialogHandle loading = ViewUtil::showLoadingDialog(_card);
    QPointer<QWidget> card = _card;
    ProjectService().getInfo(_plan.project->id, _context, [card, loading](std::optional<Project> project,
                                                                          const CallStatus &status) {
        // The loading dialog is closed before the status is looked at, so it goes away on failure
        // as well.
        if (card)
            ViewUtil::hideLoadingDialog(loading);
        // A project that could not be read is said so, not left unopened without a word.
        if (!status.ok())
            return ReadFailedView::showErrorBar(status);
        if (project && card)
            ProjectPage::open(*project);
    });
}

void PlanActions::deletePlan() const
{
    if (!_writes.mayChange())
        return;
    // Bound plans get two real choices: confirm deletes with mode 2, plan and project, and the
    // other button with mode 1, the plan alone. For an unbound plan the second button just cancels
    // and has no callback, while confirm still passes 2.
    const bool bound = _plan.project.has_value();
    ConfirmDialogOptions options;
    options.content = QStringLiteral("删除后不可恢复，请谨慎操作！");
    options.cancelText = bound ? QStringLiteral("仅删除计划") : QStringLiteral("取消");
    options.confirmText = bound ? QStringLiteral("同时删除项目") : QStringLiteral("确定");
    const PlanActions copy = *this;
    QPointer<QWidget> card = _card;
    options.callback = [copy, card] {
        if (card)
            copy._writes.deletePlan(copy._plan, 2);
    };
    if (bound) {
        options.cancelCallback = [copy, card] {
            if (card)
                copy._writes.deletePlan(copy._plan, 1);
        };
    }
    ViewUtil::showConfirmDialog(_card, QStringLiteral("确定删除该计划吗？"), std::move(options));
}

} // namespace vantrel
