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
    void readProjectPhoto(const JsonReader &r);
};

} // namespace vantrel
