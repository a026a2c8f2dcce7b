#pragma once

#include "qiniu/base/storage/outcome.h"
#include "qiniu/base/storage/resource/resource_status.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantrel {

// The data of a put, read in chunks of the chunk size: the whole length for
// a single-request upload, the part size for a multipart upload.
class Resource
{
public:
    virtual ~Resource() = default;

    const std::optional<QString> &name() const { return _name; } // the object key, when given
    qint64 length() const { return _length; }
    qint64 chunkSize() const { return _chunkSize; }
    ResourceStatus status() const { return _status; }
    // Identifies the data for the resume cache.
    const QString &id() const { return _id; }
    virtual QString toString() const = 0;

    // The number of chunks (at least one).
    int chunkCount() const;

    // Makes the data readable; a file is opened here.
    virtual ErrorPtr open();
    // Ends reading; a file still open is closed. Safe to call again.
    virtual void close();
    // Chunk index (0 first): its bytes from index x chunk size to the next
    // chunk or the end. The resource must be open.
    Outcome<QByteArray> readChunk(int index);

protected:
    Resource(std::optional<QString> name, qint64 length, qint64 chunkSize, QString id);
    virtual Outcome<QByteArray> read(qint64 offset, qint64 size, bool last) = 0;

private:
    std::optional<QString> _name;
    qint64 _length;
    qint64 _chunkSize;
    QString _id;
    ResourceStatus _status = ResourceStatus::Init;
};

} // namespace vantrel
