#include "model/photo.h"

#include "model/json_reader.h"

namespace vantrel {

void Photo::readPhoto(const JsonReader &r)
{
    id = r.integer("id");
    url = r.text("url");
    originalName = r.text("originalName");
    size = r.integer("size");
    uploadTime = r.intOrText("uploadTime");
}

} // namespace vantrel
