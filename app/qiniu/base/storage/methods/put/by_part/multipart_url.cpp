/*
 * Composes the multipart addresses as bytes that are already percent-encoded, segment by segment.
 */
#include "qiniu/base/storage/methods/put/by_part/multipart_url.h"

namespace vantrel {

QByteArray MultipartUrl::encodedKey(const std::optional<QString> &key)
{
    if (!key)
        return QByteArrayLiteral("~");
    return key->toUtf8().toBase64(QByteArray::Base64UrlEncoding);
}

QUrl MultipartUrl::uploads(const QString &host, const QString &bucket, const std::optional<QString> &key,
                           const QString &uploadId, int partNumber)
{
    QByteArray address = host.toUtf8();
    while (address.endsWith('/'))
        address.chop(1);
    // Percent-encoding turns a slash inside the bucket name into %2F, so it stays one segment.
    address += "/buckets/" + QUrl::toPercentEncoding(bucket) + "/objects/" + encodedKey(key) + "/uploads";
    // A part number counts only together with an upload id, and 0 means none.
    if (!uploadId.isEmpty()) {
        address += '/' + QUrl::toPercentEncoding(uploadId);
        if (partNumber > 0)
            address += '/' + QByteArray::number(partNumber);
    }
    // fromEncoded keeps the escapes made above from being encoded twice.
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

} // namespace vantrel
