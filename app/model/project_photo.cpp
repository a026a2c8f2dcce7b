#include "model/project_photo.h"

#include "model/json_reader.h"

namespace vantrel {

void ProjectPhoto::readProjectPhoto(const JsonReader &r)
{
    readPhoto(r);
    projectId = r.integer("projectId");
    exif = ExifFields(r.checkedObjectText("exif"));
    r.optIntOrText("shootingTime"); // checked, not kept
}

} // namespace vantrel
