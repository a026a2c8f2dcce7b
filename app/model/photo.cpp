/*
 * Fills the fields that photo records share, for derived classes to call from their own readers.
 */
#include "model/photo.h"

#include "model/json_reader.h"

namespace vantrel {

void Photo::readPhoto(const JsonReader &r)
{
    id = r.integer("id");
    readImage(r);
    // Both 1700 and "1700" give 1700.
    uploadTime = r.intOrText("uploadTime");
}

void Photo::readImage(const JsonReader &r)
{
    url = r.text("url");
    originalName = r.text("originalName");
    size = r.nonNegative("size");
}

} // namespace vantrel
