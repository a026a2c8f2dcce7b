/*
 * Serves a studio's merchant verification: a form kept as rows of auth_applyments, of which only
 * the newest per studio can be changed. `save` writes drafts, `submit` checks one and puts it in
 * review, and `newApply` copies a rejected form into a new draft. Nothing runs in the background;
 * `authInfo` calls `authAdvance`, which catches up on the time passed since the last change. The
 * picture routes return fixed texts for stored images. `kFormFields` ties the request keys, the
 * JSON record, the SQL and the table definition together.
 */
#include "routes/auth_routes.h"

#include "cdn/cdn_pictures.h"
#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "object_store.h"
#include "route_table.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "stand_in_context.h"

#include <QImage>
#include <QSqlQuery>
#include <QStringList>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;
using H = RouteHelpers;
using K = RouteHelpers::Kind;

// The form fields, in the order of the form, and their columns.
struct FormField
{
    const char *key;
    // Put into SQL text as it stands, so it must be a plain column name and never come from a
    // request.
    const char *column;
};

// `formValues`, `create` and the seed match values to columns by position in this table. A field
// added in the middle therefore needs its value at the same place in `seedAuthRecords`, and a
// database that already has the table will not get the new column, as `schema` creates the table
// only when it is missing.
constexpr FormField kFormFields[] = {
    {"subjectType", "subject_type"},
    {"licenseCopy", "license_copy"},
    {"licenseNumber", "license_number"},
    {"licenseAddress", "license_address"},
    {"periodBegin", "period_begin"},
    {"periodEnd", "period_end"},
    {"legalPerson", "legal_person"},
    {"idCardCopy", "id_card_copy"},
    {"idCardNational", "id_card_national"},
    {"idCardName", "id_card_name"},
    {"idCardNumber", "id_card_number"},
    {"idCardAddress", "id_card_address"},
    {"cardPeriodBegin", "card_period_begin"},
    {"cardPeriodEnd", "card_period_end"},
    {"contactEmail", "contact_email"},
    {"merchantName", "merchant_name"},
    {"merchantShortname", "merchant_shortname"},
    {"servicePhone", "service_phone"},
    {"bankAccountType", "bank_account_type"},
    {"accountName", "account_name"},
    {"accountBank", "account_bank"},
    {"bankAddressCode", "bank_address_code"},
    {"bankBranchId", "bank_branch_id"},
    {"bankName", "bank_name"},
    {"accountNumber", "account_number"},
};

// Fields a submission needs; the licence ones only with a business licence.
constexpr const char *kRequired[] = {"subjectType",  "idCardCopy",        "idCardNational", "idCardName",
                                     "idCardNumber", "contactEmail",      "merchantShortname", "servicePhone",
                                     "bankAccountType", "accountBank",    "bankBranchId",   "accountNumber"};
// Checked by `submit` unless the subject type is SUBJECT_TYPE_PERSONAL. As in `kRequired`, each
// key must also be in `kFormFields`, because `submit` looks it up in the record.
constexpr const char *kLicenseRequired[] = {"licenseCopy", "licenseNumber", "merchantName", "legalPerson"};

// Stored status values. 2 stands for the steps between review and approval, and -1 for a
// rejection; only a draft may be edited or submitted.
constexpr qint64 kDraft = 0;
constexpr qint64 kInReview = 1;
constexpr qint64 kApproved = 3;

// The columns a client gets to see: the id, the form fields in form order, then the review
// outcome. The studio id, `seq` and the times stay out.
H::Columns recordColumns()
{
    H::Columns columns = {{"id", "id", K::Text}};
    for (const FormField &field : kFormFields)
        columns.append(H::Column{field.key, field.column, K::Text});
    columns.append(H::Column{"reviewMessage", "review_message", K::Text});
    columns.append(H::Column{"status", "status"});
    columns.append(H::Column{"wxInfo", "wx_info", K::Json});
    return columns;
}

// Reads one record by id alone, without asking whose it is, so callers pass an id that `latest` or
// `create` gave them for the session's studio. One column list both builds the SELECT and reads
// the row, which keeps the two in step.
Json application(const Database &db, const QString &id)
{
    const H::Columns columns = recordColumns();
    return H::selectOne(db, QStringLiteral("SELECT %1 FROM auth_applyments WHERE id = ?").arg(H::select(columns)), {id},
                        columns);
}

// The studio's latest application: its id and status.
struct Latest
{
    QString id;
    qint64 status = 0;
};

