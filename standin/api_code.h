#pragma once

namespace vantrel::standin {

// Codes of the backend's envelope {code, message, data}. The first three are
// the ones the application acts on; the others are this stand-in's own
// failure codes, passed through to the screens with their messages.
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
