#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace vantrel {

// The Chinese lunisolar calendar of the month calendar: converts a Gregorian
// date to its lunar date, names lunar days and months, and finds the festivals
// and the solar term of a day.
//
// A lunar date is a list of four integers: lunar year, lunar month (1 to 12),
// lunar day (1 to 30) and the leap flag (1 in the year's leap month, else 0).
// The tables cover Gregorian dates from 1888-02-12 to the end of lunar year
// 2111 (2112-01-28); outside them, and for dates that do not exist, the
// conversion answers [0, 0, 0, 0] and the text lookups answer "".
//
// solarToLunar and solarToInt only read constant tables and may run on any
// thread. Everything else fills process-wide caches and belongs to the UI
// thread.
class LunarUtil
{
public:
    LunarUtil() = delete;

    // Entry 0 is the base year 1887; entry i is the first day of lunar year
    // 1887 + i, packed as year * 512 + month * 32 + day.
    static const std::array<int, 225> SOLAR;
    // Entry 0 is 1887; entry i, for lunar year 1887 + i: bits 13 to 16 the
    // month after which the leap month comes (0 = none), bits 12 down to 0
    // the month lengths in calendar order (1 = 30 days, 0 = 29 days).
    static const std::array<int, 225> LUNAR_MONTH_DAYS;
    // Lunar years 1900 to 2099: bits 20 to 23 the leap month, bits 19 down
    // to 7 the month lengths, bits 5 and 6 and bits 0 to 4 the Gregorian
    // month and day of the lunar new year.
    static const std::array<int, 200> LUNAR_INFO;

    static const QStringList LUNAR_DAY_NAMES;        // lunar days 1 to 30
    static const QStringList LUNAR_MONTH_NAMES;      // lunar months 1 to 12, the first "春节"
    static const QStringList SOLAR_CALENDAR;         // "MMDD" followed by the festival
    static const QStringList TRADITION_FESTIVAL_STR; // "除夕", then lunar "MMDD" + name
    static const QStringList SPECIAL_FESTIVAL_STR;   // festivals fixed by a weekday rule

    // The lunar date of a Gregorian date.
    static QList<int> solarToLunar(int year, int month, int day);
    // A day number; the difference of two is the number of days between them.
    static qint64 solarToInt(int year, int month, int day);

    // The name of a lunar day: the month's name on day 1, else the day's.
    static QString numToChinese(int month, int day, int leap);
    // The name of a lunar month, with "闰" in front in a leap month.
    static QString numToChineseMonth(int month, int leap);

    // a and b as two digits each, joined: getString(5, 8) is "0508".
    static QString getString(int a, int b);
    // The year in decimal followed by getString(month, day): "20240210".
    static QString dateToString(int year, int month, int day);

    static QString gregorianFestival(int month, int day);
    // "yyyyMMdd母亲节", "yyyyMMdd父亲节" and "yyyyMMdd感恩节" of the year.
    static QStringList getSpecialFestivals(int year);
    static QString getSpecialFestival(int year, int month, int day);
    // The length (29 or 30) of the twelfth month of a lunar year; 0 for a
    // year outside the tables.
    static int daysInLunarMonth(int lunarYear);
    static QString getTraditionFestival(int lunarYear, int lunarMonth, int lunarDay);
    static QString getSolarTerm(int year, int month, int day);

    // The short text of a day cell: the solar term, else the Gregorian or
    // weekday-rule festival, else the traditional festival, else the lunar
    // day's name.
    static QString lunarString(int year, int month, int day);

private:
    static QHash<int, QStringList> &_specialFestivalCache();
    static QHash<int, QStringList> &_solarTermCache();
};

} // namespace vantrel
