#pragma once

#include "model/json.h"
#include "model/open_time.h"

#include <QList>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The booking setting of one calendar day, overriding the global one.
// A day with no slots holds none, never an empty list, so a day written and
// read back equals the day it was written from.
class ScheduleDay
{
public:
    std::optional<QList<OpenTime>> openTimes;
    qint64 photogId = 0;
    qint64 planLimit = 0;
    qint64 time = 0;     // the day: its local midnight, epoch ms
    qint64 openType = 0; // 1 whole day ("全天"), 2 custom slots ("自定义场次")
    qint64 isOpen = 0;

    static ScheduleDay fromJson(const Json &json);
    // "time" as its decimal text; "openTimes" null when there are no slots.
    Json toJson() const;

    friend bool operator==(const ScheduleDay &, const ScheduleDay &) = default;
};

size_t qHash(const ScheduleDay &day, size_t seed = 0);

} // namespace vantrel
