#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel {

// Writes the batch tools' outputs without ever replacing a file: the bytes
// go to a hidden temporary file in the target folder, are flushed to disk,
// and the file is then renamed to the wanted name, or to "name(1).ext",
// "name(2).ext" ... when that is taken. A failed write leaves no file
// behind. Safe from any thread.
class BatchFileWriter
{
public:
    struct Outcome
    {
        QString path;  // the file written; empty on failure
        QString error; // why, on failure
        bool ok() const { return !path.isEmpty(); }
    };

    static Outcome writeNew(const QString &folder, const QString &fileName, const QByteArray &bytes);

    // "name(n).ext" (n ≥ 1), or the name itself for n = 0.
    static QString numberedName(const QString &fileName, int n);

    // For tests: every write fails like a full disk once a file has
    // received this many bytes; a negative value turns it off.
    static void setFailAfterBytes(qint64 bytes);
};

} // namespace vantrel
