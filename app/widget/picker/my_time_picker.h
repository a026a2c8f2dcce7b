#pragma once

#include "widget/dialog_handle.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

namespace vantrel {

class PickerField;
class PickerPopupFrame;
class PickerWheel;

// The hour and minute rows a pair of bounds offers. The hour rows run from
// the hour after the start bound's hour to the end bound's hour (1 to 24
// without bounds; 24 reads 0). The minutes depend on the hour: the first
// hour starts at the start bound's minute, the last ends before the end
// bound's minute (a minute of 0 means the whole hour), every other hour
// has all sixty; a column is never empty.
class TimePickerBounds
{
public:
    TimePickerBounds(std::optional<QDateTime> startTime, std::optional<QDateTime> endTime);
    // Exactly the minutes from `first` to `last`, both offered (hour 0 reads
    // 0 here, never 24).
    static TimePickerBounds within(const QTime &first, const QTime &last);

    int startHour() const { return _startHour; }
    int startMinute() const { return _startMinute; }
    int endHour() const { return _endHour; }
    int endMinute() const { return _endMinute; }

    int hourRows() const;
    int hourOfRow(int row) const; // 1 to 24
    // The row of an hour of the day (0 counts as 24), nearest when outside.
    int rowOfHour(int hour) const;
    int firstMinute(int hour) const;
    int lastMinute(int hour) const;
    int rowOfMinute(int hour, int minute) const;

private:
    int _startHour = 0;
    int _startMinute = 0;
    int _endHour = 24;
    int _endMinute = 60;
};

// The application's time-of-day field, "HH : mm", 24-hour form, minute step
// 1; a click opens an hour and a minute wheel over it. The owner keeps the
// time: an accepted pop-up hands it to onChanged, and setSelected shows a
// new one.
class MyTimePicker : public QWidget
{
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QDateTime &)>;

    struct Options
    {
        std::optional<QDateTime> selected;
        OnChanged onChanged;
        std::optional<QDateTime> startTime;
        std::optional<QDateTime> endTime;
        bool disable = false;
        // In place of the two bounds: the first and the last time offered.
        std::optional<std::pair<QTime, QTime>> within;
    };

    explicit MyTimePicker(Options options, QWidget *parent = nullptr);

    void setSelected(std::optional<QDateTime> selected);
    QString fieldText() const; // "09 : 05", or "时"
    PickerField *field() const { return _field; }
    QDateTime time() const { return _time; }

    void open();
    bool isOpen() const { return _popup.isOpen(); }
    PickerPopupFrame *popup() const;
    PickerWheel *hourWheel() const;
    PickerWheel *minuteWheel() const;
    // The time being edited in the open pop-up.
    std::optional<QDateTime> editedTime() const;

    static QString getString(int hour, int minute);
    static QString formatHour(int hour);     // "9时", 24 -> "0时"
    static QString formatMinute(int minute); // "5"

private:
    void _refresh();

    Options _options;
    QDateTime _time;
    PickerField *_field;
    DialogHandle _popup;
};

} // namespace vantrel
