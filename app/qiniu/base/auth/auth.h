#pragma once

#include "qiniu/base/auth/token_info.h"
#include "qiniu/base/auth/up_token_info.h"
#include "qiniu/base/storage/outcome.h"

namespace vantrel {

// Reads upload tokens: access key ":" signature ":" the put policy as JSON
// in URL-safe Base64. Signatures are never made or checked here, and a token
// never appears in a failure's text.
class Auth
{
public:
    // Fails with the program error "invalid token", or with a format error
    // when the policy is not Base64 or not JSON.
    static Outcome<TokenInfo> parseToken(const QString &token);
    // As parseToken; a token without a put policy fails with "invalid up token".
    static Outcome<UpTokenInfo> parseUpToken(const QString &token);
    // parseUpToken into out; answers the failure, or null.
    static ErrorPtr readUpToken(const QString &token, std::optional<UpTokenInfo> &out);
};

} // namespace vantrel
