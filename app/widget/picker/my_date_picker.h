#pragma once

#include "widget/dialog_handle.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace vantrel {

class PickerField;
class PickerPopupFrame;
class PickerWheel;

enum class DatePickerField { day, month, year };
QString toString(DatePickerField field);

// The application's date field: year, month and day in one line; a click
// opens three wheels over it. The owner keeps the date: an accepted pop-up
// hands it to onChanged, and the field shows a new date when the owner sets
// it with setSelected.
class MyDatePicker : public QWidget
{
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QDateTime &)>;

    struct Options
    {
        std::optional<QDateTime> selected;
        OnChanged onChanged;
        Qt::Alignment alignment = Qt::AlignHCenter;
        QMargins padding;
        bool disable = false;
    };

    explicit MyDatePicker(Options options, QWidget *parent = nullptr);

    // The owner's rebuild.
    void setSelected(std::optional<QDateTime> selected);
    QString fieldText() const; // "2024-3-5", or "年-月-日"
    PickerField *field() const { return _field; }
    QDateTime date() const { return _date; }
    QDateTime startDate() const { return _start; }
    QDateTime endDate() const { return _end; }

    // Opens the wheels (what a click does).
    void open();
    bool isOpen() const { return _popup.isOpen(); }
    PickerPopupFrame *popup() const;
    PickerWheel *wheel(DatePickerField field) const;

    static QList<int> monthsInYear(const QDate &date, const QDate &start, const QDate &end);
    static int daysInMonth(int month, int year);
    static QList<DatePickerField> getDateOrderFromLocale(const std::optional<QLocale> &locale);

private:
    void _refresh();
    void _takeBounds();

    Options _options;
    QDateTime _date;
    QDateTime _start;
    QDateTime _end;
    PickerField *_field;
    DialogHandle _popup;
};

} // namespace vantrel
