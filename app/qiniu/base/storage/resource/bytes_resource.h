#pragma once

#include "qiniu/base/storage/resource/resource.h"

namespace vantrel {

// Bytes in memory, shared with the caller (not copied); identified by
// their MD5 digest, computed here unless the caller gives it.
class BytesResource : public Resource
{
public:
    BytesResource(QByteArray bytes, std::optional<QString> name, qint64 chunkSize,
                  std::optional<QString> digest = std::nullopt);
    ~BytesResource() override;
    QString toString() const override; // "bytes@" + id

protected:
    Outcome<QByteArray> read(qint64 offset, qint64 size, bool last) override;

private:
    QByteArray _bytes;
};

} // namespace vantrel
