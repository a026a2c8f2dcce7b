#pragma once

#include "model/project.h"

#include <QList>
#include <QString>

namespace vantrel {

// The projects of one month in a list of projects grouped by month, in the
// order the list holds them.
struct ProjectMonthGroup
{
    // "MM-yyyy" of the local month, e.g. "03-2025".
    QString key;
    QList<Project> projects;

    // The key of the local month that holds this time (epoch milliseconds).
    static QString keyOf(qint64 epochMs);
};

} // namespace vantrel
