/*
 * Reads one place strictly: all four keys must be present, and a bad coordinate surfaces with
 * "location" in front.
 */
#include "model/lbs_location.h"

#include "model/json_reader.h"

namespace vantrel {

LbsLocation LbsLocation::fromJson(const Json &json)
{
    const JsonReader r(json);
    LbsLocation l;
    l.id = r.text("id");
    l.title = r.shortText("title");
    l.address = r.text("address");
    l.location = r.record<Location>("location");
    return l;
}

} // namespace vantrel
