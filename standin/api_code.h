#pragma once

namespace vantrel::standin {

// Codes of the backend's envelope {code, message, data}. The application acts
// on "0000" (success), "0001" (signed out) and "9992" (no permission, which
// it takes as changed permissions); "9999" is the busy answer it also makes
// itself; the "10xx" codes are this stand-in's own failures, which reach the
// screens with their messages.
struct ApiCode
{
    static constexpr const char *success = "0000";
    static constexpr const char *signedOut = "0001";
    static constexpr const char *noPermission = "9992";
    static constexpr const char *busy = "9999";
    static constexpr const char *badParameter = "1001";
    static constexpr const char *wrongCode = "1002";
    static constexpr const char *codeExpired = "1003";
    static constexpr const char *noAccount = "1004";

    static constexpr const char *signedOutMessage = "登录已失效，请重新登录";
    static constexpr const char *noPermissionMessage = "无权限，请联系管理员";
};

} // namespace vantrel::standin
