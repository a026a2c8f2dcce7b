#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A picked draft photo with its tags.
class PhotoDraftHasTags
{
public:
    qint64 id = 0;
    qint64 projectId = 0;
    std::optional<QString> tags; // names joined by ","

    static PhotoDraftHasTags fromJson(const Json &json);
};

} // namespace vantrel
