#pragma once

#include <QString>

namespace vantrel {

// Text that came from outside (the backend, a spreadsheet) as it may be
// shown: without control characters and direction overrides, embeddings and
// isolates, which reorder or hide what the user reads. Text without any of
// them is returned as it is, without a copy.
class ShownText
{
public:
    // One line (a message, a name): line breaks and tabs become spaces, and
    // zero-width characters go too (EnteredText's cleaning).
    static QString clean(const QString &text);
    // A record's text, which may run over lines (a remark, an intro): line
    // breaks and tabs stay, and so do the joiners that emoji are built with.
    static QString cleanKeepingLines(const QString &text);
    // True when `clean` would change the text.
    static bool needsCleaning(const QString &text);
};

} // namespace vantrel
