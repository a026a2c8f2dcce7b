/*
 * Maps failed reads and writes to one small set of causes and gives each its text for the user.
 * ofRead() and ofWrite() judge by the system's error number; when a write's number is not
 * conclusive, ofWrite() passes on to diagnoseWrite(), which inspects the volume and the folder.
 * That inspection sees the state at the time of the call, so it should follow the failure closely.
 * line() joins a name with the text of its cause.
 */
#include "utils/file/file_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace vantrel {

namespace {

// Less than this free counts as a full disk whatever the write needed: the
// file system keeps blocks of its own and a few writes may be under way.
constexpr qint64 kFileFailureSlack = 64 * 1024;

// The folder, or the nearest of its parents that exists.
QFileInfo fileFailureExisting(const QString &folder)
{
    // Made absolute and cleaned first, so each step up removes a real folder name and not a ".."
    // part.
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (;;) {
        const QFileInfo info(path);
        if (info.exists() || path == QLatin1String("/") || path.isEmpty())
            return info;
        const QString up = QFileInfo(path).path();
        // A root is its own parent. Without this test a missing drive on Windows would loop
        // forever; the result returned then does not exist, so callers must check exists().
        if (up == path)
            return info;
        path = up;
    }
}

} // namespace

namespace FileFailures {

QString text(FileFailure failure)
{
    switch (failure) {
    case FileFailure::none:
        return {};
    case FileFailure::diskFull:
        return QStringLiteral("磁盘空间不足");
    case FileFailure::folderNotWritable:
        return QStringLiteral("文件夹无法写入");
    case FileFailure::folderMissing:
        return QStringLiteral("文件夹不存在");
    case FileFailure::fileUnreadable:
        return QStringLiteral("文件无法读取");
    case FileFailure::fileMissing:
        return QStringLiteral("文件不存在");
    case FileFailure::notAPicture:
        return QStringLiteral("无法识别的图片");
    case FileFailure::damagedPicture:
        return QStringLiteral("图片已损坏");
    case FileFailure::pictureTooLarge:
        return QStringLiteral("图片尺寸过大");
    case FileFailure::formatMismatch:
        return QStringLiteral("图片格式与扩展名不符");
    case FileFailure::badName:
        return QStringLiteral("文件名无效");
    case FileFailure::tooManyNames:
        return QStringLiteral("同名文件过多");
    case FileFailure::incomplete:
        return QStringLiteral("写入的文件不完整");
    case FileFailure::sheetTooLarge:
        return QStringLiteral("表格内容超出限制");
    case FileFailure::writeFailed:
        // Shares the text after the switch. With no default label, a compiler can warn when a new
        // cause has no case.
        break;
    }
    return QStringLiteral("写入失败");
}

bool isPictureRefusal(FileFailure failure)
{
    return failure == FileFailure::notAPicture || failure == FileFailure::damagedPicture
        || failure == FileFailure::pictureTooLarge || failure == FileFailure::formatMismatch;
}

FileFailure ofRead(int error)
{
    switch (error) {
    case ENOENT:
    // A part of the path is a file and not a folder, so nothing can exist below it.
    case ENOTDIR:
        return FileFailure::fileMissing;
    default:
        return FileFailure::fileUnreadable;
    }
}

FileFailure ofWrite(int error, const QString &folder, qint64 needed)
{
    switch (error) {
    case ENOSPC:
#if defined(EDQUOT)
    // A used-up quota is reported like a full disk. The guard is there because not every platform
    // defines this number.
    case EDQUOT:
#endif
        return FileFailure::diskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileFailure::folderNotWritable;
    default:
        // ENOENT also comes this way: the inspection tells a missing folder from one that could
        // not be created.
        return diagnoseWrite(folder, needed);
    }
}

FileFailure diagnoseWrite(const QString &folder, qint64 needed)
{
    const QFileInfo found = fileFailureExisting(folder);
    if (found.exists()) {
        // The volume is asked through a folder that exists, as the target itself may be missing.
        // If the walk up ended at a file, its containing folder is used.
        const QStorageInfo volume(found.isDir() ? found.absoluteFilePath() : found.absolutePath());
        if (volume.isValid() && volume.isReady()) {
            const qint64 free = volume.bytesAvailable();
            // A negative count means unknown and is passed over. With `needed` at 0 the limit is
            // 65536 bytes: 65535 free is a full disk, 65536 is not.
            if (free >= 0 && free < qMax(needed, kFileFailureSlack))
                return FileFailure::diskFull;
            if (volume.isReadOnly())
                return FileFailure::folderNotWritable;
        }
    }
    const QFileInfo target(folder);
    // The target is missing. If its nearest existing parent is a file or not writable, the folder
    // could not have been made there, which counts as not writable; otherwise it is simply
    // missing.
    if (!target.exists())
        return found.exists() && (!found.isDir() || !found.isWritable()) ? FileFailure::folderNotWritable
                                                                         : FileFailure::folderMissing;
    // Something with this name exists but is not a folder, so the folder itself is missing.
    if (!target.isDir())
        return FileFailure::folderMissing;
    if (!target.isWritable())
        return FileFailure::folderNotWritable;
    // Space, folder and permission all look right, so only the general cause remains.
    return FileFailure::writeFailed;
}

QString line(const QString &name, FileFailure failure)
{
    return name + QStringLiteral("：") + text(failure);
}

} // namespace FileFailures

} // namespace vantrel
