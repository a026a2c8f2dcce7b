/*
 * Holds the path arithmetic and the LIST formatting that do not depend on where the files lie.
 * Client paths are made absolute against the session's current directory and then folded as text,
 * without asking the file system.
 */
#include "ftp/file_operations/file_operations.h"

#include <QDateTime>
#include <QLocale>

namespace vantrel {

FileOperations::~FileOperations() = default;

// Works as a stack of components: "/a/./b//../c" keeps a, pushes and pops b, and gives "/a/c". A
// ".." on an empty stack is dropped, so "/../x" becomes "/x".
QString FileOperations::normalise(const QString &absolutePath)
{
    QStringList kept;
    const QStringList parts = absolutePath.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

QString FileOperations::virtualPath(const QString &path) const
{
    if (path.startsWith(QLatin1Char('/')))
        return normalise(path);
    return normalise(_currentDirectory + QLatin1Char('/') + path);
}

QString FileOperations::listLine(const QFileInfo &entry, const QString &name)
{
    const QFileDevice::Permissions p = entry.permissions();
    const auto triplet = [p](QFileDevice::Permission r, QFileDevice::Permission w, QFileDevice::Permission x) {
        QString t;
        t += (p & r) ? QLatin1Char('r') : QLatin1Char('-');
        t += (p & w) ? QLatin1Char('w') : QLatin1Char('-');
        t += (p & x) ? QLatin1Char('x') : QLatin1Char('-');
        return t;
    };
    QString line = entry.isDir() ? QStringLiteral("d") : QStringLiteral("-");
    line += triplet(QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner);
    line += triplet(QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup);
    line += triplet(QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther);
    // The link count and both owner names are fixed text; just the permissions, size and time come
    // from the entry.
    line += QStringLiteral(" 1 ftp ftp ") + QString::number(entry.size()) + QLatin1Char(' ');
    // The English locale keeps month names the same on every system, as clients parse this column.
    line += QLocale(QLocale::English).toString(entry.lastModified(), QStringLiteral("MMM dd HH:mm"));
    line += QLatin1Char(' ') + name + QStringLiteral("\r\n");
    return line;
}

} // namespace vantrel
