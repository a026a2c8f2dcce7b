#pragma once

#include "model/json.h"
#include "model/photo.h"

#include <QtGlobal>

#include <nlohmann/json.hpp>

namespace vantrel {

// A photo of a project (draft, final or trailer) with the EXIF fields that
// the upload registered ("Model", "ExposureTime", "FNumber", ... as texts).
class ProjectPhoto : public Photo
{
public:
    qint64 projectId = 0;
    Json exif = Json::object();

protected:
    void readProjectPhoto(const JsonReader &r);
};

} // namespace vantrel
