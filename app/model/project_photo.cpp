/*
 * Reads the fields common to project photos in separate steps, so that a derived kind can read its
 * own keys between the stored image and the upload time.
 */
#include "model/project_photo.h"

#include "model/json_reader.h"

namespace vantrel {

void ProjectPhoto::readOwner(const JsonReader &r)
{
    id = r.integer("id");
    projectId = r.integer("projectId");
}

void ProjectPhoto::readStoredImage(const JsonReader &r)
{
    readImage(r);
    exif = ExifFields(r.checkedObjectText("exif"));
    r.optIntOrText("shootingTime"); // checked, not kept
}

void ProjectPhoto::readUploadTime(const JsonReader &r)
{
    uploadTime = r.intOrText("uploadTime");
}

} // namespace vantrel
