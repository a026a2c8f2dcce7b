/*
 * Issues and checks upload tokens of the form accessKey:signature:policy, where the policy is
 * base64url JSON with a scope and a deadline. issue() signs the encoded policy with the secret
 * key, and verify() signs the received text again and compares before it decodes anything. Both
 * rely on the same secret, so a token is good only for an object holding the key it was issued
 * with.
 */
#include "upload_tokens.h"

#include <QList>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

namespace {

constexpr auto base64Url = QByteArray::Base64UrlEncoding;

// Fills the 32 bytes as eight 32-bit words; the size must stay a multiple of four.
QByteArray randomSecret()
{
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(secret.data()),
                                         reinterpret_cast<quint32 *>(secret.data() + secret.size()));
    return secret;
}

bool fail(QString *error, const char *reason)
{
    if (error)
        *error = QString::fromLatin1(reason);
    return false;
}

// Compares two byte strings in time that does not depend on where they
// differ.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

// Draws a new secret for each object, so its tokens don't verify after a restart.
UploadTokens::UploadTokens(const QString &accessKey)
    : UploadTokens(accessKey, randomSecret())
{
}

UploadTokens::UploadTokens(const QString &accessKey, const QByteArray &secretKey)
    : _accessKey(accessKey), _secretKey(secretKey)
{
}

QString UploadTokens::issue(const QString &scope, qint64 deadlineSeconds) const
{
    // The ordered type keeps scope before deadline in the JSON text.
    const nlohmann::ordered_json policy{{"scope", scope.toStdString()}, {"deadline", deadlineSeconds}};
    const QByteArray encoded = QByteArray::fromStdString(policy.dump()).toBase64(base64Url);
    return _accessKey + QLatin1Char(':') + QString::fromLatin1(_sign(encoded)) + QLatin1Char(':')
           + QString::fromLatin1(encoded);
}

std::optional<UploadTokens::Grant> UploadTokens::verify(const QString &token, qint64 nowSeconds,
                                                        QString *error) const
{
    const QList<QByteArray> parts = token.toUtf8().split(':');
    // Base64url text holds no colon, so a well-formed token has exactly three parts as long as the
    // access key has none either.
    if (parts.size() != 3 || parts[0] != _accessKey.toUtf8()) {
        fail(error, "bad token");
        return std::nullopt;
    }
    if (!sameBytes(parts[1], _sign(parts[2]))) {
        fail(error, "bad token");
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(parts[2], base64Url);
    // With exceptions off, bad JSON gives a discarded value, which the is_object() check below
    // rejects.
    const auto policy = decoded ? nlohmann::json::parse(decoded.decoded.toStdString(), nullptr, false)
                                : nlohmann::json(nlohmann::json::value_t::discarded);
    if (!policy.is_object() || !policy.contains("scope") || !policy["scope"].is_string()
        || !policy.contains("deadline") || !policy["deadline"].is_number_integer()) {
        fail(error, "bad token");
        return std::nullopt;
    }
    // The deadline itself still counts: 1000 passes at second 1000 and fails at 1001.
    if (policy["deadline"].get<qint64>() < nowSeconds) {
        fail(error, "token out of date");
        return std::nullopt;
    }
    const QString scope = QString::fromStdString(policy["scope"].get<std::string>());
    // Splits at the first colon only: "photos:a:b.jpg" gives bucket "photos" and key "a:b.jpg".
    // Without a colon the whole scope is the bucket and the key isn't set.
    const qsizetype colon = scope.indexOf(QLatin1Char(':'));
    Grant grant;
    grant.bucket = colon < 0 ? scope : scope.left(colon);
    if (colon >= 0)
        grant.key = scope.mid(colon + 1);
    return grant;
}

// HMAC-SHA1 over the encoded text, not the JSON, so verify() needn't rebuild the same JSON.
QByteArray UploadTokens::_sign(const QByteArray &encodedPolicy) const
{
    return QMessageAuthenticationCode::hash(encodedPolicy, _secretKey, QCryptographicHash::Sha1).toBase64(base64Url);
}

} // namespace vantrel::standin
