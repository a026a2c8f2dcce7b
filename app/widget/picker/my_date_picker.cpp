/*
 * Shows a date in a one-line field and edits it with year, month and day wheels in a pop-up.
 * open() gives the pop-up copies of the date and the bounds; a turned wheel goes through _turned,
 * which works out the new date, and handleDateChanged, which applies it and refits the wheels. On
 * accepting, the pop-up's localDate passes to setSelected and then to the owner's onChanged. The
 * bounds are taken anew from the clock at each setSelected, and limit the years and months offered
 * but not the days.
 */
#include "widget/picker/my_date_picker.h"

#include "widget/picker/picker_field.h"
#include "widget/picker/picker_popup_frame.h"
#include "widget/picker/picker_wheel.h"

#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

QString toString(DatePickerField field)
{
    switch (field) {
    case DatePickerField::day: return QStringLiteral("DatePickerField.day");
    case DatePickerField::month: return QStringLiteral("DatePickerField.month");
    case DatePickerField::year: return QStringLiteral("DatePickerField.year");
    }
    return {};
}

namespace {

// Settles both the month names and the column order, which getDateOrderFromLocale makes year,
// month, day for Chinese.
const QLocale kInterface(QLocale::Chinese, QLocale::China);

// The pop-up's content: the date being edited and its three wheels.
class DatePickerContentPopUp : public PickerPopupFrame
{
public:
    DatePickerContentPopUp(QDateTime start, QDateTime end, QDateTime date, QList<DatePickerField> order)
        : localDate(date), _start(start), _end(end)
    {
        // `order` must name the three fields, since the code below uses each wheel without a null
        // check. The enum value, not the place in the row, is the index and the column key, which
        // MyDatePicker::wheel relies on.
        for (DatePickerField field : order) {
            auto *wheel = new PickerWheel(field != DatePickerField::year);
            addColumn(wheel, int(field));
            _wheels[int(field)] = wheel;
            connect(wheel, &PickerWheel::currentChanged, this, [this, field](int row) { _turned(field, row); });
        }
        QStringList years;
        for (int y = _start.date().year(); y <= _end.date().year(); ++y)
            years << QString::number(y) + QStringLiteral("年");
        year()->setRows(years);
        // The rows must exist before _placeWheels moves to them. Signals raised during this set-up
        // change nothing, as handleDateChanged ignores them while the pop-up is hidden.
        _rebuild();
        _placeWheels();
    }

    PickerWheel *wheel(DatePickerField field) const { return _wheels[int(field)]; }
    PickerWheel *year() const { return wheel(DatePickerField::year); }
    PickerWheel *month() const { return wheel(DatePickerField::month); }
    PickerWheel *day() const { return wheel(DatePickerField::day); }

    QList<int> monthsInCurrentYear() const
    {
        return MyDatePicker::monthsInYear(localDate.date(), _start.date(), _end.date());
    }

    void handleDateChanged(const QDateTime &date)
    {
        if (date == localDate || !isVisible())
            return;
        // Applied once the frame in which the wheel turned is over.
        QTimer::singleShot(0, this, [this, date] {
            if (!isVisible())
                return;
            // Set before the wheels move: should a jump below signal a change, _turned works out
            // this same date and the first test of handleDateChanged ends it.
            localDate = date;
            _rebuild();
            const int monthIndex = monthsInCurrentYear().indexOf(localDate.date().month());
            if (monthIndex >= 0 && month()->current() != monthIndex)
                month()->jumpTo(monthIndex);
            if (day()->current() != localDate.date().day() - 1)
                day()->jumpTo(localDate.date().day() - 1);
        });
    }

    QDateTime localDate;

private:
    void _rebuild()
    {
        QStringList months;
        for (int m : monthsInCurrentYear())
            months << kInterface.monthName(m, QLocale::LongFormat);
        month()->setRows(months);
        QStringList days;
        const QDate d = localDate.date();
        for (int i = 1; i <= MyDatePicker::daysInMonth(d.month(), d.year()); ++i)
            days << QString::number(i) + QStringLiteral("日");
        day()->setRows(days);
        year()->setEmphasised(d.year() - _start.date().year());
        month()->setEmphasised(monthsInCurrentYear().indexOf(d.month()));
        day()->setEmphasised(d.day() - 1);
    }

    void _placeWheels()
    {
        const QDate d = localDate.date();
        // A date outside the years goes to the nearest year row. The wheels alone move; localDate
        // keeps the date it was given until a wheel is turned.
        year()->jumpTo(std::clamp(d.year() - _start.date().year(), 0, year()->rowCount() - 1));
        const QList<int> months = monthsInCurrentYear();
        int monthIndex = months.indexOf(d.month());
        if (monthIndex < 0)
            monthIndex = d.month() < months.first() ? 0 : int(months.size()) - 1;
        month()->jumpTo(monthIndex);
        day()->jumpTo(d.day() - 1);
    }

    QDateTime _with(const QDate &date) const { return QDateTime(date, localDate.time()); }

