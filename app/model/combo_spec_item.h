#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One option group value inside a package variant. For a photo count `val`
// is the number of retouched photos, or the number of unretouched photos, ","
// and the number of retouched ones.
class ComboSpecItem
{
public:
    qint64 specId = 0;
    QString specTitle;
    qint64 isCount = 0; // 1 or more: `val` is a photo count
    qint64 isSystem = 0;
    QString val;
    std::optional<QString> cover;

    // The item as the screens show it: `val` itself, or for a photo count
    // "底片<a>张|精修<b>张" / "精修<b>张".
    QString displayText() const;

    static ComboSpecItem fromJson(const Json &json);
    Json toJson() const;
};

} // namespace vantrel
