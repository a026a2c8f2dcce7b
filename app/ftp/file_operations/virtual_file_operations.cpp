/*
 * Maps the client's virtual tree onto the allowed local folders. Each operation passes its path
 * through resolvePath, which checks the characters, folds the path, picks the folder by the first
 * component and lets _insideFolder follow the links on disk. The operations then work on the local
 * path it returns, while their messages quote the path the client sent. The mappings are filled by
 * the constructor and not changed here afterwards, so the current directory is the one state that
 * moves.
 */
#include "ftp/file_operations/virtual_file_operations.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace vantrel {

namespace {

// A NUL among the refused characters would end the path early in the C calls below, so that the
// path checked and the path used could differ.
bool ftpPathHasForbiddenCharacter(const QString &path)
{
    for (const QChar c : path)
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// The path with every link resolved; empty when it does not exist.
QString ftpCanonical(const QString &path)
{
    // realpath needs a buffer of PATH_MAX bytes when the caller supplies one. Each of its
    // failures, not just a missing file, comes back as an empty text.
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return {};
    return QFile::decodeName(resolved);
}

QString ftpDenied(const QString &path)
{
    return QStringLiteral("Access denied or directory not found: path requested ") + path;
}

} // namespace

VirtualFileOperations::VirtualFileOperations(const QStringList &allowedDirectories, bool *ok)
{
    for (const QString &folder : allowedDirectories) {
        // Makes the folder absolute and drops a trailing slash, so the last section is a real
        // name: "/photos/in/" gives the base name "in".
        const QString local = QDir::cleanPath(QDir(folder).absolutePath());
        const QString base = local.section(QLatin1Char('/'), -1);
        if (base.isEmpty())
            continue; // the file system's root is never an allowed folder
        bool replaced = false;
        for (auto &mapping : _mappings)
            if (mapping.first == base) {
                // Replacing in place keeps the earlier entry's position, so base names stay unique
                // and a lookup has one match.
                mapping.second = local;
                replaced = true;
            }
        if (!replaced)
            _mappings.append({base, local});
    }
    // Also false when the list held nothing but the file system's root, which is skipped above.
    if (ok)
        *ok = !_mappings.isEmpty();
}

// Tells whether `local`, with its links followed, stays within `folder`. `local` must begin with
// `folder`, as the remainder is cut off by length.
bool VirtualFileOperations::_insideFolder(const QString &local, const QString &folder) const
{
    // The folder itself may not exist yet; then nothing below it exists
    // either, and the lexical check is all there is. (The system is asked
    // directly: a check runs for every upload of a burst.)
    const QString canonicalFolder = ftpCanonical(folder);
    // A folder that does not resolve is accepted unless it is itself a link, whose target could
    // lie anywhere.
    if (canonicalFolder.isEmpty())
        return !QFileInfo(folder).isSymLink();
    // The added slash makes the comparison end at a component: "/srv/in2" does not count as inside
    // "/srv/in".
    const auto within = [&canonicalFolder](const QString &canonical) {
        return canonical == canonicalFolder || canonical.startsWith(canonicalFolder + QLatin1Char('/'));
    };
    // Every existing prefix of the path, links followed, stays inside. The
    // canonical form of a prefix that is no link is its parent's with its
    // name added, so only links are resolved.
    const QStringList rest = local.mid(folder.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix = folder;
    QString canonical = canonicalFolder;
    for (const QString &part : rest) {
        prefix += QLatin1Char('/') + part;
        struct stat entry{};
        // lstat describes the link itself, where stat would follow it and hide that it is one.
        const bool exists = ::lstat(QFile::encodeName(prefix).constData(), &entry) == 0;
        const bool link = exists && S_ISLNK(entry.st_mode);
        if (link || part == QLatin1String(".") || part == QLatin1String("..")) {
            canonical = ftpCanonical(prefix);
            // Creating a file through a dangling link would put it at the link's target, which
            // cannot be checked here, so the path is refused.
            if (canonical.isEmpty() && link)
                return false; // a dangling link
            if (canonical.isEmpty())
                break;
            if (!within(canonical))
                return false; // leading out
            continue;
        }
        // Nothing exists below the first missing part, so there are no more links to follow. This
        // is what lets a new file or directory name through.
        if (!exists)
            break;
        canonical += QLatin1Char('/') + part;
    }
    return true;
}

// Gives back one of three results: an error, the root, or a local path with its folder. Callers
// must look at `error` first and then at `isRoot`, since `local` is empty in both cases.
VirtualFileOperations::Resolved VirtualFileOperations::resolvePath(const QString &path) const
{
    Resolved r;
    if (ftpPathHasForbiddenCharacter(path)) {
        r.error = ftpDenied(path);
        return r;
    }
    // Folding comes before the folder is picked, so "/in/../out/a" is looked up under "out".
    const QString normalised = virtualPath(path);
    const QStringList parts = normalised.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        r.isRoot = true;
        return r;
    }
    for (const auto &[base, folder] : _mappings) {
        if (base != parts.first())
            continue;
        // The first component is replaced by the mapped folder and the rest appended: with "in"
        // mapped to "/srv/in", "/in/a/b.jpg" becomes "/srv/in/a/b.jpg".
        QString local = folder;
        for (qsizetype i = 1; i < parts.size(); ++i)
            local += QLatin1Char('/') + parts.at(i);
        if (!_insideFolder(local, folder)) {
            r.error = QStringLiteral("Access denied: Path is outside the allowed directories: ") + path;
            return r;
        }
        r.local = local;
        r.mappedFolder = folder;
        return r;
    }
    r.error = ftpDenied(path);
    return r;
}

QString VirtualFileOperations::changeDirectory(const QString &path)
{
    const Resolved r = resolvePath(path);
    if (!r.error.isEmpty())
        return r.error;
    if (!r.isRoot && !QFileInfo(r.local).isDir())
        return QStringLiteral("Directory not found or access denied: ") + path;
    // Stored after the checks, so a refused change leaves the session where it was. The virtual
    // path is kept, not the local one.
    _currentDirectory = virtualPath(path);
    return {};
}

QString VirtualFileOperations::changeToParentDirectory()
{
    // Folding would turn ".." at the root into the root again and report success, so this case is
    // refused beforehand.
    if (_currentDirectory == rootDirectory())
        return QStringLiteral("Cannot navigate above root: ") + _currentDirectory;
    return changeDirectory(QStringLiteral(".."));
}

// Entries and names are appended in pairs, so one index serves both lists. They are not cleared
// here, so callers should pass empty ones.
QString VirtualFileOperations::listDirectory(const QString &path, QFileInfoList &entries, QStringList &names) const
{
    const Resolved r = resolvePath(path);
    if (!r.error.isEmpty())
        return r.error;
    // The root is no local folder; its entries are the mappings, listed without checking that the
    // folders exist.
    if (r.isRoot) {
        for (const auto &[base, folder] : _mappings) {
            entries.append(QFileInfo(folder));
            names.append(base);
        }
        return {};
    }
    if (!QFileInfo(r.local).isDir())
        return QStringLiteral("Directory not found: ") + path;
    const QFileInfoList found =
        QDir(r.local).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &info : found) {
        // A link that leads out is not shown either.
        if (info.isSymLink() && !_insideFolder(info.absoluteFilePath(), r.mappedFolder))
            continue;
        entries.append(info);
        names.append(info.fileName());
    }
    return {};
}