    void _turned(DatePickerField field, int row)
    {
        const QDate d = localDate.date();
        QDate next;
        if (field == DatePickerField::year) {
            const int y = _start.date().year() + row;
            const QList<int> offered = MyDatePicker::monthsInYear(QDate(y, 1, 1), _start.date(), _end.date());
            // Turning from 15 March to a start year that begins in June gives 15 June; a month
            // past the end year's last one goes to January.
            const int m = offered.contains(d.month()) ? d.month() : offered.first();
            // A day the month lacks runs on into the next month (29 Feb -> 1 Mar).
            next = QDate(y, m, 1).addDays(d.day() - 1);
        } else if (field == DatePickerField::month) {
            const QList<int> offered = monthsInCurrentYear();
            if (row < 0 || row >= offered.size())
                return;
            const int m = offered.at(row);
            // Unlike the year wheel, this one shortens the day: 31 January turned to February
            // gives 28, or 29 in a leap year.
            next = QDate(d.year(), m, std::min(d.day(), MyDatePicker::daysInMonth(m, d.year())));
        } else {
            next = QDate(d.year(), d.month(), row + 1);
        }
        // A day row past the month's end makes an invalid date, which is dropped.
        if (next.isValid())
            handleDateChanged(_with(next));
    }

    QDateTime _start;
    QDateTime _end;
    PickerWheel *_wheels[3] = {nullptr, nullptr, nullptr};
};

} // namespace

MyDatePicker::MyDatePicker(Options options, QWidget *parent) : QWidget(parent), _options(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _field = new PickerField(this);
    _field->setTextAlignment(_options.alignment);
    _field->setPadding(_options.padding);
    layout->addWidget(_field);
    connect(_field, &QAbstractButton::clicked, this, [this] {
        if (!_options.disable)
            open();
    });
    _takeBounds();
    // _date falls back to the present moment, while _options.selected stays empty and keeps the
    // field on its placeholders.
    _date = _options.selected.value_or(QDateTime::currentDateTime());
    _refresh();
}

void MyDatePicker::_takeBounds()
{
    const QDateTime now = QDateTime::currentDateTime();
    // 36500 days are 100 times 365, so the start falls some 25 days short of a century back; 9125
    // are 25 times 365, about a week short of 25 years ahead.
    _start = now.addDays(-36500);
    _end = now.addDays(9125);
}

// Does not call onChanged, so an owner may call it from there without a loop. An open pop-up works
// on its own copy and does not move.
void MyDatePicker::setSelected(std::optional<QDateTime> selected)
{
    _takeBounds();
    _options.selected = selected;
    const QDateTime next = selected.value_or(QDateTime::currentDateTime());
    if (next != _date)
        _date = next;
    _refresh();
}

QList<DatePickerField> MyDatePicker::getDateOrderFromLocale(const std::optional<QLocale> &locale)
{
    if (locale) {
        // Tested before the language, so Chinese in the United States still gets the month first.
        if (locale->territory() == QLocale::UnitedStates)
            return {DatePickerField::month, DatePickerField::day, DatePickerField::year};
        const QLocale::Language language = locale->language();
        if (language == QLocale::Chinese || language == QLocale::Korean || language == QLocale::Japanese)
            return {DatePickerField::year, DatePickerField::month, DatePickerField::day};
    }
    return {DatePickerField::day, DatePickerField::month, DatePickerField::year};
}

// A start in June gives 6 to 12 in its year, an end in May 1 to 5, and a year between them 1 to
// 12. For valid dates the list is not empty, which lets callers use first().
QList<int> MyDatePicker::monthsInYear(const QDate &date, const QDate &start, const QDate &end)
{
    QList<int> months;
    int first = 1, last = 12;
    if (date.year() == start.year())
        first = start.month();
    else if (date.year() == end.year())
        last = end.month();
    for (int m = first; m <= last; ++m)
        months << m;
    return months;
}

int MyDatePicker::daysInMonth(int month, int year) { return QDate(year, month, 1).daysInMonth(); }

void MyDatePicker::_refresh()
{
    QStringList texts;
    const QList<DatePickerField> order = getDateOrderFromLocale(kInterface);
    for (DatePickerField f : order) {
        QString text;
        if (_options.selected) {
            const QDate d = _options.selected->date();
            text = QString::number(f == DatePickerField::year ? d.year() : f == DatePickerField::month ? d.month() : d.day());
        } else {
            text = f == DatePickerField::year ? QStringLiteral("年") : f == DatePickerField::month ? QStringLiteral("月") : QStringLiteral("日");
        }
        // The dashes are parts of their own, so fieldText can join the parts without a separator.
        if (!texts.isEmpty())
            texts << QStringLiteral("-");
        texts << text;
    }
    _field->setParts(texts, 6);
    _field->setFaded(_options.disable, false);
}

QString MyDatePicker::fieldText() const { return _field->parts().join(QString()); }

void MyDatePicker::open()
{
    if (_options.disable || _popup.isOpen())
        return;
    // With nothing selected the wheels start from the moment of opening, not from that of the last
    // setSelected.
    if (!_options.selected)
        _date = QDateTime::currentDateTime();
    auto *content = new DatePickerContentPopUp(_start, _end, _date, getDateOrderFromLocale(kInterface));
    PickerPopupFrame::openPick(_popup, _field, content, this, [this, content] {
        // The field shows the pick at once; an owner that answers with
        // another date sets that one.
        const QDateTime chosen = content->localDate;
        setSelected(chosen);
        // A copy, so the function being run outlives a change of _options during the call.
        if (const auto changed = _options.onChanged)
            changed(chosen);
    });
}

PickerPopupFrame *MyDatePicker::popup() const { return qobject_cast<PickerPopupFrame *>(_popup.dialog()); }

PickerWheel *MyDatePicker::wheel(DatePickerField field) const
{
    PickerPopupFrame *frame = popup();
    return frame ? frame->column(int(field)) : nullptr;
}

} // namespace vantrel
