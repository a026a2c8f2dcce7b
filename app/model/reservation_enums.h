#pragma once

#include <QString>
#include <QtGlobal>

namespace vantrel {

enum class ReservationStatus : int {
    waiting = 0,   // "待处理"
    accepted = 1,  // "已接受"
    rejected = 2,  // "已拒绝"
    cancelled = -1, // "已取消", by the customer
};

enum class ReservationPayStatus : int {
    waitingPayment = 0, // "待付款"
    depositPaid = 1,    // "已付定金"
    fullyPaid = 2,      // "已付全款"
    refunded = 3,       // "已退款"
    noPayment = -1,     // "无需付款"
};

// The texts of the values above; "" for any other value.
QString reservationStatusText(qint64 status);
QString reservationPayStatusText(qint64 payStatus);

} // namespace vantrel
