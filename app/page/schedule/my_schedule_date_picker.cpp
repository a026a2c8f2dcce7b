/*
 * Lets the user pick a year and month through a field that opens a pop-up with two wheels. The
 * pop-up works on its own copy of the date: a turned wheel leads to a new valid date, after which
 * the month rows are rebuilt for that year. The picker's own date changes when the pick is
 * confirmed, through setSelected, and then the owner is told through onChanged. Day and time of
 * day are carried along, with the day shortened where the month is too short.
 */
#include "page/schedule/my_schedule_date_picker.h"

#include "widget/picker/picker_field.h"
#include "widget/picker/picker_popup_frame.h"
#include "widget/picker/picker_wheel.h"

#include <QTimer>

#include <algorithm>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QString schedPickerCapitalised(QString text)
{
    // Writing to the first character of an empty string would be out of range.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString schedPickerYearText(const QLocale &locale, int year)
{
    // The skeleton "y": the number, followed by "年" in Chinese.
    const QString number = QString::number(year);
    return locale.language() == QLocale::Chinese ? number + QStringLiteral("年") : number;
}

QString schedPickerMonthText(const QLocale &locale, int month)
{
    // The standalone form is the one for a month named without a day. Some languages write it in
    // lower case, so Spanish "enero" becomes "Enero".
    return schedPickerCapitalised(locale.standaloneMonthName(month, QLocale::LongFormat));
}

// The pop-up: the date being chosen and its year and month wheels.
class ScheduleDatePopUp : public PickerPopupFrame
{
public:
    ScheduleDatePopUp(const MyScheduleDatePicker::Options &options, const QDateTime &date, QList<DatePickerField> order,
                      int yearItem)
        : localDate(date), _start(options.startDate.date()), _end(options.endDate.date()), _locale(options.locale)
    {
        // The order decides which wheel stands on the left. It must hold both year and month,
        // since both pointers are used right after the loop. The field's number passed to
        // addColumn is the one MyScheduleDatePicker::wheel later looks up.
        for (DatePickerField field : order) {
            auto *wheel = new PickerWheel(field == DatePickerField::month);
            addColumn(wheel, int(field));
            (field == DatePickerField::year ? _year : _month) = wheel;
            connect(wheel, &PickerWheel::currentChanged, this, [this, field](int row) { _turned(field, row); });
        }
        QStringList years;
        // Both ends are included, so row 0 is the start year: 2023 to 2025 gives three rows, and
        // row 2 is 2025.
        for (int y = _start.year(); y <= _end.year(); ++y)
            years << schedPickerYearText(_locale, y);
        _year->setRows(years);
        _rebuild();
        // The inner qMax matters when there are no rows: the upper bound would be -1, and
        // std::clamp is undefined when it lies below the lower one.
        _year->jumpTo(std::clamp(yearItem, 0, qMax(0, _year->rowCount() - 1)));
        const int monthIndex = _months().indexOf(localDate.date().month());
        _month->jumpTo(qMax(0, monthIndex));
    }

    PickerWheel *wheel(DatePickerField field) const { return field == DatePickerField::year ? _year : _month; }

    QDateTime localDate;

private:
    QList<int> _months() const { return MyDatePicker::monthsInYear(localDate.date(), _start, _end); }

    // The months on offer depend on the year of localDate, so their rows are made anew after each
    // change, while the year rows stay. Emphasis follows the date held, not the wheel's position.
    void _rebuild()
    {
        QStringList months;
        for (int m : _months())
            months << schedPickerMonthText(_locale, m);
        _month->setRows(months);
        _year->setEmphasised(localDate.date().year() - _start.year());
        _month->setEmphasised(_months().indexOf(localDate.date().month()));
    }

    // Turns a row into a date. A new year keeps the month if it is offered there and otherwise
    // takes the first one offered. The day is cut to the month's length: from 31 January, February
    // gives 28 in 2023 and 29 in 2024.
    void _turned(DatePickerField field, int row)
    {
        const QDate d = localDate.date();
        QDate next;
        if (field == DatePickerField::year) {
            const int y = _start.year() + row;
            const QList<int> offered = MyDatePicker::monthsInYear(QDate(y, 1, 1), _start, _end);
            const int m = offered.contains(d.month()) ? d.month() : offered.first();
            next = QDate(y, m, std::min(d.day(), QDate(y, m, 1).daysInMonth()));
        } else {
            const QList<int> offered = _months();
            if (row < 0 || row >= offered.size())
                return;
            const int m = offered.at(row);
            next = QDate(d.year(), m, std::min(d.day(), QDate(d.year(), m, 1).daysInMonth()));
        }
        const QDateTime date(next, localDate.time());
        // A row that matches the date already held ends here, so it starts no further rebuild.
        if (!next.isValid() || date == localDate)
            return;
        // Put off to the next turn of the event loop, so the rows are not replaced while the wheel
        // is still reporting its change. The timer is dropped if the pop-up is destroyed, and a
        // hidden one keeps the date it had.
        QTimer::singleShot(0, this, [this, date] {
            if (!isVisible())
                return;
            localDate = date;
            _rebuild();
            // The same month can sit at another row after a year change: May is row 2 when the
            // months start in March, but row 4 when they start in January.
            const int monthIndex = _months().indexOf(localDate.date().month());
            if (monthIndex >= 0 && _month->current() != monthIndex)
                _month->jumpTo(monthIndex);
        });
    }

    QDate _start;
    QDate _end;
    QLocale _locale;
    PickerWheel *_year = nullptr;
    PickerWheel *_month = nullptr;
};

} // namespace

