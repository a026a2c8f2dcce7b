/*
 * Works out month lengths, row counts and the 42-day grid of a month. The grid starts with the
 * tail of the previous month, runs through the month and fills up with the days that follow. It
 * reads no clock and no shared cache, which lets it run in a worker.
 */
#include "calendar/utils/date_util.h"

#include "calendar/utils/lunar_util.h"
#include "utils/clock.h"

namespace vantrel {

int DateUtil::getMonthDaysCount(int year, int month)
{
    switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default: return 31;
    }
}

int DateUtil::getIndexOfFirstDayInMonth(const QDate &date, int offset)
{
    return offset + QDate(date.year(), date.month(), 1).dayOfWeek();
}

int DateUtil::getMonthViewLineCount(int year, int month)
{
    const int cells = getMonthDaysCount(year, month) + QDate(year, month, 1).dayOfWeek() - 1;
    // Adding 6 rounds up to whole weeks. A 28-day February starting on Monday needs 34 / 7 = 4
    // rows; 31 days starting on Saturday fill 36 cells and need 6.
    return (cells + 6) / 7;
}

QList<DateModel> DateUtil::initCalendarForMonthView(int year, int month, const DateModel &minSelectDate,
                                                    const DateModel &maxSelectDate, int offset)
{
    const QDate first(year, month, 1);
    const int index = getIndexOfFirstDayInMonth(first, offset);
    const int count = getMonthDaysCount(year, month);
    // This is 0 for an index of 1 to 7. An offset that raises the index to 9 gives 7, dropping a
    // whole leading week that would lie before the month.
    const int skipped = (index + 6) / 7 * 7 - 7;
    const QDate low = minSelectDate.date();
    const QDate high = maxSelectDate.date();
    QList<DateModel> out;
    out.reserve(42);
    for (int i = 0; out.size() < 42; ++i) {
        QDate day;
        if (i < index - 1) {
            if (i < skipped)
                continue;
            // May 2024 starts on a Wednesday, so index is 3 and i = 0 gives 1 May minus 2 days,
            // Monday 29 April.
            day = first.addDays(-(index - 1 - i));
        } else if (i < count + index - 1) {
            day = first.addDays(i - index + 1);
        } else {
            // In the same month i = 33 is the first cell past the end: 30 + 1 days after 1 May is
            // 1 June.
            day = first.addDays(count - 1 + (i - index - count + 2));
        }
        DateModel model = DateModel::plain(day.year(), day.month(), day.day());
        model.lunarDate = LunarUtil::solarToLunar(model.year, model.month, model.day);
        model.isInRange = day > low && day < high;
        out.append(model);
    }
    return out;
}

bool DateUtil::isCurrentDay(int year, int month, int day)
{
    return Clock::now().date() == QDate(year, month, day);
}

} // namespace vantrel
