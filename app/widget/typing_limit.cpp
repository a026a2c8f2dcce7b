#include "widget/typing_limit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace vantrel {

namespace {

// Holds typing and pasting to the limit; what the owner sets is not
// touched (a validator would see it too, and cut or refuse it).
class TypingLimitFilter : public QObject
{
public:
    TypingLimitFilter(int maxTyped, QLineEdit *edit) : QObject(edit), _maxTyped(maxTyped), _edit(edit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != _edit || (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod))
            return false;
        const qsizetype kept = _edit->text().size() - _edit->selectedText().size();
        if (event->type() == QEvent::InputMethod) {
            // What an input method (pinyin) commits is held to the room left.
            auto *input = static_cast<QInputMethodEvent *>(event);
            const qsizetype room = qMax<qsizetype>(0, _maxTyped - kept);
            if (input->commitString().size() > room)
                input->setCommitString(input->commitString().left(room), input->replacementStart(),
                                       input->replacementLength());
            return false;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)) {
            const QString pasted = QApplication::clipboard()->text();
            if (kept + pasted.size() <= _maxTyped)
                return false;
            _edit->insert(pasted.left(qMax<qsizetype>(0, _maxTyped - kept)));
            return true;
        }
        const QString typed = key->text();
        if (typed.isEmpty() || !typed.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        return kept + typed.size() > _maxTyped;
    }

private:
    int _maxTyped;
    QLineEdit *_edit;
};

} // namespace

void TypingLimit::apply(QLineEdit *edit, const QRegularExpression &pattern, int maxTyped)
{
    // QLineEdit's own length cuts what the owner sets as well.
    edit->setMaxLength(32767);
    edit->setValidator(new QRegularExpressionValidator(pattern, edit));
    edit->installEventFilter(new TypingLimitFilter(maxTyped, edit));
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
