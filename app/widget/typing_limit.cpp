#include "widget/typing_limit.h"

#include "utils/entered_text.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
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
        edit->installEventFilter(this);
    }

    State validate(QString &input, int &pos) const override
    {
        // What nobody sees goes first (a number pasted with a zero-width
        // space in it comes in as its digits).
        if (EnteredText::needsCleaning(input)) {
            pos = int(EnteredText::clean(input.left(qBound(0, pos, int(input.size())))).size());
            input = EnteredText::clean(input);
        }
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

protected:
    // A drag that would bring in more than the box takes: had it moved the
    // text, the characters the box did not take would be gone from where
    // they came from. Such a drag copies (its source keeps the text), and one
    // of which nothing fits is refused.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched != _edit || _resending || _edit->isReadOnly()
            || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
            return false;
        auto *drag = static_cast<QDropEvent *>(event);
        if (!drag->mimeData() || !drag->mimeData()->hasText())
            return false;
        const QString text = drag->mimeData()->text();
        const qsizetype taken = _fitting(text, _edit->cursorPositionAt(drag->position().toPoint()));
        if (taken == 0) {
            drag->ignore();
            return true;
        }
        if (taken == text.size() || drag->dropAction() != Qt::MoveAction || !(drag->possibleActions() & Qt::CopyAction))
            return false;
        // The same drag offering a copy only, for the box to handle as its own.
        const Qt::DropActions copyOnly = drag->possibleActions() & ~Qt::DropActions(Qt::MoveAction);
        bool accepted = false;
        Qt::DropAction action = Qt::IgnoreAction;
        _resending = true;
        if (type == QEvent::Drop) {
            QDropEvent copy(drag->position(), copyOnly, drag->mimeData(), drag->buttons(), drag->modifiers());
            QCoreApplication::sendEvent(_edit, &copy);
            accepted = copy.isAccepted();
            action = copy.dropAction();
        } else {
            QDragMoveEvent copy(drag->position().toPoint(), copyOnly, drag->mimeData(), drag->buttons(), drag->modifiers(),
                                type);
            QCoreApplication::sendEvent(_edit, &copy);
            accepted = copy.isAccepted();
            action = copy.dropAction();
        }
        _resending = false;
        drag->setDropAction(action);
        drag->setAccepted(accepted);
        return true;
    }

private:
    // How many characters of `text` a drop before `at` puts in the box, as
    // `validate` would let them in (all of it when it fits once cleaned).
    qsizetype _fitting(const QString &text, int at) const
    {
        const QString held = _edit->text();
        at = qBound(0, at, int(held.size()));
        const QString taken = EnteredText::clean(text);
        const QString result = held.left(at) + taken + held.mid(at);
        if (!_pattern.match(result).hasMatch())
            return 0;
        if (result.size() <= _maxTyped)
            return text.size();
        return qBound<qsizetype>(0, _maxTyped - held.size(), taken.size());
    }

    bool _resending = false;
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
