/*
 * Builds the JSON records the project routes answer with from database rows, and merges a client's
 * settings save into the stored settings. A lookup filters by id and mostly by the session's
 * gid(), and an empty optional means that no such row was found. Larger records are put together
 * from smaller ones: a project or group adds its staff and tags, a draft its picker and a short
 * project record. Settings take two paths: applySettingSave translates a save into the stored
 * JSON, and putSettings later copies that JSON into a record and fills gaps from defaultSettings.
 * The same instance also offers the SQL helpers, clock and addresses the routes use.
 */
#include "routes/project_records.h"

#include "account_store.h"
#include "cdn/cdn_pictures.h"
#include "clock.h"
#include "cloud_settings.h"
#include "database.h"
#include "demo_data.h"
#include "object_store.h"
#include "route_request.h"
#include "routes/route_helpers.h"
#include "stand_in_context.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace vantrel::standin {

namespace {

using Json = ProjectRecords::Json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Parses without exceptions. A NULL column reads as empty text, fails to parse and becomes {}, so
// a row without settings behaves like one that has saved none.
Json parsed(const QVariant &text)
{
    Json value = Json::parse(text.toString().toStdString(), nullptr, false);
    return value.is_discarded() ? Json::object() : value;
}

// A whole number from a save, which may write it as a real (money typed in
// yuan times 100) or as a numeric text.
Json wholeOrNull(const Json &value)
{
    // Integers pass unchanged, while reals are rounded, not cut: 19.99 times 100 is
    // 1998.9999999999998 as a double and must become 1999. Booleans are not numbers to the JSON
    // library and fall through to null.
    if (value.is_number_integer())
        return value;
    if (value.is_number())
        return Json(qint64(std::llround(value.get<double>())));
    if (value.is_string()) {
        bool ok = false;
        // The whole text has to be an integer: "30" gives 30, while "12.5" and "" give null.
        const qint64 number = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        return ok ? Json(number) : Json(nullptr);
    }
    return nullptr;
}

// A missing key counts as off, so a caller for which "absent" and "off" differ must test
// contains() as well. Numbers and numeric texts are on unless they come to 0; a text such as
// "true" is not a number and counts as off.
bool isOn(const Json &save, const char *key)
{
    const auto it = save.find(key);
    if (it == save.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    return wholeOrNull(*it).is_number_integer() && wholeOrNull(*it).get<qint64>() != 0;
}

// The picking settings a record carries, in the order it carries them: the
// stored value of each, or the default. Projects and groups carry the
// password and the time limit around the shared keys, a project its mode
// too; a preset its own password switch and days instead.
const char *const kSharedSettingKeys[] = {
    "watermarkType", "watermarkOpacity", "watermark", "statusCapture", "statusRemark", "tagsNew", "statusTags",
    "basicServiceNum", "packMultiple", "addServiceType", "addServicePrice", "downEnable", "negativeDnWay",
    "negativeDnLimit", "negativeDnCount", "negativeDnPhotoPrice", "music", "negativePwd", "negativePrice",
    "finalPrice", "negativeDnWhichStatus", "finalDnWhichStatus", "limit", "timeLimitCheck", "submitWho",
    "canApplyOwner", "finalContrast"};

enum class SettingsOf { Project, Group, Preset };

void putSettings(Json &record, const Json &settings, SettingsOf of)
{
    // Also the source of the keys' fallback values, so a key listed above needs an entry in
    // defaultSettings(): operator[] on a const object must not be used with a missing key.
    const Json defaults = ProjectRecords::defaultSettings();
    // Presence decides, not the value: a stored null is kept. With basicServiceNum absent the
    // record shows 30, with it stored as null it shows null.
    const auto put = [&](const char *key) { record[key] = settings.contains(key) ? settings[key] : defaults[key]; };
    if (of != SettingsOf::Preset)
        put("password");
    for (const char *key : kSharedSettingKeys)
        put(key);
    // The return keeps negativeDnUrl, timeLimit and mode out of a preset.
    if (of == SettingsOf::Preset) {
        put("pwdCheck");
        put("timeLimitDays");
        return;
    }
    put("negativeDnUrl");
    put("timeLimit");
    if (of == SettingsOf::Project)
        put("mode");
}

// A customer as a photo's picker or a project's customer: from a row that
// begins "nickname, avatar, gender, mobile_num", with the avatar as given.
Json userRecord(qint64 id, const QSqlQuery &row, const QString &avatar)
{
    // The row must already stand on a result, and its columns are read by position. The avatar is
    // passed in because photo() gives the column as stored while customer() turns it into an
    // address.
    return Json{{"id", id},
                {"avatar", utf8(avatar)},
                {"nickname", utf8(row.value(0).toString())},
                {"gender", RouteHelpers::integerOrNull(row.value(2))},
                {"mobileNum", RouteHelpers::textOrNull(row.value(3))}};
}

} // namespace

// Holds the keys of projects, groups and presets together; putSettings picks the ones its record
// carries. Changing a value here also changes what existing rows show wherever they haven't stored
// that key.
Json ProjectRecords::defaultSettings()
{
    return Json{
        {"password", nullptr}, {"watermarkType", 1}, {"watermarkOpacity", 50}, {"watermark", nullptr},
        {"statusCapture", 1}, {"statusRemark", 1}, {"tagsNew", Json::array({{{"name", "精修"}, {"count", 10}},
                                                                              {{"name", "放大"}, {"count", nullptr}}})},
        {"statusTags", 1}, {"basicServiceNum", 30}, {"packMultiple", 0}, {"addServiceType", nullptr},
        {"addServicePrice", nullptr}, {"downEnable", 0}, {"negativeDnWay", 1}, {"negativeDnLimit", 1},
        {"negativeDnCount", nullptr}, {"negativeDnPhotoPrice", nullptr}, {"music", nullptr}, {"negativePwd", nullptr},
        {"negativePrice", nullptr}, {"finalPrice", nullptr}, {"negativeDnWhichStatus", 5}, {"finalDnWhichStatus", 5},
        {"limit", nullptr}, {"timeLimitCheck", 0}, {"submitWho", 1}, {"canApplyOwner", 1}, {"finalContrast", 1},
        {"negativeDnUrl", nullptr}, {"timeLimit", nullptr}, {"mode", 1}, {"pwdCheck", 0}, {"timeLimitDays", nullptr},
    };
}

// A save may be partial: keys it doesn't mention keep their stored value. The order matters, as
// plain values are copied first and the switches at the end may then clear them.
void ProjectRecords::applySettingSave(Json &stored, const Json &save)
{
    if (!save.is_object())
        return;
    // Keys the records carry under the same name, as whole numbers.
    static const char *const numbers[] = {"mode", "packMultiple", "downEnable", "negativeDnWhichStatus",
                                          "negativeDnWay", "negativeDnLimit", "finalDnWhichStatus", "timeLimitCheck",
                                          "submitWho", "canApplyOwner", "finalContrast", "finalPrice",
                                          "negativePrice", "negativeDnCount", "negativeDnPhotoPrice", "limit",
                                          "basicServiceNum", "addServiceType", "watermarkType", "watermarkOpacity",
                                          "timeLimitDays", "pwdCheck"};
    // A key that is present but unusable is stored as null, which then hides the default. Leaving
    // the key out is what keeps the old value.
    for (const char *key : numbers)
        if (save.contains(key))
            stored[key] = wholeOrNull(save[key]);
    static const char *const texts[] = {"addServicePrice", "watermark", "music", "negativePwd", "negativeDnUrl"};
    for (const char *key : texts)
        if (save.contains(key))
            stored[key] = save[key].is_string() ? save[key] : Json(nullptr);
    static const std::pair<const char *, const char *> switches[] = {
        {"captureCheck", "statusCapture"}, {"remarkCheck", "statusRemark"}, {"tagsCheck", "statusTags"}};
    // These switches have other names in a save than in a record: "captureCheck": true is stored
    // as "statusCapture": 1. The contains() test keeps a missing switch from being read as off.
    for (const auto &[from, to] : switches)
        if (save.contains(from))
            stored[to] = isOn(save, from) ? 1 : 0;
    // Anything but an array is ignored here and the stored tags stay, unlike the texts above,
    // where a wrong type stores null.
    if (save.contains("tagsNew") && save["tagsNew"].is_array())
        stored["tagsNew"] = save["tagsNew"];
    // The password comes as "pwd" and is stored as "password". A null or any other type that isn't
    // text removes it.
    if (save.contains("pwd"))
        stored["password"] = save["pwd"].is_string() ? save["pwd"] : Json(nullptr);
    // The time limit is kept as text, not as a number: 1500 and "1500" are both stored as "1500".
    // Null or unreadable input clears it.
    if (save.contains("timeLimit")) {
        const Json limit = wholeOrNull(save["timeLimit"]);
        stored["timeLimit"] = limit.is_null() ? Json(nullptr) : Json(std::to_string(limit.get<qint64>()));
    }
    // A switch that is off clears what it governs; the watermark switch on
    // without an image of its own keeps the default watermark.
    if (save.contains("watermarkCheck") && !isOn(save, "watermarkCheck"))
        stored["watermark"] = nullptr;
    else if (isOn(save, "watermarkCheck") && !stored.value("watermark", Json()).is_string())
        stored["watermark"] = "image/default_watermark.png";
    // Runs after the values were copied, so the switch wins: a save with addSettingOpen 0 and an
    // addServicePrice still ends with both fields null.
    if (save.contains("addSettingOpen") && !isOn(save, "addSettingOpen")) {
        stored["addServiceType"] = nullptr;
        stored["addServicePrice"] = nullptr;
    }
    // This switch and the next can only clear. When they are on, the value copied above or stored
    // earlier stays as it is.
    if (save.contains("musicCheck") && !isOn(save, "musicCheck"))
        stored["music"] = nullptr;
    if (save.contains("limitCheck") && !isOn(save, "limitCheck"))
        stored["limit"] = nullptr;
}

// A request without a session gets a default Session, so the methods can read it without testing
// for one.
ProjectRecords::ProjectRecords(StandInContext &context, const RouteRequest &request)
    : _context(context), _db(context.database), _request(request), _session(request.session.value_or(Session{}))
{
}

// Empty for a session that isn't staff; addLog then writes NULL for the author.
std::optional<qint64> ProjectRecords::staffId() const
{
    return _session.isStaff() ? std::optional<qint64>(_session.sid) : std::nullopt;
}

const AccountStore &ProjectRecords::accounts() const
{
    return _context.accounts;
}

// Time comes from the context's clock, not from the system, so stored times follow whatever that
// clock is set to.
qint64 ProjectRecords::now() const
{
    return _context.clock.nowMs();
}

QSqlQuery ProjectRecords::exec(const QString &sql, const QVariantList &values) const
{
    return _db.exec(sql, values);
}

std::optional<qint64> ProjectRecords::insert(const QString &sql, const QVariantList &values) const
{
    return _db.insert(sql, values);
}

// Returns the first value of any query as a number, so callers use it for SUM and MIN too. No
// value gives 0, which can't be told from a real 0; hence the COALESCE in queries where that
// matters.
qint64 ProjectRecords::count(const QString &sql, const QVariantList &values) const
{
    const auto value = _db.scalar(sql, values);
    return value ? value->toLongLong() : 0;
}

QString ProjectRecords::objectUrl(const QString &key) const
{
    // An empty key stays empty, so a record without a picture shows "" and not an address that
    // leads to no object.
    return key.isEmpty() ? key : RouteHelpers::objectUrl(_request, _context.cloud, key);
}

void ProjectRecords::musicAsUrl(Json &record) const
{
    // A song seeded by its object key is answered as the address the music
    // list gives it.
    const Json &music = record["music"];
    // Null and empty text mean that no music is set and stay as they are. The [] above adds a null
    // "music" if the record had none.
    if (!music.is_string() || music.get<std::string>().empty())
        return;
    const QString text = QString::fromStdString(music.get<std::string>());
    // Text that begins with "http" is taken for a finished address and kept; anything else is
    // treated as an object key. The text was copied beforehand, as the assignment overwrites the
    // value that music refers to.
    if (!text.startsWith(QLatin1String("http")))
        record["music"] = objectUrl(text).toStdString();
}

QString ProjectRecords::keyOfUrl(const QString &url) const
{
    // The prefix is found by building the address of the one-letter key "k" and cutting that
    // letter off, which relies on the key standing at the end of an address. Text without the
    // prefix is returned unchanged, so a plain key passes through.
    const QString prefix = objectUrl(QStringLiteral("k")).chopped(1);
    return url.startsWith(prefix) ? url.mid(prefix.size()) : url;
}

void ProjectRecords::addLog(qint64 pid, const QString &title, const QString &detail) const
{
    // The author may be absent, so NULL is stored then; log() shows such an entry with staff null.
    const auto staff = staffId();
    _db.insert(QStringLiteral("INSERT INTO project_logs (gid, project_id, title, detail, staff_id, create_time)"
                              " VALUES (?, ?, ?, ?, ?, ?)"),
               {gid(), pid, title, detail, staff ? QVariant(*staff) : QVariant(), now()});
}

std::optional<Json> ProjectRecords::staffSimple(const QVariant &staffId) const
{
    // An unset reference and an id without a row both give an empty result, which the callers turn
    // into a JSON null. The lookup goes by id alone, so the id should come from a row already
    // limited to the studio.
    if (staffId.isNull())
        return std::nullopt;
    QSqlQuery q = _db.exec(QStringLiteral("SELECT id, mobile_num, avatar, nickname FROM staff WHERE id = ?"),
                           {staffId});
    if (!q.next())
        return std::nullopt;
    return Json{{"id", q.value(0).toLongLong()},
                {"mobileNum", utf8(q.value(1).toString())},
                {"avatar", utf8(q.value(2).toString())},
                {"nickname", utf8(q.value(3).toString())}};
}

Json ProjectRecords::tagsOf(const QString &column, qint64 id) const
{
    // column is pasted into the SQL as a name: "pid" for a project's tags, "pgid" for a group's.
    // It must come from a literal in the code, since a column name can't be bound as a value.
    return list(QStringLiteral("SELECT t.id FROM project_tags t JOIN project_tag_maps m ON m.tag_id = t.id"
                               " WHERE m.%1 = ? AND t.gid = ? ORDER BY t.order_num")
                    .arg(column),
                {id, gid()}, [this](const QVariant &tagId) { return tag(tagId.toLongLong()); });
}

std::optional<Json> ProjectRecords::tag(qint64 id) const
{
    QSqlQuery q = _db.exec(QStringLiteral("SELECT id, title, order_num FROM project_tags WHERE id = ? AND gid = ?"),
                           {id, gid()});
    if (!q.next())
        return std::nullopt;
    // Counts the tag's projects that aren't removed. The condition is pasted in as text, so it has
    // to be a literal such as "p.type = 3".
    const auto projects = [&](const char *where) {
        return count(QStringLiteral("SELECT COUNT(*) FROM project_tag_maps m JOIN projects p ON p.id = m.pid"
                                    " WHERE m.tag_id = ? AND p.status_removed = 0 AND %1")
                         .arg(QLatin1String(where)),
                     {id});
    };
    // Groups are counted through pgid and projects through pid of the same map table. A project
    // whose type is neither 1 nor 3 shows up in none of the counts.
    return Json{{"id", id},
                {"photogId", gid()},
                {"title", utf8(q.value(1).toString())},
                {"groupProjectCount",
                 count(QStringLiteral("SELECT COUNT(*) FROM project_tag_maps m JOIN project_groups g ON g.id = m.pgid"
                                      " WHERE m.tag_id = ? AND g.status_removed = 0"),
                       {id})},
                {"fastProjectCount", projects("p.type = 3")},
                {"projectCount", projects("p.type = 1")},
                {"orderNum", q.value(2).toLongLong()}};
}

// Columns are read by their position in the SELECT, so adding one anywhere but at the end shifts
// the indexes below. The many counts are separate queries, which makes this record costly in long
// lists; projectSimple is the light form.
std::optional<Json> ProjectRecords::project(qint64 id) const
{
    QSqlQuery q = _db.exec(QStringLiteral("SELECT id, type, group_id, title, status, status_removed, settings,"
                                          " staff_id, cover, has_trailer, trailer_save, order_type, recommend_top,"
                                          " status_locked, create_time, last_update_time"
                                          " FROM projects WHERE id = ? AND gid = ?"),
                           {id, gid()});
    if (!q.next())
        return std::nullopt;
    const Json settings = parsed(q.value(6));
    const auto photos = [&](const char *where) {
        return count(QStringLiteral("SELECT COUNT(*) FROM project_photos WHERE project_id = ? AND %1")
                         .arg(QLatin1String(where)),
                     {id});
    };
    // Adds up trailers, drafts and finals alike; COALESCE gives 0 for a project without photos,
    // where SUM alone would be NULL.
    const qint64 bytes = count(QStringLiteral("SELECT COALESCE(SUM(size), 0) FROM project_photos WHERE project_id = ?"),
                               {id});
    Json p{{"id", id}, {"photogId", gid()}, {"title", utf8(q.value(3).toString())}};
    putSettings(p, settings, SettingsOf::Project);
    // Must follow putSettings, which puts the stored music value into the record in the first
    // place.
    musicAsUrl(p);
    p["status"] = q.value(4).toLongLong();
    p["statusRemoved"] = q.value(5).toLongLong();
    p["lastUpdateTime"] = q.value(15).toLongLong();
    p["createTime"] = q.value(14).toLongLong();
    p["staff"] = staffSimple(q.value(7)).value_or(Json(nullptr));
    p["groupTags"] = tagsOf(QStringLiteral("pid"), id);
    p["type"] = q.value(1).toLongLong();
    p["groupId"] = RouteHelpers::integerOrNull(q.value(2));
    p["trailerPhotoCount"] = photos("kind = 0");
    p["draftPhotoCount"] = photos("kind = 1");
    p["draftPhotoSelectCount"] = photos("kind = 1 AND status = 1");
    p["finalPhotoCount"] = photos("kind = 2");
    // Bytes are rounded up to whole KB: 1 gives 1, 1024 gives 1 and 1025 gives 2. registerPhoto
    // rounds a new upload the same way.
    p["size"] = (bytes + 1023) / 1024;
    p["cover"] = utf8(objectUrl(q.value(8).toString()));
    p["hasTrailer"] = q.value(9).toLongLong();
    p["trailerSave"] = q.value(10).toLongLong();
    p["orderType"] = q.value(11).toLongLong();
    p["recommendTop"] = q.value(12).toLongLong();
    p["statusLocked"] = q.value(13).toLongLong();
    // What the customer paid for; the settings seed and tests may set both.
    p["statusNegative"] = settings.value("statusNegative", Json(0));
    // A stored value wins. Otherwise it follows the project's status: 4 gives 0, 5 and above give
    // 1.
    p["statusFinal"] = settings.contains("statusFinal") ? settings["statusFinal"]
                                                        : Json(q.value(4).toLongLong() >= 5 ? 1 : 0);
    p["captureTimes"] = q.value(13).toLongLong();
    p["projectGroup"] = nullptr;
    // The key is set to null beforehand, so it is present for a project outside a group and for
    // one whose group row is gone.
    if (!q.value(2).isNull()) {
        if (const auto g = _db.scalar(QStringLiteral("SELECT title FROM project_groups WHERE id = ?"), {q.value(2)}))
            p["projectGroup"] = Json{{"id", q.value(2).toLongLong()}, {"title", utf8(g->toString())}};
    }
    return p;
}

Json ProjectRecords::projectSimple(qint64 id) const
{
    // The studio isn't checked here, as the callers in this code pass a project id from a row they
    // have already matched to it.
    QSqlQuery q = _db.exec(QStringLiteral("SELECT title, cover, status, status_removed, group_id FROM projects"
                                          " WHERE id = ?"),
                           {id});
    // An unknown project still yields a full set of keys, marked as removed, so the photo or order
    // that refers to it can be answered without a special case.
    if (!q.next())
        return Json{{"id", id}, {"title", ""}, {"cover", ""}, {"status", nullptr}, {"statusRemoved", 1},
                    {"groupId", nullptr}};
    return Json{{"id", id},
                {"title", utf8(q.value(0).toString())},
                {"cover", utf8(objectUrl(q.value(1).toString()))},
                {"status", q.value(2).toLongLong()},
                {"statusRemoved", q.value(3).toLongLong()},
                {"groupId", RouteHelpers::integerOrNull(q.value(4))}};
}

std::optional<Json> ProjectRecords::group(qint64 id) const
{
    QSqlQuery q = _db.exec(QStringLiteral("SELECT title, status, status_removed, settings, staff_id,"
                                          " name_check_enter, create_time, last_update_time"
                                          " FROM project_groups WHERE id = ? AND gid = ?"),
                           {id, gid()});
    if (!q.next())
        return std::nullopt;
    // The defaults are filled in as for a project, but the group record carries no mode.
    const Json settings = parsed(q.value(3));
    Json g{{"id", id}, {"photogId", gid()}, {"title", utf8(q.value(0).toString())}};
    putSettings(g, settings, SettingsOf::Group);
    g["status"] = q.value(1).toLongLong();
    g["statusRemoved"] = q.value(2).toLongLong();
    g["lastUpdateTime"] = q.value(7).toLongLong();
    g["createTime"] = q.value(6).toLongLong();
    g["staff"] = staffSimple(q.value(4)).value_or(Json(nullptr));
    g["groupTags"] = tagsOf(QStringLiteral("pgid"), id);
    // The covers of the first three members, joined by ",".
    QStringList covers;
    QSqlQuery firstMembers = _db.exec(QStringLiteral("SELECT cover FROM projects WHERE group_id = ? AND status_removed = 0"
                                                     " ORDER BY sort_num, id LIMIT 3"),
                                      {id});
    // A member without a cover adds an empty entry, so positions still match the members: covers
    // a, none and c give "a,,c".
    while (firstMembers.next())
        covers.append(firstMembers.value(0).isNull() ? QString() : objectUrl(firstMembers.value(0).toString()));
    // Null means that the group has no members left; a single member without a cover gives ""
    // instead.
    g["cover"] = covers.isEmpty() ? Json(nullptr) : Json(utf8(covers.join(QLatin1Char(','))));
    // Counts all members that aren't removed, not just the three whose covers were read.
    g["projectCount"] = count(QStringLiteral("SELECT COUNT(*) FROM projects WHERE group_id = ? AND status_removed = 0"),
                              {id});
    g["nameCheckEnter"] = q.value(5).toLongLong();
    return g;
}

// The kind is part of the lookup: the id of a draft asked for as a final gives an empty result. It
// also decides which keys the record has, and the last branch below is the one for drafts.
std::optional<Json> ProjectRecords::photo(qint64 id, int kind) const
{
    QSqlQuery q = _db.exec(QStringLiteral("SELECT project_id, object_key, name, size, exif, shooting_time,"
                                          " upload_time, folder_id, is_recommend, status, lock_status, score,"
                                          " remark, tags, select_user_id, select_time"
                                          " FROM project_photos WHERE id = ? AND kind = ? AND gid = ?"),
                           {id, kind, gid()});
    if (!q.next())
        return std::nullopt;
    // The keys in the order the backend writes them: the drafts' folder after
    // the project, the upload time after the keys of the photo's kind.
    Json p{{"id", id}, {"projectId", q.value(0).toLongLong()}};
    if (kind == Draft)
        p["folderId"] = RouteHelpers::integerOrNull(q.value(7));
    p["url"] = utf8(objectUrl(q.value(1).toString()));
    p["originalName"] = utf8(q.value(2).toString());
    p["size"] = q.value(3).toLongLong();
    p["exif"] = utf8(q.value(4).toString());
    p["shootingTime"] = RouteHelpers::integerOrNull(q.value(5));
    const qint64 uploadTime = q.value(6).toLongLong();
    if (kind == Final) {
        p["remark"] = RouteHelpers::textOrNull(q.value(12));
        p["uploadTime"] = uploadTime;
    } else if (kind == Trailer) {
        p["score"] = q.value(11).toLongLong();
        p["uploadTime"] = uploadTime;
    } else {
        p["isRecommend"] = q.value(8).toLongLong();
        p["status"] = q.value(9).toLongLong();
        p["lockStatus"] = q.value(10).toLongLong();
        // Both download fields are constants here and don't come from the row.
        p["dnCheck"] = 0;
        p["dnStatus"] = 0;
        p["score"] = q.value(11).toLongLong();
        p["remark"] = RouteHelpers::textOrNull(q.value(12));
        p["tags"] = RouteHelpers::textOrNull(q.value(13));
        p["uploadTime"] = uploadTime;
        p["selectTime"] = RouteHelpers::integerOrNull(q.value(15));
        p["selectUser"] = nullptr;
        if (!q.value(14).isNull()) {
            // The picker is looked up by user and studio, not by project. One user may be a
            // customer of several projects, so LIMIT 1 takes a single row. If none is found,
            // selectUser stays null.
            QSqlQuery u = _db.exec(QStringLiteral("SELECT nickname, avatar, gender, mobile_num FROM project_customers"
                                                  " WHERE user_id = ? AND gid = ? LIMIT 1"),
                                   {q.value(14), gid()});
            if (u.next())
                p["selectUser"] = userRecord(q.value(14).toLongLong(), u, u.value(1).toString());
        }
        p["project"] = projectSimple(q.value(0).toLongLong());
    }
    return p;
}

std::optional<Json> ProjectRecords::folder(qint64 id) const
{
    QSqlQuery q = _db.exec(QStringLiteral("SELECT project_id, title, order_num FROM project_draft_folders"
                                          " WHERE id = ? AND gid = ?"),
                           {id, gid()});
    if (!q.next())
        return std::nullopt;
    // The folder has no cover of its own: the draft with the lowest id supplies it, so it changes
    // when that draft is removed or moved. An empty folder shows "".
    const auto cover = _db.scalar(QStringLiteral("SELECT object_key FROM project_photos WHERE folder_id = ? AND kind = 1"
                                                 " ORDER BY id LIMIT 1"),
                                  {id});
    return Json{{"id", id},
                {"projectId", q.value(0).toLongLong()},
                {"title", utf8(q.value(1).toString())},
                {"cover", utf8(cover ? objectUrl(cover->toString()) : QString())},
                {"photoCount", count(QStringLiteral("SELECT COUNT(*) FROM project_photos WHERE folder_id = ? AND kind = 1"),
                                     {id})},
                {"orderNum", q.value(2).toLongLong()}};
}

std::optional<Json> ProjectRecords::preset(qint64 id) const
{
    QSqlQuery q = _db.exec(QStringLiteral("SELECT title, is_default, settings FROM project_presets WHERE id = ? AND gid = ?"),
                           {id, gid()});
    if (!q.next())
        return std::nullopt;
    const Json settings = parsed(q.value(2));
    Json s{{"id", id}, {"photogId", gid()}, {"title", utf8(q.value(0).toString())}};
    // Fills in the shared settings with the preset's own keys; musicAsUrl must come after it, as
    // for a project.
    putSettings(s, settings, SettingsOf::Preset);
    musicAsUrl(s);
    s["isDefault"] = q.value(1).toLongLong();
    return s;
}

std::optional<Json> ProjectRecords::order(const QString &id) const
{
    QSqlQuery q = _db.exec(QStringLiteral("SELECT project_id, amount, pay_way, status, pay_time, status_withdraw,"
                                          " withdraw_time, type, add_service_price, refund_amount, staff_id, sub_mchid"
                                          " FROM project_orders WHERE id = ? AND gid = ?"),
                           {id, gid()});
    if (!q.next())
        return std::nullopt;
    // payTime, withdrawTime and type are answered as text although they are read as numbers: a
    // type of 2 becomes "2". withdrawTime is null while the column is NULL, whereas a NULL payTime
    // would read as "0". payChannel is a constant.
    return Json{{"id", utf8(id)},
                {"projectId", q.value(0).toLongLong()},
                {"amount", q.value(1).toLongLong()},
                {"payWay", q.value(2).toLongLong()},
                {"payChannel", 1},
                {"subMchid", RouteHelpers::textOrNull(q.value(11))},
                {"refundAmount", RouteHelpers::integerOrNull(q.value(9))},
                {"status", q.value(3).toLongLong()},
                {"payTime", std::to_string(q.value(4).toLongLong())},
                {"statusWithdraw", q.value(5).toLongLong()},
                {"withdrawTime", q.value(6).isNull() ? Json(nullptr) : Json(std::to_string(q.value(6).toLongLong()))},
                {"type", std::to_string(q.value(7).toLongLong())},
                {"addServicePrice", RouteHelpers::textOrNull(q.value(8))},
                {"project", projectSimple(q.value(0).toLongLong())},
                {"staff", staffSimple(q.value(10)).value_or(Json(nullptr))}};
}

std::optional<Json> ProjectRecords::log(qint64 id) const
{
    QSqlQuery q = _db.exec(QStringLiteral("SELECT project_id, title, detail, staff_id, create_time FROM project_logs"
                                          " WHERE id = ? AND gid = ?"),
                           {id, gid()});
    if (!q.next())
        return std::nullopt;
    // staff is null for entries written without a staff session and for staff whose row no longer
    // exists.
    return Json{{"id", id},
                {"projectId", q.value(0).toLongLong()},
                {"title", utf8(q.value(1).toString())},
                {"detail", utf8(q.value(2).toString())},
                {"createTime", q.value(4).toLongLong()},
                {"staff", staffSimple(q.value(3)).value_or(Json(nullptr))}};
}

std::optional<Json> ProjectRecords::customer(qint64 pid, qint64 uid) const
{
    // The first four columns must stay in this order because userRecord reads them by position;
    // what this record needs for itself follows at 4 and 5. Project and user together identify the
    // row, since one user may be a customer of several projects.
    QSqlQuery q = _db.exec(QStringLiteral("SELECT nickname, avatar, gender, mobile_num, is_chief, alias"
                                          " FROM project_customers WHERE project_id = ? AND user_id = ? AND gid = ?"),
                           {pid, uid, gid()});
    if (!q.next())
        return std::nullopt;
    return Json{{"isChief", q.value(4).toLongLong()},
                {"alias", RouteHelpers::textOrNull(q.value(5))},
                {"user", userRecord(uid, q, objectUrl(q.value(1).toString()))}};
}

} // namespace vantrel::standin
