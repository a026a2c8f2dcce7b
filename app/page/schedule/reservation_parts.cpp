#include "page/schedule/reservation_parts.h"

#include "page/schedule/reservation_views.h"

#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_util.h"
#include "page/wallet/wallet_order_panes.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/plan_list_dialogs.h"
#include "page/wallet/wallet_dialogs.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

QColor resvDim()
{
    return Theme::whiteAt(0.45);
}

void resvRefuse()
{
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText(), InfoBarSeverity::error);
}

void resvCopy(const QString &text)
{
    Clipboard *clipboardService = platform::clipboard();
    if (clipboardService)
        clipboardService->setText(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

QLabel *resvChip(const Reservation &r)
{
    return Theme::chip(r.statusDesc(), 12, Qt::black, QColor(r.statusColor().rgb()), 9, QStringLiteral("1px 8px"));
}

QString resvDateTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QHBoxLayout *resvLabelRow(QVBoxLayout *column, const QString &label, QWidget *value)
{
    auto *row = new QHBoxLayout;
    row->addWidget(Theme::label(label, 13, resvDim()));
    row->addStretch();
    row->addWidget(value);
    column->addLayout(row);
    return row;
}

QLabel *resvPayLabel(const Reservation &r)
{
    const QString text = ScheduleUtil::reservationPayTextWithAmount(r);
    return Theme::label(text, 13, r.payStatus >= 1 && r.payStatus <= 3 ? Theme::text() : resvDim());
}

namespace {

// The table's columns, as shares of the row: 客户姓名, 联系电话, 服务时间,
// 预约套系, 付款情况, 提交时间, 当前状态, 操作. The time column holds the day
// and its slot on one line.
const int kResvFlex[8] = {3, 5, 11, 6, 4, 6, 4, 12};

} // namespace

// Every cell, in the header and in the rows, takes exactly its share of
// the row whatever its text asks for, so the columns line up.
QWidget *resvCell(QHBoxLayout *cells, QWidget *cell, int column)
{
    QSizePolicy policy = cell->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    cell->setSizePolicy(policy);
    cells->addWidget(cell, kResvFlex[column]);
    return cell;
}

QWidget *resvCellOf(QLayout *inner)
{
    auto *host = new QWidget;
    inner->setContentsMargins(0, 0, 0, 0);
    host->setLayout(inner);
    return host;
}

QHBoxLayout *resvColumns(QWidget *row)
{
    auto *cells = new QHBoxLayout(row);
    cells->setContentsMargins(20, 10, 20, 10);
    cells->setSpacing(8);
    return cells;
}

} // namespace vantrel
