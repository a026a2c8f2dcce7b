/*
 * Reads ranges of a file through one QFile handle. The handle is closed after the last chunk while
 * the resource's status stays Open, so a later read opens the file again by itself.
 */
#include "qiniu/base/storage/resource/file_resource.h"

#include "qiniu/base/storage/error/io_error.h"

#include <QFileInfo>

namespace vantrel {

// Path /tmp/a with length 10 gives the id "path_/tmp/a_size_10"; another length gives another id.
FileResource::FileResource(const QString &path, qint64 length, std::optional<QString> name, qint64 chunkSize)
    : Resource(std::move(name), length, chunkSize,
               QStringLiteral("path_") + path + QStringLiteral("_size_") + QString::number(length)),
      _path(path), _file(path)
{
}

QString FileResource::toString() const { return QStringLiteral("file@") + QFileInfo(_path).fileName(); }

ErrorPtr FileResource::open()
{
    // QFile refuses to open twice, so a handle left open is closed first.
    if (_file.isOpen())
        _file.close();
    if (!_file.open(QIODevice::ReadOnly))
        return IoError::make(QStringLiteral("cannot open %1: %2").arg(QFileInfo(_path).fileName(), _file.errorString()));
    return Resource::open();
}

void FileResource::close()
{
    if (_file.isOpen())
        _file.close();
    Resource::close();
}

Outcome<QByteArray> FileResource::read(qint64 offset, qint64 size, bool last)
{
    if (!_file.isOpen() && !_file.open(QIODevice::ReadOnly))
        return Outcome<QByteArray>::failure(IoError::make(_file.errorString()));
    if (!_file.seek(offset))
        return Outcome<QByteArray>::failure(IoError::make(_file.errorString()));
    QByteArray bytes = _file.read(size);
    // The length was fixed at construction, so a file that has shrunk since gives a short read,
    // which counts as a failure.
    const bool complete = bytes.size() == size;
    // Taken before close(), which resets the error string.
    const QString error = _file.errorString();
    if (last)
        _file.close();
    if (!complete)
        return Outcome<QByteArray>::failure(IoError::make(
            QStringLiteral("%1 ended early or could not be read: %2").arg(QFileInfo(_path).fileName(), error)));
    return Outcome<QByteArray>::success(std::move(bytes));
}

} // namespace vantrel
