#include "controller/schedule/schedule_util.h"

#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "utils/common_util.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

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

} // namespace vantrel
