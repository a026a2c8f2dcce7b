#include "service/storage_pack_service.h"

#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void StoragePackService::getMyList(QObject *context, Done<QList<MyStoragePack>> done) const
{
    getData(QStringLiteral("/storage/list/my"), JsonWriter().add("offset", 0).add("limit", 100).take(), context,
            ServiceRules::list<MyStoragePack>(std::move(done)));
}

void StoragePackService::remove(qint64 myPackId, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/storage/my/remove"), JsonWriter().add("myPackId", myPackId).take(), context,
             ServiceRules::quietRecordOr<bool>(AnswerReader::boolean(), false, std::move(done)));
}

} // namespace vantrel