MyScheduleDatePicker::MyScheduleDatePicker(Options options, QWidget *parent)
    : QWidget(parent), _options(std::move(options)), _date(_options.selected)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _field = new PickerField(this);
    layout->addWidget(_field);
    connect(_field, &QAbstractButton::clicked, this, &MyScheduleDatePicker::open);
    _refresh();
}

// Updates both copies: _options.selected feeds the field's text and _date is where the pop-up
// starts. onChanged is not called, so an owner can set a date from inside its handler without a
// loop.
void MyScheduleDatePicker::setSelected(const QDateTime &selected)
{
    _options.selected = selected;
    if (selected != _date)
        _date = selected;
    _refresh();
}

// Takes the locale's date order and leaves out the day, so day-month-year becomes month, year.
QList<DatePickerField> MyScheduleDatePicker::columns() const
{
    QList<DatePickerField> out;
    for (DatePickerField field : MyDatePicker::getDateOrderFromLocale(_options.locale))
        if (field != DatePickerField::day)
            out << field;
    return out;
}

QStringList MyScheduleDatePicker::fieldTexts() const
{
    QStringList out;
    const QDate d = _options.selected.date();
    for (DatePickerField field : columns())
        out << (field == DatePickerField::year ? schedPickerYearText(_options.locale, d.year()) : schedPickerMonthText(_options.locale, d.month()));
    return out;
}

// Puts a bar between the texts but not before the first: "May" and "2024" become three parts.
void MyScheduleDatePicker::_refresh()
{
    QStringList parts;
    for (const QString &text : fieldTexts()) {
        if (!parts.isEmpty())
            parts << QStringLiteral("|");
        parts << text;
    }
    _field->setParts(parts, 10);
}

// The row of the year counted from the start year: 2024 with a start in 2022 gives 2. A year
// outside the range gives the first row.
int MyScheduleDatePicker::initialYearItem() const
{
    const int first = _options.startDate.date().year();
    const int year = _date.date().year();
    if (year < first || year > _options.endDate.date().year())
        return 0;
    return year - first;
}

// A second click while the pop-up is open does nothing. The date is read from the pop-up when the
// callback runs, so turns made before the confirmation count.
void MyScheduleDatePicker::open()
{
    if (_popup.isOpen())
        return;
    auto *content = new ScheduleDatePopUp(_options, _date, columns(), initialYearItem());
    PickerPopupFrame::openPick(_popup, _field, content, this, [this, content] {
        // The field shows the pick at once; an owner that answers with
        // another date sets that one.
        const QDateTime chosen = content->localDate;
        setSelected(chosen);
        // The handler is optional, and a local copy is called, so it does not depend on _options
        // while it runs.
        if (const auto changed = _options.onChanged)
            changed(chosen);
    });
}

PickerPopupFrame *MyScheduleDatePicker::popup() const
{
    return qobject_cast<PickerPopupFrame *>(_popup.dialog());
}

PickerWheel *MyScheduleDatePicker::wheel(DatePickerField field) const
{
    PickerPopupFrame *frame = popup();
    return frame ? frame->column(int(field)) : nullptr;
}

QDateTime MyScheduleDatePicker::popupDate() const
{
    // A plain cast is enough because open() puts no other kind of content into _popup; the class
    // has no Q_OBJECT, so qobject_cast could not name it. With no pop-up the result is an invalid
    // date.
    auto *frame = static_cast<ScheduleDatePopUp *>(popup());
    return frame ? frame->localDate : QDateTime();
}

} // namespace vantrel
