#include "service/project_ext_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// The group's new order is on the screen before its answer (a drag): a lost
// answer has the group's members read again.
const Write &kProjectExtReorder = declareWrite(
    Write::post(QStringLiteral("/project/ext/reorder"),
                {{Events::projectGroupUpdated,
                  [](const Json &sent) {
                      return QVariant(QVariantMap{
                          {QStringLiteral("value"), JsonReader::wholeNumber(sent.value("pgid", Json())).value_or(0)}});
                  }}})
        .shows(Write::Shows::ShownFirst));

} // namespace

void ProjectExtService::reorder(qint64 pgid, qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const
{
    write(kProjectExtReorder, JsonWriter().add("pgid", pgid).add("oldId", oldId).add("newId", newId).take(), context,
          std::move(done));
}

} // namespace vantrel
