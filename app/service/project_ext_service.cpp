#include "service/project_ext_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

QVariant projectExtGroupOf(const Json &sent)
{
    return QVariant(JsonReader(sent).integerOr("pgid", 0));
}

// The members are shown moved before the answer; the group and its members
// read again once it has ended.
const Write &kProjectExtReorder = declareWrite(
    Write::post(QStringLiteral("/project/ext/reorder"),
                {Write::Touch{Events::projectGroupUpdated,
                              [](const Json &sent) {
                                  return QVariant(QVariantMap{{QStringLiteral("value"), projectExtGroupOf(sent)}});
                              }},
                 Write::Touch{Events::projectUpdated,
                              [](const Json &sent) {
                                  return QVariant(QVariantMap{{QStringLiteral("groupId"), projectExtGroupOf(sent)}});
                              }}})
        .shows(Write::Shows::ShownFirst));

} // namespace

void ProjectExtService::reorder(qint64 pgid, qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const
{
    write(kProjectExtReorder, JsonWriter().add("pgid", pgid).add("oldId", oldId).add("newId", newId).take(), context,
          std::move(done));
}

} // namespace vantrel