bool VirtualFileOperations::exists(const QString &path) const
{
    const Resolved r = resolvePath(path);
    return r.error.isEmpty() && (r.isRoot || QFileInfo::exists(r.local));
}

// `local` is set on success alone. The root and directories count as not found.
QString VirtualFileOperations::_existingFile(const QString &path, QString &local) const
{
    const Resolved r = resolvePath(path);
    if (!r.error.isEmpty())
        return r.error;
    if (r.isRoot || !QFileInfo(r.local).isFile())
        return QStringLiteral("File not found: ") + path;
    local = r.local;
    return {};
}

QString VirtualFileOperations::fileSize(const QString &path, qint64 &size) const
{
    QString local;
    const QString failure = _existingFile(path, local);
    if (failure.isEmpty())
        size = QFileInfo(local).size();
    return failure;
}

QString VirtualFileOperations::deleteFile(const QString &path)
{
    QString local;
    const QString failure = _existingFile(path, local);
    // Removing a link deletes the link and leaves its target alone.
    if (failure.isEmpty() && !QFile::remove(local))
        return QStringLiteral("File could not be deleted: ") + path;
    return failure;
}

QString VirtualFileOperations::deleteDirectory(const QString &path)
{
    const Resolved r = resolvePath(path);
    if (!r.error.isEmpty())
        return r.error;
    if (r.isRoot || r.local == r.mappedFolder)
        return QStringLiteral("Access denied: Path is outside the allowed directories: ") + path;
    const QFileInfo info(r.local);
    // isDir() follows links, so a link to a directory has to be ruled out separately.
    if (!info.isDir() || info.isSymLink())
        return QStringLiteral("Directory not found: ") + path;
    // Hidden and system entries count too: a folder holding just a dot file is not empty and
    // stays.
    if (!QDir(r.local).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return QStringLiteral("Directory not empty: ") + path;
    if (!QDir().rmdir(r.local))
        return QStringLiteral("Directory could not be deleted: ") + path;
    return {};
}

QString VirtualFileOperations::createDirectory(const QString &path)
{
    const Resolved r = resolvePath(path);
    if (!r.error.isEmpty())
        return r.error;
    if (r.isRoot || QFileInfo(r.local).isDir())
        return QStringLiteral("Directory Already found: ") + (r.isRoot ? rootDirectory() : path);
    // mkpath also creates missing parents, so making "/in/a/b" creates "a" when needed, and the
    // allowed folder itself if it is absent.
    if (!QDir().mkpath(r.local))
        return QStringLiteral("Directory could not be created: ") + path;
    return {};
}

} // namespace vantrel
