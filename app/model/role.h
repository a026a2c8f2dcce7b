#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A named set of permissions that staff members hold ("角色").
class Role
{
public:
    qint64 id = 0;
    QString title;
    std::optional<QString> desc;
    qint64 staffCount = 0;

    static Role fromJson(const Json &json);
};

} // namespace vantrel
