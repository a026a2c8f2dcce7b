#pragma once

#include "model/json.h"
#include "model/showcase_photo.h"

#include <QtGlobal>

namespace vantrel {

// A photo of a portfolio.
class PhotoPort : public ShowcasePhoto
{
public:
    qint64 portId = 0;

    static PhotoPort fromJson(const Json &json);
};

} // namespace vantrel
