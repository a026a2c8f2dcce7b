/*
 * Reads an example showcase from JSON, where each key is required.
 */
#include "model/home_case.h"

#include "model/json_reader.h"

namespace vantrel {

HomeCase HomeCase::fromJson(const Json &json)
{
    const JsonReader r(json);
    HomeCase c;
    c.id = r.integer("id");
    c.title = r.shortText("title");
    c.cover = r.text("cover");
    c.code = r.text("code");
    // A missing or non-integer order number still fails the record.
    r.integer("orderNum"); // checked, not kept
    return c;
}

} // namespace vantrel
