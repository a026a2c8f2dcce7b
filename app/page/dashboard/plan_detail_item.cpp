/*
 * Draws one plan as a card of fixed size and carries out the changes its menu offers. The choose
 * methods apply the rules for a plan bound to a project and may ask first; the change methods then
 * send the request through _change. Successful changes and deletions are announced on the event
 * bus, and the card does not alter its own plan. Since a reload may replace the card while a
 * dialog or request is open, callbacks that outlast it hold a guarded pointer or copied values
 * instead of relying on the card.
 */
#include "page/dashboard/plan_detail_item.h"

#include "controller/dashboard/dashboard_controller.h"
#include "main/event_bus.h"
#include "widget/theme.h"
#include "page/dashboard/dashboard_views.h"
#include "model/plan_enums.h"
#include "page/dashboard/pressable_card.h"
#include "page/dashboard/screen_placeholder.h"
#include "page/project/project_create_dialog.h"
#include "page/project/project_page.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "service/schedule_service.h"
#include "utils/common_util.h"
#include "widget/avatar/char_avatar.h"
#include "widget/flyout/flyout.h"
#include "widget/view_util.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The names offered in the menu. An unknown status gives an empty string.
QString planStatusName(int status)
{
    switch (status) {
    case 0: return QStringLiteral("待拍摄");
    case 1: return QStringLiteral("已拍摄");
    case 2: return QStringLiteral("已结束");
    default: return {};
    }
}

QString payStatusName(int status)
{
    switch (status) {
    case 0: return QStringLiteral("未付款");
    case 1: return QStringLiteral("已付定金");
    case 2: return QStringLiteral("已付全款");
    default: return {};
    }
}

// Amounts are kept in cents: 12345 is passed to the formatter as 123.45.
QString yuan(qint64 cents)
{
    return QStringLiteral("￥") + CommonUtil::formatPrice(double(cents) / 100);
}

} // namespace

PlanDetailItem::PlanDetailItem(const Plan &plan, DashboardController *controller, QWidget *parent)
    : QWidget(parent), _plan(plan), _controller(controller)
{
    setFixedSize(kWidth, kHeight);
    const QColor color = plan.statusColor();
    PressableCard::Options options;
    QColor normal = color;
    // The background is the status colour at 8 percent of its own opacity, 20 percent when
    // hovered, so a colour that is already translucent becomes fainter still.
    normal.setAlphaF(color.alphaF() * 0.08);
    QColor hovered = color;
    hovered.setAlphaF(color.alphaF() * 0.20);
    options.background = normal;
    options.hoverBackground = hovered;
    options.onPressed = [this] { ScreenPlaceholder::open(this, QStringLiteral("计划详情")); };
    options.onContextMenu = [this](const QPoint &at) { openMenuAt(at); };
    _card = new PressableCard(options, this);
    _card->setGeometry(rect());

    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto *first = new QHBoxLayout;
    first->setSpacing(4);
    auto *name = DashboardViews::label({}, QStringLiteral("color: white; font-size: 14px; font-weight: bold;"));
    // Cut at 100 pixels to leave room for the menu button and the status tag; the tooltip keeps
    // the full name.
    name->setText(name->fontMetrics().elidedText(plan.name, Qt::ElideRight, 100));
    name->setToolTip(plan.name);
    first->addWidget(name);
    _menuButton = new QToolButton;
    _menuButton->setText(QStringLiteral("···"));
    _menuButton->setCursor(Qt::PointingHandCursor);
    _menuButton->setFixedSize(20, 16);
    _menuButton->setStyleSheet(QStringLiteral("QToolButton { border: none; color: white; background: transparent; }"
                                              "QToolButton:hover { color: #00E64B; }"));
    // The button is shown only while the card is hovered. Keeping its space when hidden stops the
    // rest of the line from jumping.
    QSizePolicy keep = _menuButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _menuButton->setSizePolicy(keep);
    _menuButton->hide();
    // The flyout is placed in window coordinates: 50 pixels left of the button's corner and 30
    // below it, which clears its height of 16.
    connect(_menuButton, &QToolButton::clicked, this,
            [this] { openMenuAt(_menuButton->mapTo(window(), QPoint(-50, 30))); });
    connect(_card, &PressableCard::hoverChanged, _menuButton, &QWidget::setVisible);
    first->addWidget(_menuButton);
    first->addStretch();
    auto *tag = DashboardViews::label(plan.statusDesc(), QStringLiteral("color: black; font-size: 10px; padding: 1px 4px;"
                                                        " border-radius: 3px; background: %1;")
                                             .arg(color.name(QColor::HexArgb)));
    first->addWidget(tag);
    column->addLayout(first);

    column->addWidget(DashboardViews::label(comboLine(plan), QStringLiteral("color: rgba(255,255,255,0.85); font-size: 12px;")));

    auto *third = new QHBoxLayout;
    third->setSpacing(4);
    third->addWidget(DashboardViews::label(QStringLiteral("负责人："), QStringLiteral("color: rgba(255,255,255,0.5); font-size: 12px;")));
    if (const auto head = plan.head()) {
        auto *avatar = new CharAvatar(head->avatar, head->nickname, 16);
        avatar->setToolTip(head->nickname);
        third->addWidget(avatar);
        third->addWidget(DashboardViews::label(QStringLiteral("(") + CommonUtil::formatStarMobile(head->mobileNum) + QStringLiteral(")"),
                               QStringLiteral("color: rgba(255,255,255,0.85); font-size: 12px;")));
    } else {
        third->addWidget(DashboardViews::label(QStringLiteral("无"), QStringLiteral("color: rgba(255,255,255,0.85); font-size: 12px;")));
    }
    third->addStretch();
    column->addLayout(third);
}

