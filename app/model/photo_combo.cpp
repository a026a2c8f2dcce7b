/*
 * Reads a package's sample photo, passing its reader on to the base class for the inherited
 * fields.
 */
#include "model/photo_combo.h"

#include "model/json_reader.h"

namespace vantrel {

PhotoCombo PhotoCombo::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotoCombo p;
    p.comboId = r.integer("comboId");
    p.readShowcasePhoto(r);
    return p;
}

} // namespace vantrel
