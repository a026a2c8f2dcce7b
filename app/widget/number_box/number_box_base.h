#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace vantrel {

// The frame shared by the number boxes: a text that shows the number (read
// only unless the member takes typing) and, at its end, an up and a down arrow that step it. The owner
// keeps the number: a step shows the new one and hands it to onChanged, and
// the owner sets it back with setValue. Without onChanged the box and its
// arrows are disabled.
class NumberBoxBase : public QWidget
{
    Q_OBJECT
public:
    using OnChanged = std::function<void(int)>;

    int value() const { return _value; }
    int minimum() const { return _min; }
    int maximum() const { return _max; }
    QString text() const;

    // The owner's rebuild: shows the value again.
    virtual void setValue(int value);

    virtual void up() = 0;
    virtual void down() = 0;

    QToolButton *upButton() const { return _up; }
    QToolButton *downButton() const { return _down; }
    QLineEdit *lineEdit() const { return _edit; }

protected:
    NumberBoxBase(int value, int min, int max, OnChanged onChanged, QWidget *parent);

    // The text the box shows for a number.
    virtual QString textFor(int number) const = 0;
    void showNumber(int number);
    void report(int number);
    // Call at the end of the subclass's constructor.
    void refresh();

    int _value;
    int _min;
    int _max;
    OnChanged _onChanged;

private:
    QLineEdit *_edit;
    QToolButton *_up;
    QToolButton *_down;
};

} // namespace vantrel
