/*
 * Reads one status figure; the total goes through the stricter count reader, the status does not.
 */
#include "model/status_count.h"

#include "model/json_reader.h"

namespace vantrel {

StatusCount StatusCount::fromJson(const Json &json)
{
    const JsonReader r(json);
    StatusCount c;
    c.status = r.intOrText("status");
    c.total = r.countOrText("total");
    c.statusDesc = r.optShortText("statusDesc");
    return c;
}

} // namespace vantrel
