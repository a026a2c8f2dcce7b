/*
 * Checks the month calendar from date arithmetic up to the controller, against fixed expected
 * dates, texts and epoch values. DateUtil turns a month and two bounds into DateModel cells; the
 * controller supplies those bounds through its configuration, takes cells back in tapDay and
 * reports paging and selection by signals, which QSignalSpy counts. CacheData delivers the same
 * kind of grid later, by signal, so its test has to run the event loop before reading. Each
 * controller test builds its own controller, while the cache is one instance shared by whatever
 * runs in the process.
 */
#include "calendar/cache_data.h"
#include "calendar/calendar_controller.h"
#include "calendar/model/date_model.h"
#include "calendar/utils/date_util.h"
#include "utils/clock.h"

#include <QDateTime>
#include <QSet>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

QString scheduleCalIso(const DateModel &day)
{
    return day.date().toString(Qt::ISODate);
}

TEST(ScheduleCalendarGrid, LinesAndGridsOfAMonth)
{
    struct Case
    {
        int year, month, lines;
        const char *first, *ofMonth1, *last;
        int firstIndex;
    };
    // Weeks start on Monday and the grid has 42 cells whatever the month needs. December 2023
    // starts on a Friday, so four November days come first and the 1st sits at index 4; 4 + 31 =
    // 35 cells make 5 lines, and the sixth week runs on to 2024-01-07. September 2024 needs 6 + 30
    // = 36 cells, hence 6 lines; February 2021 starts on a Monday and fills exactly 4.
    const QList<Case> cases = {
        {2023, 12, 5, "2023-11-27", "2023-12-01", "2024-01-07", 4},
        {2024, 9, 6, "2024-08-26", "2024-09-01", "2024-10-06", 6},
        {2021, 2, 4, "2021-02-01", "2021-02-01", "2021-03-14", 0},
    };
    const DateModel low = DateModel::fromDate(QDate(1971, 1, 1));
    const DateModel high = DateModel::fromDate(QDate(2055, 12, 30));
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.year).arg(c.month).toStdString());
        EXPECT_EQ(DateUtil::getMonthViewLineCount(c.year, c.month), c.lines);
        const QList<DateModel> grid = DateUtil::initCalendarForMonthView(c.year, c.month, low, high);
        // Fatal, because the at() and last() calls below need a full grid.
        ASSERT_EQ(grid.size(), 42);
        EXPECT_EQ(scheduleCalIso(grid.first()), QString::fromLatin1(c.first));
        EXPECT_EQ(scheduleCalIso(grid.at(c.firstIndex)), QString::fromLatin1(c.ofMonth1));
        EXPECT_EQ(scheduleCalIso(grid.last()), QString::fromLatin1(c.last));
        for (int i = 1; i < grid.size(); ++i)
            ASSERT_EQ(grid.at(i - 1).date().addDays(1), grid.at(i).date()) << i;
        // The lunar dates come with the grid.
        EXPECT_EQ(grid.at(c.firstIndex).lunarDate, DateModel::fromDate(QDate(c.year, c.month, 1)).lunarDate);
    }
    // 1900 is divisible by 100 but not by 400 and so has no 29 February; 2000 is divisible by 400
    // and has one.
    EXPECT_EQ(DateUtil::getMonthDaysCount(1900, 2), 28);
    EXPECT_EQ(DateUtil::getMonthDaysCount(2000, 2), 29);
    EXPECT_EQ(DateUtil::getMonthDaysCount(2024, 2), 29);
}

