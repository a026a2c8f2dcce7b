/*
 * Tracks the shown month as an index into a flat list of months, along with the selected and last
 * clicked days. Paging in either direction goes through one move method, which ignores months
 * outside the list and the month already shown. Views learn of changes by signal and read the new
 * state back from here.
 */
#include "calendar/calendar_controller.h"

#include "calendar/utils/date_util.h"
#include "utils/clock.h"

namespace vantrel {

CalendarController::CalendarController(const DateModel &selected, QObject *parent)
    : QObject(parent), _selected(selected)
{
    const QDate now = Clock::now().date();
    _configuration.nowYear = now.year();
    _configuration.nowMonth = now.month();
    _configuration.minSelectDate = DateModel::fromDate(QDate(1971, 1, 1));
    _configuration.maxSelectDate = DateModel::fromDate(QDate(2055, 12, 30));
    _configuration.monthList.reserve((_configuration.maxYear - _configuration.minYear + 1) * 12);
    for (int year = _configuration.minYear; year <= _configuration.maxYear; ++year)
        for (int month = 1; month <= 12; ++month)
            _configuration.monthList.append(DateModel::plain(year, month, 1));
    // A clock outside the listed years gives -1, which becomes entry 0, January 1971.
    _index = qMax(0, indexOf(now.year(), now.month()));
    _lastClick = DateModel::fromDate(now);
}

void CalendarController::setSelectDateModel(const DateModel &day)
{
    _selected = day;
}

int CalendarController::indexOf(int year, int month) const
{
    // With minYear 1971, March 2024 gives 53 * 12 + 3 - 1 = 638. The month is checked too, since
    // month 13 would otherwise pass as the next January.
    const int index = (year - _configuration.minYear) * 12 + month - 1;
    if (month < 1 || month > 12 || index < 0 || index >= _configuration.monthList.size())
        return -1;
    return index;
}

int CalendarController::totalHeight(int year, int month) const
{
    const int lines = DateUtil::getMonthViewLineCount(year, month);
    return _configuration.itemSize * lines + _configuration.verticalSpacing * (lines - 1);
}

void CalendarController::moveToCalendar(int year, int month)
{
    const int index = indexOf(year, month);
    if (index < 0 || index == _index)
        return;
    _index = index;
    emit monthChanged(year, month);
    // The selection itself stays. With 29 February 2024 selected, moving to February 2023 gives
    // day 28; moving to a month of another number gives day 15.
    _lastClick = DateModel::plain(year, month,
                                 _selected.month == month ? qMin(_selected.day, DateUtil::getMonthDaysCount(year, month)) : 15);
}

void CalendarController::moveToNextMonth()
{
    if (_index + 1 < _configuration.monthList.size())
        moveToCalendar(_configuration.monthList.at(_index + 1).year, _configuration.monthList.at(_index + 1).month);
}

void CalendarController::moveToPreviousMonth()
{
    if (_index > 0)
        moveToCalendar(_configuration.monthList.at(_index - 1).year, _configuration.monthList.at(_index - 1).month);
}

void CalendarController::tapDay(const DateModel &day)
{
    if (!day.isInRange)
        return;
    // Both days are stored before the signals, so a slot that reads them back sees the new day.
    _lastClick = day;
    _selected = day;
    emit daySelected(day);
    emit redraw();
}

} // namespace vantrel
