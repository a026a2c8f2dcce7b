/*
 * Builds one option value from JSON and hashes it by content.
 */
#include "model/combo_spec_val.h"

#include "model/json_reader.h"

#include <QHash>

namespace vantrel {

ComboSpecVal ComboSpecVal::fromJson(const Json &json)
{
    const JsonReader r(json);
    ComboSpecVal v;
    v.id = r.integer("id");
    v.specId = r.integer("specId");
    r.optText("cover"); // checked, not kept
    v.content = r.text("content");
    return v;
}

// Has to use the same field as operator==: values equal in content need equal hashes.
size_t qHash(const ComboSpecVal &value, size_t seed)
{
    return ::qHash(value.content, seed);
}

} // namespace vantrel
