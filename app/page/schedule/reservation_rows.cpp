#include "page/schedule/reservation_views.h"

#include "page/schedule/reservation_parts.h"

#include "controller/schedule/schedule_util.h"
#include "page/wallet/wallet_order_panes.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/plan_list_dialogs.h"
#include "page/wallet/wallet_dialogs.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "utils/common_util.h"
#include "widget/flow_layout.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

QList<QPushButton *> ReservationListView::_actions(const Reservation &r)
{
    QList<QPushButton *> out;
    const bool busy = ReservationHandling::isBusy(r.id);
    for (const QString &action : actionsOf(r)) {
        const bool accent = action == QStringLiteral("接受") || action == QStringLiteral("创建计划");
        auto *button = scheduleListButton(action, accent, [this, r, action] {
            if (action == QStringLiteral("查看详情"))
                openDetail(r);
            else if (action == QStringLiteral("拒绝"))
                reject(r);
            else if (action == QStringLiteral("接受"))
                accept(r);
            else if (action == QStringLiteral("退款"))
                refund(r);
            else
                createPlan(r);
        });
        button->setObjectName(QStringLiteral("resvAction"));
        if (busy && action != QStringLiteral("查看详情"))
            button->setEnabled(false);
        out << button;
    }
    return out;
}

QWidget *ReservationListView::_tile(const Reservation &r)
{
    auto *tile = new ScheduleRow([this, r] { openDetail(r); },
                                 ScheduleRow::tileLook(Theme::whiteAt(0.05), 8, Theme::whiteAt(0.09)));
    tile->setFixedWidth(350);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(Theme::label(resvDateTime(r.createTime) + QStringLiteral(" 提交预约"), 12, resvDim()));
    head->addStretch();
    head->addWidget(resvChip(r));
    column->addLayout(head);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    column->addWidget(line);
    auto *who = new QHBoxLayout;
    who->addWidget(Theme::label(r.name, 16));
    who->addStretch();
    who->addWidget(Theme::label(CommonUtil::formatMobile(r.mobile), 14));
    auto *copy = scheduleListButton(QStringLiteral("复制"), false, [this, r] {
        resvCopy(r.name + QStringLiteral("  ") + r.mobile);
        ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
    });
    who->addWidget(copy);
    column->addLayout(who);
    resvLabelRow(column, QStringLiteral("服务时间："),
                 Theme::label(r.time ? QStringLiteral("（") + ScheduleUtil::weekdayName(*r.time) + QStringLiteral("）")
                                       + ScheduleUtil::reservationTimeText(r)
                                 : ScheduleUtil::reservationTimeText(r), 13, r.time ? Theme::text() : resvDim()));
    resvLabelRow(column, QStringLiteral("套系："),
                 r.combo ? Theme::label(r.combo->title, 13) : Theme::label(QStringLiteral("未选择套系"), 13, resvDim()));
    resvLabelRow(column, QStringLiteral("付款情况："), resvPayLabel(r));
    auto *remark = r.remark && !r.remark->isEmpty() ? Theme::label(*r.remark, 13) : Theme::label(QStringLiteral("未填写"), 13, resvDim());
    remark->setMaximumWidth(220);
    remark->setText(remark->fontMetrics().elidedText(remark->text(), Qt::ElideRight, 220));
    resvLabelRow(column, QStringLiteral("备注："), remark);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    for (QPushButton *button : _actions(r))
        actions->addWidget(button);
    column->addLayout(actions);
    return tile;
}

namespace {

// "2024-05-01（周三）" or "2024-05-01 10:00（周三）", and the slot beside the
// day of a booking by slot.
QWidget *resvTimeCell(const Reservation &r)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    if (!r.time) {
        line->addWidget(Theme::label(ScheduleUtil::reservationTimeText(r), 13, resvDim()));
    } else {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(*r.time);
        const bool midnight = at.time() == QTime(0, 0);
        auto *day = Theme::label((midnight ? at.toString(QStringLiteral("yyyy-MM-dd")) : resvDateTime(*r.time))
                                     + QStringLiteral("（") + ScheduleUtil::weekdayName(*r.time) + QStringLiteral("）"),
                                 13);
        day->setObjectName(QStringLiteral("resvDay"));
        line->addWidget(day);
        if (midnight && r.openTime) {
            QLabel *slot = Theme::label(QDateTime::fromMSecsSinceEpoch(r.openTime->startTime).toString(QStringLiteral("HH:mm"))
                                            + QStringLiteral(" - ")
                                            + QDateTime::fromMSecsSinceEpoch(r.openTime->endTime).toString(QStringLiteral("HH:mm")),
                                        12, resvDim());
            slot->setObjectName(QStringLiteral("resvSlot"));
            line->addWidget(slot);
        }
    }
    line->addStretch();
    return resvCellOf(line);
}

} // namespace

QWidget *ReservationListView::_row(const Reservation &r)
{
    auto *row = new ScheduleRow([this, r] { openDetail(r); },
                                ScheduleRow::tableRowLook());
    QHBoxLayout *cells = resvColumns(row);
    auto *name = Theme::label(r.name, 13);
    name->setWordWrap(true);
    resvCell(cells, name, 0);
    resvCell(cells, Theme::label(r.mobile, 13), 1);
    resvCell(cells, resvTimeCell(r), 2);
    auto *combo = new QVBoxLayout;
    if (r.combo) {
        auto *title = Theme::label(r.combo->title, 13);
        title->setWordWrap(true);
        combo->addWidget(title);
        if (r.comboSku)
            combo->addWidget(Theme::label(r.skuDetails(), 11, resvDim()));
    } else {
        combo->addWidget(Theme::label(QStringLiteral("未选择套系"), 13, resvDim()));
    }
    resvCell(cells, resvCellOf(combo), 3);
    resvCell(cells,
             Theme::label(ScheduleUtil::reservationPayText(r.payStatus), 13,
                          r.payStatus >= 1 && r.payStatus <= 3 ? Theme::text() : resvDim()),
             4);
    auto *created = Theme::label(resvDateTime(r.createTime), 12);
    created->setWordWrap(true);
    resvCell(cells, created, 5);
    resvCell(cells, Theme::label(r.statusDesc(), 13, QColor(r.statusColor().rgb())), 6);
    auto *actions = new QWidget;
    auto *flow = new FlowLayout(6, 6, actions);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : _actions(r))
        flow->addWidget(button);
    resvCell(cells, actions, 7);
    return row;
}

} // namespace vantrel
