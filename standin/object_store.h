#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace vantrel::standin {

// The stored objects of the cloud storage, by object key: files in one
// folder, or memory. A file's name is the SHA-256 of its key in hexadecimal,
// so no key (with "..", "/", "\" or anything else) names a path of its own
// or reaches outside the folder.
class ObjectStore
{
public:
    // Keeps objects in this folder from now on; creates it when missing.
    bool useFolder(const QString &folder, QString *error);

    bool put(const QString &key, const QByteArray &bytes, QString *error);
    std::optional<QByteArray> get(const QString &key) const;

    static QString fileNameOf(const QString &key);

private:
    QString _folder;  // empty: memory
    QHash<QString, QByteArray> _memory;
};

} // namespace vantrel::standin