// The menu entries capture this card by plain pointer, so a menu that stayed open after it could
// call into a destroyed card.
PlanDetailItem::~PlanDetailItem()
{
    if (_flyout)
        _flyout->requestClose();
}

// Joins what is there: title and price with a bar between them, or one alone without the bar. The
// fixed text appears only when both are missing; a combo without a price still gives its title.
QString PlanDetailItem::comboLine(const Plan &plan)
{
    if (!plan.combo && !plan.price)
        return QStringLiteral("未选择套系");
    QString line = plan.combo ? plan.combo->title : QString();
    if (plan.combo && plan.price)
        line += QStringLiteral("｜");
    if (plan.price)
        line += yuan(*plan.price);
    return line;
}

// Builds one labelled line per field. Missing combo, price and head get a fixed word, a missing
// address or remark leaves the label with nothing after it, and the paid amount has a line only
// when it is above zero.
QString PlanDetailItem::copyText(const Plan &plan)
{
    QStringList lines;
    lines << QStringLiteral("客户姓名：") + plan.name << QStringLiteral("联系电话：") + plan.mobile
          << QStringLiteral("套系：") + (plan.combo ? plan.combo->title : QStringLiteral("未选择套系"))
          << QStringLiteral("价格：") + (plan.price ? yuan(*plan.price) : QStringLiteral("无"))
          << QStringLiteral("付款情况：") + plan.payStatusDesc();
    if (plan.payAmount && *plan.payAmount > 0)
        lines << QStringLiteral("已付金额：") + yuan(*plan.payAmount);
    const auto head = plan.head();
    lines << QStringLiteral("负责人：") + (head ? head->nickname : QStringLiteral("无"))
          << QStringLiteral("拍摄时间：") + plan.timeFormat()
          << QStringLiteral("拍摄地点：") + plan.address.value_or(QString())
          << QStringLiteral("备注：") + plan.remark.value_or(QString())
          << QStringLiteral("录入时间：") + Plan::formatDateTime(plan.createTime);
    return lines.join(QLatin1Char('\n'));
}

// Leaves out the current status, except for 2, which stays on offer: status 0 gives 1 and 2,
// status 2 gives 0, 1 and 2.
QList<int> PlanDetailItem::statusChoices(const Plan &plan)
{
    QList<int> out;
    if (plan.status != 0)
        out << 0;
    if (plan.status != 1)
        out << 1;
    out << 2; // also when the plan has ended already
    return out;
}

// Unlike statusChoices, this leaves out the current value in every case: pay status 2 gives 0 and
// 1. A value outside the three leaves them all on offer.
QList<int> PlanDetailItem::payStatusChoices(const Plan &plan)
{
    QList<int> out;
    for (int status : {0, 1, 2}) {
        if (plan.payStatus != status)
            out << status;
    }
    return out;
}

// Built anew for each opening, so the choices follow the plan's status at that moment. The entries
// call the choose methods, not the change methods, so the checks there apply.
QList<MenuFlyoutItem> PlanDetailItem::menuItems()
{
    QList<MenuFlyoutItem> states;
    for (int status : statusChoices(_plan))
        states << MenuFlyoutItem::entry(planStatusName(status), [this, status] { chooseStatus(status); });
    QList<MenuFlyoutItem> payments;
    for (int status : payStatusChoices(_plan))
        payments << MenuFlyoutItem::entry(payStatusName(status), [this, status] { choosePayStatus(status); });
    return {MenuFlyoutItem::entry(QStringLiteral("复制信息"), [this] { copyInfo(); }),
            MenuFlyoutItem::entry(QStringLiteral("编辑内容"), [this] { edit(); }),
            MenuFlyoutItem::subMenu(QStringLiteral("变更状态为"), states),
            MenuFlyoutItem::subMenu(QStringLiteral("变更付款情况"), payments),
            MenuFlyoutItem::entry(QStringLiteral("删除"), [this] { deletePlan(); })};
}

