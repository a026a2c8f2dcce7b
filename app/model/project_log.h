#pragma once

#include "model/json.h"
#include "model/staff_simple.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One entry of a project's history.
class ProjectLog
{
public:
    qint64 id = 0;
    qint64 projectId = 0;
    QString title;
    QString detail;
    qint64 createTime = 0;
    std::optional<StaffSimple> staff; // who acted

    static ProjectLog fromJson(const Json &json);
};

} // namespace vantrel
