#pragma once

#include "model/my_storage_pack.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QList>

namespace vantrel {

// The cloud storage packs the studio holds.
class StoragePackService : public BaseService
{
public:
    void getMyList(QObject *context, Done<QList<MyStoragePack>> done) const;
    // Removes a held pack by the id of the holding; Done carries the
    // backend's boolean.
    void remove(qint64 myPackId, QObject *context, WriteDone<bool> done) const;
};

} // namespace vantrel
