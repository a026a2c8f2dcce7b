#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One permission key that decides whether a staff member may see a menu
// entry or perform an action.
class Permission
{
public:
    qint64 id = 0;
    std::optional<QString> groupTitle;
    QString title;
    QString desc;
    QString code; // the permission key ("viewProjects", "manageDraft", ...)

    static Permission fromJson(const Json &json);
};

} // namespace vantrel
