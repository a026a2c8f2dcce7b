/*
 * Reads an announcement; its two times must be valid although the result drops them.
 */
#include "model/notice.h"

#include "model/json_reader.h"

namespace vantrel {

Notice Notice::fromJson(const Json &json)
{
    const JsonReader r(json);
    Notice n;
    n.id = r.integer("id");
    n.title = r.shortText("title");
    n.content = r.text("content");
    // A missing key or null gives no value; any other non-text value throws.
    n.url = r.optText("url");
    n.status = r.integer("status");
    r.intOrText("pubTime");    // checked, not kept
    r.intOrText("createTime"); // checked, not kept
    return n;
}

} // namespace vantrel
