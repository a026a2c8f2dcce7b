#include "page/schedule/plan_detail_item.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/schedule/schedule_util.h"
#include "widget/pressable_card.h"
#include "page/schedule/plan_dialogs.h"
#include "utils/common_util.h"
#include "widget/avatar/char_avatar.h"
#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The card's texts let presses through to the card.
QLabel *planCardText(const QString &text, int pixelSize, const QColor &colour = Theme::text(), bool bold = false)
{
    auto *label = Theme::label(text, pixelSize, colour, bold);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QColor planCardAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

} // namespace

PlanDetailItem::PlanDetailItem(const Plan &plan, QObject *context, bool showFullDate, QWidget *parent)
    : QWidget(parent),
      _actions(this, plan, context, planAllowed,
               [context = QPointer<QObject>(context)](std::optional<qint64> planId, qint64 settingId,
                                                      std::optional<QList<qint64>> tagIds, const QString &title,
                                                      qint64 type, std::function<void(const CreatedProject &)> done) {
                   if (context)
                       DashboardController::createProjectIn(context, planId, settingId, tagIds, title, type,
                                                            std::move(done));
               },
               &PlanDetailItem::copyText),
      _showFullDate(showFullDate)
{
    setFixedWidth(kWidth);
    const QColor color = plan.statusColor();
    PressableCard::Options options;
    options.background = showFullDate ? QColor(255, 255, 255, 15) : planCardAlpha(color, 0.10);
    options.hoverBackground = showFullDate ? QColor(255, 255, 255, 30) : planCardAlpha(color, 0.22);
    options.onPressed = [this] { _actions.openDetail(); };
    options.onContextMenu = [this](const QPoint &at) { openMenuAt(at); };
    _card = new PressableCard(options, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_card);
    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto *first = new QHBoxLayout;
    first->setSpacing(4);
    auto *name = planCardText({}, 14, Theme::text(), true);
    name->setText(name->fontMetrics().elidedText(plan.name, Qt::ElideRight, 100));
    name->setObjectName(QStringLiteral("planCardName"));
    first->addWidget(name);
    _menuButton = PlanActions::menuButton(_card, [this](const QPoint &at) { openMenuAt(at); });
    first->addWidget(_menuButton);
    first->addStretch();
    first->addWidget(planCardText((showFullDate ? QString() : QStringLiteral("◷ ")) + timeText(plan, showFullDate), 12, Theme::whiteAt(0.85)));
    column->addLayout(first);
    column->addWidget(planCardText(CommonUtil::formatMobile(plan.mobile), 18));
    if (plan.combo || plan.price) {
        QString line = plan.combo ? plan.combo->title : QString();
        if (plan.combo && plan.price)
            line += QStringLiteral("｜");
        if (plan.price)
            line += ScheduleUtil::yuan(*plan.price);
        auto *combo = planCardText(line, 12, Theme::whiteAt(0.85));
        combo->setWordWrap(true);
        column->addWidget(combo);
    }
    if (const auto head = plan.head()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(planCardText(QStringLiteral("负责人："), 12, Theme::whiteAt(0.6)));
        auto *avatar = new CharAvatar(head->avatar, head->nickname, 18);
        avatar->setToolTip(head->nickname + QStringLiteral("(") + CommonUtil::formatStarMobile(head->mobileNum)
                           + QStringLiteral(")"));
        row->addWidget(avatar);
        row->addStretch();
        column->addLayout(row);
    }
    auto *states = new QHBoxLayout;
    auto *status = planCardText(plan.statusDesc(), 11);
    status->setStyleSheet(Theme::textStyle(Qt::black) + Theme::fillStyle(color, 8) + QStringLiteral(" padding: 1px 6px;"));
    states->addWidget(status);
    states->addStretch();
    states->addWidget(planCardText(QStringLiteral("付款情况：") + ScheduleUtil::payText(plan.payStatus), 12, Theme::whiteAt(0.85)));
    column->addLayout(states);
    if (plan.project) {
        auto *project = new QPushButton;
        project->setObjectName(QStringLiteral("planProjectButton"));
        project->setCursor(Qt::PointingHandCursor);
        project->setStyleSheet(QStringLiteral("QPushButton { %1 text-align: left; border: none; padding: 4px 8px; %2 }")
                                   .arg(Theme::textStyle(Theme::text(), 12), Theme::fillStyle(QColor(0, 0, 0, 64), 4)));
        project->setText(project->fontMetrics().elidedText(QStringLiteral("项目：") + plan.project->title, Qt::ElideRight,
                                                           kWidth - 60)
                         + QStringLiteral("  ›"));
        connect(project, &QPushButton::clicked, this, [this] { _actions.openProject(); });
        column->addWidget(project);
    } else if (!plan.time) {
        // An undated plan takes no project: it is looked at, or edited to get a time.
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        const QString style = QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 4px;"
                                             " padding: 4px; background: transparent; font-size: 12px; }");
        auto *detail = new QPushButton(QStringLiteral("查看详情"));
        detail->setObjectName(QStringLiteral("planDetailButton"));
        detail->setStyleSheet(style.arg(Theme::css(Theme::text()), Theme::css(Theme::disabledText())));
        connect(detail, &QPushButton::clicked, this, [this] { _actions.openDetail(); });
        auto *edit = new QPushButton(QStringLiteral("编辑转档"));
        edit->setObjectName(QStringLiteral("planEditButton"));
        edit->setStyleSheet(style.arg(Theme::css(Theme::accent()), Theme::css(Theme::accentAt(0.5))));
        connect(edit, &QPushButton::clicked, this, [this] { _actions.edit(); });
        for (QPushButton *button : {detail, edit}) {
            button->setCursor(Qt::PointingHandCursor);
            row->addWidget(button, 1);
        }
        column->addLayout(row);
    } else if (plan.status == 0 || plan.status == 1) {
        auto *create = new QPushButton(QStringLiteral("+ 创建选片项目"));
        create->setObjectName(QStringLiteral("planCreateProjectButton"));
        create->setCursor(Qt::PointingHandCursor);
        create->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 4px; padding: 4px;"
                                             " background: transparent; font-size: 12px; }")
                                  .arg(Theme::css(Theme::accent()), Theme::css(Theme::accentAt(0.5))));
        connect(create, &QPushButton::clicked, this, [this] { _actions.createProject(); });
        column->addWidget(create);
    }
}

