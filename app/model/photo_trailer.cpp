/*
 * Builds a trailer photo from JSON through the inherited project-photo readers and adds its
 * integer score.
 */
#include "model/photo_trailer.h"

#include "model/json_reader.h"

namespace vantrel {

PhotoTrailer PhotoTrailer::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotoTrailer p;
    p.readOwner(r);
    p.readStoredImage(r);
    p.score = r.integer("score");
    p.readUploadTime(r);
    return p;
}

} // namespace vantrel
