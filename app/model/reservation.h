#pragma once

#include "model/combo_simple.h"
#include "model/combo_sku.h"
#include "model/json.h"
#include "model/open_time.h"
#include "model/plan.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A booking that a customer made in the mini program for a package, a day
// and a time slot. Money in cents.
class Reservation
{
public:
    qint64 id = 0;
    std::optional<QString> orderId; // the merchant order number of the payment
    QString name;
    std::optional<OpenTime> openTime; // the slot booked
    QString mobile;
    std::optional<qint64> time; // the booked start, epoch ms
    qint64 status = 0;          // see ReservationStatus
    qint64 payStatus = 0;       // see ReservationPayStatus
    std::optional<qint64> amount;
    std::optional<qint64> payTime;
    std::optional<QString> remark;
    std::optional<ComboSimple> combo;
    std::optional<ComboSku> comboSku; // the variant of a multi-option package
    qint64 createTime = 0;
    std::optional<Plan> plan; // the plan made from the reservation

    // "yyyy年MM月dd日  HH:mm" of the booked start, or "待定".
    QString timeFormat() const;
    QColor statusColor() const;
    QString statusDesc() const;
    QString payStatusDesc() const;
    // The booked variant's items as the lists show them, "" without one.
    QString skuDetails() const;

    static Reservation fromJson(const Json &json);
};

} // namespace vantrel
