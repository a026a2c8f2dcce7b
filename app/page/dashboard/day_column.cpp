/*
 * Shows the controller's current day from top to bottom: notice, date, closed-day hint, plan count
 * and the plan cards grouped by time. rebuild makes all of it and records the controller's
 * revisions in _built. refresh compares later revisions with that record and touches the parts
 * whose data moved, falling back to rebuild when nothing has been built yet. The cards are kept in
 * _cards in the order of the controller's groups, which lets a new read be matched to them by
 * position.
 */
#include "page/dashboard/day_column.h"

#include "calendar/utils/lunar_util.h"
#include "controller/dashboard/dashboard_controller.h"
#include "widget/clear_layout.h"
#include "widget/theme.h"
#include "widget/dashboard_views.h"
#include "widget/flow_layout.h"
#include "widget/part_slot.h"
#include "page/dashboard/notice_card.h"
#include "page/dashboard/dashboard_plan_item.h"
#include "page/dashboard/scale_box.h"
#include "page/schedule/plan_dialogs.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

DayColumn::DayColumn(DashboardController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("dayColumn"));
    _layout->setContentsMargins(20, 0, 20, 30);
    _layout->setSpacing(0);
    rebuild();
}

QString DayColumn::lunarText(const DateModel &day)
{
    // Entries 1 and 2 of lunarDate are month and day. Months count from 1 and the name table from
    // 0, so month 8 reads index 7; month 1 has its table name replaced by "正月".
    const int month = day.lunarDate.value(1);
    const int lunarDay = day.lunarDate.value(2);
    QString monthName = LunarUtil::LUNAR_MONTH_NAMES.value(month - 1);
    if (month == 1)
        monthName = QStringLiteral("正月");
    return QStringLiteral("农历") + monthName + LunarUtil::numToChinese(month, lunarDay, 0);
}

QString DayColumn::dateText(const DateModel &day)
{
    return QStringLiteral("%1年%2月%3日").arg(day.year).arg(day.month).arg(day.day);
}

QString DayColumn::countText(qsizetype plans)
{
    return plans > 0 ? QStringLiteral("本日计划 ") + QString::number(plans) : QStringLiteral("本日暂无计划");
}

