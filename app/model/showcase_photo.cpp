/*
 * Reads the base photo's fields first, then adds the position among its siblings.
 */
#include "model/showcase_photo.h"

#include "model/json_reader.h"

namespace vantrel {

void ShowcasePhoto::readShowcasePhoto(const JsonReader &r)
{
    readPhoto(r);
    r.checkedObjectText("exif"); // checked, not kept
    orderNum = r.integer("orderNum");
}

} // namespace vantrel