// Newest by `seq`, not by time, so two applications made in the same millisecond still have an
// order. A failed query looks the same as a studio without any application.
std::optional<Latest> latest(const Database &db, qint64 gid)
{
    QSqlQuery query = db.exec(QStringLiteral("SELECT id, status FROM auth_applyments WHERE gid = ? ORDER BY seq DESC LIMIT 1"),
                              {gid});
    if (!query.isActive() || !query.next())
        return std::nullopt;
    return Latest{query.value(0).toString(), query.value(1).toLongLong()};
}

// A new application of the studio with the given field values; its id.
std::optional<QString> create(StandInContext &context, qint64 gid, const QVariantList &fieldValues, qint64 status,
                              const QVariant &wxInfo = {})
{
    Database &db = context.database;
    const qint64 now = context.clock.nowMs();
    const qint64 seq = H::count(db, QStringLiteral("SELECT COALESCE(MAX(seq), 0) + 1 FROM auth_applyments"), {});
    // The time in milliseconds followed by `seq` padded to four digits: at 1700000000000 with
    // `seq` 7 the id is "17000000000000007".
    const QString id = QStringLiteral("%1%2").arg(now).arg(seq, 4, 10, QLatin1Char('0'));
    QStringList columns{QStringLiteral("seq"), QStringLiteral("id"), QStringLiteral("gid"), QStringLiteral("status"),
                        QStringLiteral("wx_info"), QStringLiteral("create_time"), QStringLiteral("update_time")};
    QVariantList values{seq, id, gid, status, wxInfo, now, now};
    // Values belong to fields by position, so there must not be more of them than `kFormFields`
    // has entries; with fewer, the remaining columns stay NULL.
    for (qsizetype i = 0; i < fieldValues.size(); ++i) {
        columns << QLatin1String(kFormFields[i].column);
        values << fieldValues[i];
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    if (!db.insert(QStringLiteral("INSERT INTO auth_applyments (%1) VALUES (%2)")
                       .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   values))
        return std::nullopt;
    return id;
}

// Gives exactly one value per field, in table order, as `create` and the UPDATE in `save` need. A
// field that is absent or empty becomes NULL.
QVariantList formValues(const RouteRequest &request)
{
    QVariantList values;
    for (const FormField &field : kFormFields) {
        const auto value = H::text(request, field.key);
        values << (value && !value->isEmpty() ? QVariant(*value) : QVariant());
    }
    return values;
}

// The application named by "id" when it is the studio's latest.
std::optional<Latest> named(const Database &db, const RouteRequest &request, RouteReply *refusal)
{
    // The route must be a signed one: `session` is read without a check.
    const auto current = latest(db, request.session->gid);
    const auto id = H::text(request, "id");
    // A missing id, an unknown one, another studio's and an older one of the same studio all get
    // this same refusal. `refusal` is written only here.
    if (!current || !id || *id != current->id) {
        *refusal = H::refused(QStringLiteral("认证申请不存在"));
        return std::nullopt;
    }
    return current;
}

RouteReply save(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    const qint64 gid = request.session->gid;
    const auto id = H::text(request, "id");
    if (!id || id->isEmpty()) {
        // The first save of a studio without an open draft starts one.
        const auto current = latest(db, gid);
        if (current && (current->status == kInReview || current->status == 2 || current->status == kApproved))
            return H::refused(QStringLiteral("认证已提交，无法修改"));
        const auto created = create(context, gid, formValues(request), kDraft);
        return created ? RouteReply::success(application(db, *created)) : H::busy();
    }
    RouteReply refusal;
    const auto current = named(db, request, &refusal);
    if (!current)
        return refusal;
    if (current->status != kDraft)
        return H::refused(QStringLiteral("认证已提交，无法修改"));
    QStringList sets;
    // Every form column is written, so a field left out of the request is cleared and not kept.
    QVariantList values = formValues(request);
    for (const FormField &field : kFormFields)
        sets << QStringLiteral("%1 = ?").arg(QLatin1String(field.column));
    values << context.clock.nowMs() << current->id;
    if (!db.exec(QStringLiteral("UPDATE auth_applyments SET %1, update_time = ? WHERE id = ?")
                     .arg(sets.join(QStringLiteral(", "))),
                 values)
             .isActive())
        return H::busy();
    return RouteReply::success(application(db, current->id));
}

RouteReply submit(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    RouteReply refusal;
    const auto current = named(db, request, &refusal);
    if (!current)
        return refusal;
    if (current->status != kDraft)
        return H::refused(QStringLiteral("认证已提交，请勿重复提交"));
    const Json record = application(db, current->id);
    // NULL columns count as missing just as empty text does; the `is_string` test must come first,
    // since `get` would throw on null.
    const auto missing = [&](const char *key) {
        return !record[key].is_string() || record[key].get<std::string>().empty();
    };
    bool incomplete = false;
    for (const char *key : kRequired)
        incomplete = incomplete || missing(key);
    if (record["subjectType"] != "SUBJECT_TYPE_PERSONAL") {
        for (const char *key : kLicenseRequired)
            incomplete = incomplete || missing(key);
    }
    if (incomplete)
        return H::refused(QStringLiteral("请完善认证资料后再提交"));
    // `authAdvance` measures its steps from update_time, so submitting starts the clock. An old
    // review message is cleared.
    if (!db.exec(QStringLiteral("UPDATE auth_applyments SET status = ?, review_message = NULL, update_time = ?"
                                " WHERE id = ?"),
                 {kInReview, context.clock.nowMs(), current->id})
             .isActive())
        return H::busy();
    return RouteReply::success(application(db, current->id));
}

// A rejected or withdrawn application gives way to a new draft that keeps
// its form, so that only what was wrong needs changing.
RouteReply newApply(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    RouteReply refusal;
    const auto current = named(db, request, &refusal);
    if (!current)
        return refusal;
    // Only negative statuses go on; a draft, a running review and an approval are refused.
    if (current->status >= 0)
        return H::refused(QStringLiteral("当前认证无需重新申请"));
    QStringList columns;
    for (const FormField &field : kFormFields)
        columns << QLatin1String(field.column);
    // Read in the order of `kFormFields`, so that `values` can go straight to `create` and NULLs
    // stay NULL. The review message and `wx_info` are not copied. The old row stays, but the new
    // one has the higher `seq`, so `named` accepts only the new id from then on.
    QSqlQuery query = db.exec(QStringLiteral("SELECT %1 FROM auth_applyments WHERE id = ?").arg(columns.join(", ")),
                              {current->id});
    if (!query.next())
        return H::busy();
    QVariantList values;
    for (qsizetype i = 0; i < columns.size(); ++i)
        values << query.value(int(i));
    const auto created = create(context, request.session->gid, values, kDraft);
    return created ? RouteReply::success(application(db, *created)) : H::busy();
}

// Recognition works on photos that were really uploaded; the stand-in reads
// the same demo card and licence from each.
std::optional<RouteReply> storedImage(StandInContext &context, const RouteRequest &request)
{
    // A reply from this function means refusal; nothing means the picture is there.
    const auto key = H::text(request, "imageUrl");
    if (!key || key->isEmpty() || !context.objects.get(*key))
        return H::refused(QStringLiteral("图片不存在"));
    return std::nullopt;
}

// A submitted application moves on one state every 20 s, as the payment
// platform would: review, confirmation, signing (with a signing link), then
// approval with the studio's own merchant number. A short name holding
// "驳回" is rejected at the first step instead.
constexpr qint64 kAuthStepMs = 20000;

// Replays the steps that fell due since update_time, one per round, so the state depends on the
// time passed and not on how often it is read. Submitted at 0 s and read at 45 s: the first round
// is stamped 20 s, the second 40 s with NEED_SIGN, and the third stops because only 5 s have
// passed since. Approval is due at 100 s.
void authAdvance(StandInContext &context, const QString &id)
{
    Database &db = context.database;
    const qint64 now = context.clock.nowMs();
    // A full run takes five moves, and a sixth round sees status 3 and returns. The limit ends the
    // loop when an UPDATE fails and the same row comes back.
    for (int guard = 0; guard < 8; ++guard) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT status, wx_info, update_time, merchant_shortname, gid FROM auth_applyments"
                                             " WHERE id = ?"),
                              {id});
        if (!q.next())
            return;
        const qint64 status = q.value(0).toLongLong();
        const qint64 since = q.value(2).toLongLong();
        if ((status != 1 && status != 2) || now - since < kAuthStepMs)
            return;
        // The moment the step was due, not `now`: storing `now` would lose the rest of the time
        // and allow only one step per call.
        const qint64 at = since + kAuthStepMs;
        // `create` leaves wx_info NULL by default; that parses to a discarded value, leaves
        // `state` empty and so selects the first row of `next`. The `is_object` test comes first
        // because `value` throws on anything else.
        const Json info = Json::parse(q.value(1).toString().toStdString(), nullptr, false);
        const std::string state = info.is_object() && info.value("applyment_state", Json()).is_string()
                                      ? info["applyment_state"].get<std::string>()
                                      : std::string();
        if (status == 1 && q.value(3).toString().contains(QStringLiteral("驳回"))) {
            db.exec(QStringLiteral("UPDATE auth_applyments SET status = -1, review_message = ?, update_time = ? WHERE id = ?"),
                    {QStringLiteral("商户简称不符合要求，请修改后重新提交"), at, id});
            return;
        }
        static const char *const next[][2] = {{"", "APPLYMENT_STATE_TO_BE_CONFIRMED"},
                                              {"APPLYMENT_STATE_TO_BE_CONFIRMED", "NEED_SIGN"},
                                              {"NEED_SIGN", "SIGNING"},
                                              {"SIGNING", "APPLYMENT_STATE_FINISHED"}};
        QString following;
        for (const auto &step : next)
            if (state == step[0])
                following = QString::fromLatin1(step[1]);
        // Comes before the test for an empty `following`, because the last state has no successor
        // in `next`.
        if (status == 2 && state == "APPLYMENT_STATE_FINISHED") {
            Json approved = info;
            approved["sub_mchid"] = "1900000188";
            db.exec(QStringLiteral("UPDATE auth_applyments SET status = 3, wx_info = ?, update_time = ? WHERE id = ?"),
                    {QString::fromStdString(approved.dump()), at, id});
            db.exec(QStringLiteral("UPDATE wallets SET sub_mchid = ? WHERE photog_id = ?"),
                    {QStringLiteral("1900000188"), q.value(4).toLongLong()});
            return;
        }
        if (following.isEmpty())
            return;
        // Starts from an empty object, so the row holds just the state and, from NEED_SIGN on, the
        // link.
        Json moved = Json{{"applyment_state", following.toStdString()}};
        if (following != QLatin1String("APPLYMENT_STATE_TO_BE_CONFIRMED"))
            moved["sign_url"] = "https://pay.weixin.qq.com/public/apply4ec_sign/s?applymentId=" + id.toStdString();
        db.exec(QStringLiteral("UPDATE auth_applyments SET status = 2, wx_info = ?, update_time = ? WHERE id = ?"),
                {QString::fromStdString(moved.dump()), at, id});
    }
}