void DayColumn::rebuild()
{
    // The old widgets end later, so the pointers to them are cleared at once. Without a controller
    // the column stays empty, and the null _plans sends the next refresh back here.
    clearLayout(_layout, WidgetLifetime::endsLater);
    _noticeSlot = nullptr;
    _noticeBox = nullptr;
    _dateLabel = _lunarLabel = _countLabel = nullptr;
    _closedSlot = nullptr;
    _plans = nullptr;
    _cards.clear();
    if (!_controller)
        return;
    DashboardController *c = _controller;
    const DateModel &day = c->currentDay();
    // Recorded for refresh, which measures later changes against the state these parts are built
    // from.
    _built = c->revisions();

    // The notice comes and goes with its read: its slot keeps its place,
    // hidden while there is none.
    // Every part is made in its place (see _buildPlans).
    _layout->addWidget(_noticeSlot = partSlot(QMargins(0, 20, 0, 0), this));
    // Needs _noticeSlot in place and _noticeBox cleared, as it fills the one and replaces the
    // other.
    _showNotice();
    _layout->addSpacing(20);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(Theme::label(QStringLiteral("今天"), 32, Theme::text(), true, this));
    auto *dates = new QVBoxLayout;
    dates->setSpacing(2);
    dates->addWidget(_dateLabel = Theme::label(dateText(day), 14, Theme::text(), false, this));
    dates->addWidget(_lunarLabel = Theme::label(lunarText(day), 12, Theme::faintText(), false, this));
    header->addLayout(dates);
    header->addStretch();
    _layout->addLayout(header);
    _layout->addSpacing(16);

    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    _layout->addWidget(line);
    _layout->addSpacing(16);

    _layout->addWidget(_closedSlot = partSlot(QMargins(0, 0, 0, 8), this));
    _closedSlot->layout()->addWidget(Theme::label(QStringLiteral("本日未开放档期"), 13, QColor(0xFF9676), false, _closedSlot));
    _closedSlot->setVisible(!c->isOpen(day));

    auto *countRow = new QHBoxLayout;
    countRow->addWidget(_countLabel = Theme::label(QString(), 14, Theme::text(), false, this));
    _countLabel->setObjectName(QStringLiteral("dayPlanCount"));
    _showCount();
    // The label holds a link just when the read of the plans failed, so a click here means reading
    // them again.
    connect(_countLabel, &QLabel::linkActivated, this, [this] {
        if (_controller)
            _controller->loadPlans();
    });
    countRow->addStretch();
    auto *add = Theme::label(DashboardViews::link(QStringLiteral("+添加计划")), 14, Theme::text(), false, this);
    add->setObjectName(QStringLiteral("addPlan"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QLabel::linkActivated, this, [this] { addPlan(); });
    countRow->addWidget(add);
    _layout->addLayout(countRow);
    _layout->addSpacing(16);
    _layout->addWidget(_plans = _buildPlans());
    _layout->addStretch();
    DashboardViews::showLaidOut(_layout);
}

void DayColumn::_showNotice()
{
    DashboardController *c = _controller;
    ScaleBox *fresh = nullptr;
    // With no notice `fresh` stays null, and the slot is filled with nothing.
    if (const auto &notice = c->notice()) {
        fresh = new ScaleBox([&](QWidget *box) { return new NoticeCard(*notice, [c] { c->closeNotice(); }, box); },
                             c->noticeScale(), _noticeSlot);
        // The box starts at the controller's present scale and follows it from there. As the
        // receiver is the box itself, the connection ends when a replaced box is destroyed.
        connect(c, &DashboardController::noticeScaleChanged, fresh, &ScaleBox::animateTo);
    }
    fillPartSlot(_noticeSlot, _noticeBox, fresh);
    _noticeBox = fresh;
}

void DayColumn::_showCount()
{
    const DashboardController *c = _controller;
    // A failed read of the day's plans is no "本日暂无计划".
    // Without the right to see the schedule the plans are never read: the
    // row claims no count, and "无查看档期权限" below says why.
    if (c && !c->hasPermission(PermissionKeys::viewSchedule))
        _countLabel->clear();
    else if (c && c->plansFailed())
        _countLabel->setText(QStringLiteral("本日计划读取失败 ") + DashboardViews::link(QStringLiteral("重新加载")));
    else
        _countLabel->setText(countText(c ? c->planList().size() : 0));
}

// Brings the column up to date part by part. The revisions are stored at the end, after the last
// comparison with the old ones.
void DayColumn::refresh()
{
    if (!_controller || !_plans)
        return rebuild();
    DashboardController *c = _controller;
    const DashboardController::Revisions now = c->revisions();
    const DateModel &day = c->currentDay();
    if (now.day != _built.day) {
        _dateLabel->setText(dateText(day));
        _lunarLabel->setText(lunarText(day));
    }
    if (now.notice != _built.notice)
        _showNotice();
    // Asked on each refresh, whatever the revisions say.
    _closedSlot->setVisible(!c->isOpen(day));
    if (now.plans != _built.plans || now.day != _built.day)
        _showCount();
    // The cards are looked at when the groups moved. They are built anew if _updatePlans cannot
    // reuse them, for example when a group grew from two plans to three.
    if (now.planGroups != _built.planGroups && !_updatePlans()) {
        QWidget *fresh = _buildPlans();
        // replaceWidget returns the old layout item, which the caller owns. Deleting it leaves the
        // widget itself alive, so that is retired separately.
        delete _layout->replaceWidget(_plans, fresh);
        retireWidget(_plans);
        _plans = fresh;
    }
    _built = now;
    DashboardViews::showLaidOut(_layout);
}

bool DayColumn::_updatePlans()
{
    // The same groups of the same sizes (a read again, a plan changed in
    // place): the cards stay and take their plans.
    const QList<PlanGroup> &groups = _controller->planMap();
    // _plansAllowed tells whether the present box was built with the right to see the schedule. If
    // that right arrives while there are no groups, the sizes match at 0 and 0, yet the "无查看档期权限"
    // chip has to go.
    if (!_controller->hasPermission(PermissionKeys::viewSchedule) || !_plansAllowed
        || groups.size() != _cards.size())
        return false;
    // Everything is checked before a card is changed, so a false return leaves the cards as they
    // were. Times and sizes have to match, not the plans themselves: each card takes the plan now
    // at its position.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups[i].time != _cards[i].time || groups[i].plans.size() != _cards[i].cards.size()
            || _cards[i].cards.contains(nullptr))
            return false;
    }
    for (qsizetype i = 0; i < groups.size(); ++i) {
        for (qsizetype j = 0; j < groups[i].plans.size(); ++j)
            _cards[i].cards[j]->setPlan(groups[i].plans[j]);
    }
    return true;
}

