#pragma once

#include "calendar/model/date_model.h"
#include "model/schedule_day.h"
#include "model/json.h"
#include "model/schedule_setting.h"

#include <QList>
#include <QString>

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

    // The settings' editing rules.
    // 1971-01-01 at the hour and minute, local time, in epoch ms.
    static qint64 timeOfDay(int hour, int minute);
    // Taps a weekday (Sunday 0) in a text of weekdays joined by ",": removes
    // it, or adds it and sorts; empty items are dropped.
    static QString toggleWeekday(const QString &openDays, int weekday);
    // Each starts before the other ends; touching slots do not overlap.
    static bool overlaps(const OpenTime &a, const OpenTime &b);
    // The first slot of the list the new one overlaps, slots equal in start
    // and end to `skip` left out.
    static std::optional<OpenTime> firstOverlap(const QList<OpenTime> &times, const OpenTime &slot,
                                                const std::optional<OpenTime> &skip = std::nullopt);
    // "该时段与 09:00 - 10:00 重叠了".
    static QString overlapText(const OpenTime &other);
    // A new slot's proposal: after the last one up to the next whole hour of
    // the same day (23:30 gives 23:30 - 00:00), else 08:00 - 09:00; limit 2.
    static OpenTime proposal(const std::optional<OpenTime> &last);
    // "结束时间需大于开始时间", "时间段不能小于半小时", or "" for a good slot.
    static QString slotError(qint64 start, qint64 end);
    // The saves' forms: "openTimes" whenever the list exists, the slots'
    // limits summed for type 2, "remindTime" when set.
    static QString openTimesText(const QList<OpenTime> &times);
    static Json globalForm(const ScheduleSetting &setting);
    static Json dayForm(const ScheduleDay &day);
    // Equal days, an absent slot list counting as an empty one.
    static bool sameDay(const ScheduleDay &a, const ScheduleDay &b);
    // The day made from the global setting for a day without its own.
    static ScheduleDay dayFromGlobal(const ScheduleSetting &setting, qint64 midnight, int weekday);
};

} // namespace vantrel
