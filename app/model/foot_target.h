#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// The package, portfolio or page that a visitor's action concerned.
class FootTarget
{
public:
    qint64 id = 0;
    QString title;

    static FootTarget fromJson(const Json &json);
    QString toString() const;
};

} // namespace vantrel
