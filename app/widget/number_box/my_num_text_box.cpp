/*
 * Adds typing to the number box and keeps _held, the last number set or handed over, beside the
 * owner's _value. _typed() handles the text as it changes and _typingDone() tidies it at the end,
 * while the arrows count from the shown text.
 */
#include "widget/number_box/my_num_text_box.h"

#include "widget/typing_limit.h"

#include <QLineEdit>

namespace vantrel {

MyNumTextBox::MyNumTextBox(int value, OnChanged onChanged, int min, int max, QWidget *parent)
    : NumberBoxBase(value, min, max, std::move(onChanged), parent), _held(value)
{
    refresh();
    if (!_onChanged)
        return;
    QLineEdit *edit = lineEdit();
    edit->setReadOnly(false);
    edit->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(edit);
    // The longer bound sets the length: 0 to 100 allows three digits.
    const int digits = int(QString::number(qMax(qAbs(max), qAbs(min))).size());
    TypingLimit::apply(edit, TypingLimit::digits(), digits);
    connect(edit, &QLineEdit::textEdited, this, &MyNumTextBox::_typed);
    connect(edit, &QLineEdit::editingFinished, this, &MyNumTextBox::_typingDone);
}

void MyNumTextBox::setValue(int value)
{
    _held = value;
    NumberBoxBase::setValue(value);
}

void MyNumTextBox::_take(int number)
{
    // Stored before the report, because the owner may answer with setValue(), whose number must
    // stand.
    _held = number;
    report(number);
}

void MyNumTextBox::_typed(const QString &text)
{
    if (text.isEmpty())
        return;
    // With a range of 5 to 50, "3" is left to be completed, "30" is reported and "70" turns into
    // 50.
    const int n = text.toInt();
    if (n > _max) {
        showNumber(_max);
        _take(_max);
    } else if (n >= _min && n != _held) {
        _take(n);
    }
}

void MyNumTextBox::_typingDone()
{
    const QString typed = text();
    if (typed.isEmpty() || typed.toInt() < _min)
        showNumber(_held);
    else if (typed != textFor(typed.toInt()))
        showNumber(typed.toInt()); // "007" reads 7
}

void MyNumTextBox::up()
{
    const int n = text().toInt();
    if (!_onChanged || n >= _max)
        return;
    showNumber(n + 1);
    _take(n + 1);
}

void MyNumTextBox::down()
{
    const int n = text().toInt();
    if (!_onChanged || n <= _min)
        return;
    showNumber(n - 1);
    _take(n - 1);
}

} // namespace vantrel