TEST(ScheduleCalendarGrid, TheBoundsAreNotSelectable)
{
    CalendarController controller(DateModel::today());
    const CalendarConfiguration &config = controller.calendarConfiguration();
    // Looks the date up in its own month's grid. A date that isn't found adds a failure of its
    // own, since the false returned would satisfy the EXPECT_FALSE checks.
    const auto inRange = [&config](const QDate &date) {
        for (const DateModel &day :
             DateUtil::initCalendarForMonthView(date.year(), date.month(), config.minSelectDate, config.maxSelectDate))
            if (day.date() == date)
                return day.isInRange;
        ADD_FAILURE() << date.toString(Qt::ISODate).toStdString();
        return false;
    };
    EXPECT_FALSE(inRange(QDate(1971, 1, 1)));
    EXPECT_TRUE(inRange(QDate(1971, 1, 2)));
    EXPECT_TRUE(inRange(QDate(2055, 12, 29)));
    EXPECT_FALSE(inRange(QDate(2055, 12, 30)));
    // The years 1971 to 2055 inclusive: 85 * 12 = 1020 months.
    EXPECT_EQ(config.monthList.size(), 1020);
}

TEST(ScheduleCalendarModel, EqualityAndHashTakeTheDateOnly)
{
    DateModel loaded = DateModel::fromDate(QDate(2024, 2, 10));
    DateModel bare;
    bare.year = 2024;
    bare.month = 2;
    bare.day = 10;
    bare.isInRange = true;
    bare.isSelected = false;
    // No lunar date was put into bare, yet it must equal loaded. Equal values need equal hashes
    // too, or the QSet lookup below would miss.
    EXPECT_EQ(loaded, bare);
    EXPECT_EQ(qHash(loaded), qHash(bare));
    QSet<DateModel> set{loaded};
    EXPECT_TRUE(set.contains(bare));
    EXPECT_NE(loaded, DateModel::plain(2024, 2, 11));
    EXPECT_EQ(bare.toString(), QStringLiteral("DateModel{year: 2024, month: 2, day: 10}"));
}

TEST(ScheduleCalendarModel, DayKeysAreLocalMidnights)
{
    // The tests run in Asia/Shanghai, where 1986-05-04 had 23 hours.
    ASSERT_EQ(QDateTime::currentDateTime().timeZone().id(), QByteArray("Asia/Shanghai"));
    const qint64 hour = 3600 * 1000;
    const DateModel clocksChanged = DateModel::fromDate(QDate(1986, 5, 4));
    // Adding 24 hours to this midnight would overshoot the next one, so a key has to come from the
    // local calendar day.
    EXPECT_EQ(DateModel::fromDate(QDate(1986, 5, 5)).midnightMs() - clocksChanged.midnightMs(), 23 * hour);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(clocksChanged.midnightMs()).time(), QTime(0, 0));
    struct Case
    {
        QDate date;
        qint64 key; // epoch ms
    };
    // Shanghai is 8 hours ahead of UTC on these days, so 2024-02-29 has the key of 2024-02-28
    // 16:00 UTC: 1709164800000 - 28800000 = 1709136000000.
    const QList<Case> cases = {
        {QDate(2024, 2, 29), 1709136000000},
        {QDate(2024, 3, 1), 1709222400000},
        {QDate(2023, 12, 31), 1703952000000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateModel::fromDate(c.date).midnightMs(), c.key) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(DateModel::fromDate(QDate(2024, 2, 29)).monthStartMs(), 1706716800000);
}

