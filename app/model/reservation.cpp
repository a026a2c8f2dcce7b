/*
 * Reads a booking from JSON and turns its raw codes into what the lists show. The status and
 * payment labels come from the shared reservation tables, the colour from a table here, and the
 * start time from the formatter that plans use. Each is worked out on call, so it follows a
 * changed field at once.
 */
#include "model/reservation.h"

#include "model/json_reader.h"
#include "model/reservation_enums.h"
#include "model/value_table.h"

namespace vantrel {

QString Reservation::timeFormat() const
{
    // The optional goes in as it is; the formatter supplies the "待定" for a missing start.
    return Plan::formatDateTime(time);
}

QColor Reservation::statusColor() const
{
    // Covers the same four codes as reservationStatusText, so a new status needs an entry in both.
    // Another code, such as 5, gets white at 20 %.
    return ValueTable::color(status, {{0, 0xFF00E64B}, {1, 0xFF51BEFF}, {2, 0xFFFF5050}, {-1, 0xFF999999}},
                             0x33FFFFFF);
}

QString Reservation::statusDesc() const
{
    return reservationStatusText(status);
}

QString Reservation::payStatusDesc() const
{
    return reservationPayStatusText(payStatus);
}

QString Reservation::skuDetails() const
{
    return comboSku ? comboSku->specsStr() : QString();
}

Reservation Reservation::fromJson(const Json &json)
{
    const JsonReader r(json);
    Reservation v;
    v.id = r.integer("id");
    v.orderId = r.optText("orderId");
    r.integer("userId"); // checked, not kept
    v.name = r.shortText("name");
    v.openTime = r.optRecord<OpenTime>("openTime");
    v.mobile = r.shortText("mobile");
    v.time = r.optNumericText("time");
    v.status = r.integer("status");
    v.payStatus = r.integer("payStatus");
    v.amount = r.optNonNegative("amount");
    v.payTime = r.optNumericText("payTime");
    v.remark = r.optText("remark");
    v.combo = r.optRecord<ComboSimple>("combo");
    v.comboSku = r.optRecord<ComboSku>("comboSku");
    v.createTime = r.intOrText("createTime");
    v.plan = r.optRecord<Plan>("plan");
    return v;
}

} // namespace vantrel
