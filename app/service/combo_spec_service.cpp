/*
 * Reads the studio's option groups and sends the writes that create, rename and remove them. The
 * writes are file constants that tie a path to its event and to the handling of an unclear or
 * refused outcome; the methods pick one and build its body. Create and rename are checked by
 * reading the groups again through getList.
 */
#include "service/combo_spec_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/service_rules.h"
#include "service/write.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// A fresh read of the studio's option groups: one named as sent (with the
// id sent, for a rename).
void findComboSpec(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // The sent title is trimmed before it is compared, so " Size " sent matches a group held as
    // "Size".
    const QString title = JsonReader(sent).textOr("title", QString()).trimmed();
    const std::optional<qint64> id = JsonReader(sent).optInteger("id");
    // Captured by value, since the list may arrive after this function has returned.
    ComboSpecService().getList(context, [title, id, answer](QList<ComboSpec> specs, const CallStatus &status) {
        const bool found = std::any_of(specs.cbegin(), specs.cend(), [&](const ComboSpec &spec) {
            return spec.title == title && (!id || spec.id == *id);
        });
        // A failed read answers false twice, so that "not found" is not taken from a list that did
        // not come.
        answer({status.ok(), status.ok() && found});
    });
}

// The backend's reason is the bar's whole text.
const Write &kComboSpecCreate = declareWrite(Write::post(QStringLiteral("/combo/spec/save"), {Events::comboSpecChanged})
                                                 .creates({"title"}, findComboSpec)
                                                 .refusalTitled(QString()));
// Same path as the create; the id in the body makes it a rename, and the check then needs both id
// and title to match.
const Write &kComboSpecRename = declareWrite(Write::post(QStringLiteral("/combo/spec/save"), {Events::comboSpecChanged})
                                                 .checkedBy(findComboSpec)
                                                 .refusalTitled(QString()));
const Write &kComboSpecRemove =
    declareWrite(Write::post(QStringLiteral("/combo/spec/remove"), {Events::comboSpecChanged})
                     .alreadyDoneWhen({QStringLiteral("规格不存在")})
                     .refusalTitled(QString()));

} // namespace

void ComboSpecService::getList(QObject *context, Done<QList<ComboSpec>> done) const
{
    getData(QStringLiteral("/combo/spec/list"), Json::object(), context,
            ServiceRules::list<ComboSpec>(std::move(done)));
}

void ComboSpecService::save(const QString &title, std::optional<qint64> id, QObject *context, WriteDone<> done) const
{
    // The presence of the id decides, not its value: an id of 0 still goes out as a rename.
    write(id ? kComboSpecRename : kComboSpecCreate, JsonWriter().add("title", title).addIfPresent("id", id).take(),
          context, std::move(done));
}

void ComboSpecService::remove(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kComboSpecRemove, JsonWriter().add("id", id).take(), context, std::move(done));
}

} // namespace vantrel
