/*
 * Puts files and byte arrays into a folder without replacing what is there. Content goes to a
 * temporary file in the target folder, is checked for size, and gets its real name through a
 * rename that reports a taken name; the next number is then tried. `_candidate` picks the first
 * usable name, `_copyToTemp` fills the temporary file, and `_place` gives it its name. File
 * operations such as open, read, write and rename go through a FileLayer that a caller can
 * replace, and failures travel through `errno`, so it is cleared before such calls and read right
 * after them.
 */
#include "utils/file/safe_file_writer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <vector>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vantrel {

namespace {

// 1 MiB, the size of one buffered read or write.
constexpr qint64 kSafeWriteChunk = 1 << 20;
constexpr int kSafeWriteMaxNumber = 9999;

// A negative value switches the limit off.
std::atomic<qint64> safeWriteFailAfter{-1};

// A name that stays inside its folder.
bool safeWritePlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

#if defined(Q_OS_LINUX)
FileLayer::Rename safeWriteRename(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return FileLayer::Rename::done;
    if (errno == EEXIST)
        return FileLayer::Rename::taken;
    // Only these two codes lead on to the hard link. Other errors, such as a target on another
    // volume, are returned as refused with `errno` intact for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return FileLayer::Rename::refused;
    // A file system without the flag: a hard link never replaces either.
    if (::link(from.constData(), to.constData()) != 0)
        return errno == EEXIST ? FileLayer::Rename::taken : FileLayer::Rename::refused;
    ::unlink(from.constData());
    return FileLayer::Rename::done;
}
#elif defined(Q_OS_MACOS)
FileLayer::Rename safeWriteRename(const QByteArray &from, const QByteArray &to)
{
    if (::renamex_np(from.constData(), to.constData(), RENAME_EXCL) == 0)
        return FileLayer::Rename::done;
    return errno == EEXIST ? FileLayer::Rename::taken : FileLayer::Rename::refused;
}
#else
FileLayer::Rename safeWriteRename(const QByteArray &from, const QByteArray &to)
{
    const QString target = QFile::decodeName(to);
    if (QFileInfo::exists(target))
        return FileLayer::Rename::taken;
    // QFile::rename copies across volumes on its own; only a true rename is wanted here.
    return std::rename(from.constData(), to.constData()) == 0 ? FileLayer::Rename::done : FileLayer::Rename::refused;
}
#endif

// A path that doesn't exist has no canonical form; the absolute path stands in, so two missing
// paths don't compare equal as empty strings.
QString safeWriteCanonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

SafeFileWriter::Outcome safeWriteFailed(FileFailure failure, const QString &path = {})
{
    return {SafeFileWriter::Result::failed, path, FileFailures::text(failure), failure};
}

// The file lies in the target folder, so the final rename stays within one folder. The 64 units
// take at most 192 bytes in UTF-8; with the dots, 16 hex digits and "part" that makes 215, below a
// limit of 255.
QString safeWriteTempPath(const QString &folder, const QString &name)
{
    return folder + QLatin1String("/.") + name.left(64) + QLatin1Char('.')
        + QString::number(QRandomGenerator::global()->generate64(), 16) + QLatin1String(".part");
}

} // namespace

FileLayer::~FileLayer() = default;

