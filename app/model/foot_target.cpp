/*
 * Reads the target of a visitor's action from JSON and gives its diagnostic text.
 */
#include "model/foot_target.h"

#include "model/json_reader.h"
#include "model/record_text.h"

namespace vantrel {

FootTarget FootTarget::fromJson(const Json &json)
{
    const JsonReader r(json);
    FootTarget t;
    t.id = r.integer("id");
    t.title = r.shortText("title");
    // A missing or non-text cover still fails the record.
    r.text("cover"); // checked, not kept
    return t;
}

QString FootTarget::toString() const
{
    return RecordText("FootTarget").add("id", id).add("title", title).text();
}

} // namespace vantrel
