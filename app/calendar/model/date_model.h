#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace vantrel {

// One calendar day with its lunar date: [lunar year, lunar month 1 to 12,
// lunar day 1 to 30, leap flag 0 or 1]. Two days are equal, and hash alike,
// when their year, month and day are: the lunar list and the flags play no
// part, so a day serves as a map key.
class DateModel
{
public:
    int year = 2023;
    int month = 12;
    int day = 1;
    QList<int> lunarDate{0, 0, 0};
    bool isInRange = false; // the day may be selected
    bool isSelected = true;

    // From the local date, with its lunar date.
    static DateModel fromDate(const QDate &date);
    static DateModel fromDateTime(const QDateTime &time);
    // The day without its lunar date (cheap; for keys and comparisons).
    static DateModel plain(int year, int month, int day);
    // Today by the application's clock.
    static DateModel today();

    QDate date() const { return QDate(year, month, day); }
    // Local midnight of the day (the start of the day, also where a change
    // of clocks skips midnight).
    QDateTime getDateTime() const;
    // Epoch milliseconds of that midnight: the key of the day.
    qint64 midnightMs() const;
    // The key of the day's month: its first day's midnight.
    qint64 monthStartMs() const;
    // 0 Sunday, 1 Monday ... 6 Saturday.
    int weekday() const { return date().dayOfWeek() % 7; }
    bool isBefore(const DateModel &other) const { return date() < other.date(); }
    bool isCurrentDay() const;

    // The day cell's text: the solar term, else a Gregorian or weekday-rule
    // festival, else a traditional festival, else the lunar day's name.
    QString lunarString() const;
    QString solarTerm() const;
    QString gregorianFestival() const;
    QString traditionFestival() const;
    // "农历" + the lunar month's name ("正月" first) + the lunar day's name
    // ("初一" ... "三十").
    QString lunarDayText() const;
    // "DateModel{year: Y, month: M, day: D}"
    QString toString() const;

    friend bool operator==(const DateModel &a, const DateModel &b)
    {
        return a.year == b.year && a.month == b.month && a.day == b.day;
    }
};

size_t qHash(const DateModel &day, size_t seed = 0);

} // namespace vantrel
