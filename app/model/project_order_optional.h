#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// An order row of a group project's export data.
class ProjectOrderOptional
{
public:
    QString id; // the merchant order number
    qint64 projectId = 0;
    std::optional<qint64> amount; // cents
    std::optional<qint64> refundAmount; // cents
    qint64 status = 0; // 0 unpaid, 1 paid, 2 refund asked, 3 partly refunded, 4 refunded
    std::optional<QString> addServicePrice;

    // Whether the studio holds money of this order: it was paid (refund
    // asked or partly refunded included) and not refunded in full. An
    // unpaid, refunded or unknown state holds none.
    bool isPaid() const;
    // What the studio holds of it, in cents: the amount less what was
    // refunded, for a paid order; 0 for any other.
    qint64 paidCents() const;

    // A paid order must carry its amount, a partly refunded one also what
    // was refunded, and no refund exceeds the amount: a row that does not
    // tell what was paid fails the read.
    static ProjectOrderOptional fromJson(const Json &json);
};

} // namespace vantrel
