/*
 * Walks folder trees for photos, deletes single files and saves texts or bytes. Each listing is
 * done by one recursive walk that fills a Scan passed down by reference, and a name test given as
 * a function pointer decides which files are kept. The asynchronous calls run the same scan in a
 * worker and hand the result to a callback tied to a context object. Saving ends in saveBytes,
 * which turns a system error into a FileFailure.
 */
#include "utils/file_util.h"

#include "platform/background_work.h"
#include "platform/whole_file.h"
#include "utils/common_util.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

using NameTest = bool (*)(const QString &);

// Uses Qt's own file name encoding, so the path has the bytes QFile would use for it; fromPath
// undoes this.
fs::path toPath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const fs::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

bool isPhoto(const QString &name)
{
    return CommonUtil::isValidJpgFile(name) || CommonUtil::isValidRawFile(name);
}

bool isJpeg(const QString &name)
{
    return CommonUtil::isValidJpgFile(name);
}

// Lists one folder; answers false when it cannot be listed.
bool walk(const fs::path &folder, NameTest keep, FileUtil::Scan &scan, std::error_code &error)
{
    fs::directory_iterator it(folder, error);
    if (error)
        return false;
    // A failing increment turns the iterator into the end iterator, so the loop stops by itself
    // and the error is examined after it.
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        const fs::directory_entry &entry = *it;
        std::error_code statusError;
        // A link to a folder is not followed, so a loop of links cannot trap the walk.
        if (entry.is_symlink(statusError) && entry.is_directory(statusError))
            continue;
        // With an error code passed in, an entry whose status cannot be read fails both tests and
        // is left out.
        if (entry.is_directory(statusError)) {
            std::error_code subError;
            if (!walk(entry.path(), keep, scan, subError)) {
                qDebug() << "skipped a folder that cannot be listed:" << fromPath(entry.path())
                         << QString::fromStdString(subError.message());
                scan.skippedFolders << fromPath(entry.path());
            }
        } else if (entry.is_regular_file(statusError)) {
            if (keep(fromPath(entry.path().filename())))
                scan.files << fromPath(entry.path());
        }
    }
    if (error) {
        // The listing broke off part way: what was read so far stands.
        qDebug() << "listing broke off:" << fromPath(folder) << QString::fromStdString(error.message());
        // The scan's top folder can land here too, with ok still true: a listing that breaks after
        // 40 entries keeps the matches among those 40.
        scan.skippedFolders << fromPath(folder);
        error.clear();
    }
    return true;
}

// Only a top folder that cannot be opened makes ok false; trouble deeper down shows in
// skippedFolders alone.
FileUtil::Scan scan(const QString &folder, NameTest keep)
{
    FileUtil::Scan result;
    std::error_code error;
    if (!walk(toPath(folder), keep, result, error)) {
        result = FileUtil::Scan();
        result.error = QString::fromStdString(error.message());
        return result;
    }
    result.ok = true;
    return result;
}

void runScan(const QString &folder, NameTest keep, QObject *context, FileUtil::ScanCallback callback)
{
    // The worker's lambda holds its own copy of the folder, since the caller may have returned
    // before the scan starts.
    BackgroundWork::whenReady(context, QtConcurrent::run([folder, keep] { return scan(folder, keep); }),
                              [callback = std::move(callback)](const FileUtil::Scan &result) {
                                  if (callback)
                                      callback(result);
                              });
}

} // namespace

FileUtil::Scan FileUtil::scanAllFiles(const QString &folder)
{
    return scan(folder, &isPhoto);
}

FileUtil::Scan FileUtil::scanJpegFiles(const QString &folder)
{
    return scan(folder, &isJpeg);
}

void FileUtil::getAllFiles(const QString &folder, QObject *context, ScanCallback callback)
{
    runScan(folder, &isPhoto, context, std::move(callback));
}

void FileUtil::getAllJpegFiles(const QString &folder, QObject *context, ScanCallback callback)
{
    runScan(folder, &isJpeg, context, std::move(callback));
}

// The answer comes from looking at the disk again, not from QFile::remove, so a path that was
// missing from the start gives true. exists() follows links, so isSymLink() is needed to notice a
// dangling one.
bool FileUtil::deleteFile(const QString &path)
{
    const QFileInfo info(path);
    // A link to a folder passes this test; removing it takes the link and leaves the folder.
    if (info.isDir() && !info.isSymLink())
        return false;
    if (info.exists() || info.isSymLink())
        QFile::remove(path);
    // A new object is needed because the first QFileInfo caches what it read before the removal.
    const QFileInfo after(path);
    return !after.exists() && !after.isSymLink();
}

} // namespace vantrel

namespace vantrel {

bool FileUtil::writeText(const QString &path, const QString &text)
{
    return writeBytes(path, text.toUtf8());
}

bool FileUtil::writeBytes(const QString &path, const QByteArray &bytes)
{
    return saveBytes(path, bytes) == FileFailure::none;
}

FileFailure FileUtil::saveBytes(const QString &path, const QByteArray &bytes)
{
    const WholeFileWrite written = writeWholeFile(path, bytes);
    if (written.ok)
        return FileFailure::none;
    return FileFailures::ofWrite(written.systemError, QFileInfo(path).absolutePath(), bytes.size());
}

} // namespace vantrel
