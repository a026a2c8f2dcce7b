#pragma once

#include <QDate>
#include <QList>
#include <QtGlobal>

namespace vantrel {

// One calendar day with its lunar date: [lunar year, lunar month 1 to 12,
// lunar day 1 to 30, leap flag 0 or 1].
class DateModel
{
public:
    int year = 0;
    int month = 0;
    int day = 0;
    QList<int> lunar{0, 0, 0, 0};

    static DateModel fromDate(const QDate &date);
    static DateModel today();

    QDate date() const { return QDate(year, month, day); }
    // Epoch milliseconds of 00:00 local time of the day.
    qint64 midnightMs() const;
    // Of the month's first day.
    qint64 monthStartMs() const;
    // 0 Sunday, 1 Monday ... 6 Saturday.
    int weekday() const { return date().dayOfWeek() % 7; }

    friend bool operator==(const DateModel &, const DateModel &) = default;
};

} // namespace vantrel
