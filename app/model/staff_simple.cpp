/*
 * Converts the nested form of a team member from and to JSON, using four of the keys that Staff
 * uses. A key renamed in one function must be renamed in the other.
 */
#include "model/staff_simple.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace vantrel {

StaffSimple StaffSimple::fromJson(const Json &json)
{
    const JsonReader r(json);
    StaffSimple s;
    s.id = r.integer("id");
    s.mobileNum = r.shortText("mobileNum");
    s.avatar = r.text("avatar");
    s.nickname = r.shortText("nickname");
    return s;
}

Json StaffSimple::toJson() const
{
    return JsonWriter()
        .add("id", id)
        .add("mobileNum", mobileNum)
        .add("avatar", avatar)
        .add("nickname", nickname)
        .take();
}

} // namespace vantrel
