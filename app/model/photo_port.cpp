/*
 * Reads a portfolio photo, taking `portId` itself and leaving the rest to the showcase base.
 */
#include "model/photo_port.h"

#include "model/json_reader.h"

namespace vantrel {

PhotoPort PhotoPort::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotoPort p;
    p.portId = r.integer("portId");
    p.readShowcasePhoto(r);
    return p;
}

} // namespace vantrel
