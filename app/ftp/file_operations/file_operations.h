#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

namespace vantrel {

// A session's view of files: a virtual tree whose root "/" is no local
// folder, and the session's current directory in it. Every operation
// answers an empty text on success, else the failure's message, which
// names the client's path only (never a local path).
class FileOperations
{
public:
    virtual ~FileOperations();

    static QString rootDirectory() { return QStringLiteral("/"); }
    QString currentDirectory() const { return _currentDirectory; }

    // A client path as an absolute virtual path: joined to the current
    // directory when relative, "." and ".." folded on "/" (never above the
    // root), empty components dropped.
    QString virtualPath(const QString &path) const;
    static QString normalise(const QString &absolutePath);

    virtual QString changeDirectory(const QString &path) = 0;
    virtual QString changeToParentDirectory() = 0;
    // The entries of a directory, one level deep; `names` holds the name of
    // each entry as the client sees it.
    virtual QString listDirectory(const QString &path, QFileInfoList &entries, QStringList &names) const = 0;
    virtual bool exists(const QString &path) const = 0;
    virtual QString fileSize(const QString &path, qint64 &size) const = 0;
    virtual QString deleteFile(const QString &path) = 0;
    virtual QString deleteDirectory(const QString &path) = 0;
    virtual QString createDirectory(const QString &path) = 0;

    // One line of a LIST answer, CR LF included:
    // "-rw-r--r-- 1 ftp ftp 812 Mar 05 14:07 IMG_0001.JPG".
    static QString listLine(const QFileInfo &entry, const QString &name);

protected:
    QString _currentDirectory = rootDirectory();
};

} // namespace vantrel