// Photos narrower than 600 px cannot be read.
bool authReadable(StandInContext &context, const RouteRequest &request)
{
    const auto key = H::text(request, "imageUrl");
    const auto bytes = key ? context.objects.get(*key) : std::nullopt;
    if (!bytes)
        return false;
    QImage image;
    // Fails only for a picture that decodes and is too narrow: 599 px is unreadable, 600 px is
    // readable, and bytes that do not decode as an image count as readable.
    return !image.loadFromData(*bytes) || image.width() >= 600;
}

// The main account's own business: staff sessions are turned away.
RouteModule::Handler mainOnly(RouteReply (*handler)(StandInContext &, const RouteRequest &))
{
    // The session test runs on each request, ahead of the handler, so the wrapped handlers do not
    // repeat it.
    return [handler](StandInContext &context, const RouteRequest &request) {
        if (auto refusal = H::mainAccountOnly(request))
            return *refusal;
        return handler(context, request);
    };
}

// The recognised text of an identity card picture.
RouteReply ocrCard(StandInContext &c, const RouteRequest &r)
{
    if (auto refusal = storedImage(c, r))
        return *refusal;
    // `storedImage` has to come first: `authReadable` also answers false for a missing picture,
    // which would then look like a success.
    if (!authReadable(c, r))
        return RouteReply::success(Json::object());
    return RouteReply::success(Json{{"idno", "310101199001011234"},
                                    {"name", "王小明"},
                                    {"address", "上海市黄浦区南京东路100号"},
                                    {"validthru", "20200101-20400101"}});
}

