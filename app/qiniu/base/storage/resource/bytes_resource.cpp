/*
 * Serves ranges of a byte array held in memory. The base class checks the index and works out the
 * range, so read has no failure of its own and ignores the last flag.
 */
#include "qiniu/base/storage/resource/bytes_resource.h"

#include "platform/background_work.h"

#include <QCryptographicHash>

namespace vantrel {

// The base is initialised before _bytes, so size and digest are taken before the bytes are moved.
BytesResource::BytesResource(QByteArray bytes, std::optional<QString> name, qint64 chunkSize,
                             std::optional<QString> digest)
    : Resource(std::move(name), bytes.size(), chunkSize,
               digest ? std::move(*digest)
                      : QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())),
      _bytes(std::move(bytes))
{
}

// A photo's bytes go on a worker, not on the thread that ends the put.
BytesResource::~BytesResource() { BackgroundWork::release(std::move(_bytes)); }

QString BytesResource::toString() const { return QStringLiteral("bytes@") + id(); }

Outcome<QByteArray> BytesResource::read(qint64 offset, qint64 size, bool)
{
    // A single-request read covers everything and shares the buffer instead of copying it.
    if (offset == 0 && size == _bytes.size())
        return Outcome<QByteArray>::success(_bytes);
    return Outcome<QByteArray>::success(_bytes.mid(offset, size));
}

} // namespace vantrel
