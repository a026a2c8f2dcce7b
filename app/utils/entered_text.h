#pragma once

#include <QString>

namespace vantrel {

// What a person or a file puts in (typed, pasted, dropped, committed by an
// input method, read from a workbook) as the application takes it: without
// the characters nobody sees. Format characters go (zero-width spaces and
// joiners, direction marks, embeddings, overrides and isolates, the byte
// order mark, the word joiner, the soft hyphen, the tag characters), and so
// do control characters; line and paragraph breaks and tabs become spaces.
// Every way in applies it before the value is checked, so a phone number
// with a zero-width space in it is checked and stored as its digits. Text
// without any of them is returned as it is, without a copy.
class EnteredText
{
public:
    static QString clean(const QString &text);
    // True when `clean` would change the text.
    static bool needsCleaning(const QString &text);
};

} // namespace vantrel
