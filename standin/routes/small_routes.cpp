/*
 * Serves the small signed-in routes for notices, app version, tutorials, storage packs, music and
 * visitor footprints, and supplies the tables and first records behind them. install() binds paths
 * to the handlers, which query the shared database for each request and keep nothing between
 * calls. Handlers that work on a studio's own rows take its id from the session, not from a
 * request parameter. Stored pictures and media are object keys, turned into URLs only when a reply
 * is built. schema() hands over the table statements together with seedSmallRecords, whose rows
 * need those tables to exist.
 */
#include "routes/small_routes.h"

#include "cdn/cdn_pictures.h"
#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "route_table.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "stand_in_context.h"

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;
using H = RouteHelpers;
using K = RouteHelpers::Kind;

// The LL suffix makes products with it 64-bit. The seed's 400 days come to 34,560,000,000 ms, too
// much for a 32-bit int.
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// Pairs each JSON field with its SQL column. The same list builds the SELECT and reads the row
// back, so both follow one order.
const H::Columns kNoticeColumns = {
    {"id", "id"}, {"title", "title", K::Text}, {"content", "content", K::Text}, {"url", "url", K::Text},
    {"status", "status"}, {"pubTime", "pub_time"}, {"createTime", "create_time", K::NumericText},
};

// desc is an SQL keyword, so the column is quoted here, in the seed's INSERT and in the table
// statement.
const H::Columns kVersionColumns = {
    {"id", "id"}, {"platform", "platform", K::Text}, {"version", "version"}, {"versionName", "version_name", K::Text},
    {"desc", "\"desc\"", K::Text}, {"downUrl", "down_url", K::Text}, {"reviewStatus", "review_status"},
    {"activeStatus", "active_status"},
};

// The u. prefix ties this list to queries that give mp_users the alias u, as user() does.
const H::Columns kUserColumns = {
    {"id", "u.id"}, {"avatar", "u.avatar", K::Text}, {"nickname", "u.nickname", K::Text}, {"gender", "u.gender"},
    {"mobileNum", "u.mobile_num", K::Text},
};

// Looks up one visitor as JSON. When no record is found the result is a discarded value, which a
// caller can test with is_discarded(), and the avatar step is skipped.
Json user(const Database &db, qint64 uid, const RouteRequest &request, const StandInContext &context)
{
    Json record = H::selectOne(db, QStringLiteral("SELECT %1 FROM mp_users u WHERE u.id = ?").arg(H::select(kUserColumns)),
                               {uid}, kUserColumns);
    if (!record.is_discarded())
        H::toObjectUrl(record, "avatar", request, context.cloud);
    return record;
}

// Shared by both footprint lists. The where text is pasted into the SQL, so it must be fixed text
// with ? marks, and values must hold their bindings in the same order. values is taken by value
// because the paging step works on it too.
Json footprints(const StandInContext &context, const RouteRequest &request, const QString &where,
                QVariantList values)
{
    const Database &db = context.database;
    // Newest visits come first, and id settles equal times so that rows keep their place from page
    // to page. The paging call receives values, so this string must be complete before exec() uses
    // the list.
    const QString sql = QStringLiteral("SELECT photog_id, uid, target_type, target, source, source_uid, create_time"
                                       " FROM footprints WHERE %1 ORDER BY create_time DESC, id DESC")
                            .arg(where)
                        + H::offsetPage(request).sql(values);
    QSqlQuery query = db.exec(sql, values);
    Json list = Json::array();
    while (query.next()) {
        // With exceptions turned off, text that doesn't parse gives a discarded value instead of a
        // throw. The is_object() tests below then send null for it, the same as for an SQL NULL.
        Json target = query.value(3).isNull() ? Json(nullptr)
                                              : Json::parse(query.value(3).toString().toStdString(), nullptr, false);
        // Only the parsed copy gets the URL; the row keeps its object key.
        if (target.is_object())
            H::toObjectUrl(target, "cover", request, context.cloud);
        // Runs one more query for the visitor, and a second when the visit came through another
        // user. createTime goes out as a decimal string, while the ids and types stay numbers.
        Json item = {{"photogId", query.value(0).toLongLong()},
                     {"user", user(db, query.value(1).toLongLong(), request, context)},
                     {"targetType", query.value(2).toLongLong()},
                     {"target", target.is_object() ? target : Json(nullptr)},
                     {"source", query.value(4).toLongLong()},
                     {"sourceUser", query.value(5).isNull() ? Json(nullptr)
                                                             : user(db, query.value(5).toLongLong(), request, context)},
                     {"createTime", QString::number(query.value(6).toLongLong()).toStdString()}};
        list.push_back(item);
    }
    return list;
}

