/*
 * Signs studios and their staff in by mobile number and a one-time code. A client first has a code
 * issued, then sends it back with the same number; readCaller checks the number, readSignIn checks
 * the code, and openSession turns the result into a token and account data. Codes are kept apart
 * by kind, so the route that issues a code and the one that takes it have to use the same kind.
 * Staff can belong to several studios, so they can list them and then sign in to one by its gid.
 */
#include "routes/login_routes.h"

#include "account_store.h"
#include "api_code.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "route_table.h"
#include "sign_in_codes.h"
#include "stand_in_context.h"

#include <QRegularExpression>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;
using CodeKind = SignInCodes::Kind;

// Who a sign-in request is for: the dialling prefix ("86" when the client
// leaves it out, as it does for mainland China) and the mobile number.
struct Caller
{
    QString prefix;
    QString mobileNum;
};

// Answers the trimmed prefix and number, or nothing after filling in *refusal. Callers may return
// the refusal only when the result is empty.
std::optional<Caller> readCaller(const RouteRequest &request, RouteReply *refusal)
{
    Caller caller{request.text(QStringLiteral("mobileNumPrefix")).trimmed(),
                  request.text(QStringLiteral("mobileNum")).trimmed()};
    if (caller.prefix.isEmpty())
        caller.prefix = QStringLiteral("86");
    if (caller.mobileNum.isEmpty()) {
        *refusal = RouteReply::failure(ApiCode::badParameter, QStringLiteral("请填写手机号码"));
        return std::nullopt;
    }
    static const QRegularExpression prefixPattern(QStringLiteral("^\\d{1,4}$"));
    // Mainland numbers have eleven digits, with 1 first and 3 to 9 second, such as 13800001234.
    // Other prefixes accept 4 to 15 digits, so an eight-digit number passes with 852 but not with
    // 86.
    static const QRegularExpression mainlandPattern(QStringLiteral("^1[3-9]\\d{9}$"));
    static const QRegularExpression otherPattern(QStringLiteral("^\\d{4,15}$"));
    const QRegularExpression &numberPattern =
        caller.prefix == QLatin1String("86") ? mainlandPattern : otherPattern;
    if (!prefixPattern.match(caller.prefix).hasMatch() || !numberPattern.match(caller.mobileNum).hasMatch()) {
        *refusal = RouteReply::failure(ApiCode::badParameter, QStringLiteral("无效的手机号码"));
        return std::nullopt;
    }
    return caller;
}

// The caller of a sign-in with a code that checks out; else the refusal.
std::optional<Caller> readSignIn(StandInContext &context, CodeKind kind, const RouteRequest &request,
                                 RouteReply *refusal)
{
    const auto caller = readCaller(request, refusal);
    if (!caller)
        return std::nullopt;
    const QString code = request.text(QStringLiteral("code")).trimmed();
    if (code.isEmpty()) {
        *refusal = RouteReply::failure(ApiCode::badParameter, QStringLiteral("请填写验证码"));
        return std::nullopt;
    }
    // Wrong leaves the switch and gets the refusal below it. Missing shares its wrongCode value
    // but has its own text, while an expired code has a separate API code.
    switch (context.signInCodes.check(kind, caller->prefix, caller->mobileNum, code)) {
    case SignInCodes::Check::Valid:
        return caller;
    case SignInCodes::Check::Expired:
        *refusal = RouteReply::failure(ApiCode::codeExpired, QStringLiteral("验证码已过期，请重新获取"));
        return std::nullopt;
    case SignInCodes::Check::Missing:
        *refusal = RouteReply::failure(ApiCode::wrongCode, QStringLiteral("请先获取验证码"));
        return std::nullopt;
    case SignInCodes::Check::Wrong:
        break;
    }
    *refusal = RouteReply::failure(ApiCode::wrongCode, QStringLiteral("验证码错误"));
    return std::nullopt;
}

// The shared last step of both sign-ins. Its kind and caller have to be the ones the code was
// checked with, since they select the code to discard.
RouteReply openSession(StandInContext &context, const RouteRequest &request, CodeKind kind, const Caller &caller,
                       const Session &session)
{
    const QString token = context.accounts.openSession(session);
    if (token.isEmpty())
        return RouteReply::failure(ApiCode::busy, QStringLiteral("系统繁忙"));
    // The code is discarded only once a token exists, so a sign-in that ends in the busy reply
    // does not use it up.
    context.signInCodes.discard(kind, caller.prefix, caller.mobileNum);
    Json account = context.accounts.photog(session, token);
    RouteHelpers::toObjectUrl(account, "avatar", request, context.cloud);
    return RouteReply::success(account);
}

