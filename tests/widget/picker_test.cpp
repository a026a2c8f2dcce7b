/*
 * Drives the date, time and month pickers inside a page that hosts their popups: a picker is
 * opened, a wheel is turned, and the popup is accepted or dismissed. Turning a wheel edits a value
 * inside the picker; the owner's callback hears of it on accept, after which the field text, the
 * held value and the reported value are compared. Wheel positions are row numbers counted from 0,
 * not months, days or hours. Other checks call the calendar and bounds helpers directly.
 */
#include "page/schedule/my_schedule_date_picker.h"
#include "widget/picker/my_date_picker.h"
#include "widget/picker/my_time_picker.h"
#include "widget/picker/picker_field.h"
#include "widget/picker/picker_popup_frame.h"
#include "widget/picker/picker_wheel.h"

#include "page_fixture.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {
namespace {

using test::PageFixture;

class PickerTest : public PageFixture
{
protected:
    // Picker cannot be deduced from a nested Options type, so callers name it. The options come by
    // value, which lets a test change and reuse its own copy for a second picker.
    template <typename Picker>
    Picker *place(typename Picker::Options options)
    {
        // The page becomes the parent and so deletes the picker, unless a test deletes it earlier.
        auto *picker = new Picker(std::move(options), page.get());
        picker->setGeometry(500, 300, 220, 32);
        picker->show();
        return picker;
    }
};

// The odd 7 seconds show up in comparisons of whole values: a pick has to change its own fields
// and leave the rest of the time alone.
QDateTime at(int y, int m, int d, int h = 10, int min = 20)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, 7));
}

QStringList rows(PickerWheel *wheel) { return wheel ? wheel->rows() : QStringList(); }

TEST_F(PickerTest, DateFieldTextsAndOpeningRows)
{
    MyDatePicker::Options none;
    none.onChanged = [](const QDateTime &) {};
    auto *empty = place<MyDatePicker>(none);
    EXPECT_EQ(empty->fieldText(), QStringLiteral("年-月-日"));

    MyDatePicker::Options options;
    options.selected = at(2024, 3, 5);
    options.onChanged = [](const QDateTime &) {};
    auto *picker = place<MyDatePicker>(options);
    EXPECT_EQ(picker->fieldText(), QStringLiteral("2024-3-5"));
    QTest::mouseClick(picker->field(), Qt::LeftButton);
    ASSERT_TRUE(picker->isOpen());
    EXPECT_EQ(picker->popup()->height(), 400);
    PickerWheel *year = picker->wheel(DatePickerField::year);
    PickerWheel *month = picker->wheel(DatePickerField::month);
    PickerWheel *day = picker->wheel(DatePickerField::day);
    // Columns in the Chinese order: year, month, day.
    EXPECT_EQ(picker->popup()->columns(), (QList<PickerWheel *>{year, month, day}));
    EXPECT_EQ(year->rows().at(year->current()), QStringLiteral("2024年"));
    EXPECT_EQ(month->rows().at(month->current()), QStringLiteral("三月"));
    EXPECT_EQ(day->rows().at(day->current()), QStringLiteral("5日"));
    EXPECT_EQ(month->rows().size(), 12);
    EXPECT_EQ(day->rows().size(), 31);
    test::saveShot(page.get(), QStringLiteral("date_picker_open"));
}