// Lists running and expired packs alike, the latest end first. The outer id is the studio's own
// pack row, the one storageMyRemove expects as myPackId; the id inside pack belongs to the
// catalogue entry.
Json myPacks(const StandInContext &context, const RouteRequest &request)
{
    QVariantList values{request.session->gid};
    const QString sql =
        QStringLiteral("SELECT m.id, m.start_time, m.end_time, p.id, p.title, p.storage FROM my_storage_packs m"
                       " JOIN storage_packs p ON p.id = m.pack_id WHERE m.gid = ? ORDER BY m.end_time DESC, m.id")
        + H::offsetPage(request, 100).sql(values);
    QSqlQuery query = context.database.exec(sql, values);
    Json list = Json::array();
    while (query.next()) {
        list.push_back({{"id", query.value(0).toLongLong()},
                        {"startTime", QString::number(query.value(1).toLongLong()).toStdString()},
                        {"endTime", QString::number(query.value(2).toLongLong()).toStdString()},
                        {"pack",
                         {{"id", query.value(3).toLongLong()},
                          {"title", query.value(4).toString().toStdString()},
                          {"storage", query.value(5).toLongLong()}}}});
    }
    return list;
}

// Fills the tables in order of reference: storage packs before the studio's packs, visitors before
// footprints. The studio with DemoData::studioId must already exist, because both studio tables
// refer to it. All times count back or forward from one reading of the clock, so they stay
// consistent with each other.
bool seedSmallRecords(StandInContext &context)
{
    Database &db = context.database;
    const qint64 now = context.clock.nowMs();
    const qint64 gid = DemoData::studioId;
    bool ok = true;
    // Once an insert fails, ok stays false and && skips the later ones, so the first failure
    // decides the result.
    const auto insert = [&](const QString &sql, const QVariantList &values) { ok = ok && db.insert(sql, values); };

    // Published seven days ago, and the next notice one day ago, so noticeLast returns the second.
    // The empty QVariant stores NULL, as this notice has no link.
    insert(QStringLiteral("INSERT INTO notices (title, content, url, status, pub_time, create_time) VALUES (?, ?, ?, 1, ?, ?)"),
           {QStringLiteral("欢迎使用 Vantrel"), QStringLiteral("在线选片、档期、橱窗与收入，一个工作台全部搞定。"), QVariant(),
            now - 7 * kDayMs, now - 7 * kDayMs});
    insert(QStringLiteral("INSERT INTO notices (title, content, url, status, pub_time, create_time) VALUES (?, ?, ?, 1, ?, ?)"),
           {QStringLiteral("团体选片上线"), QStringLiteral("一次拍摄、多人选片：按人分片后，每位客户单独选片。"),
            QStringLiteral("https://example.com/notice/group"), now - kDayMs, now - kDayMs});

    // The platform matches the one versionLast falls back to, so a request without that header
    // finds this row.
    insert(QStringLiteral("INSERT INTO versions (platform, version, version_name, \"desc\", down_url, review_status,"
                          " active_status) VALUES ('mac', 1, '1.0.0', ?, ?, 1, 1)"),
           {QStringLiteral("首个版本"), QStringLiteral("https://example.com/download/vantrel.dmg")});

    struct Video
    {
        const char *group;
        const char *title;
    };
    const Video videos[] = {{"快速上手", "创建第一个选片项目"}, {"快速上手", "上传底片与发送客户"},
                            {"在线选片", "客户选片与分片"},    {"在线选片", "上传精修与交片"},
                            {"橱窗管理", "装修小程序主页"}};
    int order = 0;
    // order numbers the object keys as well as the rows: the first video gets
    // image/teaching/1.jpg, video/teaching/1.mp4 and order_num 1. Reordering the array therefore
    // changes which files a title points to.
    for (const Video &v : videos) {
        ++order;
        const QString cover = QStringLiteral("image/teaching/%1.jpg").arg(order);
        ok = ok && CdnPictures::declare(db, cover, {PictureKind::Tutorial, {640, 360}});
        insert(QStringLiteral("INSERT INTO teaching_videos (group_title, title, cover, url, order_num) VALUES (?, ?, ?, ?, ?)"),
               {QString::fromUtf8(v.group), QString::fromUtf8(v.title), cover,
                QStringLiteral("video/teaching/%1.mp4").arg(order), order});
    }

    // The ids are written out because the studio's packs below refer to them as 1 and 2.
    insert(QStringLiteral("INSERT INTO storage_packs (id, title, storage) VALUES (1, ?, 100)"), {QStringLiteral("100G 扩容包")});
    insert(QStringLiteral("INSERT INTO storage_packs (id, title, storage) VALUES (2, ?, 500)"), {QStringLiteral("500G 扩容包")});
    // Both packs last 365 days. This one began 30 days ago and has 335 left; the next began 400
    // days ago and ended 35 days ago. That gives storageMyRemove one pack to refuse and one to
    // delete.
    insert(QStringLiteral("INSERT INTO my_storage_packs (gid, pack_id, start_time, end_time) VALUES (?, 1, ?, ?)"),
           {gid, now - 30 * kDayMs, now + 335 * kDayMs});
    insert(QStringLiteral("INSERT INTO my_storage_packs (gid, pack_id, start_time, end_time) VALUES (?, 2, ?, ?)"),
           {gid, now - 400 * kDayMs, now - 35 * kDayMs});

    const char *music[] = {"轻快午后", "海边的风", "温柔时光", "旅行日记"};
    int track = 0;
    // Track numbers start at 1 and name the file. The time values come out as 167, 184, 201 and
    // 218.
    for (const char *title : music) {
        ++track;
        insert(QStringLiteral("INSERT INTO back_music (title, url, time) VALUES (?, ?, ?)"),
               {QString::fromUtf8(title), QStringLiteral("music/%1.mp3").arg(track), 150 + track * 17});
    }

    struct Visitor
    {
        const char *nickname;
        int gender;
        // Null when the visitor has given no number; it is stored as NULL, not as empty text.
        const char *mobile;
    };
    const Visitor visitors[] = {{"小雨", 2, "13700000001"}, {"阿杰", 1, nullptr}, {"Momo", 0, "13700000003"},
                                {"陈先生", 1, "13700000004"}, {"糖糖", 2, nullptr}};
    int index = 0;
    // Ids are fixed as 30001 to 30005, following the array order. The visits below find their
    // visitors by this rule, so moving an entry gives its visits to someone else.
    for (const Visitor &v : visitors) {
        ++index;
        const QString avatar = QStringLiteral("image/avatar/user-%1.png").arg(index);
        ok = ok && CdnPictures::declare(db, avatar, {PictureKind::Avatar, {200, 200}});
        insert(QStringLiteral("INSERT INTO mp_users (id, avatar, nickname, gender, mobile_num) VALUES (?, ?, ?, ?, ?)"),
               {30000 + index, avatar, QString::fromUtf8(v.nickname),
                v.gender, v.mobile ? QVariant(QString::fromLatin1(v.mobile)) : QVariant()});
    }
    // Visits of the last days: home page, packages, portfolios, lists,
    // reservations and on-line picking, some through shares.
    struct Visit
    {
        // Place in the visitors array counted from 1, stored as 30000 plus this number.
        int user;
        int targetType;
        const char *target; // JSON text of the package or portfolio, or null
        int source;
        // Counted like user, with 0 for a visit that came through nobody, stored as NULL.
        int sourceUser;
        int hoursAgo;
    };
    // The last entry, for example, is visitor 30004 opening a package 90 hours ago through 30003.
    // Ages stay below the 96 hours at which the older visits start, so the two sets don't mix.
    // Only target types 2 and 3 carry a target.
    const Visit visits[] = {
        {1, 1, nullptr, 1, 0, 2},
        {1, 2, R"({"id":1,"title":"森系写真","cover":"image/combo/1.jpg"})", 2, 0, 3},
        {2, 3, R"({"id":1,"title":"海边婚纱","cover":"image/portfolio/1.jpg"})", 3, 1, 5},
        {3, 4, nullptr, 1, 0, 20},
        {3, 6, nullptr, 1, 0, 21},
        {4, 5, nullptr, 2, 0, 30},
        {5, 8, nullptr, 1, 0, 50},
        {2, 7, nullptr, 1, 0, 70},
        {4, 2, R"({"id":2,"title":"亲子套系","cover":"image/combo/2.jpg"})", 3, 3, 90},
    };
    // These keys must match the cover fields in the JSON targets, both above and in the older
    // visits. Each is declared once, however many visits use it.
    for (const char *cover : {"image/combo/1.jpg", "image/combo/2.jpg", "image/portfolio/1.jpg"})
        ok = ok && CdnPictures::declare(db, QLatin1String(cover), {PictureKind::Cover, {800, 600}});
    for (const Visit &v : visits) {
        insert(QStringLiteral("INSERT INTO footprints (photog_id, uid, target_type, target, source, source_uid, create_time)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {gid, 30000 + v.user, v.targetType, v.target ? QVariant(QString::fromUtf8(v.target)) : QVariant(), v.source,
                v.sourceUser ? QVariant(30000 + v.sourceUser) : QVariant(), now - v.hoursAgo * 3600LL * 1000});
    }
    // Older visits, from four days back to a year: every action and source,
    // the first visitor thirty times, so that the lists page and the days
    // group across pages.
    const char *targets[] = {nullptr, R"({"id":1,"title":"森系写真","cover":"image/combo/1.jpg"})",
                             R"({"id":1,"title":"海边婚纱","cover":"image/portfolio/1.jpg"})"};
    // The age grows by about 140 hours a step, from 96 hours at i = 0 to 8368 hours, some 348
    // days, at i = 59.
    for (int i = 0; i < 60; ++i) {
        // Even steps go to visitor 1; odd ones go round visitors 2 to 5, so i = 1, 3, 5, 7, 9 give
        // 2, 3, 4, 5, 2.
        const int user = i % 2 == 0 ? 1 : 2 + (i / 2) % 4;
        const int targetType = 1 + i % 8;
        const char *target = targetType == 2 ? targets[1] : targetType == 3 ? targets[2] : targets[0];
        const int source = 1 + i % 3;
        const qint64 hoursAgo = 96 + qint64(i) * 140 + (i % 5) * 3;
        // A source visitor is set only for source 3, and is the next one in the circle, so nobody
        // is their own source: 1 gives 30002 and 5 gives 30001. At i = 2, visitor 30001 arrives
        // through 30002, 382 hours ago.
        insert(QStringLiteral("INSERT INTO footprints (photog_id, uid, target_type, target, source, source_uid, create_time)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {gid, 30000 + user, targetType, target ? QVariant(QString::fromUtf8(target)) : QVariant(), source,
                source == 3 ? QVariant(30000 + (user % 5) + 1) : QVariant(), now - hoursAgo * 3600LL * 1000});
    }
    return ok;
}

