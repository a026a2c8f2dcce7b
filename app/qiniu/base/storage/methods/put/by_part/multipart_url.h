#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace vantrel {

// Addresses and headers of the multipart upload's requests.
class MultipartUrl
{
public:
    // The object key in URL-safe Base64 with padding; "~" without a key.
    static QByteArray encodedKey(const std::optional<QString> &key);
    // host + "/buckets/" + bucket + "/objects/" + encoded key + "/uploads" [+ "/" + id [+ "/" + part]]
    static QUrl uploads(const QString &host, const QString &bucket, const std::optional<QString> &key,
                        const QString &uploadId = QString(), int partNumber = 0);
    static QByteArray authorization(const QString &token) { return "UpToken " + token.toUtf8(); }
};

} // namespace vantrel
