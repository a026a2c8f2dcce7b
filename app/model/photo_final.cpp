/*
 * Builds a retouched photo from JSON through the inherited owner, image and upload-time readers,
 * with an optional remark.
 */
#include "model/photo_final.h"

#include "model/json_reader.h"

namespace vantrel {

PhotoFinal PhotoFinal::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotoFinal p;
    p.readOwner(r);
    p.readStoredImage(r);
    p.remark = r.optText("remark");
    p.readUploadTime(r);
    return p;
}

} // namespace vantrel
