#pragma once

#include <QRegularExpression>

class QLineEdit;

namespace vantrel {

// The boxes that take names and numbers. Whatever comes in, typed, pasted
// (keys, context menu, middle button), dropped or committed by an input
// method, comes in without the characters nobody sees (EnteredText), and
// without those a name may not hold. The box's validator cleans the change
// before the box takes it: its text(), textEdited and textChanged all carry
// exactly what it shows, and the cursor stays after the last character kept.
class DroppedChars
{
public:
    // The invisible characters only (a phone number, a person's name).
    static void apply(QLineEdit *edit);
    // Those and the characters `dropped` matches.
    static void apply(QLineEdit *edit, const QRegularExpression &dropped);
    // The invisible characters go, and the rest is taken only when it
    // matches `allowed` whole (digits): any other change is refused and the
    // box keeps what it showed.
    static void allowOnly(QLineEdit *edit, const QRegularExpression &allowed);
};

} // namespace vantrel
