#pragma once

#include <QRegularExpression>

class QLineEdit;

namespace vantrel {

// A name box that drops the characters names may not hold as they are typed
// or pasted. The box's validator drops them, before the box takes the
// change: its text(), textEdited and textChanged all carry exactly what it
// shows, and the cursor stays after the last character kept.
class DroppedChars
{
public:
    static void apply(QLineEdit *edit, const QRegularExpression &dropped);
};

} // namespace vantrel