RouteReply noticeLast(StandInContext &context, const RouteRequest &)
{
    Database &db = context.database;
    const Json notice = H::selectOne(
        db, QStringLiteral("SELECT %1 FROM notices WHERE status = 1 ORDER BY pub_time DESC, id DESC LIMIT 1")
                .arg(H::select(kNoticeColumns)),
        {}, kNoticeColumns);
    // Having no published notice is a normal answer: success with null, not a refusal.
    return RouteReply::success(notice.is_discarded() ? Json(nullptr) : notice);
}

RouteReply versionLast(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    QString platform = QString::fromLatin1(request.raw.header("platform"));
    if (platform.isEmpty())
        platform = QStringLiteral("mac");
    // Picks the highest version number, not the highest version_name, among the active rows. A
    // platform without an active row gets success with null.
    const Json version = H::selectOne(
        db, QStringLiteral("SELECT %1 FROM versions WHERE platform = ? AND active_status = 1 ORDER BY version DESC LIMIT 1")
                .arg(H::select(kVersionColumns)),
        {platform}, kVersionColumns);
    return RouteReply::success(version.is_discarded() ? Json(nullptr) : version);
}

RouteReply teachingVideoList(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    const H::Columns columns = {{"id", "id"}, {"groupTitle", "group_title", K::Text}, {"title", "title", K::Text},
                                {"cover", "cover", K::Text}, {"url", "url", K::Text}, {"orderNum", "order_num"}};
    // The list is flat: each video carries its group title, and rows follow order_num, not the
    // group.
    Json list = H::selectList(db, QStringLiteral("SELECT %1 FROM teaching_videos ORDER BY order_num, id").arg(H::select(columns)),
                              {}, columns);
    // Taken by reference, so the URLs are written into the list that is returned.
    for (Json &video : list) {
        H::toObjectUrl(video, "cover", request, context.cloud);
        H::toObjectUrl(video, "url", request, context.cloud);
    }
    return RouteReply::success(list);
}

