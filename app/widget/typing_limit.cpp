#include "widget/typing_limit.h"

#include <QLineEdit>
#include <QValidator>

namespace vantrel {

namespace {

// Takes the characters of the pattern and holds what the person inserts to
// the limit, however it comes in: typed, pasted by a key, through the
// context menu or with the middle button, dropped, or committed by an input
// method. Each of these is a change the box can undo and has nothing to
// redo, while the owner's setText leaves no undo step and an undo or redo
// only returns to a text the box had: those are taken as they are.
class TypingLimitValidator : public QValidator
{
public:
    TypingLimitValidator(const QRegularExpression &pattern, int maxTyped, QLineEdit *edit)
        : QValidator(edit),
          _pattern(QRegularExpression::anchoredPattern(pattern.pattern()), pattern.patternOptions()),
          _maxTyped(maxTyped),
          _edit(edit),
          _held(edit->text())
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { _held = text; });
    }

    State validate(QString &input, int &pos) const override
    {
        if (!_pattern.match(input).hasMatch())
            return Invalid;
        if (input.size() <= _maxTyped || input.size() <= _held.size() || !_edit->isUndoAvailable()
            || _edit->isRedoAvailable())
            return Acceptable;
        // The insertion ends at the cursor, and what follows it was there before.
        qsizetype tail = input.size() - qBound(0, pos, int(input.size()));
        if (tail > _held.size() || !_held.endsWith(QStringView(input).right(tail))) {
            tail = 0;
            while (tail < _held.size() && input.at(input.size() - 1 - tail) == _held.at(_held.size() - 1 - tail))
                ++tail;
        }
        const qsizetype end = input.size() - tail;
        qsizetype start = 0;
        while (start < qMin(end, _held.size() - tail) && input.at(start) == _held.at(start))
            ++start;
        const qsizetype room = qMax<qsizetype>(0, _maxTyped - (start + tail));
        if (end - start <= room)
            return Acceptable;
        // No room at all: as a typed key, the insertion is refused and the
        // box goes back to what it showed, its selection too. The box
        // undoes a refused change only while its text was acceptable.
        if (room == 0 && _pattern.match(_held).hasMatch())
            return Invalid;
        input.remove(start + room, end - start - room);
        pos = int(start + room);
        return Acceptable;
    }

private:
    QRegularExpression _pattern;
    int _maxTyped;
    QLineEdit *_edit;
    QString _held; // the text before the change being checked
};

} // namespace

void TypingLimit::apply(QLineEdit *edit, const QRegularExpression &pattern, int maxTyped)
{
    // QLineEdit's own length cuts what the owner sets as well.
    edit->setMaxLength(32767);
    edit->setValidator(new TypingLimitValidator(pattern, maxTyped, edit));
}

QRegularExpression TypingLimit::amount()
{
    return QRegularExpression(QStringLiteral("[0-9.]*"));
}

QRegularExpression TypingLimit::digits()
{
    return QRegularExpression(QStringLiteral("[0-9]*"));
}

QRegularExpression TypingLimit::anything()
{
    return QRegularExpression(QStringLiteral(".*"), QRegularExpression::DotMatchesEverythingOption);
}

} // namespace vantrel