// Builds the handler for one kind of code. The kind is captured by value because the handler runs
// long after this call has returned.
RouteModule::Handler requestCode(CodeKind kind)
{
    return [kind](StandInContext &context, const RouteRequest &request) {
        RouteReply refusal;
        const auto caller = readCaller(request, &refusal);
        if (!caller)
            return refusal;
        context.signInCodes.issue(kind, caller->prefix, caller->mobileNum);
        return RouteReply::success();
    };
}

// The main account needs no registration: the first sign-in of a number
// creates its studio.
RouteReply loginCode(StandInContext &context, const RouteRequest &request)
{
    RouteReply refusal;
    const auto caller = readSignIn(context, CodeKind::MainAccount, request, &refusal);
    if (!caller)
        return refusal;
    auto gid = context.accounts.findStudio(caller->prefix, caller->mobileNum);
    // A new studio is named after the last four digits of the number: 13800001234 becomes 影楼1234.
    // If creating it fails, gid stays empty and the busy reply follows.
    if (!gid)
        gid = context.accounts.createStudio(caller->prefix, caller->mobileNum,
                                            QStringLiteral("影楼%1").arg(caller->mobileNum.right(4)));
    if (!gid)
        return RouteReply::failure(ApiCode::busy, QStringLiteral("系统繁忙"));
    // The zero stands where staffCode passes the staff id, which marks this as a session of the
    // main account.
    return openSession(context, request, CodeKind::MainAccount, *caller, {*gid, 0});
}

// Checks the staff code but does not discard it, because the client sends a code again to
// staffCode after choosing a studio. A number that belongs to no studio gets an empty array.
RouteReply loginList(StandInContext &context, const RouteRequest &request)
{
    RouteReply refusal;
    const auto caller = readSignIn(context, CodeKind::Staff, request, &refusal);
    if (!caller)
        return refusal;
    Json studios = Json::array();
    // Avatars as addresses, as the sign-in answers them.
    for (qint64 gid : context.accounts.studiosOfStaff(caller->prefix, caller->mobileNum)) {
        Json studio = context.accounts.studioChoice(gid);
        RouteHelpers::toObjectUrl(studio, "avatar", request, context.cloud);
        studios.push_back(std::move(studio));
    }
    return RouteReply::success(studios);
}

RouteReply staffCode(StandInContext &context, const RouteRequest &request)
{
    RouteReply refusal;
    const auto caller = readSignIn(context, CodeKind::Staff, request, &refusal);
    if (!caller)
        return refusal;
    bool numeric = false;
    const qint64 gid = request.text(QStringLiteral("gid")).toLongLong(&numeric);
    // A gid that is missing or not a number skips the lookup and gets the same reply as a number
    // without an account in that studio.
    const auto sid = numeric ? context.accounts.findStaff(gid, caller->prefix, caller->mobileNum) : std::nullopt;
    if (!sid)
        return RouteReply::failure(ApiCode::noAccount, QStringLiteral("账号不存在"));
    return openSession(context, request, CodeKind::Staff, *caller, {gid, *sid});
}

// readCaller does not consult this list; it accepts prefixes of one to four digits, so a region
// can be added here without a change there.
RouteReply prefixList(StandInContext &, const RouteRequest &)
{
    return RouteReply::success(Json::array({
        {{"prefix", "86"}, {"name", "中国大陆"}},
        {{"prefix", "852"}, {"name", "中国香港"}},
        {{"prefix", "853"}, {"name", "中国澳门"}},
        {{"prefix", "886"}, {"name", "中国台湾"}},
        {{"prefix", "65"}, {"name", "新加坡"}},
        {{"prefix", "60"}, {"name", "马来西亚"}},
    }));
}

RouteReply loginPermissions(StandInContext &context, const RouteRequest &request)
{
    // The session is dereferenced without a check, so this handler has to stay registered with the
    // signedIn key.
    return RouteReply::success(context.accounts.permissions(*request.session));
}

} // namespace

void LoginRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    // These routes are used before a session exists, so they are installed as public. The
    // permissions route below needs one and is installed separately.
    RouteModule::installPublic(routes, context, Route::Caller::Studio, {
        {PostWrite, "/login/code/get", requestCode(CodeKind::MainAccount)},
        {PostWrite, "/login/staff/code/get", requestCode(CodeKind::Staff)},
        {PostWrite, "/login/code", loginCode},
        {PostRead, "/login/list", loginList},
        {PostWrite, "/login/staff/code", staffCode},
        {Get, "/login/prefix/list", prefixList},
    });
    RouteModule::install(routes, context, {
        {Get, "/login/permissions", StaffKey::signedIn, loginPermissions},
    });
}

} // namespace vantrel::standin
