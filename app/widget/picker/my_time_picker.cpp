/*
 * Shows a time of day in a field and edits it with an hour wheel and a minute wheel in a pop-up.
 * TimePickerBounds turns wheel rows into hours and minutes and back, its hours running from one
 * past _startHour up to _endHour. open() builds the bounds and the pop-up; a turned wheel sets
 * localDate at once, and the minute rows, which depend on the hour, are refilled shortly after. On
 * accepting, localDate is read, the pop-up closes, and setSelected and then onChanged get the
 * result.
 */
#include "widget/picker/my_time_picker.h"

#include "widget/picker/picker_field.h"
#include "widget/picker/picker_popup_frame.h"
#include "widget/picker/picker_wheel.h"

#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

// Hour rows begin one past the start hour, so a start of 8:30 makes 9:30 the first time offered.
TimePickerBounds::TimePickerBounds(std::optional<QDateTime> startTime, std::optional<QDateTime> endTime)
{
    if (startTime) {
        _startHour = startTime->time().hour();
        _startMinute = startTime->time().minute();
    }
    if (endTime) {
        _endHour = endTime->time().hour();
        // An end on the full hour counts as 60, so lastMinute gives 59 and that hour is offered
        // whole; an end minute of 30 makes 29 the last.
        _endMinute = endTime->time().minute() == 0 ? 60 : endTime->time().minute();
    }
}

TimePickerBounds TimePickerBounds::within(const QTime &first, const QTime &last)
{
    TimePickerBounds bounds(std::nullopt, std::nullopt);
    // The shifts by one make both ends inclusive: 8:30 to 17:45 is stored as 7, 30, 17 and 46,
    // which gives hours 8 to 17, with minutes from 30 in the first and up to 45 in the last.
    bounds._startHour = first.hour() - 1;
    bounds._startMinute = first.minute();
    bounds._endHour = last.hour();
    bounds._endMinute = last.minute() + 1;
    return bounds;
}

// At least one row, so the clamps to hourRows() - 1 keep a valid range when the end is not after
// the start.
int TimePickerBounds::hourRows() const { return std::max(1, _endHour - _startHour); }

int TimePickerBounds::hourOfRow(int row) const { return _startHour + std::clamp(row, 0, hourRows() - 1) + 1; }

int TimePickerBounds::rowOfHour(int hour) const
{
    // Midnight counts as hour 24, after 23, unless the rows themselves start at hour 0 (_startHour
    // is -1). With hours 8 to 17 it is thus held to the last row, not the first.
    const int h = hour == 0 && _startHour >= 0 ? 24 : hour;
    return std::clamp(h - _startHour - 1, 0, hourRows() - 1);
}

int TimePickerBounds::firstMinute(int hour) const { return hour == _startHour + 1 ? _startMinute : 0; }

int TimePickerBounds::lastMinute(int hour) const
{
    const int first = firstMinute(hour);
    const int last = hour == _endHour ? _endMinute - 1 : 59;
    // Bounds that leave no minute in this hour: the start bound wins.
    return last < first ? 59 : last;
}

int TimePickerBounds::rowOfMinute(int hour, int minute) const
{
    // lastMinute does not fall below firstMinute, as std::clamp requires. With minutes 30 to 59,
    // minute 10 gives row 0.
    return std::clamp(minute, firstMinute(hour), lastMinute(hour)) - firstMinute(hour);
}

namespace {

class TimePickerContentPopup : public PickerPopupFrame
{
public:
    TimePickerContentPopup(const QDateTime &start, TimePickerBounds bounds)
        : localDate(start), _day(start.date()), _openedAtMidnight(start.time().hour() == 0), _bounds(bounds)
    {
        hour = new PickerWheel(false);
        minute = new PickerWheel(true);
        addColumn(hour);
        addColumn(minute);
        QStringList hours;
        for (int row = 0; row < _bounds.hourRows(); ++row)
            hours << MyTimePicker::formatHour(_bounds.hourOfRow(row));
        hour->setRows(hours);
        const int h = localDate.time().hour() == 0 ? 24 : localDate.time().hour();
        hour->jumpTo(_bounds.rowOfHour(h));
        _rebuildMinutes();
        // A start outside the rows begins on the nearest row the wheels show.
        const int shownHour = _bounds.hourOfRow(hour->current());
        // _rebuildMinutes corrects localDate when the minute moves, but not when the hour alone
        // differs: with hours from 8, a start of 7:45 is still 7:45 here and becomes 8:45. Hour 24
        // is compared as 0.
        if (shownHour % 24 != localDate.time().hour() || _shownMinute() != localDate.time().minute())
            localDate = _timeAt(shownHour, _shownMinute());
        // Connected after the wheels are placed, so the jumps above do not reach
        // handleDateChanged.
        connect(hour, &PickerWheel::currentChanged, this, [this](int row) {
            handleDateChanged(_timeAt(_bounds.hourOfRow(row), localDate.time().minute()));
        });
        connect(minute, &PickerWheel::currentChanged, this, [this](int row) {
            handleDateChanged(_timeAt(_currentHour(), _bounds.firstMinute(_currentHour()) + row));
        });
    }

