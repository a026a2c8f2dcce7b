#pragma once

#include "calendar/model/date_model.h"

#include <QList>
#include <QObject>
#include <QString>

namespace vantrel {

enum class CalendarSelectedMode { singleSelect, multiSelect, mutltiStartToEndSelect };

// The settings fixed when the host creates the calendar.
struct CalendarConfiguration
{
    CalendarSelectedMode selectMode = CalendarSelectedMode::singleSelect;
    int minYear = 1971;
    int maxYear = 2055;
    int minYearMonth = 1;
    int maxYearMonth = 12;
    int nowYear = 0;
    int nowMonth = 0;
    DateModel minSelectDate; // 1971-01-01, not itself selectable
    DateModel maxSelectDate; // 2055-12-30, not itself selectable
    int offset = 0;          // 0: Monday in the first column
    int itemSize = 130;
    int verticalSpacing = 0;
    // One entry per month from 1971-01 to 2055-12, day 1, no lunar date.
    QList<DateModel> monthList;
};

// What the host owns and drives: the month shown, the selected day, paging.
// Views watch it through its signals; a listener connected with a context
// dies with that context.
class CalendarController : public QObject
{
    Q_OBJECT
public:
    explicit CalendarController(const DateModel &selected, QObject *parent = nullptr);

    const CalendarConfiguration &calendarConfiguration() const { return _configuration; }
    const DateModel &selectDateModel() const { return _selected; }
    // The host's own selection; views show it on their next repaint.
    void setSelectDateModel(const DateModel &day);
    const DateModel &lastClickDateModel() const { return _lastClick; }

    int currentIndex() const { return _index; }
    int currentYear() const { return _configuration.monthList.at(_index).year; }
    int currentMonth() const { return _configuration.monthList.at(_index).month; }
    // The index of the month in the month list, or -1 outside it.
    int indexOf(int year, int month) const;
    // The height of the month area for the month: its rows of cells.
    int totalHeight(int year, int month) const;

    void moveToCalendar(int year, int month);
    void moveToNextMonth();
    void moveToPreviousMonth();
    // A tap on a day the host left to the calendar: an in-range day becomes
    // the selected one and is reported; any other does nothing.
    void tapDay(const DateModel &day);
    // The host's data changed: the views repaint their days.
    void update() { emit redraw(); }

signals:
    void monthChanged(int year, int month);
    void daySelected(const DateModel &day);
    void redraw();

private:
    CalendarConfiguration _configuration;
    DateModel _selected;
    DateModel _lastClick;
    int _index = 0;
};

} // namespace vantrel
