#pragma once

#include <QRegularExpression>

class QLineEdit;

namespace vantrel {

// The characters a number or amount box takes, and how many of them a user
// may type. The limit is on what the user puts in only: a longer value the
// owner sets (an amount of the backend, "1250.5" in a box of five) is shown
// whole, and the user may shorten it, never lengthen it past the limit. Every
// way in is held alike: a key, a paste (keys, context menu, middle button), a
// drop, an input method; what would go past the limit is cut there, and when
// nothing fits the box stays as it was.
class TypingLimit
{
public:
    static void apply(QLineEdit *edit, const QRegularExpression &pattern, int maxTyped);
    // Digits and points, as the amount boxes take them.
    static QRegularExpression amount();
    static QRegularExpression digits();
    // Any text: the limit alone (a name or value box).
    static QRegularExpression anything();
};

} // namespace vantrel
