#include "model/status_count.h"

#include "model/json_reader.h"

namespace vantrel {

StatusCount StatusCount::fromJson(const Json &json)
{
    const JsonReader r(json);
    StatusCount c;
    c.status = r.intOrText("status");
    c.total = r.count("total");
    c.statusDesc = r.optText("statusDesc");
    return c;
}

} // namespace vantrel
