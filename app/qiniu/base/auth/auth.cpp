/*
 * Takes an upload token apart into its access key and its decoded put policy. parseToken() does
 * the work and the other two build on it: parseUpToken() also demands a policy, and readUpToken()
 * recasts the outcome as an error or null, with the value in an optional. An error met on the way
 * is handed up unchanged.
 */
#include "qiniu/base/auth/auth.h"

#include "qiniu/base/storage/error/format_error.h"
#include "qiniu/base/storage/error/program_error.h"

#include <QStringList>

namespace vantrel {

Outcome<TokenInfo> Auth::parseToken(const QString &token)
{
    // Empty parts are kept: "a:b:" has three parts and fails below on the empty last one, while
    // "a:b" has two and succeeds without a policy.
    const QStringList parts = token.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return Outcome<TokenInfo>::failure(ProgramError::make(QStringLiteral("invalid token")));
    TokenInfo info;
    info.accessKey = parts.first();
    if (parts.size() == 2)
        return Outcome<TokenInfo>::success(std::move(info));
    const QString &encoded = parts.last();
    if (encoded.isEmpty())
        return Outcome<TokenInfo>::failure(ProgramError::make(QStringLiteral("invalid token")));
    // Without the abort option, characters outside the alphabet would be skipped and the rest
    // decoded.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        encoded.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Outcome<TokenInfo>::failure(FormatError::make(QStringLiteral("put policy is not URL-safe Base64")));
    // With exceptions turned off, malformed JSON comes back as a discarded value.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(decoded.decoded.toStdString(), nullptr, false);
    if (json.is_discarded())
        return Outcome<TokenInfo>::failure(FormatError::make(QStringLiteral("put policy is not JSON")));
    Outcome<PutPolicy> policy = PutPolicy::fromJson(json);
    if (!policy.ok())
        return Outcome<TokenInfo>::failure(policy.error());
    info.putPolicy = std::move(policy.value());
    return Outcome<TokenInfo>::success(std::move(info));
}

Outcome<UpTokenInfo> Auth::parseUpToken(const QString &token)
{
    Outcome<TokenInfo> info = parseToken(token);
    if (!info.ok())
        return Outcome<UpTokenInfo>::failure(info.error());
    if (!info.value().putPolicy)
        return Outcome<UpTokenInfo>::failure(ProgramError::make(QStringLiteral("invalid up token")));
    return Outcome<UpTokenInfo>::success(UpTokenInfo{info.value().accessKey, *info.value().putPolicy});
}

ErrorPtr Auth::readUpToken(const QString &token, std::optional<UpTokenInfo> &out)
{
    Outcome<UpTokenInfo> info = parseUpToken(token);
    if (!info.ok())
        return info.error();
    // Written on success only; after a failure `out` still holds what it held before.
    out = std::move(info.value());
    return nullptr;
}

} // namespace vantrel
