/*
 * Lists the storage packs held and removes one by the id of its holding; a removal refused because
 * the holding is gone counts as done.
 */
#include "service/storage_pack_service.h"

#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// A holding that is gone is "容量包不存在".
const Write &kStoragePackRemove = declareWrite(
    Write::post(QStringLiteral("/storage/my/remove"), {Events::storagePackUpdated, Events::storageUpdated})
        .alreadyDoneWhen({QStringLiteral("容量包不存在")}));

} // namespace

void StoragePackService::getMyList(QObject *context, Done<QList<MyStoragePack>> done) const
{
    // One request for up to 100 holdings from the start; no further page is asked for.
    getData(QStringLiteral("/storage/list/my"), JsonWriter().add("offset", 0).add("limit", 100).take(), context,
            ServiceRules::list<MyStoragePack>(std::move(done)));
}

// The answer is a bare boolean, hence the explicit AnswerReader::boolean().
void StoragePackService::remove(qint64 myPackId, QObject *context, WriteDone<bool> done) const
{
    write<bool>(kStoragePackRemove, JsonWriter().add("myPackId", myPackId).take(), context, AnswerReader::boolean(),
                std::move(done));
}

} // namespace vantrel
