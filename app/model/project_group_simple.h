#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// A group project's id and name as nested in a member project.
class ProjectGroupSimple
{
public:
    qint64 id = 0;
    QString title;

    static ProjectGroupSimple fromJson(const Json &json);
};

} // namespace vantrel
