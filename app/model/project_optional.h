#pragma once

#include "model/json.h"
#include "model/staff_simple.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One member project in the export data of a group project.
class ProjectOptional
{
public:
    qint64 id = 0;
    QString title;
    std::optional<qint64> draftPhotoCount;
    std::optional<qint64> finalPhotoCount;
    std::optional<qint64> status;
    std::optional<StaffSimple> staff;

    // The status text of the group exports; "" for no or another status.
    QString statusDesc() const;

    static ProjectOptional fromJson(const Json &json);
};

} // namespace vantrel
