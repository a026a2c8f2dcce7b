/*
 * Keeps studios, their staff, roles, permission keys and sign-in sessions in SQL tables, and turns
 * the rows into ordered JSON records. The schema module creates the tables, then seeds the
 * permission catalogue and the demo studio, in that order, because roles find their permissions by
 * code. A sign-in becomes a row in the sessions table; later the token and ids are checked against
 * that row, and the resulting Session decides what the permission checks and record builders read.
 * A staff id of 0 in a session stands for the main account. Nothing is cached here: each call
 * reads the database again, so changed roles count from the next call on.
 */
#include "account_store.h"

#include "cdn/cdn_pictures.h"
#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "staff_key.h"
#include "stand_in_context.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;

// One row of the permissions table as it is written at seeding. The group title is repeated in
// each row, so entries that share a group id must also carry the same title.
struct CataloguedPermission
{
    int groupId;
    const char *groupTitle;
    const char *title;
    const char *desc;
    const char *code;
};

// Every permission key a role can hold, grouped as the navigation groups
// that show them. The position in this list (from 1) is the permission id.
constexpr CataloguedPermission catalogue[] = {
    {1, "在线选片", "查看项目列表", "查看标准、极速和团体选片的项目列表", StaffKey::viewProjects},
    {1, "在线选片", "查看项目", "打开项目并查看其中的照片", StaffKey::viewProject},
    {1, "在线选片", "管理项目", "创建、修改、删除项目与项目设置", StaffKey::manageProject},
    {1, "在线选片", "管理底片", "上传和删除项目的底片", StaffKey::manageDraft},
    {1, "在线选片", "管理精修", "上传和删除项目的精修片与花絮", StaffKey::manageFinal},
    {1, "在线选片", "分片", "按客户选片提取原片", StaffKey::filterPhoto},
    {1, "在线选片", "修改项目状态", "发送、交片等项目状态操作", StaffKey::submitStatus},
    {2, "橱窗管理", "橱窗装修", "查看和修改小程序主页", StaffKey::viewShowcase},
    {2, "橱窗管理", "查看套系", "查看套系列表与详情", StaffKey::viewCombo},
    {2, "橱窗管理", "管理套系", "创建、修改、删除套系", StaffKey::manageCombo},
    {2, "橱窗管理", "查看作品", "查看作品列表与详情", StaffKey::viewPortfolio},
    {2, "橱窗管理", "管理作品", "创建、修改、删除作品", StaffKey::managePortfolio},
    {3, "我的收入", "查看收入", "查看钱包、订单与收入明细", StaffKey::viewWallet},
    {3, "我的收入", "管理收入", "退款、提现与绑定提现账户", StaffKey::manageWallet},
    {4, "档期管理", "查看档期", "查看日历与拍摄计划", StaffKey::viewSchedule},
    {4, "档期管理", "管理拍摄计划", "创建、修改、删除拍摄计划与档期设置", StaffKey::managePlan},
    {7, "客资管理", "导出表格", "导出客户、计划、预约等表格", StaffKey::exportExcel},
    {5, "预约管理", "查看预约", "查看和处理客户的预约", StaffKey::viewReservation},
    {6, "团队管理", "查看权限", "查看角色与权限", StaffKey::viewRole},
    {6, "团队管理", "管理员工", "添加、修改、删除员工与角色", StaffKey::manageStaff},
    {7, "客资管理", "查看客资", "查看和管理客户资料", StaffKey::viewCustomer},
};

// A column of a table and the key and kind it has in the record.
struct Field
{
    // The name in the JSON record.
    const char *key;
    // The column name goes into the SQL text as it stands, so it must be a plain identifier from
    // the code and no outside input.
    const char *column;
};

