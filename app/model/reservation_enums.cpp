/*
 * Maps the reservation and payment status numbers to their labels; the tables repeat the enum
 * numbers as literals, so both must change together.
 */
#include "model/reservation_enums.h"

#include "model/value_table.h"

namespace vantrel {

QString reservationStatusText(qint64 status)
{
    return ValueTable::text(status, {{0, "待处理"}, {1, "已接受"}, {2, "已拒绝"}, {-1, "已取消"}});
}

QString reservationPayStatusText(qint64 payStatus)
{
    return ValueTable::text(payStatus,
                            {{0, "待付款"}, {1, "已付定金"}, {2, "已付全款"}, {3, "已退款"}, {-1, "无需付款"}});
}

} // namespace vantrel
