#pragma once

#include "model/json.h"
#include "model/project_base.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A group project: one shoot for many people, whose member projects share
// its picking and delivery settings.
class ProjectGroup : public ProjectBase
{
public:
    std::optional<QString> cover;
    qint64 projectCount = 0;
    qint64 nameCheckEnter = 0; // private picking: a person must enter the right name

    static ProjectGroup fromJson(const Json &json);
};

} // namespace vantrel
