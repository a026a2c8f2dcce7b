/*
 * Works out whether a day is open or has room, edits booking time slots and builds the forms that
 * save them. It holds no state: callers pass in the settings, and the day lookup by midnight key
 * underlies both the open and the room decision. Slot times are epoch milliseconds on one fixed
 * date, so they compare as plain numbers. The same slot list is checked for overlaps, summed into
 * a limit and written out as JSON text.
 */
#include "controller/schedule/schedule_rules.h"

#include "model/json_writer.h"

#include <QDateTime>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

const ScheduleDay *ScheduleRules::daySetting(const DateModel &day, const QList<ScheduleDay> &daySettings)
{
    // The match is exact to the millisecond, so a stored time other than local midnight is not
    // found. The result points into the caller's list and is valid only while that list is
    // unchanged.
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
    // Whole items are compared, not substrings. An empty text splits into one empty item, which
    // equals no weekday number, so the day is closed.
    return setting->openDays.split(QLatin1Char(',')).contains(QString::number(day.weekday()));
}

bool ScheduleRules::isAble(const DateModel &day, const std::optional<ScheduleSetting> &setting,
                           const QList<ScheduleDay> &daySettings, qsizetype planCount)
{
    if (!setting)
        return true;
    // With a limit of 3, two plans leave room and three do not; a limit of 0 leaves none.
    if (const ScheduleDay *own = daySetting(day, daySettings))
        return planCount < own->planLimit;
    return planCount < setting->planLimit;
}

qint64 ScheduleRules::timeOfDay(int hour, int minute)
{
    // The fixed date makes slots comparable by time of day alone; values built on another date
    // would not compare properly with these.
    return QDateTime(QDate(1971, 1, 1), QTime(hour, minute)).toMSecsSinceEpoch();
}

QString ScheduleRules::toggleWeekday(const QString &openDays, int weekday)
{
    QStringList items = openDays.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString value = QString::number(weekday);
    if (items.contains(value))
        items.removeAll(value);
    else
        items << value;
    // Sorting is by text, which matches number order for single digits: tapping 3 in "1,3,5" gives
    // "1,5", tapping 0 gives "0,1,3,5".
    items.sort();
    return items.join(QLatin1Char(','));
}

bool ScheduleRules::overlaps(const OpenTime &a, const OpenTime &b)
{
    // Strict comparison lets slots touch: for 09:00 - 10:00 and 10:00 - 11:00 the second test is
    // 10:00 < 10:00, which fails.
    return a.startTime < b.endTime && b.startTime < a.endTime;
}

std::optional<OpenTime> ScheduleRules::firstOverlap(const QList<OpenTime> &times, const OpenTime &slot,
                                                    const std::optional<OpenTime> &skip)
{
    for (const OpenTime &other : times) {
        // Lets a slot being edited skip its own old entry. The match is by value, so an identical
        // duplicate is skipped too.
        if (skip && other.startTime == skip->startTime && other.endTime == skip->endTime)
            continue;
        if (overlaps(other, slot))
            return other;
    }
    return std::nullopt;
}

QString ScheduleRules::overlapText(const OpenTime &other)
{
    const auto hours = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm")); };
    return QStringLiteral("该时段与 ") + hours(other.startTime) + QStringLiteral(" - ") + hours(other.endTime)
           + QStringLiteral(" 重叠了");
}

OpenTime ScheduleRules::proposal(const std::optional<OpenTime> &last)
{
    OpenTime slot;
    slot.planLimit = 2;
    if (!last) {
        slot.startTime = timeOfDay(8, 0);
        slot.endTime = timeOfDay(9, 0);
        return slot;
    }
    const QTime end = QDateTime::fromMSecsSinceEpoch(last->endTime).time();
    slot.startTime = timeOfDay(end.hour(), end.minute());
    // The minute is dropped and the hour raised: a last slot ending at 09:20 proposes 09:20 -
    // 10:00. The modulo turns hour 24, which QTime does not accept, into 0.
    slot.endTime = timeOfDay((end.hour() + 1) % 24, 0);
    return slot;
}

QString ScheduleRules::slotError(qint64 start, qint64 end)
{
    if (end <= start)
        return QStringLiteral("结束时间需大于开始时间");
    // 1800000 ms are 30 minutes; a slot of exactly that length passes.
    if (end - start < 1800000)
        return QStringLiteral("时间段不能小于半小时");
    return {};
}

QString ScheduleRules::openTimesText(const QList<OpenTime> &times)
{
    Json list = Json::array();
    for (const OpenTime &slot : times)
        list.push_back(Json{{"startTime", slot.startTime}, {"endTime", slot.endTime}, {"planLimit", slot.planLimit}});
    return QString::fromStdString(list.dump());
}

namespace {

qint64 scheduleRulesLimit(qint64 openType, qint64 planLimit, const std::optional<QList<OpenTime>> &times)
{
    // For type 2 the slots decide: limits of 2 and 3 give 5, and an empty list gives 0. Only an
    // absent list falls back to the plain limit.
    if (openType != 2 || !times)
        return planLimit;
    qint64 sum = 0;
    for (const OpenTime &slot : *times)
        sum += slot.planLimit;
    return sum;
}

} // namespace

Json ScheduleRules::globalForm(const ScheduleSetting &setting)
{
    JsonWriter form;
    form.add("reservable", setting.reservable > 0 ? qint64(1) : qint64(0))
        .add("planLimit", scheduleRulesLimit(setting.openType, setting.planLimit, setting.openTimes))
        .add("openDays", setting.openDays)
        .add("openType", setting.openType)
        .addIfPresent("remindTime", setting.remindTime);
    // The slots go in as one JSON text, not as a nested array. An empty list is still sent as
    // "[]", while an absent one leaves the field out.
    if (setting.openTimes)
        form.add("openTimes", openTimesText(*setting.openTimes));
    return form.take();
}

Json ScheduleRules::dayForm(const ScheduleDay &day)
{
    JsonWriter form;
    form.add("planLimit", scheduleRulesLimit(day.openType, day.planLimit, day.openTimes))
        .add("isOpen", day.isOpen > 0 ? qint64(1) : qint64(0))
        .add("time", day.time)
        .add("openType", day.openType);
    if (day.openTimes)
        form.add("openTimes", openTimesText(*day.openTimes));
    return form.take();
}

bool ScheduleRules::sameDay(const ScheduleDay &a, const ScheduleDay &b)
{
    // The limit is compared as stored, not as the slot sum that dayForm sends.
    return a.photogId == b.photogId && a.planLimit == b.planLimit && a.time == b.time && a.openType == b.openType
           && a.isOpen == b.isOpen && a.openTimes.value_or(QList<OpenTime>{}) == b.openTimes.value_or(QList<OpenTime>{});
}

ScheduleDay ScheduleRules::dayFromGlobal(const ScheduleSetting &setting, qint64 midnight, int weekday)
{
    ScheduleDay day;
    day.photogId = setting.photogId;
    day.planLimit = setting.planLimit;
    day.openType = setting.openType;
    day.openTimes = setting.openTimes;
    day.time = midnight;
    // Same weekday test as in isOpen, so the new day starts out open or closed just as the global
    // setting had it.
    day.isOpen = setting.openDays.split(QLatin1Char(',')).contains(QString::number(weekday)) ? 1 : 0;
    return day;
}

} // namespace vantrel