// A day that the new month lacks is handled in two ways. Turning the month pulls it back to the
// last day, 31 January to 28 February 2023; turning the year carries it over, 29 February 2024 to
// 1 March 2023.
TEST_F(PickerTest, MonthAndYearTurnsKeepTheDayInItsMonth)
{
    QDateTime accepted;
    MyDatePicker::Options options;
    options.selected = at(2023, 1, 31);
    options.onChanged = [&](const QDateTime &d) { accepted = d; };
    auto *picker = place<MyDatePicker>(options);
    picker->open();
    PickerWheel *month = picker->wheel(DatePickerField::month);
    month->animateTo(1); // February
    // The day rows change as a result of the month turn, so they are read after the animation has
    // had time to run.
    settle();
    EXPECT_EQ(picker->wheel(DatePickerField::day)->rowCount(), 28);
    QTest::mouseClick(picker->popup()->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(accepted, at(2023, 2, 28));
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(picker->fieldText(), QStringLiteral("2023-2-28"));
    settle();

    picker->setSelected(at(2024, 2, 29));
    picker->open();
    PickerWheel *year = picker->wheel(DatePickerField::year);
    year->animateTo(year->current() - 1);
    settle();
    EXPECT_EQ(picker->wheel(DatePickerField::month)->current(), 2); // March
    EXPECT_EQ(picker->wheel(DatePickerField::day)->current(), 0);
    QTest::mouseClick(picker->popup()->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(accepted, at(2023, 3, 1));
}

// Each picker shows what it holds after a pick, whatever its owner does
// with the news: nothing, another value set back, or the picker dropped.
TEST_F(PickerTest, EveryPickerShowsThePickWhateverTheOwnerDoes)
{
    enum class Owner { ignores, answersAnother, dropsThePicker };
    // Wraps a picker class in functions on QWidget, so that one loop can run the same steps for
    // three different types. The static casts are valid because each entry casts to the class that
    // its own make function builds.
    struct Kind
    {
        const char *name;
        // Builds the picker at `start` with the owner's callback.
        std::function<QWidget *(std::function<void(const QDateTime &)> changed)> make;
        std::function<void(QWidget *)> open;
        std::function<void(QWidget *)> turnWheel; // moves one wheel by one row
        std::function<QString(QWidget *)> shown;
        std::function<QDateTime(QWidget *)> held;
        // The value the owner sets back. It differs from both the starting value and the pick, so
        // the three can be told apart: 8:15 against 23:00 and 11:00 for the time picker.
        QDateTime another;
    };
    const auto dateText = [](const QDateTime &d) { return d.toString(QStringLiteral("yyyy-M-d")); };
    const Kind kinds[] = {
        {"time",
         [this](auto changed) -> QWidget * {
             MyTimePicker::Options o;
             o.selected = at(2024, 3, 5, 23, 0);
             o.onChanged = changed;
             return place<MyTimePicker>(o);
         },
         [](QWidget *w) { static_cast<MyTimePicker *>(w)->open(); },
         [](QWidget *w) {
             // Row 0 is 1时, so 23时 sits in row 22 and twelve rows back is row 10, 11时.
             PickerWheel *hour = static_cast<MyTimePicker *>(w)->hourWheel();
             hour->animateTo(hour->current() - 12); // 11时
         },
         [](QWidget *w) { return static_cast<MyTimePicker *>(w)->fieldText(); },
         [](QWidget *w) { return static_cast<MyTimePicker *>(w)->time(); }, at(2024, 3, 5, 8, 15)},
        {"date",
         [this](auto changed) -> QWidget * {
             MyDatePicker::Options o;
             o.selected = at(2024, 3, 5);
             o.onChanged = changed;
             return place<MyDatePicker>(o);
         },
         [](QWidget *w) { static_cast<MyDatePicker *>(w)->open(); },
         [](QWidget *w) { static_cast<MyDatePicker *>(w)->wheel(DatePickerField::day)->animateTo(9); },
         [](QWidget *w) { return static_cast<MyDatePicker *>(w)->fieldText(); },
         [](QWidget *w) { return static_cast<MyDatePicker *>(w)->date(); }, at(2025, 6, 1)},
        {"month",
         [this](auto changed) -> QWidget * {
             MyScheduleDatePicker::Options o;
             o.selected = at(2024, 3, 1);
             // Bounds far from 2024 leave its twelve months on the wheel, so four rows on from
             // March is July.
             o.startDate = at(2020, 1, 1);
             o.endDate = at(2030, 12, 31);
             o.onChanged = changed;
             return place<MyScheduleDatePicker>(o);
         },
         [](QWidget *w) { static_cast<MyScheduleDatePicker *>(w)->open(); },
         [](QWidget *w) {
             PickerWheel *month = static_cast<MyScheduleDatePicker *>(w)->wheel(DatePickerField::month);
             month->animateTo(month->current() + 4); // July
         },
         [](QWidget *w) { return static_cast<MyScheduleDatePicker *>(w)->fieldTexts().join(QLatin1Char(' ')); },
         [](QWidget *w) { return static_cast<MyScheduleDatePicker *>(w)->date(); }, at(2026, 12, 1)},
    };
    // Builds the text from the held date without asking the picker object, so a field that was not
    // refreshed shows as a mismatch.
    const auto expected = [&](const char *kind, const QDateTime &d) {
        if (QByteArray(kind) == "time")
            return MyTimePicker::getString(d.time().hour(), d.time().minute());
        if (QByteArray(kind) == "date")
            return dateText(d);
        return QStringLiteral("%1年 %2").arg(d.date().year()).arg(QLocale(QLocale::Chinese, QLocale::China).standaloneMonthName(d.date().month()));
    };
    for (const Kind &kind : kinds) {
        for (const Owner owner : {Owner::ignores, Owner::answersAnother, Owner::dropsThePicker}) {
            SCOPED_TRACE(std::string(kind.name) + " owner " + std::to_string(int(owner)));
            std::optional<QDateTime> told;
            // Declared before the callback that captures it by reference; it becomes null by
            // itself when the picker is deleted.
            QPointer<QWidget> picker;
            picker = kind.make([&](const QDateTime &t) {
                told = t;
                QWidget *self = picker;
                if (owner == Owner::answersAnother) {
                    if (auto *p = qobject_cast<MyTimePicker *>(self))
                        p->setSelected(kind.another);
                    else if (auto *p = qobject_cast<MyDatePicker *>(self))
                        p->setSelected(kind.another);
                    else if (auto *p = qobject_cast<MyScheduleDatePicker *>(self))
                        p->setSelected(kind.another);
                } else if (owner == Owner::dropsThePicker) {
                    // Deletes the picker from inside its own report, so whatever runs after the
                    // callback must not touch the picker any more.
                    delete self;
                }
            });
            const QString before = kind.shown(picker);
            kind.open(picker);
            kind.turnWheel(picker);
            settle();
            auto *frame = picker->findChild<PickerPopupFrame *>();
            // The popup may hang below the picker or in the page's overlay host, so the topmost
            // dialog there is tried second.
            if (!frame)
                frame = qobject_cast<PickerPopupFrame *>(OverlayHost::of(page.get())->dialog(OverlayHost::of(page.get())->topmost()));
            ASSERT_NE(frame, nullptr);
            QTest::mouseClick(frame->acceptButton(), Qt::LeftButton);
            settle();
            ASSERT_TRUE(told.has_value());
            if (owner == Owner::dropsThePicker) {
                EXPECT_TRUE(picker.isNull());
                continue;
            }
            ASSERT_TRUE(picker);
            const QDateTime held = kind.held(picker);
            // The owner's answer, given during the report, must win over the pick; an owner that
            // stays silent leaves the pick in place.
            EXPECT_EQ(held, owner == Owner::answersAnother ? kind.another : *told);
            EXPECT_EQ(kind.shown(picker), expected(kind.name, held));
            // Without this, a wheel that had not moved would pass, since the held and reported
            // values would still agree.
            if (owner == Owner::ignores) {
                EXPECT_NE(kind.shown(picker), before);
            }
            // The callback holds references to this round's locals, so the picker must go before
            // they do.
            delete picker.data();
        }
    }
}

TEST_F(PickerTest, MonthsOfTheBoundYearsAndWrappingArrows)
{
    const QDate start(1926, 8, 20), end(2051, 5, 2);
    // The year of the first argument picks the list. 1926 is cut at the start to August to
    // December and 2051 at the end to January to May, although the September passed with 2051 lies
    // outside the range.
    EXPECT_EQ(MyDatePicker::monthsInYear(QDate(1926, 1, 1), start, end), (QList<int>{8, 9, 10, 11, 12}));
    EXPECT_EQ(MyDatePicker::monthsInYear(QDate(2051, 9, 1), start, end), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(MyDatePicker::monthsInYear(QDate(2000, 9, 1), start, end).size(), 12);
    EXPECT_EQ(MyDatePicker::daysInMonth(2, 2024), 29);
    EXPECT_EQ(MyDatePicker::getDateOrderFromLocale(QLocale(QLocale::English, QLocale::UnitedStates)).first(),
              DatePickerField::month);
    EXPECT_EQ(MyDatePicker::getDateOrderFromLocale(std::nullopt).first(), DatePickerField::day);
    EXPECT_EQ(toString(DatePickerField::year), QStringLiteral("DatePickerField.year"));

    MyDatePicker::Options options;
    // 30 April is the last of 30 rows, row 29, so one step forward has to wrap to row 0.
    options.selected = at(2024, 4, 30);
    options.onChanged = [](const QDateTime &) {};
    auto *picker = place<MyDatePicker>(options);
    picker->open();
    PickerWheel *day = picker->wheel(DatePickerField::day);
    day->stepForward();
    // Read with no wait: a step has to change the current row at once, not when an animation ends.
    EXPECT_EQ(day->current(), 0);
    PickerWheel *year = picker->wheel(DatePickerField::year);
    // Puts the wheel on its first row, so the step back has to wrap to the last one.
    year->jumpTo(0);
    year->stepBack();
    EXPECT_EQ(year->current(), year->rowCount() - 1);
    // Into the first year with an earlier month: the month becomes the first offered.
    year->animateTo(0);
    settle();
    // The first year and its months come from the picker's own range, so the check does not depend
    // on which default range it has.
    const QList<int> offered = MyDatePicker::monthsInYear(picker->startDate().date(), picker->startDate().date(),
                                                          picker->endDate().date());
    EXPECT_EQ(picker->wheel(DatePickerField::month)->rowCount(), offered.size());
}

TEST_F(PickerTest, CancelOutsideClickAndDisableReportNothing)
{
    int reports = 0;
    MyDatePicker::Options options;
    options.selected = at(2024, 3, 5);
    options.onChanged = [&](const QDateTime &) { ++reports; };
    auto *picker = place<MyDatePicker>(options);
    picker->open();
    // Leaves an edit pending, so cancelling has something to throw away; the count and the
    // unchanged field text show that it was.
    picker->wheel(DatePickerField::day)->animateTo(9);
    QTest::mouseClick(picker->popup()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(picker->isOpen());
    picker->open();
    clickBarrier();
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(picker->fieldText(), QStringLiteral("2024-3-5"));

    MyTimePicker::Options off;
    off.selected = at(2024, 3, 5, 9, 5);
    off.disable = true;
    off.onChanged = [&](const QDateTime &) { ++reports; };
    auto *time = place<MyTimePicker>(off);
    QTest::mouseClick(time->field(), Qt::LeftButton);
    EXPECT_FALSE(time->isOpen());
    EXPECT_TRUE(time->field()->isFaded());
    // Reuses the first picker's options with its counting callback, so a report from any of the
    // three pickers would show in the final count.
    options.disable = true;
    auto *date = place<MyDatePicker>(options);
    QTest::mouseClick(date->field(), Qt::LeftButton);
    EXPECT_FALSE(date->isOpen());
    EXPECT_EQ(reports, 0);
}

TEST_F(PickerTest, TimeRowsWithoutBoundsAndMidnight)
{
    QDateTime accepted;
    MyTimePicker::Options options;
    // Midnight is the edge case: hours run from 1 to 23 and then 0, so hour 0 is row 23, while
    // minutes start at 0 and match their row numbers.
    options.selected = at(2024, 3, 5, 0, 30);
    options.onChanged = [&](const QDateTime &t) { accepted = t; };
    auto *picker = place<MyTimePicker>(options);
    EXPECT_EQ(picker->fieldText(), QStringLiteral("00 : 30"));
    picker->open();
    PickerWheel *hour = picker->hourWheel();
    EXPECT_EQ(hour->rowCount(), 24);
    EXPECT_EQ(hour->rows().first(), QStringLiteral("1时"));
    EXPECT_EQ(hour->rows().at(22), QStringLiteral("23时"));
    EXPECT_EQ(hour->rows().last(), QStringLiteral("0时"));
    EXPECT_EQ(hour->current(), 23);
    EXPECT_EQ(picker->minuteWheel()->rowCount(), 60);
    EXPECT_EQ(picker->minuteWheel()->rows().first(), QStringLiteral("0分"));
    EXPECT_EQ(picker->minuteWheel()->current(), 30);
    test::saveShot(page.get(), QStringLiteral("time_picker_open"));
    QTest::mouseClick(picker->popup()->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.time().hour(), 0);
    EXPECT_EQ(accepted.time().minute(), 30);

    MyTimePicker::Options none;
    none.onChanged = [&](const QDateTime &t) { accepted = t; };
    auto *empty = place<MyTimePicker>(none);
    EXPECT_EQ(empty->fieldText(), QStringLiteral("时"));
    // With nothing selected the popup starts from the current time. The clock is read before
    // opening, so the accepted time may differ from it by up to 2 seconds.
    const QDateTime before = QDateTime::currentDateTime();
    empty->open();
    QTest::mouseClick(empty->popup()->acceptButton(), Qt::LeftButton);
    EXPECT_LE(std::abs(accepted.secsTo(before)), 2);
}

TEST_F(PickerTest, MinuteRowsFollowTheChosenHourWithinTheBounds)
{
    struct Case
    {
        const char *name;
        QTime start, end;
        int firstHour, lastHour;
        std::vector<std::tuple<int, int, int>> minutes; // hour, first, last
    };
    // The first hour offered is the one after the start hour, and it takes over the start's
    // minutes: from 8:30 it is 9 with 30 to 59. In the last hour an end of 17:15 leaves 0 to 14,
    // while an end on the full hour leaves 0 to 59. Where 9 is both first and last, the start's
    // minute decides, giving 45 to 59.
    const Case cases[] = {
        {"whole hours", QTime(8, 0), QTime(17, 0), 9, 17, {{9, 0, 59}, {17, 0, 59}}},
        {"half past start", QTime(8, 30), QTime(17, 0), 9, 17, {{9, 30, 59}, {10, 0, 59}, {17, 0, 59}}},
        {"quarter past end", QTime(8, 30), QTime(17, 15), 9, 17, {{9, 30, 59}, {12, 0, 59}, {17, 0, 14}}},
        {"one reversed hour", QTime(8, 45), QTime(9, 15), 9, 9, {{9, 45, 59}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TimePickerBounds bounds(QDateTime(QDate(1971, 1, 1), c.start), QDateTime(QDate(1971, 1, 1), c.end));
        EXPECT_EQ(bounds.hourOfRow(0), c.firstHour);
        EXPECT_EQ(bounds.hourOfRow(bounds.hourRows() - 1), c.lastHour);
        for (const auto &[h, first, last] : c.minutes) {
            EXPECT_EQ(bounds.firstMinute(h), first) << h;
            EXPECT_EQ(bounds.lastMinute(h), last) << h;
        }
    }

    // 8:30 to 17:00 offers 10:05, and the minutes change with the hour.
    QDateTime accepted;
    MyTimePicker::Options options;
    options.selected = at(2024, 3, 5, 9, 40);
    options.startTime = QDateTime(QDate(1971, 1, 1), QTime(8, 30));
    options.endTime = QDateTime(QDate(1971, 1, 1), QTime(17, 0));
    options.onChanged = [&](const QDateTime &t) { accepted = t; };
    auto *picker = place<MyTimePicker>(options);
    picker->open();
    EXPECT_EQ(picker->hourWheel()->rows().first(), QStringLiteral("9时"));
    EXPECT_EQ(picker->hourWheel()->rows().last(), QStringLiteral("17时"));
    EXPECT_EQ(rows(picker->minuteWheel()).first(), QStringLiteral("30分"));
    picker->hourWheel()->animateTo(1); // 10时
    // Until the rows are rebuilt the wheel still lists 30 to 59, where row 5 would be minute 35
    // instead of 5.
    EXPECT_TRUE(test::waitUntil([&] { return picker->minuteWheel()->rowCount() == 60; }));
    picker->minuteWheel()->animateTo(5);
    // Clicked without waiting for the minute wheel to settle, so accept has to report the row it
    // was sent to.
    QTest::mouseClick(picker->popup()->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.time(), QTime(10, 5, 7));

    // Back to the first hour with a minute it lacks: the nearest it has.
    options.selected = at(2024, 3, 5, 10, 5);
    auto *second = place<MyTimePicker>(options);
    second->open();
    // Hour 9 offers 30 to 59, so the held minute 5 has no row there and must move to 30.
    second->hourWheel()->animateTo(0);
    EXPECT_TRUE(test::waitUntil([&] { return second->minuteWheel()->rowCount() == 30; }));
    EXPECT_EQ(second->editedTime()->time().minute(), 30);
    EXPECT_EQ(rows(second->minuteWheel()).at(second->minuteWheel()->current()), QStringLiteral("30分"));
}

TEST_F(PickerTest, LookOfTheClosedFields)
{
    QWidget sheet;
    sheet.setFixedWidth(240);
    auto *column = new QVBoxLayout(&sheet);
    MyDatePicker::Options date;
    date.onChanged = [](const QDateTime &) {};
    column->addWidget(new MyDatePicker(date));
    // The same options are changed between rows, giving an empty, a filled and a disabled field
    // for each of the two pickers.
    date.selected = at(2024, 3, 5);
    column->addWidget(new MyDatePicker(date));
    date.disable = true;
    column->addWidget(new MyDatePicker(date));
    MyTimePicker::Options time;
    time.onChanged = [](const QDateTime &) {};
    column->addWidget(new MyTimePicker(time));
    time.selected = at(2024, 3, 5, 9, 5);
    column->addWidget(new MyTimePicker(time));
    time.disable = true;
    column->addWidget(new MyTimePicker(time));
    sheet.resize(240, sheet.sizeHint().height());
    test::saveShot(&sheet, QStringLiteral("picker_fields"));
}

} // namespace
} // namespace vantrel
