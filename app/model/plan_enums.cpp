/*
 * Turns plan and payment status numbers into display texts; the table keys must match the header's
 * enum values.
 */
#include "model/plan_enums.h"

#include "model/value_table.h"

namespace vantrel {

QString planStatusText(qint64 status)
{
    return ValueTable::text(status, {{0, "待拍摄"}, {1, "已拍摄"}, {2, "已结束"}});
}

QString planPayStatusText(qint64 payStatus)
{
    return ValueTable::text(payStatus, {{0, "未付款"}, {1, "已付定金"}, {2, "已付全款"}});
}

} // namespace vantrel