RouteReply storageListMy(StandInContext &context, const RouteRequest &request)
{
    return RouteReply::success(myPacks(context, request));
}

// Only an expired pack can be removed.
RouteReply storageMyRemove(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    // A missing id, an unknown id and another studio's pack all leave end empty and get the same
    // refusal, so the reply doesn't reveal that someone else's pack exists.
    const auto id = H::integer(request, "myPackId");
    const auto end = id ? db.scalar(QStringLiteral("SELECT end_time FROM my_storage_packs WHERE id = ? AND gid = ?"),
                                    {*id, request.session->gid})
                        : std::nullopt;
    if (!end)
        return H::refused(QStringLiteral("容量包不存在"));
    // A pack whose end equals the current time already counts as expired.
    if (end->toLongLong() > context.clock.nowMs())
        return H::refused(QStringLiteral("容量包未过期，不能移除"));
    // Matches on id alone because the lookup above has tied the pack to this studio; keep that
    // check ahead of it. isActive() tells whether the statement ran, not how many rows it deleted.
    const bool removed = db.exec(QStringLiteral("DELETE FROM my_storage_packs WHERE id = ?"), {*id}).isActive();
    return RouteReply::success(removed);
}

RouteReply musicList(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    const H::Columns columns = {{"id", "id"}, {"title", "title", K::Text}, {"url", "url", K::Text}, {"time", "time"}};
    Json list = H::selectList(db, QStringLiteral("SELECT %1 FROM back_music ORDER BY id").arg(H::select(columns)), {},
                              columns);
    for (Json &music : list)
        H::toObjectUrl(music, "url", request, context.cloud);
    return RouteReply::success(list);
}

