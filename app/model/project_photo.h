#pragma once

#include "model/exif_fields.h"
#include "model/photo.h"

#include <QtGlobal>

namespace vantrel {

// A photo of a project (draft, final or trailer) with the EXIF fields that
// the upload registered ("Model", "ExposureTime", "FNumber", ... as texts).
class ProjectPhoto : public Photo
{
public:
    qint64 projectId = 0;
    ExifFields exif;

protected:
    // The keys every project photo has, read in the order the backend writes
    // them (a reader looks for each key from where the last one was found):
    // "id" and "projectId" first, then "url" up to "shootingTime", and
    // "uploadTime" after the keys of the photo's own kind.
    void readOwner(const JsonReader &r);
    void readStoredImage(const JsonReader &r);
    void readUploadTime(const JsonReader &r);
};

} // namespace vantrel
