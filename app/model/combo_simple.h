#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// The short form of a package inside plans, reservations, banners and the
// mini-program home page.
class ComboSimple
{
public:
    qint64 id = 0;
    QString title;
    QString cover;
    qint64 status = 1; // 1 on offer ("已上架"), 0 off ("已下架")
    qint64 price = 0;  // cents
    qint64 priceDiscuss = 0; // 1: price on request ("价格面议")

    static ComboSimple fromJson(const Json &json);
    Json toJson() const;
};

} // namespace vantrel