RouteReply footprintList(StandInContext &context, const RouteRequest &request)
{
    return RouteReply::success(footprints(context, request, QStringLiteral("photog_id = ?"), {request.session->gid}));
}

// A request without uid is refused, while a uid with no visits gets an empty list. The studio
// condition stays in place, so visits to other studios are left out.
RouteReply footprintListUser(StandInContext &context, const RouteRequest &request)
{
    const auto uid = H::integer(request, "uid");
    if (!uid)
        return H::refused(QStringLiteral("用户不存在"));
    return RouteReply::success(
        footprints(context, request, QStringLiteral("photog_id = ? AND uid = ?"), {request.session->gid, *uid}));
}

// The latest distinct visitors, newest first.
RouteReply footprintUsersLast(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    QVariantList values{request.session->gid};
    // Grouping leaves one row per visitor, placed by their latest visit. With the seeded visits
    // the order starts 30001, 30002, 30003, seen 2, 5 and 20 hours ago.
    const QString sql = QStringLiteral("SELECT uid FROM footprints WHERE photog_id = ? GROUP BY uid"
                                       " ORDER BY MAX(create_time) DESC")
                        + H::offsetPage(request, 3).sql(values);
    QSqlQuery query = db.exec(sql, values);
    Json list = Json::array();
    while (query.next()) {
        const Json visitor = user(db, query.value(0).toLongLong(), request, context);
        // A visitor without a record is dropped after paging, so a page can hold fewer entries
        // than it asked for.
        if (!visitor.is_discarded())
            list.push_back(visitor);
    }
    return RouteReply::success(list);
}

} // namespace

void SmallRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    // Several handlers read request.session without testing it and count on the signedIn key for
    // it. The removal is the one route that changes data, and the one registered as PostWrite.
    RouteModule::install(routes, context, {
        {Get, "/notice/last", StaffKey::signedIn, noticeLast},
        {Get, "/version/last", StaffKey::signedIn, versionLast},
        {Get, "/teaching/video/list", StaffKey::signedIn, teachingVideoList},
        {Get, "/storage/list/my", StaffKey::signedIn, storageListMy},
        {PostWrite, "/storage/my/remove", StaffKey::signedIn, storageMyRemove},
        {Get, "/music/list", StaffKey::signedIn, musicList},
        {Get, "/footprint/list", StaffKey::signedIn, footprintList},
        {Get, "/footprint/list/user", StaffKey::signedIn, footprintListUser},
        {Get, "/footprint/users/last", StaffKey::signedIn, footprintUsersLast},
    });
}

// Describes the tables and names the seed function without running either.
SchemaModule SmallRoutes::schema()
{
    SchemaModule module;
    module.name = QStringLiteral("small");
    // IF NOT EXISTS lets the statements run again on an existing database, but a column added here
    // won't reach a table already there. Deleting a studio is declared to take its packs and
    // footprints with it; visitors and catalogue packs have no such rule. The index serves
    // footprintList, which filters by studio and sorts by time.
    module.statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS notices (id INTEGER PRIMARY KEY, title TEXT NOT NULL,"
                       " content TEXT NOT NULL, url TEXT, status INTEGER NOT NULL, pub_time INTEGER NOT NULL,"
                       " create_time INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS versions (id INTEGER PRIMARY KEY, platform TEXT NOT NULL,"
                       " version INTEGER NOT NULL, version_name TEXT NOT NULL, \"desc\" TEXT NOT NULL,"
                       " down_url TEXT NOT NULL, review_status INTEGER NOT NULL, active_status INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS teaching_videos (id INTEGER PRIMARY KEY, group_title TEXT NOT NULL,"
                       " title TEXT NOT NULL, cover TEXT NOT NULL, url TEXT NOT NULL, order_num INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS storage_packs (id INTEGER PRIMARY KEY, title TEXT NOT NULL,"
                       " storage INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS my_storage_packs (id INTEGER PRIMARY KEY,"
                       " gid INTEGER NOT NULL REFERENCES studios(id) ON DELETE CASCADE,"
                       " pack_id INTEGER NOT NULL REFERENCES storage_packs(id),"
                       " start_time INTEGER NOT NULL, end_time INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS back_music (id INTEGER PRIMARY KEY, title TEXT NOT NULL,"
                       " url TEXT NOT NULL, time INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS mp_users (id INTEGER PRIMARY KEY, avatar TEXT NOT NULL,"
                       " nickname TEXT NOT NULL, gender INTEGER, mobile_num TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS footprints (id INTEGER PRIMARY KEY,"
                       " photog_id INTEGER NOT NULL REFERENCES studios(id) ON DELETE CASCADE,"
                       " uid INTEGER NOT NULL REFERENCES mp_users(id),"
                       " target_type INTEGER NOT NULL, target TEXT, source INTEGER NOT NULL,"
                       " source_uid INTEGER REFERENCES mp_users(id), create_time INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS footprints_of_studio ON footprints (photog_id, create_time)"),
    };
    module.seed = &seedSmallRecords;
    return module;
}

} // namespace vantrel::standin
