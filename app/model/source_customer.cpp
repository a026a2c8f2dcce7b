/*
 * Builds a visitor record from JSON and renders one as text. Both functions go through the same
 * nine fields in the same order, so a new field needs a line in each.
 */
#include "model/source_customer.h"

#include "model/json_reader.h"
#include "model/record_text.h"

namespace vantrel {

SourceCustomer SourceCustomer::fromJson(const Json &json)
{
    const JsonReader r(json);
    SourceCustomer s;
    s.id = r.optInteger("id");
    s.nickname = r.shortText("nickname");
    s.avatar = r.optText("avatar");
    s.mobileNum = r.optShortText("mobileNum");
    s.lastActionTime = r.intOrText("lastActionTime");
    s.targetType = r.integer("targetType");
    // The target and the sharing user are nested records that may be absent, so callers must test
    // them before use.
    s.target = r.optRecord<FootTarget>("target");
    s.source = r.integer("source");
    s.sourceUser = r.optRecord<User>("sourceUser");
    return s;
}

QString SourceCustomer::toString() const
{
    return RecordText("SourceCustomer")
        .add("id", id)
        .add("nickname", nickname)
        .add("avatar", avatar)
        .add("mobileNum", mobileNum)
        .add("lastActionTime", lastActionTime)
        .add("targetType", targetType)
        .add("target", target)
        .add("source", source)
        .add("sourceUser", sourceUser)
        .text();
}

} // namespace vantrel