// The order here is the order of the keys in the finished record. "storageUsed" reads only the
// stored base figure; photog() later replaces it with the full sum, and the key keeps its place.
constexpr Field photogFields[] = {
    {"id", "id"},
    {"mobileNum", "mobile_num"},
    {"mobileNumPrefix", "mobile_num_prefix"},
    {"avatar", "avatar"},
    {"nickname", "nickname"},
    {"gender", "gender"},
    {"type", "type"},
    {"province", "province"},
    {"city", "city"},
    {"cityNew", "city_new"},
    {"address", "address"},
    {"location", "location"},
    {"redBookId", "red_book_id"},
    {"years", "years"},
    {"intro", "intro"},
    {"contactNum", "contact_num"},
    {"showContactNum", "show_contact_num"},
    {"wxQrCode", "wx_qr_code"},
    {"showWxQrCode", "show_wx_qr_code"},
    {"infoCover", "info_cover"},
    {"platform", "platform"},
    {"storage", "storage"},
    {"storageUsed", "storage_used"},
    {"lastUpdateTime", "last_update_time"},
    {"createTime", "create_time"},
};

// Wallets have no id of their own: the studio's id is the primary key, so readRecord() is given
// photog_id as the id column. Columns that createStudio() leaves unset, such as account, come out
// as JSON null.
constexpr Field walletFields[] = {
    {"photogId", "photog_id"},     {"rate", "rate"},
    {"subMchid", "sub_mchid"},     {"account", "account"},
    {"name", "name"},              {"accountAlipay", "account_alipay"},
    {"nameAlipay", "name_alipay"}, {"income", "income"},
    {"withdraw", "withdraw"},      {"balance", "balance"},
    {"balanceFroze", "balance_froze"},
};

// Role titles are not a column of this table; staff() gathers them through staff_roles and puts
// them in after "nickname".
constexpr Field staffFields[] = {
    {"id", "id"},
    {"gid", "gid"},
    {"mobileNum", "mobile_num"},
    {"mobileNumPrefix", "mobile_num_prefix"},
    {"avatar", "avatar"},
    {"nickname", "nickname"},
    {"lastUpdateTime", "last_update_time"},
    {"createTime", "create_time"},
};

// The cloud storage quota of a new studio, in KB (10 GB).
constexpr qint64 newStudioStorageKb = 10LL * 1024 * 1024;

