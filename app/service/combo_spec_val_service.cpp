/*
 * Saves and removes the values of an option group. A save is a create or a change depending on
 * whether an id is given, both on one path. Their check reads the groups through ComboSpecService,
 * as values arrive inside their group, and looks for the sent text there.
 */
#include "service/combo_spec_val_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/combo_spec_service.h"
#include "service/service_rules.h"
#include "service/write.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// A fresh read of the option groups: the group sent holds a value of the
// text sent (with the id sent, for a change).
void findComboSpecVal(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    const JsonReader r(sent);
    // A body without "specId" reads as group 0.
    const qint64 specId = r.integerOr("specId", 0);
    const QString content = r.textOr("content", QString()).trimmed();
    const std::optional<qint64> id = r.optInteger("id");
    // The copies keep the sent values alive until the groups arrive; the lambdas inside may take
    // references, as they run at once.
    ComboSpecService().getList(context, [=](QList<ComboSpec> specs, const CallStatus &status) {
        const auto holds = [&](const ComboSpecVal &v) { return v.content == content && (!id || v.id == *id); };
        const bool found = std::any_of(specs.cbegin(), specs.cend(), [&](const ComboSpec &spec) {
            // Group and value must match together: "Red" in group 4 does not answer for "Red" sent
            // to group 5. With an id, the value of that id must hold the text.
            return spec.id == specId && std::any_of(spec.values.cbegin(), spec.values.cend(), holds);
        });
        answer({status.ok(), status.ok() && found});
    });
}

// The backend's reason is the bar's whole text.
const Write &kComboSpecValCreate =
    declareWrite(Write::post(QStringLiteral("/combo/spec/val/save"), {Events::comboSpecChanged})
                     .creates({"specId", "content"}, findComboSpecVal)
                     .refusalTitled(QString()));
// Needs the id in the body; without it the check would accept another value of the same text.
const Write &kComboSpecValChange =
    declareWrite(Write::post(QStringLiteral("/combo/spec/val/save"), {Events::comboSpecChanged})
                     .checkedBy(findComboSpecVal)
                     .refusalTitled(QString()));
// A value whose group is gone is gone with it.
const Write &kComboSpecValRemove =
    declareWrite(Write::post(QStringLiteral("/combo/spec/val/remove"), {Events::comboSpecChanged})
                     .alreadyDoneWhen({QStringLiteral("规格不存在")})
                     .refusalTitled(QString()));

} // namespace

void ComboSpecValService::save(qint64 specId, const QString &content, std::optional<qint64> id, QObject *context,
                               WriteDone<ComboSpecVal> done) const
{
    // An id that is present, whatever its value, selects the change.
    write<ComboSpecVal>(id ? kComboSpecValChange : kComboSpecValCreate,
                        JsonWriter().add("content", content).add("specId", specId).addIfPresent("id", id).take(),
                        context, std::move(done));
}

void ComboSpecValService::remove(qint64 specId, const QString &content, QObject *context, WriteDone<> done) const
{
    // The value is named by group and text, so the text goes out exactly as given, without
    // trimming.
    write(kComboSpecValRemove, JsonWriter().add("specId", specId).add("content", content).take(), context,
          std::move(done));
}

} // namespace vantrel
