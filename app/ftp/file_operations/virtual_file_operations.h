#pragma once

#include "ftp/file_operations/file_operations.h"

#include <QPair>

namespace vantrel {

// The tree of the allowed local folders, each under its base name below the
// root. A client path resolves to a local path only when it names something
// inside an allowed folder: names with "\", NUL or control characters are
// refused, and the canonical form of the deepest existing part of the path
// (links followed) must lie inside the canonical folder, compared by
// components, so a link cannot lead out.
class VirtualFileOperations : public FileOperations
{
public:
    // Folders in table order; a later folder of the same base name replaces
    // an earlier one. `ok` is false for an empty list (nothing is allowed).
    explicit VirtualFileOperations(const QStringList &allowedDirectories, bool *ok = nullptr);

    struct Resolved
    {
        QString error;     // empty on success
        bool isRoot = false;
        QString local;     // the local path, empty for the root
        QString mappedFolder; // the allowed folder holding it
    };
    Resolved resolvePath(const QString &path) const;

    QString changeDirectory(const QString &path) override;
    QString changeToParentDirectory() override;
    QString listDirectory(const QString &path, QFileInfoList &entries, QStringList &names) const override;
    bool exists(const QString &path) const override;
    QString fileSize(const QString &path, qint64 &size) const override;
    QString deleteFile(const QString &path) override;
    // Only empty folders; the root and the allowed folders themselves are refused.
    QString deleteDirectory(const QString &path) override;
    QString createDirectory(const QString &path) override;

    const QList<QPair<QString, QString>> &directoryMappings() const { return _mappings; }

private:
    // The local path of an existing file, or the failure.
    QString _existingFile(const QString &path, QString &local) const;
    bool _insideFolder(const QString &local, const QString &folder) const;

    QList<QPair<QString, QString>> _mappings; // base name -> normalised local folder
};

} // namespace vantrel
