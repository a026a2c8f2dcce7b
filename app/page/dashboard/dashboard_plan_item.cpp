/*
 * Draws one plan as a fixed-size card and routes the user's input to the plan's actions. The
 * constructor gives the action object its callbacks into the controller, then builds the card. A
 * click opens the details, while a right click and the menu button both lead to one menu filled by
 * that same action object. setPlan passes on newly read data and redraws the card when a shown
 * fact differs.
 */
#include "page/dashboard/dashboard_plan_item.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/schedule/schedule_util.h"
#include "platform/event_bus.h"
#include "widget/clear_layout.h"
#include "widget/theme.h"
#include "widget/dashboard_views.h"
#include "model/plan_enums.h"
#include "widget/pressable_card.h"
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

// Casts before dividing so that the cents survive: 12345 reaches formatPrice as 123.45.
QString yuan(qint64 cents)
{
    return QStringLiteral("￥") + CommonUtil::formatPrice(double(cents) / 100);
}

} // namespace

DashboardPlanItem::DashboardPlanItem(const Plan &plan, DashboardController *controller, QWidget *parent)
    : QWidget(parent), _plan(plan), _controller(controller),
      _actions(this, plan, controller,
               [controller = QPointer<DashboardController>(controller)](PermissionKey key) {
                   // The controller is held weakly. Once it is gone, permissions read as refused
                   // and the creation callback below drops its request without calling `done`.
                   return controller && controller->hasPermission(key);
               },
               [controller = QPointer<DashboardController>(controller)](
                   std::optional<qint64> planId, qint64 settingId, std::optional<QList<qint64>> tagIds,
                   const QString &title, qint64 type, std::function<void(const CreatedProject &)> done) {
                   if (controller)
                       controller->createProject(planId, settingId, tagIds, title, type, std::move(done),
                                                 DashboardController::CreatedFrom::planCard);
               },
               &ScheduleUtil::copyPlanText)
{
    setFixedSize(kWidth, kHeight);
    _buildCard();
}

void DashboardPlanItem::setPlan(const Plan &plan)
{
    // Compared before _plan is overwritten, while the old facts are still there. The plan is
    // stored even when the card looks the same, since it may differ in fields the card does not
    // show.
    const bool looksTheSame = shownFacts(plan) == shownFacts(_plan);
    _plan = plan;
    _actions.setPlan(plan);
    if (looksTheSame)
        return;
    retireWidget(_card);
    _buildCard();
    // A child created under an already visible parent stays hidden until it is shown.
    _card->show();
}

// Must cover every plan fact _buildCard draws, or setPlan would leave a stale card. A plan with a
// person in charge gives seven entries and one without gives four, so gaining or losing that
// person counts as a change.
QStringList DashboardPlanItem::shownFacts(const Plan &plan)
{
    QStringList facts{plan.name, plan.statusDesc(), plan.statusColor().name(QColor::HexArgb), comboLine(plan)};
    if (const auto head = plan.head())
        facts << head->avatar << head->nickname << head->mobileNum;
    return facts;
}

void DashboardPlanItem::_buildCard()
{
    const Plan &plan = _plan;
    const QColor color = plan.statusColor();
    PressableCard::Options options;
    QColor normal = color;
    // Both tints scale the status colour's own alpha: 1.0 gives 0.08 at rest and 0.20 hovered, 0.5
    // gives 0.04 and 0.10.
    normal.setAlphaF(color.alphaF() * 0.08);
    QColor hovered = color;
    hovered.setAlphaF(color.alphaF() * 0.20);
    options.background = normal;
    options.hoverBackground = hovered;
    options.onPressed = [this] { _actions.openDetail(); };
    options.onContextMenu = [this](const QPoint &at) { openMenuAt(at); };
    _card = new PressableCard(options, this);
    _card->setGeometry(rect());

    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    // Each part is made in the card: see DayColumn::_buildPlans.
    auto *first = new QHBoxLayout;
    column->addLayout(first);
    first->setSpacing(4);
    auto *name = Theme::label({}, 14, Theme::text(), true, _card);
    // The label is made empty first so that its own font measures the name. Beyond 100 pixels the
    // name is elided, and the tooltip keeps it whole.
    name->setText(name->fontMetrics().elidedText(plan.name, Qt::ElideRight, 100));
    name->setToolTip(plan.name);
    first->addWidget(name);
    _menuButton = PlanActions::menuButton(_card, [this](const QPoint &at) { openMenuAt(at); });
    first->addWidget(_menuButton);
    first->addStretch();
    auto *tag = Theme::chip(plan.statusDesc(), 10, Qt::black, color, 3, QStringLiteral("1px 4px"), _card);
    first->addWidget(tag);

    column->addWidget(Theme::label(comboLine(plan), 12, Theme::whiteAt(0.85), false, _card));

    auto *third = new QHBoxLayout;
    column->addLayout(third);
    third->setSpacing(4);
    third->addWidget(Theme::label(QStringLiteral("负责人："), 12, Theme::faintText(), false, _card));
    if (const auto head = plan.head()) {
        auto *avatar = new CharAvatar(head->avatar, head->nickname, 16, _card);
        avatar->setToolTip(head->nickname);
        third->addWidget(avatar);
        third->addWidget(Theme::label(QStringLiteral("(") + CommonUtil::formatStarMobile(head->mobileNum) + QStringLiteral(")"),
                                      12, Theme::whiteAt(0.85), false, _card));
    } else {
        third->addWidget(Theme::label(QStringLiteral("无"), 12, Theme::whiteAt(0.85), false, _card));
    }
    third->addStretch();
}

DashboardPlanItem::~DashboardPlanItem()
{
    if (_flyout)
        _flyout->requestClose();
}

QString DashboardPlanItem::comboLine(const Plan &plan)
{
    // Tests whether a price is present, not its amount, so a stored 0 is still shown. The "｜"
    // appears when package and price are both there.
    if (!plan.combo && !plan.price)
        return QStringLiteral("未选择套系");
    QString line = plan.combo ? plan.combo->title : QString();
    if (plan.combo && plan.price)
        line += QStringLiteral("｜");
    if (plan.price)
        line += yuan(*plan.price);
    return line;
}

void DashboardPlanItem::openMenuAt(const QPoint &windowPoint)
{
    // One menu at a time: the pointer turns null when the flyout is destroyed, which lets the next
    // one open.
    if (_flyout)
        return;
    FlyoutOptions options;
    options.at = windowPoint;
    options.barrierColor = QColor(0, 0, 0, 26);
    _flyout = MenuFlyout::open(this, menuItems(), std::move(options));
}

} // namespace vantrel