bool FileLayer::openRead(QFile &file)
{
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool FileLayer::openWrite(QFile &file)
{
    // `NewOnly` makes the open fail if the name exists, so a temporary file can't overwrite
    // another. Unbuffered writes report their errors at the write itself and keep the position of
    // the handle in step for `copyRange`.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
}

qint64 FileLayer::read(QFile &file, char *data, qint64 size)
{
    return file.read(data, size);
}

qint64 FileLayer::write(QFile &file, const char *data, qint64 size)
{
    return file.write(data, size);
}

bool FileLayer::flush(QFile &file)
{
    return file.flush();
}

FileLayer::Rename FileLayer::rename(const QString &from, const QString &to)
{
    return safeWriteRename(QFile::encodeName(from), QFile::encodeName(to));
}

bool FileLayer::remove(const QString &path)
{
    return QFile::remove(path);
}

bool FileLayer::makeFolder(const QString &path)
{
    return QDir().mkpath(path);
}

// The base layer has no copy of its own: -1 tells `_copyToTemp` to use the buffer loop.
qint64 FileLayer::copyRange(QFile &, QFile &, qint64)
{
    return -1;
}

namespace {

// The system's layer: copies inside the kernel where the system offers it.
class SafeWriteSystemLayer : public FileLayer
{
public:
    qint64 write(QFile &file, const char *data, qint64 size) override
    {
        const qint64 failAfter = safeWriteFailAfter.load(std::memory_order_relaxed);
        // With a limit of 10, a write of 4 bytes at position 8 would end at 12, so it fails as a
        // full disk does and writes nothing.
        if (failAfter >= 0 && file.pos() + size > failAfter) {
            errno = ENOSPC;
            return -1;
        }
        return FileLayer::write(file, data, size);
    }

    // Returns the bytes copied, -1 when this way is not available, or -2 when it failed at the
    // start for another reason.
    qint64 copyRange(QFile &in, QFile &out, qint64 size) override
    {
#if defined(Q_OS_LINUX)
        const int from = in.handle(), to = out.handle();
        if (from < 0 || to < 0)
            return -1;
        qint64 total = 0;
        while (total < size) {
            const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t(qMin<qint64>(size - total, 1 << 30)), 0);
            if (n < 0) {
                // Falling back is allowed only while nothing has been copied, because the buffer
                // loop has to start with both files at position 0. After a partial copy the short
                // count is returned and becomes a failure.
                if (total == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                    return -1;
                return total > 0 ? total : -2;
            }
            // The source ended before `size` was reached, so the total is short and the caller
            // notices.
            if (n == 0)
                break;
            total += n;
        }
        return total;
#else
        Q_UNUSED(in);
        Q_UNUSED(out);
        Q_UNUSED(size);
        return -1;
#endif
    }
};

} // namespace

FileLayer &FileLayer::system()
{
    static SafeWriteSystemLayer layer;
    return layer;
}

void SafeFileWriter::setFailAfterBytes(qint64 bytes)
{
    safeWriteFailAfter.store(bytes);
}

QString SafeFileWriter::numberedName(const QString &name, int n)
{
    if (n <= 0)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
    // The number goes before the last extension: "a.tar.gz" with 2 gives "a.tar(2).gz". A name
    // whose only dot is in front, like ".cfg", gets it at the end.
    return dot <= 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

bool SafeFileWriter::sameBytes(const QString &a, const QString &b) const
{
    const QFileInfo ia(a), ib(b);
    // Different sizes settle the matter without reading any content.
    if (!ia.isFile() || !ib.isFile() || ia.size() != ib.size())
        return false;
    if (safeWriteCanonical(a) == safeWriteCanonical(b))
        return true;
    QFile fa(a), fb(b);
    if (!_layer.openRead(fa) || !_layer.openRead(fb))
        return false;
    std::vector<char> ba(kSafeWriteChunk), bb(kSafeWriteChunk);
    for (;;) {
        const qint64 na = _layer.read(fa, ba.data(), kSafeWriteChunk);
        const qint64 nb = _layer.read(fb, bb.data(), kSafeWriteChunk);
        // Blocks are compared pairwise, so a read error or reads of unequal length count as
        // different. The caller then takes another name instead of treating the file as already
        // there.
        if (na < 0 || na != nb)
            return false;
        if (na == 0)
            return true;
        if (memcmp(ba.data(), bb.data(), size_t(na)) != 0)
            return false;
    }
}

// Walks the numbers from `n` upward and leaves `n` and `path` at the name it decided on, so a
// caller can go on from there. Example: "a.jpg" holds other content and "a(1).jpg" is free, so it
// returns free with n = 1.
SafeFileWriter::Pick SafeFileWriter::_candidate(const QString &source, const QString &folder, const QString &name,
                                                int &n, QString &path, FileFailure &failure) const
{
    if (!safeWritePlainName(name)) {
        failure = FileFailure::badName;
        return Pick::failed;
    }
    const bool keepSame = _existing == Existing::keepSame;
    const QString self = keepSame ? safeWriteCanonical(source) : QString();
    for (; n <= kSafeWriteMaxNumber; ++n) {
        path = folder + QLatin1Char('/') + numberedName(name, n);
        const QFileInfo info(path);
        // `exists` follows links and says no for a broken one; the link test makes such a name
        // count as taken.
        if (!info.exists() && !info.isSymLink())
            return Pick::free;
        if (!keepSame)
            continue;
        // Has to come before the byte comparison. A file equals itself, and `move` deletes the
        // source on `same`, which here would be the only copy.
        if (safeWriteCanonical(path) == self)
            return Pick::self;
        if (sameBytes(source, path))
            return Pick::same;
    }
    failure = FileFailure::tooManyNames;
    return Pick::failed;
}

// On failure the temporary file is removed again, so the caller has something to place or clean up
// only when `none` is returned.
FileFailure SafeFileWriter::_copyToTemp(const QString &source, const QString &folder, const QString &temp) const
{
    const QFileInfo info(source);
    if (!info.exists())
        return FileFailure::fileMissing;
    if (!info.isFile())
        return FileFailure::fileUnreadable;
    QFile in(source);
    errno = 0;
    if (!_layer.openRead(in))
        return FileFailures::ofRead(errno);
    const qint64 size = in.size();
    QFile out(temp);
    errno = 0;
    if (!_layer.openWrite(out))
        return FileFailures::ofWrite(errno, folder, size);
    qint64 total = 0;
    FileFailure failure = FileFailure::none;
    // Passes on how many bytes are still to be written, counted from the size taken at the start.
    const auto writeFailed = [&](int error) { failure = FileFailures::ofWrite(error, folder, size - total); };
    errno = 0;
    const qint64 ranged = _layer.copyRange(in, out, size);
    if (ranged >= 0 || ranged == -2) {
        // Copied in the system; a short count is checked below like any other.
        total = qMax<qint64>(ranged, 0);
        if (ranged != size)
            writeFailed(errno);
    }
    // The buffer is allocated just for the loop below; after a copy in the system it stays empty.
    std::vector<char> buffer(ranged == -1 ? kSafeWriteChunk : 0);
    while (failure == FileFailure::none && ranged == -1) {
        errno = 0;
        const qint64 got = _layer.read(in, buffer.data(), kSafeWriteChunk);
        if (got < 0) {
            failure = FileFailure::fileUnreadable;
            break;
        }
        if (got == 0)
            break;
        qint64 done = 0;
        // A write may take fewer bytes than offered, so the rest is offered again. Zero counts as
        // a failure, or the loop could turn forever.
        while (done < got) {
            errno = 0;
            const qint64 put = _layer.write(out, buffer.data() + done, got - done);
            if (put <= 0) {
                writeFailed(errno);
                break;
            }
            done += put;
        }
        if (failure != FileFailure::none)
            break;
        total += got;
    }
    errno = 0;
    if (failure == FileFailure::none && !_layer.flush(out))
        writeFailed(errno);
    errno = 0;
    out.close();
    // Closing can bring up a late write error, so the result is judged after it.
    if (failure == FileFailure::none && out.error() != QFileDevice::NoError)
        writeFailed(errno);
    // Catches a source that grew or shrank during the copy, and a temporary file whose size on
    // disk differs from what was counted.
    if (failure == FileFailure::none && (total != size || QFileInfo(temp).size() != size))
        failure = FileFailure::incomplete;
    if (failure != FileFailure::none)
        _layer.remove(temp);
    return failure;
}

// Takes over the temporary file: on return it has either its final name or been removed. It starts
// at the number found earlier and moves on when another program took that name in between.
SafeFileWriter::Outcome SafeFileWriter::_place(const QString &temp, const QString &folder, const QString &name, int n) const
{
    for (; n <= kSafeWriteMaxNumber; ++n) {
        const QString path = folder + QLatin1Char('/') + numberedName(name, n);
        switch (_layer.rename(temp, path)) {
        case FileLayer::Rename::done:
            return {Result::written, path, {}};
        case FileLayer::Rename::taken:
            continue;
        case FileLayer::Rename::refused: {
            // Saved first, because removing the file can change `errno`.
            const int error = errno;
            _layer.remove(temp);
            return safeWriteFailed(FileFailures::ofWrite(error, folder), path);
        }
        }
    }
    _layer.remove(temp);
    return safeWriteFailed(FileFailure::tooManyNames);
}

SafeFileWriter::Outcome SafeFileWriter::copy(const QString &source, const QString &folder, const QString &name) const
{
    int n = 0;
    QString path;
    FileFailure failure = FileFailure::none;
    // With `same` and `self` nothing is written and the existing path is returned.
    switch (_candidate(source, folder, name, n, path, failure)) {
    case Pick::same:
        return {Result::sameBytes, path, {}};
    case Pick::self:
        return {Result::self, path, {}};
    case Pick::failed:
        return safeWriteFailed(failure);
    case Pick::free:
        break;
    }
    const QString temp = safeWriteTempPath(folder, name);
    failure = _copyToTemp(source, folder, temp);
    if (failure != FileFailure::none)
        return safeWriteFailed(failure, path);
    return _place(temp, folder, name, n);
}

SafeFileWriter::Outcome SafeFileWriter::move(const QString &source, const QString &folder, const QString &name) const
{
    if (!QFileInfo(source).isFile())
        return safeWriteFailed(QFileInfo::exists(source) ? FileFailure::fileUnreadable : FileFailure::fileMissing);
    int n = 0;
    QString path;
    FileFailure failure = FileFailure::none;
    // Tries a plain rename first, which needs no copy. Another round follows only when the name
    // was taken between the check and the rename; `n` then moves on, so the same name is not tried
    // twice.
    for (;;) {
        switch (_candidate(source, folder, name, n, path, failure)) {
        case Pick::self:
            return {Result::self, path, {}};
        case Pick::failed:
            return safeWriteFailed(failure);
        case Pick::same:
            // The content is already in the folder, so the move consists of deleting the source.
            // If that fails the outcome still counts as done and carries a message.
            if (!_layer.remove(source))
                return {Result::sameBytes, path, QStringLiteral("已有相同文件，但未能删除原文件")};
            return {Result::sameBytes, path, {}};
        case Pick::free:
            break;
        }
        const FileLayer::Rename renamed = _layer.rename(source, path);
        if (renamed == FileLayer::Rename::done)
            return {Result::written, path, {}};
        if (renamed == FileLayer::Rename::taken) {
            ++n;
            continue;
        }
        break;
    }
    // Another volume, or a rename the system refused: copy, check, then remove.
    Outcome copied = copy(source, folder, name);
    // The source is removed after `copy` reported success. The test for `self` protects a target
    // that is the source.
    if (copied.ok() && copied.result != Result::self && !_layer.remove(source))
        copied.error = QStringLiteral("已复制，但未能删除原文件");
    return copied;
}

// Makes no comparison with existing files, so writing the same bytes twice gives "a.txt" and
// "a(1).txt". An empty array skips the loop and gives an empty file.
SafeFileWriter::Outcome SafeFileWriter::writeBytes(const QByteArray &bytes, const QString &folder, const QString &name) const
{
    if (!safeWritePlainName(name))
        return safeWriteFailed(FileFailure::badName);
    const QString temp = safeWriteTempPath(folder, name);
    QFile out(temp);
    errno = 0;
    if (!_layer.openWrite(out))
        return safeWriteFailed(FileFailures::ofWrite(errno, folder, bytes.size()));
    qint64 done = 0;
    bool good = true;
    int error = 0;
    while (good && done < bytes.size()) {
        errno = 0;
        // Data of 2.5 MiB goes out as two full chunks and one half, as long as each write takes
        // all it is offered.
        const qint64 put = _layer.write(out, bytes.constData() + done, qMin<qint64>(kSafeWriteChunk, bytes.size() - done));
        good = put > 0;
        error = errno;
        done += qMax<qint64>(put, 0);
    }
    errno = 0;
    good = good && _layer.flush(out);
#if defined(Q_OS_UNIX)
    // The bytes exist nowhere else: they reach the disk before the name does.
    good = good && ::fsync(out.handle()) == 0;
#endif
    // Fills in the reason from the flush or sync step if the write loop left none, so the earliest
    // known error is the one reported.
    if (!good && error == 0)
        error = errno;
    errno = 0;
    out.close();
    good = good && out.error() == QFileDevice::NoError;
    if (!good && error == 0)
        error = errno;
    if (!good) {
        _layer.remove(temp);
        return safeWriteFailed(FileFailures::ofWrite(error, folder, bytes.size() - done));
    }
    if (QFileInfo(temp).size() != bytes.size()) {
        _layer.remove(temp);
        return safeWriteFailed(FileFailure::incomplete);
    }
    // Starts at number 0, and the rename itself finds out which names are taken.
    return _place(temp, folder, name, 0);
}

} // namespace vantrel