// Chooses the JSON kind from the type the SQL driver reports, not from the declared column. Flags
// such as show_contact_num therefore reach the reader as the numbers 0 and 1, not as true and
// false.
Json jsonValue(const QVariant &value)
{
    // Null has to be tested first: a null variant can still carry a type, and would otherwise turn
    // into 0 or an empty string.
    if (value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

// One row of a table as a record of the given fields, in their order; a
// discarded value when there is no such row.
template<std::size_t N>
Json readRecord(const Database &db, const char *table, const char *idColumn, const Field (&fields)[N],
                qint64 id)
{
    // The columns are selected in the order of the fields, which is what lets the loop below match
    // them by position.
    QStringList columns;
    for (const Field &field : fields)
        columns << QLatin1String(field.column);
    // Table and column names cannot be bound as parameters, so they are placed in the text; only
    // the id is bound.
    QSqlQuery query = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(columns.join(QStringLiteral(", ")), QLatin1String(table),
                                       QLatin1String(idColumn)),
                              {id});
    // A failed query and a missing row give the same discarded value, so callers test
    // is_discarded() before they add keys to the record.
    if (!query.isActive() || !query.next())
        return Json(Json::value_t::discarded);
    Json record = Json::object();
    for (std::size_t i = 0; i < N; ++i)
        record[fields[i].key] = jsonValue(query.value(int(i)));
    return record;
}

// A copy of the object with one key added right after another.
Json insertAfter(const Json &object, const char *after, const char *key, const Json &value)
{
    // An ordered object appends new keys at its end, so placing one in the middle means building
    // the object anew. With {"id": 1, "nickname": "A"} and after = "id", the new key lands between
    // the two. If the object has no key named by after, the copy comes back without the addition.
    Json out = Json::object();
    for (const auto &[k, v] : object.items()) {
        out[k] = v;
        if (k == after)
            out[key] = value;
    }
    return out;
}

// The digest takes no salt, so the same token gives the same 64 hex characters each time. Opening,
// closing and finding a session rely on this to reach the row by equality on its primary key.
QByteArray tokenDigest(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Strict parser for ids that arrive as text. It takes digits only, so a sign or a space, which
// toLongLong() by itself would accept, makes the id invalid. Leading zeros pass: "007" gives 7.
std::optional<qint64> decimalId(const QByteArray &text)
{
    // Eighteen digits at most is below the largest 64-bit value, which has nineteen
    // (9223372036854775807), so the conversion at the end cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return text.toLongLong();
}

// A null bound to an INTEGER PRIMARY KEY column makes the database choose the next id. Zero and
// negative ids both mean "choose one"; the null is typed as an integer to match the column.
QVariant idOrAuto(qint64 id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
}

// Builds the demo studio from the top down: the studio's id is needed for the roles, and the
// roles' ids for the staff. The permission catalogue must already be in the database, or addRole()
// finds no code and the seed fails.
bool seedDemo(StandInContext &context)
{
    AccountStore &accounts = context.accounts;
    const QString prefix = QLatin1String(DemoData::prefix);
    const auto gid = accounts.createStudio(prefix, QLatin1String(DemoData::studioMobile),
                                           QString::fromUtf8(DemoData::studioName), DemoData::studioId);
    if (!gid)
        return false;
    // The demo studio has not chosen a picture yet: it carries the backend's
    // default one (the CDN's seed paints it).
    context.database.exec(QStringLiteral("UPDATE studios SET avatar = ? WHERE id = ?"),
                          {CdnPictures::accountDefaultAvatarKey(), *gid});
    const auto photographer = accounts.addRole(
        *gid, QString::fromUtf8(DemoData::staffRole),
        {StaffKey::viewProjects, StaffKey::viewProject, StaffKey::manageProject, StaffKey::manageDraft,
         StaffKey::manageFinal, StaffKey::filterPhoto, StaffKey::submitStatus, StaffKey::viewSchedule,
         StaffKey::managePlan, StaffKey::viewCustomer});
    const auto desk = accounts.addRole(*gid, QStringLiteral("前台"),
                                       {StaffKey::viewReservation, StaffKey::viewSchedule,
                                        StaffKey::viewCustomer, StaffKey::exportExcel});
    // This role holds viewing keys only, so hasPermission() answers false for its member on every
    // managing key.
    const auto viewer = accounts.addRole(*gid, QString::fromUtf8(DemoData::viewerRole),
                                         {StaffKey::viewProjects, StaffKey::viewProject, StaffKey::viewShowcase,
                                          StaffKey::viewCombo, StaffKey::viewPortfolio});
    // One check is enough for the three roles, since none of them depends on another; it must come
    // before the ids are dereferenced below.
    if (!photographer || !desk || !viewer)
        return false;
    // The chain stops at the first member that cannot be added, and the seed then reports failure.
    // Each member gets exactly one role and an id given by the demo data instead of a chosen one.
    return accounts
               .addStaff(*gid, prefix, QLatin1String(DemoData::staffMobile), QString::fromUtf8(DemoData::staffName),
                         {*photographer}, DemoData::staffId)
               .has_value()
           && accounts
                  .addStaff(*gid, prefix, QLatin1String(DemoData::viewerMobile),
                            QString::fromUtf8(DemoData::viewerName), {*viewer}, DemoData::viewerId)
                  .has_value()
           && accounts
                  .addStaff(*gid, prefix, QLatin1String(DemoData::deskMobile), QString::fromUtf8(DemoData::deskName),
                            {*desk}, DemoData::deskId)
                  .has_value();
}

bool seedCatalogue(const Database &db)
{
    // The counter is raised before it is used, so the first entry gets id 1 and the export key,
    // seventeenth in the list, gets 17. An entry put in the middle shifts the ids of those after
    // it in a newly seeded database; permissions() sorts by this id.
    int id = 0;
    for (const CataloguedPermission &p : catalogue) {
        // The code column is unique, so a key listed twice in the catalogue makes the insert, and
        // with it the whole seed, fail.
        if (!db.insert(QStringLiteral("INSERT INTO permissions (id, group_id, group_title, title, \"desc\", code) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       {++id, p.groupId, QString::fromUtf8(p.groupTitle), QString::fromUtf8(p.title),
                        QString::fromUtf8(p.desc), QLatin1String(p.code)}))
            return false;
    }
    return true;
}

} // namespace

// Only references are kept, so the database and the clock must outlive the store. No query runs
// here; the tables need to exist by the first call that uses them.
AccountStore::AccountStore(Database &database, const Clock &clock)
    : _db(database), _clock(clock)
{
}

SchemaModule AccountStore::schema()
{
    SchemaModule module;
    module.name = QStringLiteral("accounts");
    // Tables that others refer to come first. IF NOT EXISTS leaves a table that is already there
    // as it is, so a column added here does not reach an existing database. The sid of a session
    // has no foreign key because 0, the main account, matches no staff row; findSession() checks
    // the member itself.
    module.statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS studios ("
                       " id INTEGER PRIMARY KEY,"
                       " mobile_num TEXT NOT NULL,"
                       " mobile_num_prefix TEXT NOT NULL,"
                       " avatar TEXT NOT NULL DEFAULT '',"
                       " nickname TEXT NOT NULL,"
                       " gender INTEGER, type INTEGER,"
                       " province TEXT, city TEXT, city_new TEXT, address TEXT, location TEXT,"
                       " red_book_id TEXT, years INTEGER, intro TEXT, contact_num TEXT,"
                       " show_contact_num INTEGER NOT NULL DEFAULT 1,"
                       " wx_qr_code TEXT,"
                       " show_wx_qr_code INTEGER NOT NULL DEFAULT 1,"
                       " info_cover TEXT NOT NULL DEFAULT '',"
                       " platform TEXT NOT NULL DEFAULT 'mac',"
                       " storage INTEGER NOT NULL,"
                       " storage_used INTEGER NOT NULL DEFAULT 0,"
                       " last_update_time INTEGER NOT NULL,"
                       " create_time INTEGER NOT NULL,"
                       " UNIQUE (mobile_num_prefix, mobile_num))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS wallets ("
                       " photog_id INTEGER PRIMARY KEY REFERENCES studios(id) ON DELETE CASCADE,"
                       " rate INTEGER, sub_mchid TEXT, account TEXT, name TEXT,"
                       " account_alipay TEXT, name_alipay TEXT,"
                       " income INTEGER NOT NULL DEFAULT 0, withdraw INTEGER NOT NULL DEFAULT 0,"
                       " balance INTEGER NOT NULL DEFAULT 0, balance_froze INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS staff ("
                       " id INTEGER PRIMARY KEY,"
                       " gid INTEGER NOT NULL REFERENCES studios(id) ON DELETE CASCADE,"
                       " mobile_num TEXT NOT NULL,"
                       " mobile_num_prefix TEXT NOT NULL,"
                       " avatar TEXT NOT NULL DEFAULT '',"
                       " nickname TEXT NOT NULL,"
                       " last_update_time INTEGER NOT NULL,"
                       " create_time INTEGER NOT NULL,"
                       " UNIQUE (gid, mobile_num_prefix, mobile_num))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS roles ("
                       " id INTEGER PRIMARY KEY,"
                       " gid INTEGER NOT NULL REFERENCES studios(id) ON DELETE CASCADE,"
                       " title TEXT NOT NULL,"
                       " \"desc\" TEXT,"
                       " last_update_time INTEGER NOT NULL,"
                       " create_time INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS permissions ("
                       " id INTEGER PRIMARY KEY,"
                       " group_id INTEGER NOT NULL,"
                       " group_title TEXT NOT NULL,"
                       " title TEXT NOT NULL,"
                       " \"desc\" TEXT NOT NULL,"
                       " code TEXT NOT NULL UNIQUE)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS staff_roles ("
                       " sid INTEGER NOT NULL REFERENCES staff(id) ON DELETE CASCADE,"
                       " rid INTEGER NOT NULL REFERENCES roles(id) ON DELETE CASCADE,"
                       " PRIMARY KEY (sid, rid))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS role_permissions ("
                       " rid INTEGER NOT NULL REFERENCES roles(id) ON DELETE CASCADE,"
                       " pid INTEGER NOT NULL REFERENCES permissions(id) ON DELETE CASCADE,"
                       " PRIMARY KEY (rid, pid))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS sessions ("
                       " token_digest TEXT PRIMARY KEY,"
                       " gid INTEGER NOT NULL REFERENCES studios(id) ON DELETE CASCADE,"
                       " sid INTEGER NOT NULL DEFAULT 0,"
                       " create_time INTEGER NOT NULL)"),
    };
    // The catalogue goes first because the demo roles look their keys up in it. If it fails, the
    // demo studio is not attempted.
    module.seed = [](StandInContext &context) {
        return seedCatalogue(context.database) && seedDemo(context);
    };
    return module;
}

