#include "model/photog_mp.h"

#include "model/json_reader.h"

namespace vantrel {

PhotogMp PhotogMp::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotogMp m;
    r.integer("photogId"); // checked, not kept
    r.text("openId");      // checked, not kept
    m.msgOpen = r.integer("msgOpen");
    return m;
}

} // namespace vantrel
