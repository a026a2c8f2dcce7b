/*
 * Stores bytes by key, in memory until `useFolder` succeeds and in files from then on.
 */
#include "object_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace vantrel::standin {

bool ObjectStore::useFolder(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    // Made absolute so that a later change of the working directory does not matter. Objects
    // already in `_memory` are not moved, and `get` no longer looks there.
    _folder = QDir(folder).absolutePath();
    return true;
}

bool ObjectStore::put(const QString &key, const QByteArray &bytes, QString *error)
{
    if (_folder.isEmpty()) {
        _memory.insert(key, bytes);
        return true;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier object of
    // this key whole.
    QSaveFile file(QDir(_folder).filePath(fileNameOf(key)));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> ObjectStore::get(const QString &key) const
{
    if (_folder.isEmpty()) {
        const auto it = _memory.constFind(key);
        return it == _memory.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    }
    QFile file(QDir(_folder).filePath(fileNameOf(key)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString ObjectStore::fileNameOf(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace vantrel::standin
