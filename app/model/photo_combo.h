#pragma once

#include "model/json.h"
#include "model/showcase_photo.h"

#include <QtGlobal>

namespace vantrel {

// A sample photo of a package.
class PhotoCombo : public ShowcasePhoto
{
public:
    qint64 comboId = 0;

    static PhotoCombo fromJson(const Json &json);
};

} // namespace vantrel
