#pragma once

#include "qiniu/base/storage/resource/resource.h"

#include <QFile>

namespace vantrel {

// A file on disk, read chunk by chunk at the chunk's position; identified
// by its path and length.
class FileResource : public Resource
{
public:
    FileResource(const QString &path, qint64 length, std::optional<QString> name, qint64 chunkSize);
    QString toString() const override; // "file@" + base name

    ErrorPtr open() override;
    void close() override;

protected:
    Outcome<QByteArray> read(qint64 offset, qint64 size, bool last) override;

private:
    QString _path;
    QFile _file;
};

} // namespace vantrel
