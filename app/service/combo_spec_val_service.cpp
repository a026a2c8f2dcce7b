#include "service/combo_spec_val_service.h"

#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void ComboSpecValService::save(qint64 specId, const QString &content, std::optional<qint64> id, QObject *context,
                               Done<std::optional<ComboSpecVal>> done) const
{
    postData(QStringLiteral("/combo/spec/val/save"),
             JsonWriter().add("content", content).add("specId", specId).addIfPresent("id", id).take(), context,
             ServiceRules::record<ComboSpecVal>(std::move(done), ErrorBar::messageAsTitle()));
}

void ComboSpecValService::remove(qint64 specId, const QString &content, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/combo/spec/val/remove"),
             JsonWriter().add("specId", specId).add("content", content).take(), context,
             ServiceRules::dataFlag(std::move(done), ErrorBar::messageAsTitle()));
}

} // namespace vantrel
