/*
 * Builds a background music record from its JSON, reading field by field into a fresh object.
 */
#include "model/back_music.h"

#include "model/json_reader.h"

namespace vantrel {

BackMusic BackMusic::fromJson(const Json &json)
{
    const JsonReader r(json);
    BackMusic m;
    m.id = r.integer("id");
    m.title = r.shortText("title");
    m.url = r.text("url");
    r.integer("time"); // checked, not kept
    return m;
}

} // namespace vantrel
