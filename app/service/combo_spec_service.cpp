#include "service/combo_spec_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void ComboSpecService::getList(QObject *context, Done<QList<ComboSpec>> done) const
{
    getData(QStringLiteral("/combo/spec/list"), Json::object(), context,
            ServiceRules::list<ComboSpec>(std::move(done)));
}

void ComboSpecService::save(const QString &title, std::optional<qint64> id, QObject *context, Done<bool> done) const
{
    // `record` of whatever data comes: the bar on a failure, and true only
    // when a success carried data.
    postData(QStringLiteral("/combo/spec/save"), JsonWriter().add("title", title).addIfPresent("id", id).take(),
             context,
             ServiceRules::record<Json>(
                 AnswerReader::any(),
                 [done = std::move(done)](std::optional<Json> data, const CallStatus &status) {
                     done(data.has_value(), status);
                 },
                 ErrorBar::messageAsTitle()),
             CallForms::once());
}

void ComboSpecService::remove(qint64 id, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/combo/spec/remove"), JsonWriter().add("id", id).take(), context,
             ServiceRules::dataFlag(std::move(done), ErrorBar::messageAsTitle()));
}

} // namespace vantrel
