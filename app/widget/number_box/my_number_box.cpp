/*
 * Steps the owner's value and shows it with a unit. _value stays unchanged until the owner calls
 * setValue(), so a second press before that gives the same number again.
 */
#include "widget/number_box/my_number_box.h"

namespace vantrel {

MyNumberBox::MyNumberBox(int value, int min, int max, OnChanged onChanged, const QString &unit, QWidget *parent)
    : MyNumberBox(value, min, max, std::move(onChanged), unit, 1, parent)
{
}

MyNumberBox::MyNumberBox(int value, int min, int max, OnChanged onChanged, const QString &unit, int step,
                         QWidget *parent)
    : NumberBoxBase(value, min, max, std::move(onChanged), parent), _unit(unit), _step(step)
{
    refresh();
}

QString MyNumberBox::textFor(int number) const { return QString::number(number) + _unit; }

void MyNumberBox::up()
{
    // 64 bits keep the sum from overflowing near the int limits. With a maximum of 100, 95 and a
    // step of 10 give 100.
    const qint64 next = qint64(_value) + _step;
    _stepTo(next > _max ? _max : int(next));
}

void MyNumberBox::down()
{
    const qint64 next = qint64(_value) - _step;
    _stepTo(next < _min ? _min : int(next));
}

void MyNumberBox::_stepTo(int next)
{
    if (!_onChanged)
        return;
    showNumber(next);
    report(next);
}

} // namespace vantrel
