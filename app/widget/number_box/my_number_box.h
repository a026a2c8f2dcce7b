#pragma once

#include "widget/number_box/number_box_base.h"

namespace vantrel {

// A whole number within min and max with an optional unit after it. A step
// is taken from the value the owner last set; a step past a bound shows and
// reports the bound.
class MyNumberBox : public NumberBoxBase
{
    Q_OBJECT
public:
    MyNumberBox(int value, int min, int max, OnChanged onChanged, const QString &unit = {},
                QWidget *parent = nullptr);

    void up() override;
    void down() override;

protected:
    MyNumberBox(int value, int min, int max, OnChanged onChanged, const QString &unit, int step,
                QWidget *parent);
    QString textFor(int number) const override;

private:
    void _stepTo(int next);

    QString _unit;
    int _step;
};

} // namespace vantrel
