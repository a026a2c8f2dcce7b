#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// A cloud storage pack.
class StoragePack
{
public:
    qint64 id = 0;
    QString title;
    qint64 storage = 0; // capacity in gigabytes

    static StoragePack fromJson(const Json &json);
};

} // namespace vantrel
