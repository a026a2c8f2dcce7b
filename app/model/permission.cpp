/*
 * Reads one permission; only the group title may be missing or null.
 */
#include "model/permission.h"

#include "model/json_reader.h"

namespace vantrel {

Permission Permission::fromJson(const Json &json)
{
    const JsonReader r(json);
    Permission p;
    p.id = r.integer("id");
    p.groupTitle = r.optShortText("groupTitle");
    r.integer("groupId"); // checked, not kept
    p.title = r.shortText("title");
    p.desc = r.text("desc");
    // Read whole, since cutting a key to 100 characters could change it.
    p.code = r.text("code");
    return p;
}

} // namespace vantrel
