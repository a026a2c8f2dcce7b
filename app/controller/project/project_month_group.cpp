/*
 * Formats an epoch time as its month key, using the system's time zone.
 */
#include "controller/project/project_month_group.h"

#include <QDateTime>

namespace vantrel {

QString ProjectMonthGroup::keyOf(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs).toString(QStringLiteral("MM-yyyy"));
}

} // namespace vantrel
