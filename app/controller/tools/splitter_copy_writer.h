#pragma once

#include <QString>

namespace vantrel {

// Copies a photo into a folder without ever replacing a file: the bytes go
// to a temporary name in that folder, are flushed and checked against the
// source's size, and the file is then renamed to the first free name of
// "name.ext", "name(1).ext", "name(2).ext" ... A failure leaves no
// temporary file behind. Safe in any thread.
class SplitterCopyWriter
{
public:
    struct Result
    {
        QString path;   // the file written; empty on failure
        QString error;  // why it failed
        bool ok() const { return !path.isEmpty(); }
    };

    static Result copy(const QString &source, const QString &folder, const QString &fileName);
    // "name(n).ext" for n > 0, the name itself for 0.
    static QString numberedName(const QString &fileName, int n);
};

} // namespace vantrel