// The recognised text of a business licence picture.
RouteReply ocrLicense(StandInContext &c, const RouteRequest &r)
{
    if (auto refusal = storedImage(c, r))
        return *refusal;
    // An unreadable licence is still a success reply; `has_head` carries the outcome.
    if (!authReadable(c, r))
        return RouteReply::success(Json{{"has_head", false}});
    const auto value = [](const char *text) { return Json{{"value", text}}; };
    return RouteReply::success(Json{{"has_head", true},
                                    {"credit_code", value("91310101MA1FL0000X")},
                                    {"name", value("上海光影摄影工作室")},
                                    {"address", value("上海市黄浦区南京东路100号")},
                                    {"operation_term", value("2020年01月01日 至 2040年01月01日")},
                                    {"found_date", value("2020年01月01日")},
                                    {"legal_representative", value("王小明")}});
}

// A read that may write: the steps of an application move on only when this route is called.
RouteReply authInfo(StandInContext &context, const RouteRequest &request)
{
    const auto current = latest(context.database, request.session->gid);
    // Has to run before the record is read below. `current` keeps the status from before, so only
    // its id is used afterwards.
    if (current)
        authAdvance(context, current->id);
    return RouteReply::success(current ? application(context.database, current->id) : Json(nullptr));
}

bool seedAuthRecords(StandInContext &context)
{
    const QVariantList fields = {
        "SUBJECT_TYPE_INDIVIDUAL", "image/auth/demo-license.png", "91310101MA1FL0000X", "上海市黄浦区南京东路100号",
        "2020-01-01", "长期", "王小明", "image/auth/demo-card-front.png", "image/auth/demo-card-back.png", "王小明",
        "310101199001011234", "上海市黄浦区南京东路100号", "2020-01-01", "2040-01-01", "studio@example.com",
        "上海光影摄影工作室", "光影摄影", "021-61234567", "BANK_ACCOUNT_TYPE_PERSONAL", "王小明", "招商银行",
        "310000", "308290003011", "招商银行上海南京东路支行", "6214830000000000"};
    // The pictures of the licence and of both sides of the identity card.
    for (const char *key : {"image/auth/demo-license.png", "image/auth/demo-card-front.png", "image/auth/demo-card-back.png"})
        if (!CdnPictures::declare(context.database, QLatin1String(key), {PictureKind::Cover, {856, 540}}))
            return false;
    // Approved from the start, so `authAdvance` leaves this row alone. The merchant number in it
    // is the one written to the wallet below.
    const auto id = create(context, DemoData::studioId, fields, kApproved,
                           QStringLiteral("{\"applyment_state\":\"APPLYMENT_STATE_FINISHED\",\"sub_mchid\":\"1900000109\"}"));
    // An approved studio collects through its own merchant account.
    return id && context.database
                     .exec(QStringLiteral("UPDATE wallets SET sub_mchid = ? WHERE photog_id = ?"),
                           {QStringLiteral("1900000109"), DemoData::studioId})
                     .isActive();
}

} // namespace

