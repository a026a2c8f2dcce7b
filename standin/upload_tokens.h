#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantrel::standin {

// Upload tokens of the cloud storage in the vendor's published form:
// access key, ":", the URL-safe Base64 HMAC-SHA1 of the encoded put policy
// under the secret key, ":", the put policy as URL-safe Base64 JSON with
// "scope" (bucket, or bucket ":" key) and "deadline" (epoch seconds).
class UploadTokens
{
public:
    // What a verified token allows: the bucket and, when the scope names
    // one, the only key it may write.
    struct Grant
    {
        QString bucket;
        std::optional<QString> key;
    };

    // A random secret key that lives as long as this object.
    explicit UploadTokens(const QString &accessKey);
    UploadTokens(const QString &accessKey, const QByteArray &secretKey);

    QString accessKey() const { return _accessKey; }

    QString issue(const QString &scope, qint64 deadlineSeconds) const;

    // The grant of a token that this stand-in signed and whose deadline has
    // not passed; otherwise nothing, with the reason in `error`.
    std::optional<Grant> verify(const QString &token, qint64 nowSeconds, QString *error) const;

private:
    QByteArray _sign(const QByteArray &encodedPolicy) const;

    QString _accessKey;
    QByteArray _secretKey;
};

} // namespace vantrel::standin
