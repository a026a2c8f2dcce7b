#pragma once

#include "model/json.h"
#include "model/storage_pack.h"

#include <QtGlobal>

namespace vantrel {

// A storage pack that the studio holds.
class MyStoragePack
{
public:
    qint64 id = 0;      // the holding; an expired one is removed by it
    qint64 endTime = 0; // end of validity, epoch ms
    StoragePack pack;

    static MyStoragePack fromJson(const Json &json);
};

} // namespace vantrel
