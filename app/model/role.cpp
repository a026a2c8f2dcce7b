#include "model/role.h"

#include "model/json_reader.h"

namespace vantrel {

Role Role::fromJson(const Json &json)
{
    const JsonReader r(json);
    Role role;
    role.id = r.integer("id");
    r.integer("gid"); // checked, not kept
    role.title = r.shortText("title");
    role.desc = r.optText("desc");
    r.count("permissionCount"); // checked, not kept
    role.staffCount = r.count("staffCount");
    r.intOrText("lastUpdateTime"); // checked, not kept
    r.intOrText("createTime");     // checked, not kept
    return role;
}

} // namespace vantrel
