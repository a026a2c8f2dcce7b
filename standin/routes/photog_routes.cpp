/*
 * Serves the studio's own account: its profile and business card, a place search, mini-program
 * codes and the binding of a payout account. Profile edits are driven by a table that says which
 * request keys exist, which column each one fills and how its value is checked, so the update
 * statement grows from the keys a request carries. The place search and the codes are computed
 * without reading the database. Handlers take the studio from the session, and a write that fails
 * is answered as busy.
 */
#include "routes/photog_routes.h"

#include "account_store.h"
#include "clock.h"
#include "database.h"
#include "route_table.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "stand_in_context.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;
using H = RouteHelpers;

// A profile key, its column, and how its value is stored.
struct ProfileKey
{
    // Selects the checks in updateInfo: Text is trimmed and may be cleared, Image must be a
    // picture that passes refusedPicture, and Switch accepts 0 or 1.
    enum class Kind { Text, Image, Switch };
    const char *key;
    const char *column;
    Kind kind;
    const char *prefix = nullptr; // of an image's object key
};

// The complete set of editable keys; others in a request are ignored. Image entries need a prefix,
// because updateInfo passes it on to the picture check.
constexpr ProfileKey kProfileKeys[] = {
    {"nickname", "nickname", ProfileKey::Kind::Text},
    {"avatar", "avatar", ProfileKey::Kind::Image, "image/avatar/"},
    {"intro", "intro", ProfileKey::Kind::Text},
    {"province", "province", ProfileKey::Kind::Text},
    {"cityNew", "city_new", ProfileKey::Kind::Text},
    {"address", "address", ProfileKey::Kind::Text},
    {"location", "location", ProfileKey::Kind::Text},
    {"contactNum", "contact_num", ProfileKey::Kind::Text},
    {"wxQrCode", "wx_qr_code", ProfileKey::Kind::Image, "image/wxqr/"},
    {"redBookId", "red_book_id", ProfileKey::Kind::Text},
    {"showContactNum", "show_contact_num", ProfileKey::Kind::Switch},
    {"showWxQrCode", "show_wx_qr_code", ProfileKey::Kind::Switch},
    {"infoCover", "info_cover", ProfileKey::Kind::Image, "image/card/"},
};

// Builds one UPDATE from the keys that were sent, so absent keys keep their stored values. A
// refusal returns before the statement runs, so no part of a rejected request is saved.
RouteReply updateInfo(StandInContext &context, const RouteRequest &request)
{
    // Both lists grow by one entry per accepted key, in the same order, since the placeholders are
    // bound by position.
    QStringList sets;
    QVariantList values;
    for (const ProfileKey &key : kProfileKeys) {
        const auto given = request.value(QLatin1String(key.key));
        if (!given)
            continue;
        const auto value = H::text(request, key.key); // "null" clears the field
        switch (key.kind) {
        case ProfileKey::Kind::Text:
            if (QLatin1String(key.key) == QLatin1String("nickname")) {
                if (!value || value->trimmed().isEmpty())
                    return H::refused(QStringLiteral("请填写影楼名称"));
                // The form allows 15 characters and none of & = / \ ?.
                static const QRegularExpression forbidden(QStringLiteral("[&=/\\\\?]"));
                // The length is taken after trimming and counts UTF-16 units, so a character
                // outside the basic plane, such as many emoji, counts as two.
                if (value->trimmed().size() > 15 || value->contains(forbidden))
                    return H::refused(QStringLiteral("参数错误"));
            }
            // An empty QVariant is bound as NULL, which is how a text field is cleared. The
            // nickname cannot get here without a value.
            values << (value ? QVariant(value->trimmed()) : QVariant());
            break;
        case ProfileKey::Kind::Image:
            if (!value || value->trimmed().isEmpty())
                return H::refused(QStringLiteral("请上传图片"));
            if (auto refusal = H::refusedPicture(context.objects, value->trimmed(), QLatin1String(key.prefix),
                                                 request.session->gid))
                return *refusal;
            values << H::objectUrl(request, context.cloud, value->trimmed());
            break;
        case ProfileKey::Kind::Switch: {
            const auto on = H::integer(request, key.key);
            if (!on || (*on != 0 && *on != 1))
                return H::refused(QStringLiteral("参数错误"));
            values << *on;
            break;
        }
        }
        sets << QStringLiteral("%1 = ?").arg(QLatin1String(key.column));
    }
    // Without this check a request with no known key would still move last_update_time.
    if (sets.isEmpty())
        return H::refused(QStringLiteral("没有要修改的内容"));
    // Appended last, in this order, to match the two closing placeholders. With "nickname" and
    // "intro" sent, the values are name, intro, time and studio id.
    values << context.clock.nowMs() << request.session->gid;
    if (!context.database
             .exec(QStringLiteral("UPDATE studios SET %1, last_update_time = ? WHERE id = ?").arg(sets.join(", ")), values)
             .isActive())
        return H::busy();
    return RouteReply::success(true);
}

