#pragma once

#include "model/my_storage_pack.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>

namespace vantrel {

// The cloud storage packs the studio holds.
class StoragePackService : public BaseService
{
public:
    void getMyList(QObject *context, Done<QList<MyStoragePack>> done) const;
    // Removes a held pack by the id of the holding; true only when the
    // backend says so.
    void remove(qint64 myPackId, QObject *context, Done<bool> done) const;
};

} // namespace vantrel
