/*
 * Splits a length into chunks and maps a chunk index to the byte range that the subclass reads.
 */
#include "qiniu/base/storage/resource/resource.h"

#include "qiniu/base/storage/error/program_error.h"

#include <algorithm>

namespace vantrel {

// A chunk size of at least 1 keeps chunkCount from dividing by zero, as an empty single upload
// passes 0.
Resource::Resource(std::optional<QString> name, qint64 length, qint64 chunkSize, QString id)
    : _name(std::move(name)), _length(length), _chunkSize(std::max<qint64>(chunkSize, 1)), _id(std::move(id))
{
}

int Resource::chunkCount() const
{
    if (_length <= 0)
        return 1;
    // Rounds up: length 9 in chunks of 4 gives 12 / 4 = 3, and chunk 2 then holds 1 byte from
    // offset 8.
    return int((_length + _chunkSize - 1) / _chunkSize);
}

ErrorPtr Resource::open()
{
    _status = ResourceStatus::Open;
    return nullptr;
}

void Resource::close() { _status = ResourceStatus::Close; }

Outcome<QByteArray> Resource::readChunk(int index)
{
    if (_status != ResourceStatus::Open || index < 0 || index >= chunkCount())
        return Outcome<QByteArray>::failure(ProgramError::make(QStringLiteral("chunk %1 of %2 not readable").arg(index).arg(toString())));
    const qint64 offset = qint64(index) * _chunkSize;
    const qint64 size = std::min(_chunkSize, _length - offset);
    return read(offset, std::max<qint64>(size, 0), index == chunkCount() - 1);
}

} // namespace vantrel