TEST(ScheduleCalendarModel, LunarTextsOfCellAndPanel)
{
    struct Case
    {
        QDate date;
        const char *cell;
        const char *panel;
    };
    // The cell puts a festival, a solar term or the name of a starting lunar month before the day,
    // whereas the panel keeps to lunar month and day. 2023-03-22 opens the leap second month: the
    // cell marks it with 闰, the panel doesn't.
    const QList<Case> cases = {
        {QDate(2024, 2, 10), "春节", "农历正月初一"},
        {QDate(2024, 2, 9), "除夕", "农历腊月三十"},
        {QDate(2024, 2, 4), "立春", "农历腊月廿五"},
        {QDate(2023, 3, 22), "闰二月", "农历二月初一"},
        {QDate(2024, 5, 12), "母亲节", "农历四月初五"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const DateModel day = DateModel::fromDate(c.date);
        EXPECT_EQ(day.lunarString(), QString::fromUtf8(c.cell));
        EXPECT_EQ(day.lunarDayText(), QString::fromUtf8(c.panel));
    }
}

TEST(ScheduleCalendarController, PagingStopsAtTheEnds)
{
    // Pinned before the controller is built, since today() picks the page it opens on.
    Clock::Pin pin(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
    CalendarController controller(DateModel::today());
    // Pages count from January 1971 as 0: (2024 - 1971) * 12 + 5 = 641 for June.
    EXPECT_EQ(controller.currentIndex(), 641);
    QSignalSpy months(&controller, &CalendarController::monthChanged);
    controller.moveToNextMonth();
    ASSERT_EQ(months.size(), 1);
    EXPECT_EQ(months.at(0).at(0).toInt(), 2024);
    EXPECT_EQ(months.at(0).at(1).toInt(), 7);
    controller.moveToCalendar(2024, 7); // the page shown: no change
    // Months beyond either end are ignored, not clamped to the nearest page: a clamp would emit
    // monthChanged.
    controller.moveToCalendar(2056, 1);
    controller.moveToCalendar(1970, 12);
    EXPECT_EQ(months.size(), 1);
    controller.moveToCalendar(2055, 12);
    controller.moveToNextMonth();
    EXPECT_EQ(controller.currentYear(), 2055);
    controller.moveToCalendar(1971, 1);
    controller.moveToPreviousMonth();
    EXPECT_EQ(controller.currentYear(), 1971);
    EXPECT_EQ(controller.currentMonth(), 1);
    // One signal each for July 2024, December 2055 and January 1971; the steps past the ends add
    // none.
    EXPECT_EQ(months.size(), 3);
    // The height follows the line count at 130 a line: 5 lines give 650, 6 give 780.
    EXPECT_EQ(controller.totalHeight(2023, 12), 650);
    EXPECT_EQ(controller.totalHeight(2024, 9), 780);
}

TEST(ScheduleCalendarController, TapsSelectInRangeDaysOnly)
{
    CalendarController controller(DateModel::today());
    QSignalSpy selected(&controller, &CalendarController::daySelected);
    const CalendarConfiguration &config = controller.calendarConfiguration();
    const QList<DateModel> first = DateUtil::initCalendarForMonthView(1971, 1, config.minSelectDate, config.maxSelectDate);
    // indexOf compares by date, so a plain model finds the cell. The lower bound itself is out of
    // range, and its tap must stay silent.
    controller.tapDay(first.at(first.indexOf(DateModel::plain(1971, 1, 1))));
    EXPECT_EQ(selected.size(), 0);
    const QList<DateModel> september = DateUtil::initCalendarForMonthView(2024, 9, config.minSelectDate, config.maxSelectDate);
    controller.tapDay(september.first()); // 2024-08-26, of the previous month
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(controller.selectDateModel(), DateModel::plain(2024, 8, 26));
}

TEST(ScheduleCalendarCache, GridsAreComputedInAWorkerOnce)
{
    CacheData &cache = CacheData::getInstance();
    const DateModel low = DateModel::fromDate(QDate(1971, 1, 1));
    const DateModel high = DateModel::fromDate(QDate(2055, 12, 30));
    QSignalSpy ready(&cache, &CacheData::gridReady);
    cache.request(1999, 3, low, high);
    // Asked again at once, before the event loop has run: the two requests must end in one
    // gridReady.
    cache.request(1999, 3, low, high);
    ASSERT_TRUE(ready.wait(5000));
    ASSERT_NE(cache.grid(1999, 3), nullptr);
    EXPECT_EQ(cache.grid(1999, 3)->size(), 42);
    cache.request(1999, 3, low, high);
    // A finished month brings no new signal, so this wait is meant to time out and costs its full
    // 200 ms.
    EXPECT_FALSE(ready.wait(200));
    EXPECT_EQ(ready.size(), 1);
}

} // namespace
} // namespace vantrel
