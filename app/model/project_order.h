#pragma once

#include "model/json.h"
#include "model/photos_pack.h"
#include "model/project_simple.h"
#include "model/staff_simple.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One payment that a customer made on a project; amounts in cents.
class ProjectOrder
{
public:
    QString id; // the merchant order number
    qint64 projectId = 0;
    qint64 amount = 0;
    qint64 payWay = 0; // 1 WeChat Pay, 2 Alipay
    std::optional<QString> subMchid;
    qint64 status = 0; // 0 unpaid, 1 paid, 2 refund asked, 3 partly refunded, 4 refunded
    qint64 payTime = 0;
    qint64 statusWithdraw = 0;
    qint64 type = 0; // 1 add-on photos, 2 negatives, 3 final photos
    std::optional<QString> addServicePrice;
    ProjectSimple project;
    std::optional<StaffSimple> staff;

    // The packs of this order's "addServicePrice"; throws like getPacks.
    QList<PhotosPack> packs() const;

    // The packs of an "addServicePrice" text, in order; none gives an empty
    // list. Throws RecordError when a piece is no pack text (also an empty
    // piece between two ",").
    static QList<PhotosPack> getPacks(const std::optional<QString> &addServicePrice);
    // The add-on line of an order: "无" for no text, else every pack as
    // title + "（￥" + yuan + "）" joined by "，". Throws like getPacks.
    static QString getAddService(const std::optional<QString> &addServicePrice);

    static ProjectOrder fromJson(const Json &json);
};

} // namespace vantrel
