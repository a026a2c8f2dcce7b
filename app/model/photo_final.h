#pragma once

#include "model/json.h"
#include "model/project_photo.h"

#include <QString>

#include <optional>

namespace vantrel {

// A retouched (final) photo of a project.
class PhotoFinal : public ProjectPhoto
{
public:
    std::optional<QString> remark;

    static PhotoFinal fromJson(const Json &json);
};

} // namespace vantrel