// Adds the studio and its wallet, since photog() reads both. A phone number that already has a
// studio breaks the unique constraint and gives nullopt.
std::optional<qint64> AccountStore::createStudio(const QString &prefix, const QString &mobileNum,
                                                 const QString &nickname, qint64 id)
{
    // The clock is read once, so a new record has equal creation and update times.
    const qint64 now = _clock.nowMs();
    const auto gid = _db.insert(QStringLiteral("INSERT INTO studios (id, mobile_num, mobile_num_prefix, nickname,"
                                               " storage, last_update_time, create_time)"
                                               " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                {idOrAuto(id), mobileNum, prefix, nickname, newStudioStorageKb, now, now});
    if (!gid)
        return std::nullopt;
    // The fee rate is in tenths of a percent.
    if (!_db.insert(QStringLiteral("INSERT INTO wallets (photog_id, rate) VALUES (?, 6)"), {*gid}))
        return std::nullopt;
    return gid;
}

// Prefix and number together are unique among studios, so at most one row can match.
std::optional<qint64> AccountStore::findStudio(const QString &prefix, const QString &mobileNum) const
{
    const auto id = _db.scalar(QStringLiteral("SELECT id FROM studios WHERE mobile_num_prefix = ? AND mobile_num = ?"),
                               {prefix, mobileNum});
    return id ? std::optional<qint64>(id->toLongLong()) : std::nullopt;
}

// Turns each permission code into its catalogue id and links it to the new role. The call gives
// nullopt for an unknown code, and also for one listed twice, because (rid, pid) is the primary
// key of the link table.
std::optional<qint64> AccountStore::addRole(qint64 gid, const QString &title, const QStringList &permissionCodes,
                                            qint64 id)
{
    const qint64 now = _clock.nowMs();
    const auto rid = _db.insert(QStringLiteral("INSERT INTO roles (id, gid, title, last_update_time, create_time)"
                                               " VALUES (?, ?, ?, ?, ?)"),
                                {idOrAuto(id), gid, title, now, now});
    if (!rid)
        return std::nullopt;
    for (const QString &code : permissionCodes) {
        const auto pid = _db.scalar(QStringLiteral("SELECT id FROM permissions WHERE code = ?"), {code});
        if (!pid || !_db.insert(QStringLiteral("INSERT INTO role_permissions (rid, pid) VALUES (?, ?)"), {*rid, *pid}))
            return std::nullopt;
    }
    return rid;
}

// Uniqueness covers the studio as well as the number: one phone can be a staff member of several
// studios, but only once in each. An empty role list is accepted and gives a member who holds no
// permission.
std::optional<qint64> AccountStore::addStaff(qint64 gid, const QString &prefix, const QString &mobileNum,
                                             const QString &nickname, const QList<qint64> &roleIds, qint64 id)
{
    const qint64 now = _clock.nowMs();
    const auto sid = _db.insert(QStringLiteral("INSERT INTO staff (id, gid, mobile_num, mobile_num_prefix, nickname,"
                                               " last_update_time, create_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                {idOrAuto(id), gid, mobileNum, prefix, nickname, now, now});
    if (!sid)
        return std::nullopt;
    for (qint64 rid : roleIds) {
        if (!_db.insert(QStringLiteral("INSERT INTO staff_roles (sid, rid) VALUES (?, ?)"), {*sid, rid}))
            return std::nullopt;
    }
    return sid;
}

std::optional<qint64> AccountStore::findStaff(qint64 gid, const QString &prefix, const QString &mobileNum) const
{
    const auto id = _db.scalar(QStringLiteral("SELECT id FROM staff WHERE gid = ? AND mobile_num_prefix = ?"
                                              " AND mobile_num = ?"),
                               {gid, prefix, mobileNum});
    return id ? std::optional<qint64>(id->toLongLong()) : std::nullopt;
}

// No studio can appear twice, as a number is unique within each one. A query that fails yields no
// rows, so the answer is then an empty list, the same as for an unknown number.
QList<qint64> AccountStore::studiosOfStaff(const QString &prefix, const QString &mobileNum) const
{
    QList<qint64> gids;
    QSqlQuery query = _db.exec(QStringLiteral("SELECT gid FROM staff WHERE mobile_num_prefix = ? AND mobile_num = ?"
                                              " ORDER BY gid"),
                               {prefix, mobileNum});
    while (query.next())
        gids.append(query.value(0).toLongLong());
    return gids;
}

QString AccountStore::openSession(const Session &session)
{
    // 24 bytes are six 32-bit words, or 192 random bits, and become 48 hex characters. The
    // generator fills whole words, so the size must stay a multiple of four.
    QByteArray raw(24, Qt::Uninitialized);
    // system() draws from the operating system's random source, so tokens do not follow from a
    // seed in the program.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(raw.data()),
                                         reinterpret_cast<quint32 *>(raw.data() + raw.size()));
    const QString token = QString::fromLatin1(raw.toHex());
    // The row gets the digest alone, so the token returned here cannot be read back later. When
    // the insert fails the caller receives an empty string, which findSession() never accepts.
    if (!_db.insert(QStringLiteral("INSERT INTO sessions (token_digest, gid, sid, create_time) VALUES (?, ?, ?, ?)"),
                    {tokenDigest(token), session.gid, session.sid, _clock.nowMs()}))
        return {};
    return token;
}

// Ends just the session of this token; others of the same account stay open. A token without a
// session deletes nothing.
void AccountStore::closeSession(const QString &token)
{
    _db.exec(QStringLiteral("DELETE FROM sessions WHERE token_digest = ?"), {tokenDigest(token)});
}

void AccountStore::closeAllSessions()
{
    _db.exec(QStringLiteral("DELETE FROM sessions"));
}

std::optional<Session> AccountStore::findSession(const QByteArray &gid, const QByteArray &sid,
                                                 const QByteArray &token) const
{
    const auto studio = decimalId(gid);
    // An empty sid is how a main account may present itself, and it counts as 0. Text that is
    // present but not a number is refused.
    const auto member = sid.isEmpty() ? std::optional<qint64>(0) : decimalId(sid);
    if (token.isEmpty() || !studio || !member)
        return std::nullopt;
    // The staff member must still belong to the studio, and the studio exist.
    QSqlQuery query = _db.exec(QStringLiteral("SELECT s.gid, s.sid FROM sessions s"
                                              " JOIN studios st ON st.id = s.gid"
                                              " LEFT JOIN staff m ON m.id = s.sid AND m.gid = s.gid"
                                              " WHERE s.token_digest = ? AND (s.sid = 0 OR m.id IS NOT NULL)"),
                               {tokenDigest(QString::fromUtf8(token))});
    if (!query.isActive() || !query.next())
        return std::nullopt;
    Session session{query.value(0).toLongLong(), query.value(1).toLongLong()};
    // The token alone finds the row, but the ids sent along must agree with it. For a session of
    // studio 5 and member 12, an empty sid reads as 0, differs from 12 and is refused.
    if (session.gid != *studio || session.sid != *member)
        return std::nullopt;
    return session;
}

// For a main account the key is not looked up at all, so even a key outside the catalogue answers
// true. For staff, such a key answers false.
bool AccountStore::hasPermission(const Session &session, const QString &key) const
{
    if (!session.isStaff())
        return true;
    // Several roles of one member may hold the same key; a single matching row settles the
    // question.
    return _db
        .scalar(QStringLiteral("SELECT 1 FROM staff_roles sr"
                               " JOIN role_permissions rp ON rp.rid = sr.rid"
                               " JOIN permissions p ON p.id = rp.pid"
                               " WHERE sr.sid = ? AND p.code = ? LIMIT 1"),
                {session.sid, key})
        .has_value();
}

Json AccountStore::photog(const Session &session, const QString &sessionToken) const
{
    Json record = readRecord(_db, "studios", "id", photogFields, session.gid);
    if (record.is_discarded())
        return record;
    // The token must be passed in by the caller, since the database has only its digest and cannot
    // supply it.
    if (!sessionToken.isEmpty())
        record = insertAfter(record, "id", "sessionToken", sessionToken.toStdString());
    // Assigning to an existing key changes its value but not its position, so the field order of
    // the record holds.
    record["storageUsed"] = storageUsedKb(session.gid);
    record["wallet"] = readRecord(_db, "wallets", "photog_id", walletFields, session.gid);
    // The key is present in both cases: a main account gets null here instead of a missing
    // "staff".
    record["staff"] = session.isStaff() ? staff(session.sid) : Json(nullptr);
    return record;
}

// Reads the member by id alone, without checking the studio; photog() passes the sid of a session.
// The role titles are joined into one string in order of role id, so titles A and B give "A、B",
// and a member without roles gets an empty string.
Json AccountStore::staff(qint64 sid) const
{
    Json record = readRecord(_db, "staff", "id", staffFields, sid);
    if (record.is_discarded())
        return record;
    QStringList roles;
    QSqlQuery query = _db.exec(QStringLiteral("SELECT r.title FROM staff_roles sr JOIN roles r ON r.id = sr.rid"
                                              " WHERE sr.sid = ? ORDER BY r.id"),
                               {sid});
    while (query.next())
        roles << query.value(0).toString();
    return insertAfter(record, "nickname", "roles", roles.join(QStringLiteral("、")).toStdString());
}

qint64 AccountStore::storageUsedKb(qint64 gid) const
{
    // What the studio's other content takes is kept in the record; its
    // photos are counted as they are now.
    const auto base = _db.scalar(QStringLiteral("SELECT storage_used FROM studios WHERE id = ?"), {gid});
    // The project_photos table is not among those in schema() above, so it has to exist before
    // this is called. SUM over no rows is null, which COALESCE turns into 0.
    const auto bytes = _db.scalar(QStringLiteral("SELECT COALESCE(SUM(size), 0) FROM project_photos WHERE gid = ?"), {gid});
    // The photo sizes are in bytes and are rounded up once, on their sum, not photo by photo. With
    // a base of 100 KB and 2049 bytes of photos, (2049 + 1023) / 1024 is 3 and the result is 103;
    // with no photos, 1023 / 1024 is 0 and adds nothing.
    return (base ? base->toLongLong() : 0) + ((bytes ? bytes->toLongLong() : 0) + 1023) / 1024;
}

// The unit is the same as that of storageUsedKb(), so the two can be compared directly.
qint64 AccountStore::storageQuotaKb(qint64 gid) const
{
    const auto quota = _db.scalar(QStringLiteral("SELECT storage FROM studios WHERE id = ?"), {gid});
    return quota ? quota->toLongLong() : 0;
}

Json AccountStore::studioChoice(qint64 gid) const
{
    // A short list of its own keeps wallet, contact and storage details out of the record shown
    // before a studio is chosen.
    static constexpr Field fields[] = {{"id", "id"}, {"avatar", "avatar"}, {"nickname", "nickname"},
                                       {"mobileNum", "mobile_num"}};
    return readRecord(_db, "studios", "id", fields, gid);
}

Json AccountStore::permissions(const Session &session) const
{
    // DISTINCT is needed because two roles of a member can share a permission, which would
    // otherwise be listed twice. Both queries must select the same columns in the same order, as
    // the loop below reads them by position.
    QSqlQuery query =
        session.isStaff()
            ? _db.exec(QStringLiteral("SELECT DISTINCT p.id, p.group_title, p.group_id, p.title, p.\"desc\", p.code"
                                      " FROM staff_roles sr"
                                      " JOIN role_permissions rp ON rp.rid = sr.rid"
                                      " JOIN permissions p ON p.id = rp.pid"
                                      " WHERE sr.sid = ? ORDER BY p.id"),
                       {session.sid})
            : _db.exec(QStringLiteral("SELECT id, group_title, group_id, title, \"desc\", code"
                                      " FROM permissions ORDER BY id"));
    Json list = Json::array();
    while (query.next()) {
        // Each inner pair starts with a string, so the JSON library builds an object from the
        // braces and not a nested array. A member without permissions leaves the list an empty
        // array, not null.
        list.push_back({{"id", query.value(0).toLongLong()},
                        {"groupTitle", query.value(1).toString().toStdString()},
                        {"groupId", query.value(2).toLongLong()},
                        {"title", query.value(3).toString().toStdString()},
                        {"desc", query.value(4).toString().toStdString()},
                        {"code", query.value(5).toString().toStdString()}});
    }
    return list;
}

} // namespace vantrel::standin
