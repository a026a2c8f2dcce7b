#pragma once

#include "model/json.h"
#include "model/project_photo.h"

#include <QtGlobal>

namespace vantrel {

// A trailer photo that previews a project.
class PhotoTrailer : public ProjectPhoto
{
public:
    qint64 score = 0; // star rating

    static PhotoTrailer fromJson(const Json &json);
};

} // namespace vantrel
