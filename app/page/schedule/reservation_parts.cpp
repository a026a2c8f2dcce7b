#include "page/schedule/reservation_parts.h"

#include "page/schedule/reservation_views.h"

#include "controller/main/main_controller.h"
#include "controller/schedule/reservation_writes.h"
#include "controller/schedule/schedule_util.h"
#include "controller/wallet/order_money_actions.h"
#include "page/wallet/wallet_order_panes.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/setting/msg_close_tips.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/plan_list_dialogs.h"
#include "page/wallet/wallet_dialogs.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "service/plan_service.h"
#include "service/reservation_service.h"
#include "service/write_outcome.h"
#include "utils/clock.h"
#include "utils/common_util.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/picker/my_date_picker.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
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

} // namespace vantrel
