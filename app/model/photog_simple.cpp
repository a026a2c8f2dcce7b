/*
 * Reads one selectable studio from JSON; the phone number is the one field that may be missing.
 */
#include "model/photog_simple.h"

#include "model/json_reader.h"

namespace vantrel {

PhotogSimple PhotogSimple::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotogSimple p;
    p.id = r.integer("id");
    p.avatar = r.text("avatar");
    p.nickname = r.shortText("nickname");
    p.mobileNum = r.optShortText("mobileNum");
    return p;
}

} // namespace vantrel
