#pragma once

#include <QString>
#include <QtGlobal>

namespace vantrel {

enum class PlanStatus : int {
    toShoot = 0,  // "待拍摄"
    shot = 1,     // "已拍摄"
    finished = 2, // "已结束"
};

enum class PlanPayStatus : int {
    unpaid = 0,      // "未付款"
    depositPaid = 1, // "已付定金"
    fullyPaid = 2,   // "已付全款"
};

// The texts of the values above; "" for any other value.
QString planStatusText(qint64 status);
QString planPayStatusText(qint64 payStatus);

} // namespace vantrel
