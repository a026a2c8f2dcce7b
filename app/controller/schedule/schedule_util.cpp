#include "controller/schedule/schedule_util.h"

#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "utils/setting_text.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>

namespace vantrel {

QString ScheduleUtil::payText(qint64 payStatus)
{
    switch (payStatus) {
    case 0: return QStringLiteral("未付款");
    case 1: return QStringLiteral("已付定金");
    case 2: return QStringLiteral("已付全款");
    default: return {};
    }
}

QString ScheduleUtil::yuan(qint64 cents)
{
    return QStringLiteral("￥") + CommonUtil::formatPrice(double(cents) / 100);
}

QString ScheduleUtil::copyPlanText(const Plan &plan)
{
    QStringList lines;
    lines << QStringLiteral("客户姓名：") + plan.name << QStringLiteral("联系电话：") + plan.mobile
          << QStringLiteral("套系：") + (plan.combo ? plan.combo->title : QString())
          << QStringLiteral("拍摄价格：") + (plan.price ? yuan(*plan.price) : QString())
          << QStringLiteral("付款情况：") + payText(plan.payStatus)
          << QStringLiteral("付款金额：") + (plan.payStatus >= 1 && plan.payAmount ? yuan(*plan.payAmount) : QString());
    if (const auto head = plan.head())
        lines << QStringLiteral("负责人：") + head->nickname + QStringLiteral("(")
                     + CommonUtil::formatStarMobile(head->mobileNum) + QStringLiteral(")");
    lines << QStringLiteral("拍摄时间：") + plan.timeFormat()
          << QStringLiteral("拍摄地点：") + plan.address.value_or(QString())
          << QStringLiteral("备注：") + plan.remark.value_or(QString())
          << QStringLiteral("录入时间：") + QDateTime::fromMSecsSinceEpoch(plan.createTime).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return lines.join(QLatin1Char('\n'));
}

void ScheduleUtil::copyPlan(const Plan &plan)
{
    const QString text = copyPlanText(plan);
    PlatformServices *services = PlatformServices::shared();
    if (services && services->clipboard())
        services->clipboard()->setText(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

QString ScheduleUtil::reservationFileName(qint64 nowMs)
{
    return QStringLiteral("预约订单-%1.xlsx").arg(nowMs);
}

XlsxSheet ScheduleUtil::reservationSheet(const QList<Reservation> &reservations)
{
    XlsxSheet sheet;
    const QStringList titles{QStringLiteral("客户姓名"), QStringLiteral("联系电话"), QStringLiteral("服务时间"),
                             QStringLiteral("预约套系"), QStringLiteral("付款情况"), QStringLiteral("付款金额"),
                             QStringLiteral("提交时间"), QStringLiteral("当前状态"), QStringLiteral("备注"),
                             QStringLiteral("套系价格面议")};
    for (int c = 0; c < titles.size(); ++c)
        sheet.setText(0, c, titles[c]);
    int row = 1;
    for (const Reservation &r : reservations) {
        const QString texts[] = {
            r.name,
            r.mobile,
            r.timeFormat(),
            r.combo ? r.combo->title : QString(),
            r.payStatusDesc(),
            r.amount ? SettingText::yuan(*r.amount) : QString(),
            DateFormatUtil::formatSimple(r.createTime, {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"),
                                                        QStringLiteral("-"), QStringLiteral("dd"), QStringLiteral(" "),
                                                        QStringLiteral("HH"), QStringLiteral(":"), QStringLiteral("nn")}),
            r.statusDesc(),
            r.remark.value_or(QString()),
            r.combo && r.combo->priceDiscuss == 1 ? QStringLiteral("是") : QStringLiteral("否"),
        };
        for (int c = 0; c < int(std::size(texts)); ++c)
            sheet.setText(row, c, texts[c]);
        ++row;
    }
    return sheet;
}

void ScheduleUtil::exportReservations(const QList<Reservation> &reservations, QObject *context, std::function<void(bool written, const QString &error)> done)
{
    FileDialogs *dialogs = PlatformServices::shared() ? PlatformServices::shared()->fileDialogs() : nullptr;
    if (!dialogs) {
        if (done)
            done(false, {});
        return;
    }
    SaveLocationOptions options;
    options.title = QStringLiteral("导出Excel");
    options.suggestedName = reservationFileName(QDateTime::currentMSecsSinceEpoch());
    options.filters = {FileFilter{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}};
    dialogs->saveLocation(options, context, [reservations, context, done](const QString &path) {
        if (path.isEmpty()) {
            if (done)
                done(false, {});
            return;
        }
        XlsxWriter::writeAsync({reservationSheet(reservations)}, path, context, [done](XlsxWriter::Outcome outcome) {
            if (done)
                done(outcome.ok, outcome.error);
        });
    });
}


} // namespace vantrel