// Returns the box without placing it, and fills _cards as a side effect; the callers put it in the
// layout and in _plans.
QWidget *DayColumn::_buildPlans()
{
    _cards.clear();
    // Built in its place: a widget with a style sheet of its own is styled
    // again on every move to another parent, with all it holds.
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _plansAllowed = _controller->hasPermission(PermissionKeys::viewSchedule);
    if (!_plansAllowed) {
        auto *none = Theme::chip(QStringLiteral("无查看档期权限"), 13, Theme::disabledText(), Theme::whiteAt(0.04), 6,
                                 QStringLiteral("0"), box);
        none->setAlignment(Qt::AlignCenter);
        none->setFixedSize(DashboardPlanItem::kWidth, 40);
        column->addWidget(none);
        return box;
    }
    for (const PlanGroup &group : _controller->planMap()) {
        auto *time = new QHBoxLayout;
        column->addLayout(time);
        time->setSpacing(6);
        time->addWidget(Theme::label(QStringLiteral("◷"), 14, Theme::secondaryText(), false, box));
        time->addWidget(Theme::label(Plan::formatHours(group.time), 14, Theme::text(), false, box));
        time->addStretch();

        auto *indented = new QHBoxLayout;
        column->addLayout(indented);
        indented->setContentsMargins(6, 0, 0, 0);
        indented->setSpacing(12);
        auto *rule = new QWidget(box);
        rule->setFixedWidth(1);
        rule->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.15)));
        indented->addWidget(rule);
        auto *cards = new QWidget(box);
        auto *flow = new FlowLayout(10, cards);
        // Filled in the same order as the controller's groups and plans, because _updatePlans
        // pairs them by index.
        ShownGroup shown{group.time, {}};
        for (const Plan &plan : group.plans) {
            auto *card = new DashboardPlanItem(plan, _controller, cards);
            shown.cards.append(card);
            flow->addWidget(card);
        }
        _cards.append(std::move(shown));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The cards wrap, so a narrower column needs more rows; the layout has to ask for the
        // height at a given width.
        policy.setHeightForWidth(true);
        cards->setSizePolicy(policy);
        indented->addWidget(cards, 1);
    }
    return box;
}

// The first test that fails is the one reported: on a closed day the user reads "本日未开放档期" even
// when the right to manage plans is missing too. Once all pass, the dialog opens with the current
// day filled in. No card is added here; a new plan shows up through a later refresh or rebuild.
void DayColumn::addPlan()
{
    if (!_controller)
        return;
    const DateModel &day = _controller->currentDay();
    if (!_controller->isOpen(day))
        return void(ViewUtil::showInfoBar(this, {}, QStringLiteral("本日未开放档期")));
    if (!_controller->isAble(day))
        return void(ViewUtil::showInfoBar(this, {}, QStringLiteral("本日计划已饱和")));
    if (!_controller->hasPermission(PermissionKeys::managePlan))
        return void(ViewUtil::showInfoBar(this, QStringLiteral("抱歉："), DashboardController::noRightText()));
    PlanEditDialog::Opening opening;
    opening.dateModel = day;
    PlanEditDialog::open(this, opening);
}

void DayColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::paneBackground());
}

} // namespace vantrel
