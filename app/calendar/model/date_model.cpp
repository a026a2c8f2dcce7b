/*
 * Builds calendar days from dates and times and derives their local midnights, festivals and lunar
 * texts. Days made from a date carry a lunar date computed at once, while plain ones keep zeros.
 * Some texts are computed afresh from the solar date and so work on either kind; the traditional
 * festival and the lunar day text read the stored lunar date.
 */
#include "calendar/model/date_model.h"

#include "calendar/utils/lunar_util.h"
#include "utils/clock.h"

#include <QDateTime>
#include <QHashFunctions>

namespace vantrel {

DateModel DateModel::plain(int year, int month, int day)
{
    DateModel model;
    model.year = year;
    model.month = month;
    model.day = day;
    return model;
}

DateModel DateModel::fromDate(const QDate &date)
{
    DateModel model = plain(date.year(), date.month(), date.day());
    model.lunarDate = LunarUtil::solarToLunar(model.year, model.month, model.day);
    return model;
}

DateModel DateModel::fromDateTime(const QDateTime &time)
{
    // The conversion comes before the date is taken: 23:30 UTC on 1 May is already 2 May at UTC+8.
    return fromDate(time.toLocalTime().date());
}

DateModel DateModel::today()
{
    return fromDate(Clock::now().date());
}

QDateTime DateModel::getDateTime() const
{
    return date().startOfDay();
}

qint64 DateModel::midnightMs() const
{
    // The value depends on the local time zone, so the same day has another key after the zone
    // changes.
    return getDateTime().toMSecsSinceEpoch();
}

qint64 DateModel::monthStartMs() const
{
    return QDate(year, month, 1).startOfDay().toMSecsSinceEpoch();
}

bool DateModel::isCurrentDay() const
{
    return date() == Clock::now().date();
}

QString DateModel::lunarString() const
{
    return LunarUtil::lunarString(year, month, day);
}

QString DateModel::solarTerm() const
{
    return LunarUtil::getSolarTerm(year, month, day);
}

QString DateModel::gregorianFestival() const
{
    const QString festival = LunarUtil::gregorianFestival(month, day);
    return festival.isEmpty() ? LunarUtil::getSpecialFestival(year, month, day) : festival;
}

QString DateModel::traditionFestival() const
{
    return LunarUtil::getTraditionFestival(lunarDate.value(0), lunarDate.value(1), lunarDate.value(2));
}

QString DateModel::lunarDayText() const
{
    const int lunarMonth = lunarDate.value(1);
    const int lunarDay = lunarDate.value(2);
    // The shared name list starts with the festival "春节", hence the separate name for month 1. On
    // a plain day both lookups use index -1, for which value() returns an empty string, leaving
    // just the prefix.
    const QString monthName = lunarMonth == 1 ? QStringLiteral("正月") : LunarUtil::LUNAR_MONTH_NAMES.value(lunarMonth - 1);
    return QStringLiteral("农历") + monthName + LunarUtil::LUNAR_DAY_NAMES.value(lunarDay - 1);
}

QString DateModel::toString() const
{
    return QStringLiteral("DateModel{year: %1, month: %2, day: %3}").arg(year).arg(month).arg(day);
}

size_t qHash(const DateModel &day, size_t seed)
{
    // These must be the same fields that operator== compares, or equal days could miss each other
    // in a hash.
    return qHashMulti(seed, day.year, day.month, day.day);
}

} // namespace vantrel
