#pragma once

#include "widget/number_box/number_box_base.h"

namespace vantrel {

// A plain number, 0 to 100 unless given. A step counts from the number the
// box shows, so repeated presses keep counting before the owner sets the
// value again; a step away from the range does nothing.
class MyNumTextBox : public NumberBoxBase
{
    Q_OBJECT
public:
    MyNumTextBox(int value, OnChanged onChanged, int min = 0, int max = 100, QWidget *parent = nullptr);

    void up() override;
    void down() override;

protected:
    QString textFor(int number) const override { return QString::number(number); }
};

} // namespace vantrel
