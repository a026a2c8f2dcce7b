#include "widget/dropped_chars.h"

#include <QLineEdit>
#include <QValidator>

namespace vantrel {

namespace {

class DroppedCharsValidator : public QValidator
{
public:
    DroppedCharsValidator(const QRegularExpression &dropped, QObject *parent) : QValidator(parent), _dropped(dropped) {}

    State validate(QString &input, int &pos) const override
    {
        const qsizetype before = input.left(pos).remove(_dropped).size();
        input.remove(_dropped);
        pos = int(before);
        return Acceptable;
    }

private:
    QRegularExpression _dropped;
};

} // namespace

void DroppedChars::apply(QLineEdit *edit, const QRegularExpression &dropped)
{
    edit->setValidator(new DroppedCharsValidator(dropped, edit));
}

} // namespace vantrel
