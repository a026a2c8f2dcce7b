/*
 * Reads an order row of a group export and works out the money still held for it. Reading checks
 * the amounts against the status, so for a row read here the subtraction never lacks an amount or
 * goes below 0.
 */
#include "model/project_order_optional.h"

#include "model/json_reader.h"
#include "model/record_error.h"

namespace vantrel {

bool ProjectOrderOptional::isPaid() const
{
    return status == 1 || status == 2 || status == 3;
}

qint64 ProjectOrderOptional::paidCents() const
{
    if (!isPaid())
        return 0;
    // 10000 paid with 2500 refunded gives 7500; a paid order without a refund figure counts in
    // full.
    return amount.value_or(0) - refundAmount.value_or(0);
}

ProjectOrderOptional ProjectOrderOptional::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectOrderOptional o;
    o.id = r.text("id");
    o.projectId = r.integer("projectId");
    o.amount = r.optNonNegative("amount");
    o.refundAmount = r.optNonNegative("refundAmount");
    o.status = r.integer("status");
    o.addServicePrice = r.optText("addServicePrice");
    if (o.isPaid() && !o.amount)
        throw RecordError("amount", "missing for a paid order");
    // Without this check paidCents would take the missing refund as 0 and count the whole amount
    // as held.
    if (o.status == 3 && !o.refundAmount)
        throw RecordError("refundAmount", "missing for a partly refunded order");
    if (o.refundAmount && o.amount && *o.refundAmount > *o.amount)
        throw RecordError("refundAmount", "more than the amount");
    return o;
}

} // namespace vantrel
