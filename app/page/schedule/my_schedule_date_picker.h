#pragma once

#include "widget/dialog_handle.h"
#include "widget/picker/my_date_picker.h"

#include <QDateTime>
#include <QLocale>
#include <QWidget>

#include <functional>

namespace vantrel {

class PickerField;
class PickerPopupFrame;
class PickerWheel;

// The month chooser of the schedule header: a field with the year and the
// month, and a pop-up with a year wheel and a month wheel over the owner's
// range. Confirming hands the chosen date to the owner; the wheels start
// from the owner's date each time the pop-up opens.
class MyScheduleDatePicker : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QDateTime selected;
        std::function<void(const QDateTime &)> onChanged;
        QDateTime startDate;
        QDateTime endDate;
        QLocale locale = QLocale(QLocale::Chinese, QLocale::China);
    };

    explicit MyScheduleDatePicker(Options options, QWidget *parent = nullptr);

    void setSelected(const QDateTime &selected);
    QDateTime date() const { return _date; }
    // The field's texts in their order ("2024年", "三月").
    QStringList fieldTexts() const;
    // The year and month columns in the locale's order.
    QList<DatePickerField> columns() const;

    void open();
    bool isOpen() const { return _popup.isOpen(); }
    PickerPopupFrame *popup() const;
    PickerWheel *wheel(DatePickerField field) const;
    // The date being chosen in the open pop-up.
    QDateTime popupDate() const;
    // Where the year wheel starts: the date's year within the range, else
    // the first year.
    int initialYearItem() const;

private:
    void _refresh();

    Options _options;
    QDateTime _date;
    PickerField *_field = nullptr;
    DialogHandle _popup;
};

} // namespace vantrel
