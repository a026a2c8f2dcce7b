/*
 * Puts a validator on a line edit that rewrites each change before the box takes it. The edit owns
 * its validator; a later call replaces the rule and does not add to it.
 */
#include "widget/dropped_chars.h"

#include "utils/entered_text.h"

#include <QLineEdit>
#include <QValidator>

#include <optional>

namespace vantrel {

namespace {

class DroppedCharsValidator : public QValidator
{
public:
    DroppedCharsValidator(std::optional<QRegularExpression> dropped, std::optional<QRegularExpression> allowed,
                          QObject *parent)
        : QValidator(parent), _dropped(std::move(dropped))
    {
        // Anchored so that the whole text must match, not just a part. The pattern must also match
        // empty text if the box may be cleared.
        if (allowed)
            _allowed = QRegularExpression(QRegularExpression::anchoredPattern(allowed->pattern()),
                                          allowed->patternOptions());
    }

    State validate(QString &input, int &pos) const override
    {
        // The text before the cursor is cleaned separately to find the new position: with "/"
        // dropped, "a/bc" at 3 becomes "abc" at 2.
        QString before = EnteredText::clean(input.left(pos));
        input = EnteredText::clean(input);
        if (_dropped) {
            before.remove(*_dropped);
            input.remove(*_dropped);
        }
        pos = int(before.size());
        if (_allowed && !_allowed->match(input).hasMatch())
            return Invalid;
        return Acceptable;
    }

private:
    std::optional<QRegularExpression> _dropped;
    std::optional<QRegularExpression> _allowed;
};

} // namespace

void DroppedChars::apply(QLineEdit *edit)
{
    edit->setValidator(new DroppedCharsValidator(std::nullopt, std::nullopt, edit));
}

void DroppedChars::apply(QLineEdit *edit, const QRegularExpression &dropped)
{
    edit->setValidator(new DroppedCharsValidator(dropped, std::nullopt, edit));
}

void DroppedChars::allowOnly(QLineEdit *edit, const QRegularExpression &allowed)
{
    edit->setValidator(new DroppedCharsValidator(std::nullopt, allowed, edit));
}

} // namespace vantrel