// Forces the latest application of a studio into a state; false when there is none. update_time is
// reset, so with status 1 or 2 the next step of `authAdvance` is due 20 s later. An empty `wxInfo`
// stores NULL, which drops the earlier state and link.
bool AuthRoutes::setState(StandInContext &context, qint64 gid, qint64 status, const QString &wxInfo)
{
    const auto current = latest(context.database, gid);
    return current
           && context.database
                  .exec(QStringLiteral("UPDATE auth_applyments SET status = ?, wx_info = ?, update_time = ? WHERE id = ?"),
                        {status, wxInfo.isEmpty() ? QVariant() : QVariant(wxInfo), context.clock.nowMs(), current->id})
                  .numRowsAffected()
                  == 1;
}

void AuthRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    // /auth/info is the one route here not wrapped in `mainOnly`, so staff can read the
    // application but not change it.
    RouteModule::install(routes, context, {
        {Get, "/auth/info", StaffKey::signedIn, authInfo},
        {PostWrite, "/auth/save", StaffKey::signedIn, mainOnly(&save)},
        {PostWrite, "/auth/submit", StaffKey::signedIn, mainOnly(&submit)},
        {PostWrite, "/auth/new", StaffKey::signedIn, mainOnly(&newApply)},
        {Get, "/auth/ocr/card", StaffKey::signedIn, mainOnly(&ocrCard)},
        {Get, "/auth/ocr/license", StaffKey::signedIn, mainOnly(&ocrLicense)},
    });
}

SchemaModule AuthRoutes::schema()
{
    // The form columns come from `kFormFields` and allow NULL, since a draft may be incomplete;
    // `submit` checks the required ones.
    QStringList columns;
    for (const FormField &field : kFormFields)
        columns << QStringLiteral("%1 TEXT").arg(QLatin1String(field.column));
    SchemaModule module;
    module.name = QStringLiteral("auth");
    module.statements = {QStringLiteral("CREATE TABLE IF NOT EXISTS auth_applyments ("
                                        " seq INTEGER PRIMARY KEY,"
                                        " id TEXT NOT NULL UNIQUE,"
                                        " gid INTEGER NOT NULL REFERENCES studios(id) ON DELETE CASCADE,"
                                        " %1,"
                                        " review_message TEXT,"
                                        " status INTEGER NOT NULL DEFAULT 0,"
                                        " wx_info TEXT,"
                                        " create_time INTEGER NOT NULL,"
                                        " update_time INTEGER NOT NULL)")
                             .arg(columns.join(QStringLiteral(", ")))};
    module.seed = &seedAuthRecords;
    return module;
}

} // namespace vantrel::standin