PlanDetailItem::~PlanDetailItem()
{
    if (_flyout)
        _flyout->requestClose();
}

QString PlanDetailItem::timeText(const Plan &plan, bool showFullDate)
{
    if (!plan.time)
        return QStringLiteral("待定");
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(*plan.time);
    return local.toString(showFullDate ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("HH:mm"));
}

QString PlanDetailItem::copyText(const Plan &plan)
{
    QStringList lines;
    lines << QStringLiteral("客户姓名：") + plan.name << QStringLiteral("联系电话：") + plan.mobile
          << QStringLiteral("套系：") + (plan.combo ? plan.combo->title : QString())
          << QStringLiteral("拍摄价格：") + (plan.price ? ScheduleUtil::yuan(*plan.price) : QString())
          << QStringLiteral("付款情况：") + ScheduleUtil::payText(plan.payStatus);
    if (const auto head = plan.head())
        lines << QStringLiteral("负责人：") + head->nickname + QStringLiteral("(")
                     + CommonUtil::formatStarMobile(head->mobileNum) + QStringLiteral(")");
    lines << QStringLiteral("拍摄时间：") + plan.timeFormat()
          << QStringLiteral("拍摄地点：") + plan.address.value_or(QString())
          << QStringLiteral("备注：") + plan.remark.value_or(QString());
    return lines.join(QLatin1Char('\n'));
}

QList<MenuFlyoutItem> PlanDetailItem::menuItems() const
{
    return _actions.menuItems();
}

void PlanDetailItem::openMenuAt(const QPoint &windowPoint)
{
    if (_flyout)
        return;
    FlyoutOptions options;
    options.at = windowPoint;
    options.barrierColor = QColor(0, 0, 0, 26);
    _flyout = MenuFlyout::open(this, menuItems(), std::move(options));
}

QStringList PlanDetailItem::texts() const
{
    QStringList out;
    for (QLabel *label : findChildren<QLabel *>())
        if (!label->text().isEmpty())
            out << label->text();
    for (QPushButton *button : findChildren<QPushButton *>())
        out << button->text();
    return out;
}

} // namespace vantrel