// Reached from the button and from the context menu, both with a point in window coordinates.
// While a menu is open a second request is ignored.
void PlanDetailItem::openMenuAt(const QPoint &windowPoint)
{
    if (_flyout)
        return;
    FlyoutOptions options;
    options.at = windowPoint;
    options.barrierColor = QColor(0, 0, 0, 26);
    _flyout = MenuFlyout::open(this, menuItems(), std::move(options));
}

void PlanDetailItem::_refuse(const QString &content)
{
    ViewUtil::showInfoBar(this, {}, content);
}

// Tells the user about a refusal itself, so callers simply return. A missing controller counts as
// having no right.
bool PlanDetailItem::_mayChange()
{
    if (_controller && _controller->hasPermission(PermissionKeys::managePlan))
        return true;
    ViewUtil::showInfoBar(this, QStringLiteral("抱歉："), DashboardController::noRightText());
    return false;
}

// Copying changes nothing and so asks for no permission. The platform's clipboard service is
// preferred, with Qt's own as the fallback.
void PlanDetailItem::copyInfo()
{
    const QString text = copyText(_plan);
    PlatformServices *services = PlatformServices::shared();
    if (services && services->clipboard())
        services->clipboard()->setText(text);
    else
        QGuiApplication::clipboard()->setText(text);
    ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
}

void PlanDetailItem::edit()
{
    if (!_mayChange())
        return;
    ScreenPlaceholder::open(this, QStringLiteral("编辑计划"));
}

// A plan bound to a project takes its status from that project: 0 and 1 are refused, and 2 is
// accepted only once the project has reached 5. A project without a status counts as 0 and is
// refused. The dialog for status 1 is therefore reached only by plans without a project.
void PlanDetailItem::chooseStatus(int status)
{
    if (!_mayChange())
        return;
    if (_plan.project) {
        if (status == 0)
            return _refuse(QStringLiteral("变更失败，该计划已绑定选片项目"));
        if (status == 1)
            return _refuse(QStringLiteral("变更失败，计划绑定项目后，状态与项目同步"));
        if (status == 2 && _plan.project->status.value_or(0) < 5)
            return _refuse(QStringLiteral("变更失败，该计划已绑定的项目尚未精修完成"));
    }
    if (status == 1)
        return _shotDialog();
    changeStatus(status);
}

// Payment does not depend on a bound project, so there is nothing to check here; the permission is
// tested in _change.
void PlanDetailItem::choosePayStatus(int status)
{
    changePayStatus(status);
}

void PlanDetailItem::changeStatus(int status, std::function<void(bool)> done)
{
    _change(false, status, std::move(done));
}

void PlanDetailItem::changePayStatus(int status, std::function<void(bool)> done)
{
    _change(true, status, std::move(done));
}

// Common path of both kinds of change. The permission is tested here even if a choose method did
// so before, because a dialog may have been open in between. When the change is refused, done is
// still called, with false, so a caller waiting for it is not left hanging.
void PlanDetailItem::_change(bool payment, int status, std::function<void(bool)> done)
{
    if (!_mayChange() || !_controller) {
        if (done)
            done(false);
        return;
    }
    const DialogHandle loading = ViewUtil::showLoading();
    // The controller outlives this card (a reload replaces the cards), so
    // the answer always arrives and the loading dialog always closes.
    auto answered = [loading, done](bool ok, const CallStatus &) {
        ViewUtil::hideLoading(loading);
        if (ok) {
            // Sent before done runs. Listeners may reload and replace this card, so a done
            // callback has to check that the card still exists.
            bus().emitEvent(Events::planUpdated);
            ViewUtil::showGlobalInfoBar(QStringLiteral("变更成功"), {}, InfoBarSeverity::success);
        }
        if (done)
            done(ok);
    };
    if (payment)
        ScheduleService().changePlanPayStatus(_plan.id, status, _controller, answered);
    else
        ScheduleService().changePlanStatus(_plan.id, status, _controller, answered);
}