    void handleDateChanged(const QDateTime &date)
    {
        localDate = date;
        QTimer::singleShot(1, this, [this] {
            if (isVisible())
                _rebuildMinutes();
        });
    }

    QDateTime localDate;
    PickerWheel *hour;
    PickerWheel *minute;

private:
    int _currentHour() const { return _bounds.hourOfRow(hour->current()); }
    int _shownMinute() const { return _bounds.firstMinute(_currentHour()) + minute->current(); }

    // The minutes of the chosen hour; a minute it lacks moves to the nearest.
    void _rebuildMinutes()
    {
        const int h = _currentHour();
        QStringList minutes;
        for (int m = _bounds.firstMinute(h); m <= _bounds.lastMinute(h); ++m)
            minutes << MyTimePicker::formatMinute(m) + QStringLiteral("分");
        minute->setRows(minutes);
        // Looked up by the minute, not by the wheel's old row: 45 is row 45 in a full hour but row
        // 15 in one that starts at 30.
        const int row = _bounds.rowOfMinute(h, localDate.time().minute());
        minute->jumpTo(row);
        const int shown = _bounds.firstMinute(h) + row;
        if (shown != localDate.time().minute())
            localDate = _timeAt(h, shown);
    }

    // The starting day at the hour and minute; hour 24 is 0 o'clock of the
    // following day (of the same day when the pop-up opened at midnight).
    QDateTime _timeAt(int h, int m) const
    {
        // Counted from the opening day, not from localDate, so turning to 24 and back does not add
        // up days: opened at 22:15, hour 24 gives 0:15 of the next day, and hour 23 is on the
        // first day again.
        QDate day = _day;
        int hourOfDay = h;
        if (h == 24) {
            hourOfDay = 0;
            if (!_openedAtMidnight)
                day = day.addDays(1);
        }
        const QTime t = localDate.time();
        return QDateTime(day, QTime(hourOfDay, m, t.second(), t.msec()));
    }

    QDate _day;
    bool _openedAtMidnight;
    TimePickerBounds _bounds;
};

} // namespace

MyTimePicker::MyTimePicker(Options options, QWidget *parent) : QWidget(parent), _options(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _field = new PickerField(this);
    layout->addWidget(_field);
    connect(_field, &QAbstractButton::clicked, this, [this] {
        if (!_options.disable)
            open();
    });
    _time = _options.selected.value_or(QDateTime::currentDateTime());
    _refresh();
}

QString MyTimePicker::getString(int hour, int minute)
{
    return QStringLiteral("%1 : %2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString MyTimePicker::formatHour(int hour) { return QString::number(hour % 24) + QStringLiteral("时"); }

QString MyTimePicker::formatMinute(int minute) { return QString::number(minute); }

void MyTimePicker::setSelected(std::optional<QDateTime> selected)
{
    _options.selected = selected;
    const QDateTime next = selected.value_or(QDateTime::currentDateTime());
    if (next != _time)
        _time = next;
    _refresh();
}

void MyTimePicker::_refresh()
{
    _field->setParts({_options.selected ? getString(_time.time().hour(), _time.time().minute()) : QStringLiteral("时")}, 0);
    _field->setFaded(_options.disable, true);
}

QString MyTimePicker::fieldText() const { return _field->parts().join(QString()); }

void MyTimePicker::open()
{
    if (_options.disable || _popup.isOpen())
        return;
    if (!_options.selected)
        _time = QDateTime::currentDateTime();
    // `within`, where set, takes the place of startTime and endTime.
    auto *content = new TimePickerContentPopup(_time, _options.within ? TimePickerBounds::within(_options.within->first, _options.within->second)
                                                                      : TimePickerBounds(_options.startTime, _options.endTime));
    connect(content, &PickerPopupFrame::accepted, this, [this, content] {
        // Copied before close(), which may take the content down with it.
        const QDateTime chosen = content->localDate;
        _popup.close();
        // The field shows the pick at once; an owner that answers with
        // another time sets that one. The owner may drop the picker while
        // it is told, so it is told last, from a copy.
        setSelected(chosen);
        if (const OnChanged changed = _options.onChanged)
            changed(chosen);
    });
    connect(content, &PickerPopupFrame::cancelled, this, [this] { _popup.close(); });
    _popup = PickerPopupFrame::openOver(_field, content, nullptr);
}

PickerPopupFrame *MyTimePicker::popup() const { return qobject_cast<PickerPopupFrame *>(_popup.dialog()); }

PickerWheel *MyTimePicker::hourWheel() const
{
    auto *frame = popup();
    // The index relies on the pop-up adding the hour wheel first and the minute wheel second.
    return frame ? frame->columns().value(0) : nullptr;
}

PickerWheel *MyTimePicker::minuteWheel() const
{
    auto *frame = popup();
    return frame ? frame->columns().value(1) : nullptr;
}

std::optional<QDateTime> MyTimePicker::editedTime() const
{
    // The cast can go without a type check, as open() alone fills _popup, and with this kind of
    // content.
    auto *frame = static_cast<TimePickerContentPopup *>(popup());
    if (!frame)
        return std::nullopt;
    return frame->localDate;
}

} // namespace vantrel
