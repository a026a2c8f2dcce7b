#pragma once

#include "model/plan.h"

#include <QString>

namespace vantrel {

// The plan summaries the studio copies to send on.
class ScheduleUtil
{
public:
    // The eleven lines of a plan (ten without a person in charge): name,
    // phone, package, price, payment, paid amount, person in charge, time,
    // place, remark and when it was entered.
    static QString copyPlanText(const Plan &plan);
    // The same on the clipboard; callers show "已复制".
    static void copyPlan(const Plan &plan);
    // The text of a payment state: "未付款", "已付定金", "已付全款", else "".
    static QString payText(qint64 payStatus);
    // "￥" and the amount in yuan.
    static QString yuan(qint64 cents);
};

} // namespace vantrel