// Neither button of this dialog means "do nothing": the cancel button changes the status alone,
// the confirm button changes it and then creates a project.
void PlanDetailItem::_shotDialog()
{
    ConfirmDialogOptions options;
    options.content = QStringLiteral("是否确定将该计划变更为「已拍摄」？");
    options.cancelText = QStringLiteral("仅变更状态");
    options.confirmText = QStringLiteral("确定，并创建项目");
    options.titleSize = 18;
    // The dialog can outlast the card, so both callbacks go through a pointer that becomes null
    // with it.
    QPointer<PlanDetailItem> self(this);
    options.cancelCallback = [self] {
        if (self)
            self->changeStatus(1);
    };
    options.callback = [self] {
        if (!self)
            return;
        // Creating the project needs its own right: ask before the state moves.
        if (!self->_controller || !self->_controller->hasPermission(PermissionKeys::manageProject)) {
            self->_refuse(DashboardController::noRightText());
            return;
        }
        // The project is created only after the status change has succeeded, so a failed change
        // leaves no project behind.
        self->changeStatus(1, [self](bool ok) {
            if (ok && self)
                self->_createBoundProject();
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("修改档期状态"), std::move(options));
}

// Asks for the project's details in a dialog, then creates it through the controller. The
// controller and the plan's id are captured apart from the card, because the status change just
// announced may already have replaced it; the creation can then still go ahead.
void PlanDetailItem::_createBoundProject()
{
    QPointer<PlanDetailItem> self(this);
    QPointer<DashboardController> controller = _controller;
    const qint64 planId = _plan.id;
    ProjectCreateOptions options;
    options.plan = _plan;
    ProjectCreateDialog::open(this, options, [self, controller, planId](const QVariant &result) {
        const QVariantMap map = result.toMap();
        // An empty result means the dialog delivered nothing to create.
        if (!controller || map.isEmpty())
            return;
        // Keeps "no tags given" apart from "an empty choice": a missing or null entry stays unset,
        // while an empty list is passed on as an empty list.
        std::optional<QList<qint64>> tagIds;
        if (map.contains(QStringLiteral("tagIds")) && !map.value(QStringLiteral("tagIds")).isNull()) {
            QList<qint64> ids;
            for (const QVariant &id : map.value(QStringLiteral("tagIds")).toList())
                ids << id.toLongLong();
            tagIds = ids;
        }
        const QVariant plan = map.value(QStringLiteral("planId"));
        const qint64 type = map.value(QStringLiteral("type"), 1).toLongLong();
        // The plan named in the result wins; if it is missing or null, the card's own plan is
        // used.
        controller->createProject(plan.isNull() ? std::optional<qint64>(planId) : plan.toLongLong(),
                                  map.value(QStringLiteral("setting")).toLongLong(), tagIds,
                                  map.value(QStringLiteral("title")).toString(), type,
                                  [self](const CreatedProject &created) {
                                      // The card is needed only to show the result, so without it
                                      // the creation stands and nothing is opened.
                                      if (!self || !created.created())
                                          return;
                                      // What was created is either a project or a group. The group
                                      // is read only in the branch where there is no project.
                                      if (created.project)
                                          ProjectPage::open(*created.project);
                                      else
                                          ScreenPlaceholder::open(self, created.group->title);
                                  }, DashboardController::CreatedFrom::planCard);
    });
}

// The buttons mean different things for the two cases. With a bound project, cancel deletes the
// plan alone (action 1) and confirm deletes the project too (action 2). Without one, cancel does
// nothing and confirm also sends action 2.
void PlanDetailItem::deletePlan()
{
    if (!_mayChange())
        return;
    const bool bound = _plan.project.has_value();
    ConfirmDialogOptions options;
    options.content = QStringLiteral("删除后不可恢复，请谨慎操作！");
    options.cancelText = bound ? QStringLiteral("仅删除计划") : QStringLiteral("取消");
    options.confirmText = bound ? QStringLiteral("同时删除项目") : QStringLiteral("确定");
    QPointer<PlanDetailItem> self(this);
    options.callback = [self] {
        if (self)
            self->_deleteWith(2);
    };
    // Only a bound plan gives the cancel button something to do; otherwise it just closes the
    // dialog.
    if (bound) {
        options.cancelCallback = [self] {
            if (self)
                self->_deleteWith(1);
        };
    }
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该计划吗？"), std::move(options));
}

void PlanDetailItem::_deleteWith(int action)
{
    if (!_controller)
        return;
    const DialogHandle loading = ViewUtil::showLoading();
    // Copied before the request, as the answer may arrive when the card is gone. For the same
    // reason the callback captures values and not the card.
    const std::optional<ProjectSimple> project = _plan.project;
    ScheduleService().deletePlan(_plan.id, action, _controller, [loading, action, project](bool ok, const CallStatus &) {
        ViewUtil::hideLoading(loading);
        if (!ok)
            return;
        bus().emitEvent(Events::planUpdated);
        // An unbound plan is deleted with action 2 as well, so the project must be tested too
        // before its deletion is announced.
        if (action == 2 && project) {
            // Filled only with what the plan knows of its project: id, title and status. Listeners
            // find the other fields at their defaults.
            Project deleted;
            deleted.id = project->id;
            deleted.title = project->title;
            deleted.status = project->status.value_or(0);
            bus().emitEvent(Events::projectDeleted, QVariant::fromValue(deleted));
        }
        ViewUtil::showGlobalInfoBar(QStringLiteral("已删除"), {}, InfoBarSeverity::success);
    });
}

} // namespace vantrel
