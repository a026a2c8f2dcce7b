#pragma once

#include "widget/number_box/number_box_base.h"

namespace vantrel {

// A plain number, 0 to 100 unless given. A step counts from the number the
// box shows, so repeated presses keep counting before the owner sets the
// value again; a step away from the range does nothing. Digits can be typed
// as well: a number within the range is handed over as it is typed, one
// above it becomes the maximum, and a box left empty or below the range
// shows the last number it held again.
class MyNumTextBox : public NumberBoxBase
{
    Q_OBJECT
public:
    MyNumTextBox(int value, OnChanged onChanged, int min = 0, int max = 100, QWidget *parent = nullptr);

    void setValue(int value) override;
    void up() override;
    void down() override;

protected:
    QString textFor(int number) const override { return QString::number(number); }

private:
    void _typed(const QString &text);
    void _typingDone();
    void _take(int number);

    int _held;
};

} // namespace vantrel
