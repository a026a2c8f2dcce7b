#pragma once

#include "calendar/model/date_model.h"
#include "model/schedule_day.h"
#include "model/schedule_setting.h"

#include <QList>

#include <optional>

namespace vantrel {

// The booking rules of a day, shared by the schedule and the dashboard: a
// day's own setting (matched by its key, the local midnight) decides before
// the global one; without a global setting every day is open and able.
class ScheduleRules
{
public:
    static const ScheduleDay *daySetting(const DateModel &day, const QList<ScheduleDay> &daySettings);
    static bool isOpen(const DateModel &day, const std::optional<ScheduleSetting> &setting,
                       const QList<ScheduleDay> &daySettings);
    // Whether the day can take one more plan besides `planCount`; it does
    // not look at whether the day is open.
    static bool isAble(const DateModel &day, const std::optional<ScheduleSetting> &setting,
                       const QList<ScheduleDay> &daySettings, qsizetype planCount);
};

} // namespace vantrel
