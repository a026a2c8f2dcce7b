#pragma once

#include "utils/file/file_failure.h"

#include <QString>

#include <atomic>

class QByteArray;
class QFile;

namespace vantrel {

// The few file operations the safe writer needs. The system layer does them
// for real; tests derive from it to fail one (a full disk, an unreadable
// source, a refused rename, a folder that cannot be made). A failing call
// leaves the system's error number in errno, as the system's calls do.
class FileLayer
{
public:
    enum class Rename { done, taken, refused };

    virtual ~FileLayer();
    virtual bool openRead(QFile &file);
    virtual bool openWrite(QFile &file);
    virtual qint64 read(QFile &file, char *data, qint64 size);
    virtual qint64 write(QFile &file, const char *data, qint64 size);
    virtual bool flush(QFile &file);
    // Copies `size` bytes from the start of `in` to `out` inside the system
    // where it can: the bytes copied, or -1 when it cannot (the caller then
    // reads and writes itself). Only the system's layer does this, so a
    // layer made to fail always goes through read and write.
    virtual qint64 copyRange(QFile &in, QFile &out, qint64 size);
    // Never replaces: `taken` when `to` exists, `refused` for anything else
    // (another volume among them).
    virtual Rename rename(const QString &from, const QString &to);
    virtual bool remove(const QString &path);
    // Makes the folder with its missing parents.
    virtual bool makeFolder(const QString &path);

    static FileLayer &system();
};

// Writes files that never replace one: the bytes go to a hidden temporary
// name in the target folder, are flushed, closed and checked for their
// length, and are then renamed to the first free name of "name.ext",
// "name(1).ext", "name(2).ext", ... A candidate that already holds the same
// bytes is kept instead of writing another copy, unless the writer is made
// to always write a new numbered copy. Safe from any thread.
class SafeFileWriter
{
public:
    enum class Existing {
        keepSame,  // a target with the same bytes (or the source itself) is kept
        alwaysNew, // every copy gets a free name of its own
    };
    enum class Result {
        written,   // a new file at `path`
        sameBytes, // `path` already held these bytes; nothing written
        self,      // the source is its own target; nothing written
        failed,
    };
    struct Outcome
    {
        Result result = Result::failed;
        QString path;  // the file that holds the bytes now
        QString error; // why, when failed (the failure's text), or a note on a kept file
        FileFailure failure = FileFailure::none;
        bool ok() const { return result != Result::failed; }
    };

    explicit SafeFileWriter(FileLayer &layer = FileLayer::system(), Existing existing = Existing::keepSame)
        : _layer(layer), _existing(existing)
    {
    }
    explicit SafeFileWriter(Existing existing) : SafeFileWriter(FileLayer::system(), existing) {}

    // Copies `source` into the existing `folder` under `name` or a free
    // variant of it. The source is never touched.
    Outcome copy(const QString &source, const QString &folder, const QString &name) const;
    // Moves `source` there: a rename onto a free name where the volume
    // allows it, else a verified copy after which the source is removed.
    // A same-bytes target counts as the copy, and the source goes.
    Outcome move(const QString &source, const QString &folder, const QString &name) const;
    // Writes bytes made in memory (a compressed or marked photo), flushed to
    // the disk before the rename; always a new file.
    Outcome writeBytes(const QByteArray &bytes, const QString &folder, const QString &name) const;

    // "a.jpg" with 2 gives "a(2).jpg"; a name without "." gets "(2)" at its end.
    static QString numberedName(const QString &name, int n);
    // Whether two files hold the same bytes (a file is the same as itself).
    bool sameBytes(const QString &a, const QString &b) const;
    bool remove(const QString &path) const { return _layer.remove(path); }

    // For tests: the system's layer fails a write like a full disk (ENOSPC)
    // once a file would hold more than this many bytes; a negative value
    // turns it off.
    static void setFailAfterBytes(qint64 bytes);

private:
    enum class Pick { free, same, self, failed };
    Pick _candidate(const QString &source, const QString &folder, const QString &name, int &n, QString &path,
                    FileFailure &failure) const;
    FileFailure _copyToTemp(const QString &source, const QString &folder, const QString &temp) const;
    Outcome _place(const QString &temp, const QString &folder, const QString &name, int n) const;

    FileLayer &_layer;
    Existing _existing;
};

} // namespace vantrel
