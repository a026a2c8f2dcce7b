#pragma once

#include "calendar/model/date_model.h"

#include <QList>

namespace vantrel {

// Date arithmetic of the month calendar; weeks start on Monday.
class DateUtil
{
public:
    static int getMonthDaysCount(int year, int month);
    // offset + the weekday of the month's first day, Monday 1 ... Sunday 7.
    static int getIndexOfFirstDayInMonth(const QDate &date, int offset = 0);
    // The week rows the month needs: 4, 5 or 6.
    static int getMonthViewLineCount(int year, int month);
    // The month's grid of 42 days (six rows of seven) with their lunar
    // dates; a day is in range strictly between the two bounds. Pure: runs
    // in a worker (it calls nothing of LunarUtil but solarToLunar).
    static QList<DateModel> initCalendarForMonthView(int year, int month, const DateModel &minSelectDate,
                                                     const DateModel &maxSelectDate, int offset = 0);
    static bool isCurrentDay(int year, int month, int day);
};

} // namespace vantrel
