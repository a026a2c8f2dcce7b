#include "controller/schedule/schedule_rules.h"

namespace vantrel {

const ScheduleDay *ScheduleRules::daySetting(const DateModel &day, const QList<ScheduleDay> &daySettings)
{
    const qint64 key = day.midnightMs();
    for (const ScheduleDay &own : daySettings)
        if (own.time == key)
            return &own;
    return nullptr;
}

bool ScheduleRules::isOpen(const DateModel &day, const std::optional<ScheduleSetting> &setting,
                           const QList<ScheduleDay> &daySettings)
{
    if (!setting)
        return true;
    if (const ScheduleDay *own = daySetting(day, daySettings))
        return own->isOpen > 0;
    return setting->openDays.split(QLatin1Char(',')).contains(QString::number(day.weekday()));
}

bool ScheduleRules::isAble(const DateModel &day, const std::optional<ScheduleSetting> &setting,
                           const QList<ScheduleDay> &daySettings, qsizetype planCount)
{
    if (!setting)
        return true;
    if (const ScheduleDay *own = daySetting(day, daySettings))
        return planCount < own->planLimit;
    return planCount < setting->planLimit;
}

} // namespace vantrel
