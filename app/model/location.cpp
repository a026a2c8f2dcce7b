/*
 * Reads a required coordinate pair; a missing or null half throws instead of leaving 0.
 */
#include "model/location.h"

#include "model/json_reader.h"

namespace vantrel {

Location Location::fromJson(const Json &json)
{
    const JsonReader r(json);
    Location l;
    l.lat = r.realOrInteger("lat");
    l.lng = r.realOrInteger("lng");
    return l;
}

} // namespace vantrel
