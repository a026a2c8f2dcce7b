/*
 * Builds an option group with its values from JSON and hashes it by title.
 */
#include "model/combo_spec.h"

#include "model/json_reader.h"

#include <QHash>

namespace vantrel {

ComboSpec ComboSpec::fromJson(const Json &json)
{
    const JsonReader r(json);
    ComboSpec s;
    s.values = r.list<ComboSpecVal>("values");
    s.id = r.integer("id");
    s.title = r.shortText("title");
    s.desc = r.text("desc");
    s.isSystem = r.integer("isSystem");
    s.isPhotoCount = r.integer("isPhotoCount");
    r.integer("isMust"); // checked, not kept
    return s;
}

// Only the title may go in, because operator== compares nothing else and equal groups must hash
// alike.
size_t qHash(const ComboSpec &spec, size_t seed)
{
    return ::qHash(spec.title, seed);
}

} // namespace vantrel