// Places near the searched address: a few points around a spot derived
// from the address, in the order a map search would list them.
RouteReply location(const RouteRequest &request)
{
    const QString province = H::text(request, "province").value_or(QString()).trimmed();
    const QString city = H::text(request, "city").value_or(QString()).trimmed();
    const QString address = H::text(request, "address").value_or(QString()).trimmed();
    if (address.isEmpty())
        return RouteReply::success(Json::array());
    // Hashing makes the result repeatable: the same province, city and address give the same
    // places and ids on each search.
    const QByteArray digest =
        QCryptographicHash::hash((province + city + address).toUtf8(), QCryptographicHash::Sha1);
    // The casts matter because char may be signed, and a negative byte would push the point below
    // the base. Bytes 200 and 50 give 22.0 + 2.0 + 0.005 = 24.005; the latitude stays between 22.0
    // and 39.9255, the longitude between 103.0 and 120.9255.
    const double lat = 22.0 + (quint8(digest[0]) % 180) / 10.0 + quint8(digest[1]) / 10000.0;
    const double lng = 103.0 + (quint8(digest[2]) % 180) / 10.0 + quint8(digest[3]) / 10000.0;
    const char *suffixes[] = {"", "(东门)", "停车场"};
    Json list = Json::array();
    for (int i = 0; i < 3; ++i) {
        // The id is the first 16 hex digits of the hash followed by the index, which keeps the
        // three places apart. Each next place lies 0.0007 degrees further north and 0.0005 further
        // east.
        list.push_back({{"id", QStringLiteral("%1%2").arg(QString::fromLatin1(digest.toHex().left(16))).arg(i).toStdString()},
                        {"title", (address + QString::fromUtf8(suffixes[i])).toStdString()},
                        {"address", (province + city + address).toStdString()},
                        {"location", {{"lat", lat + i * 0.0007 + 0.00001}, {"lng", lng + i * 0.0005 + 0.00001}}}});
    }
    return RouteReply::success(list);
}

// The home page reads the account right after sign-in and signs out when
// that fails, so this one belongs with the sign-in.
RouteReply photogInfo(StandInContext &context, const RouteRequest &request)
{
    Json account = context.accounts.photog(*request.session);
    RouteHelpers::toObjectUrl(account, "avatar", request, context.cloud);
    return RouteReply::success(account);
}

RouteReply photogLocation(StandInContext &, const RouteRequest &request)
{
    return location(request);
}

RouteReply photogMiniCode(StandInContext &, const RouteRequest &request)
{
    // Without a width 430 is used, and others are held to the range: 50 becomes 100 and 5000
    // becomes 1280.
    const qint64 width = qBound(qint64(100), H::integer(request, "width").value_or(430), qint64(1280));
    return RouteReply::success(
        H::miniCode(QStringLiteral("home"), QStringLiteral("gid=%1").arg(request.session->gid), int(width))
            .toStdString());
}

// The current time in milliseconds is part of the code's parameters, so codes made at different
// moments differ even for the same studio.
RouteReply photogAccountBindCode(StandInContext &context, const RouteRequest &request)
{
    return RouteReply::success(
        H::miniCode(QStringLiteral("account/bind"),
                    QStringLiteral("gid=%1&t=%2").arg(request.session->gid).arg(context.clock.nowMs()), 240)
            .toStdString());
}

RouteReply photogAccountBindAlipay(StandInContext &context, const RouteRequest &request)
{
    const QString account = H::text(request, "account").value_or(QString()).trimmed();
    const QString name = H::text(request, "name").value_or(QString()).trimmed();
    // Both values are needed, and blanks count as empty because they were trimmed first.
    if (account.isEmpty() || name.isEmpty())
        return H::refused(QStringLiteral("请填写支付宝账号和姓名"));
    if (!context.database
             .exec(QStringLiteral("UPDATE wallets SET account_alipay = ?, name_alipay = ? WHERE photog_id = ?"),
                   {account, name, request.session->gid})
             .isActive())
        return H::busy();
    return RouteReply::success(true);
}

} // namespace

// The two account binding routes need the wallet permission, whereas the other reads are open to
// any signed-in member. Each handler uses request.session directly, so it must be set before they
// are called.
void PhotogRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    RouteModule::install(routes, context, {
        {Get, "/photog/info", StaffKey::signedIn, photogInfo},
        // The profile and the business card are edited on the showcase pane.
        {PostWrite, "/photog/info/update", StaffKey::viewShowcase, updateInfo},
        {Get, "/photog/location", StaffKey::signedIn, photogLocation},
        {PostRead, "/photog/mini/code", StaffKey::signedIn, photogMiniCode},
        {Get, "/photog/account/bind/code", StaffKey::manageWallet, photogAccountBindCode},
        {PostWrite, "/photog/account/bind/alipay", StaffKey::manageWallet, photogAccountBindAlipay},
    });
}

} // namespace vantrel::standin
