/*
 * Reads a team member card from JSON, where the intro alone may be absent.
 */
#include "model/home_member.h"

#include "model/json_reader.h"

namespace vantrel {

HomeMember HomeMember::fromJson(const Json &json)
{
    const JsonReader r(json);
    HomeMember m;
    m.id = r.integer("id");
    m.name = r.shortText("name");
    m.title = r.shortText("title");
    // Read at full length, since a shortened URL would be broken.
    m.cover = r.text("cover");
    m.intro = r.optText("intro");
    return m;
}

} // namespace vantrel
