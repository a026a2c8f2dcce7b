/*
 * Reads one visitor action from JSON and words it through a fixed table keyed by the target type.
 */
#include "model/user_footprint.h"

#include "model/json_reader.h"
#include "model/value_table.h"

namespace vantrel {

QString UserFootprint::targetDesc() const
{
    // No fallback is passed, so the default empty text covers unlisted codes: 2 gives "套系", 9
    // gives "". A new code needs a row here.
    return ValueTable::text(targetType, {{1, "小程序主页"},
                                         {2, "套系"},
                                         {3, "作品"},
                                         {4, "套系列表页"},
                                         {5, "作品列表页"},
                                         {6, "发起了预约"},
                                         {7, "取消了预约"},
                                         {8, "在线选片"}});
}

UserFootprint UserFootprint::fromJson(const Json &json)
{
    const JsonReader r(json);
    UserFootprint f;
    r.integer("photogId"); // checked, not kept
    // The acting user is read as a required record, the target and sharer as optional ones.
    f.user = r.record<User>("user");
    f.targetType = r.integer("targetType");
    f.target = r.optRecord<FootTarget>("target");
    f.source = r.integer("source");
    f.sourceUser = r.optRecord<User>("sourceUser");
    f.createTime = r.intOrText("createTime");
    return f;
}

} // namespace vantrel
