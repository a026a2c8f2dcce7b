#include "widget/number_box/my_num_text_box.h"

namespace vantrel {

MyNumTextBox::MyNumTextBox(int value, OnChanged onChanged, int min, int max, QWidget *parent)
    : NumberBoxBase(value, min, max, std::move(onChanged), parent)
{
    refresh();
}

void MyNumTextBox::up()
{
    const int n = text().toInt();
    if (!_onChanged || n >= _max)
        return;
    showNumber(n + 1);
    report(n + 1);
}

void MyNumTextBox::down()
{
    const int n = text().toInt();
    if (!_onChanged || n <= _min)
        return;
    showNumber(n - 1);
    report(n - 1);
}

} // namespace vantrel
