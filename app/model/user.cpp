/*
 * Converts a customer's account from and to JSON under the same five keys; gender and phone number
 * stay optional in both directions, so "not given" remains distinct from 0 or an empty text.
 */
#include "model/user.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace vantrel {

User User::fromJson(const Json &json)
{
    const JsonReader r(json);
    User u;
    u.id = r.integer("id");
    u.avatar = r.text("avatar");
    u.nickname = r.shortText("nickname");
    u.gender = r.optInteger("gender");
    u.mobileNum = r.optShortText("mobileNum");
    return u;
}

Json User::toJson() const
{
    return JsonWriter()
        .add("id", id)
        .add("avatar", avatar)
        .add("nickname", nickname)
        .add("gender", gender)
        .add("mobileNum", mobileNum)
        .take();
}

} // namespace vantrel
