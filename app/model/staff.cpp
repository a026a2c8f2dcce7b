/*
 * Converts a team member from and to JSON. The two functions use the same keys, so what toJson
 * writes keeps the names fromJson looks for; a renamed key must change in both.
 */
#include "model/staff.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace vantrel {

Staff Staff::fromJson(const Json &json)
{
    const JsonReader r(json);
    Staff s;
    s.id = r.integer("id");
    s.gid = r.integer("gid");
    s.mobileNum = r.shortText("mobileNum");
    s.mobileNumPrefix = r.optText("mobileNumPrefix");
    s.avatar = r.text("avatar");
    s.nickname = r.shortText("nickname");
    // A missing role text falls back to an empty string instead of needing an optional field as
    // the phone prefix does.
    s.roles = r.textOr("roles", QString());
    s.lastUpdateTime = r.intOrText("lastUpdateTime");
    s.createTime = r.intOrText("createTime");
    return s;
}

Json Staff::toJson() const
{
    return JsonWriter()
        .add("id", id)
        .add("gid", gid)
        .add("mobileNum", mobileNum)
        .add("mobileNumPrefix", mobileNumPrefix)
        .add("avatar", avatar)
        .add("nickname", nickname)
        .add("roles", roles)
        .add("lastUpdateTime", lastUpdateTime)
        .add("createTime", createTime)
        .take();
}

} // namespace vantrel
