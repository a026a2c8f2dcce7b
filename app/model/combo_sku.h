#pragma once

#include "model/combo_spec_item.h"
#include "model/json.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vantrel {

// A priced variant of a multi-option package. Two variants are equal
// when they hold the same option group titles with the same values, in
// any order; ids, prices and flags do not count.
class ComboSku
{
public:
    QList<ComboSpecItem> spec; // one item per picked option group
    qint64 id = 0;             // 0 for a variant not yet stored
    qint64 price = 0;          // cents
    qint64 isDefault = 0;
    qint64 status = 1; // 1 offered, 0 off

    // The items' display texts joined by "，".
    QString specsStr() const;

    static ComboSku fromJson(const Json &json);
    // {"id", "specs", "price", "isDefault", "status"}, "specs" being the JSON
    // text of the items' array.
    Json toJson() const;

    friend bool operator==(const ComboSku &a, const ComboSku &b);
};

size_t qHash(const ComboSku &sku, size_t seed = 0);

} // namespace vantrel
