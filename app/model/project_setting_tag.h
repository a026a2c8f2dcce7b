#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A tag that customers may put on photos while picking, with the number of
// photos that are to carry it (none for a tag without a number).
class ProjectSettingTag
{
public:
    QString name;
    std::optional<qint64> count;

    // A new tag with the same name and count, except what is given.
    ProjectSettingTag copyWith(std::optional<QString> newName = std::nullopt,
                               std::optional<qint64> newCount = std::nullopt) const;

    static ProjectSettingTag fromJson(const Json &json);
    // {"name"} followed by "count" only when there is a count.
    Json toJson() const;
};

} // namespace vantrel
