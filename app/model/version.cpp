#include "model/version.h"

#include "model/json_reader.h"

namespace vantrel {

Version Version::fromJson(const Json &json)
{
    const JsonReader r(json);
    Version v;
    v.id = r.integer("id");
    r.text("platform"); // checked, not kept
    v.version = r.integer("version");
    v.versionName = r.shortText("versionName");
    v.desc = r.text("desc");
    v.downUrl = r.text("downUrl");
    r.integer("reviewStatus"); // checked, not kept
    r.integer("activeStatus"); // checked, not kept
    return v;
}

} // namespace vantrel
