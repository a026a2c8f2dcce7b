#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// A project tag ("栏目") that files standard, fast and group projects.
class ProjectGroupTag
{
public:
    qint64 id = 0;
    QString title;
    qint64 groupProjectCount = 0;
    qint64 fastProjectCount = 0;
    qint64 projectCount = 0;
    qint64 orderNum = 0;
    // Shown on the tag's chip; filled by the list that shows it, not read.
    qint64 count = 0;

    static ProjectGroupTag fromJson(const Json &json);
};

} // namespace vantrel
