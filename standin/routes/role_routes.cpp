/*
 * Serves the team side of a studio: its members, their roles, and the permission codes ("keys")
 * those roles carry. A write runs through the same stages: ids are checked against the caller's
 * studio, the form is read and validated, the keys being given are compared with the caller's own,
 * and the rows are then changed. Writes that can alter the keys of existing members take a
 * snapshot of the team's keys first and compare it afterwards, so that affected members get a live
 * message. A member's keys are not stored on the member but joined from staff_roles,
 * role_permissions and permissions at each check. A seed step fills the demo studio with roles and
 * members.
 */
#include "routes/role_routes.h"

#include "account_store.h"
#include "clock.h"
#include "database.h"
#include "cdn/cdn_pictures.h"
#include "demo_data.h"
#include "live_channel.h"
#include "route_table.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "stand_in_context.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;
using H = RouteHelpers;
using K = RouteHelpers::Kind;


// The same list builds the SELECT and reads its rows back, so a query using it must alias roles as
// r. The two counts are subqueries evaluated per row, so they follow the link tables with no
// stored counter to maintain. desc is quoted because it is an SQL keyword.
const H::Columns kRoleColumns = {
    {"id", "r.id"},
    {"gid", "r.gid"},
    {"title", "r.title", K::Text},
    {"desc", "r.\"desc\"", K::Text},
    {"permissionCount", "(SELECT COUNT(*) FROM role_permissions rp WHERE rp.rid = r.id)"},
    {"staffCount", "(SELECT COUNT(*) FROM staff_roles sr WHERE sr.rid = r.id)"},
    {"lastUpdateTime", "r.last_update_time"},
    {"createTime", "r.create_time", K::NumericText},
};

// Queries using this list must alias permissions as p.
const H::Columns kPermissionColumns = {
    {"id", "p.id"},
    {"groupTitle", "p.group_title", K::Text},
    {"groupId", "p.group_id"},
    {"title", "p.title", K::Text},
    {"desc", "p.\"desc\"", K::Text},
    {"code", "p.code", K::Text},
};

// Create and update answer with this record after their commit, so the counts and times in it are
// the stored ones.
Json roleRecord(const Database &db, qint64 rid)
{
    return H::selectOne(db, QStringLiteral("SELECT %1 FROM roles r WHERE r.id = ?").arg(H::select(kRoleColumns)),
                        {rid}, kRoleColumns);
}

// Matching on gid as well as id makes another studio's role look exactly like one that does not
// exist. Handlers call this before using a role id from the request, which lets their later
// queries filter by rid alone.
bool roleOfStudio(const Database &db, qint64 gid, qint64 rid)
{
    return H::count(db, QStringLiteral("SELECT COUNT(*) FROM roles WHERE id = ? AND gid = ?"), {rid, gid}) > 0;
}

// The same studio check for members: handlers run it before they read or write by a sid taken from
// the request.
bool staffOfStudio(const Database &db, qint64 gid, qint64 sid)
{
    return H::count(db, QStringLiteral("SELECT COUNT(*) FROM staff WHERE id = ? AND gid = ?"), {sid, gid}) > 0;
}

// The SQL must select the staff id as its first column; each record is then loaded through the
// account store. The list keeps the order of the query, so sorting belongs in the SQL.
Json staffRecords(StandInContext &context, const RouteRequest &request, const QString &sql, const QVariantList &values)
{
    Json list = Json::array();
    QSqlQuery query = context.database.exec(sql, values);
    while (query.next()) {
        Json member = context.accounts.staff(query.value(0).toLongLong());
        H::toObjectUrl(member, "avatar", request, context.cloud);
        list.push_back(std::move(member));
    }
    return list;
}

using Keys = QSet<QString>;

// Reads only the first column of the query. The set folds duplicates, so a key reached through two
// roles appears once, and a query without rows gives an empty set.
Keys keysOf(const Database &db, const QString &sql, const QVariantList &values)
{
    Keys keys;
    QSqlQuery query = db.exec(sql, values);
    while (query.next())
        keys.insert(query.value(0).toString());
    return keys;
}

Keys keysOfRole(const Database &db, qint64 rid)
{
    return keysOf(db,
                  QStringLiteral("SELECT p.code FROM role_permissions rp JOIN permissions p ON p.id = rp.pid"
                                 " WHERE rp.rid = ?"),
                  {rid});
}

// The union over the roles: roles with keys {a, b} and {b, c} together give {a, b, c}.
Keys keysOfRoles(const Database &db, const QList<qint64> &rids)
{
    Keys keys;
    for (qint64 rid : rids)
        keys.unite(keysOfRole(db, rid));
    return keys;
}

// Turns permission ids from a form into codes, so they can be compared with the keys a member
// holds. An unknown id adds nothing; readRole has already refused those.
Keys keysOfPermissions(const Database &db, const QList<qint64> &pids)
{
    Keys keys;
    for (qint64 pid : pids)
        keys.unite(keysOf(db, QStringLiteral("SELECT code FROM permissions WHERE id = ?"), {pid}));
    return keys;
}

// Inner joins mean that a member without roles, or whose roles carry no permissions, gets an empty
// set.
Keys keysOfMember(const Database &db, qint64 sid)
{
    return keysOf(db,
                  QStringLiteral("SELECT p.code FROM staff_roles sr JOIN role_permissions rp ON rp.rid = sr.rid"
                                 " JOIN permissions p ON p.id = rp.pid WHERE sr.sid = ?"),
                  {sid});
}

// A staff member hands out only keys they hold themselves; the main account
// holds every key.
bool mayHandOut(const Database &db, const Session &caller, const Keys &keys)
{
    // contains() with a set is a subset test: a caller holding {a, b} may hand out {a} but not {a,
    // c}, and an empty set passes for everyone. The main account short-circuits, so its keys are
    // never queried.
    return !caller.isStaff() || keysOfMember(db, caller.sid).contains(keys);
}

RouteReply handOutRefused()
{
    return H::refused(QStringLiteral("不能分配自己没有的权限"));
}

// Every member's keys, to tell afterwards whose keys a write changed.
QHash<qint64, Keys> keysOfTeam(const Database &db, qint64 gid)
{
    // Each member gets an entry first, even an empty one, because the joins below yield no row for
    // a member without keys. Without this pass, a member who has just lost their last key would be
    // absent from the later snapshot and would not be told.
    QHash<qint64, Keys> team;
    QSqlQuery query = db.exec(QStringLiteral("SELECT id FROM staff WHERE gid = ?"), {gid});
    while (query.next())
        team.insert(query.value(0).toLongLong(), {});
    QSqlQuery keys = db.exec(QStringLiteral("SELECT sr.sid, p.code FROM staff s JOIN staff_roles sr ON sr.sid = s.id"
                                            " JOIN role_permissions rp ON rp.rid = sr.rid"
                                            " JOIN permissions p ON p.id = rp.pid WHERE s.gid = ?"),
                             {gid});
    while (keys.next())
        team[keys.value(0).toLongLong()].insert(keys.value(1).toString());
    return team;
}

// The title must be UTF-8, and the target id travels as text rather than as a number.
Json liveMessage(int type, qint64 sid, const char *title)
{
    return Json{{"type", type}, {"action", 1}, {"targetId", std::to_string(sid)}, {"title", title}, {"content", ""}};
}

// Members whose keys differ from `before` are told at once on their links,
// so their menus and actions follow without a new sign-in.
void announceChangedKeys(StandInContext &context, qint64 gid, const QHash<qint64, Keys> &before)
{
    // The second snapshot is read here, so callers must have finished their write, and committed
    // it if they opened a transaction, before calling.
    const QHash<qint64, Keys> after = keysOfTeam(context.database, gid);
    // The sets are compared, not the roles: a member who swaps one role for another with the same
    // keys gets no message. Someone missing from the earlier snapshot counts as having had no
    // keys.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            context.live.pushToMember(liveMessage(6, it.key(), "权限发生变更"), gid, it.key());
    }
}

// The member's form: number, prefix, name and roles, checked.
struct MemberForm
{
    QString mobileNum;
    // The country code in digits only, without a plus sign, such as 86 or 852.
    QString prefix;
    QString name;
    // Not empty once readMember succeeds, and each id is a role of the caller's studio.
    QList<qint64> roleIds;
};

// Returns no form when a check fails, and then *refusal holds the reply for the first failing
// check. It needs a session, since roles are checked against the session's studio. Whether the
// number is already taken is left to the callers, because an update must tolerate the member's own
// number.
std::optional<MemberForm> readMember(StandInContext &context, const RouteRequest &request, RouteReply *refusal)
{
    // A prefix that is left out becomes 86, but one sent as blank text stays empty after trimming
    // and fails the prefix pattern below.
    MemberForm form{H::text(request, "mobileNum").value_or(QString()).trimmed(),
                    H::text(request, "mobileNumPrefix").value_or(QStringLiteral("86")).trimmed(),
                    H::text(request, "name").value_or(QString()).trimmed(), {}};
    // Eleven digits starting with 13 to 19: 13900000001 matches, 12900000001 does not. The
    // patterns are static so that they are compiled once.
    static const QRegularExpression mainland(QStringLiteral("^1[3-9]\\d{9}$"));
    static const QRegularExpression other(QStringLiteral("^\\d{4,15}$"));
    static const QRegularExpression prefix(QStringLiteral("^\\d{1,4}$"));
    if (form.mobileNum.isEmpty()) {
        *refusal = H::refused(QStringLiteral("请填写手机号码"));
        return std::nullopt;
    }
    // The prefix decides which pattern the number must meet: 61234567 passes with 852 under the
    // looser rule, but is refused with 86. The prefix is tested first, so a malformed one fails
    // whatever the number is.
    if (!prefix.match(form.prefix).hasMatch()
        || !(form.prefix == QLatin1String("86") ? mainland : other).match(form.mobileNum).hasMatch()) {
        *refusal = H::refused(QStringLiteral("无效的手机号码"));
        return std::nullopt;
    }
    // size() counts UTF-16 units, so a character outside the basic plane uses two of the 20.
    if (form.name.isEmpty() || form.name.size() > 20) {
        *refusal = H::refused(QStringLiteral("请填写1-20个字的成员姓名"));
        return std::nullopt;
    }
    const auto roles = H::ids(request, "roleIds");
    if (!roles || roles->isEmpty()) {
        *refusal = H::refused(QStringLiteral("请选择角色"));
        return std::nullopt;
    }
    // One unknown role refuses the whole form; none is silently dropped.
    for (qint64 rid : *roles) {
        if (!roleOfStudio(context.database, request.session->gid, rid)) {
            *refusal = H::refused(QStringLiteral("角色不存在"));
            return std::nullopt;
        }
    }
    form.roleIds = *roles;
    return form;
}

// Replaces the whole set by deleting and inserting again. A failure part way leaves the member
// with fewer roles than before, so the caller must hold a transaction and roll back on false.
bool setRoles(const Database &db, qint64 sid, const QList<qint64> &roleIds)
{
    // An active query means that the statement ran; removing no rows still counts as success.
    if (!db.exec(QStringLiteral("DELETE FROM staff_roles WHERE sid = ?"), {sid}).isActive())
        return false;
    for (qint64 rid : roleIds) {
        if (!db.insert(QStringLiteral("INSERT INTO staff_roles (sid, rid) VALUES (?, ?)"), {sid, rid}))
            return false;
    }
    return true;
}

// Works like setRoles, for the permissions of a role, and needs the caller's transaction for the
// same reason. For a role just created the delete finds nothing and the inserts do all the work.
bool setPermissions(const Database &db, qint64 rid, const QList<qint64> &permissionIds)
{
    if (!db.exec(QStringLiteral("DELETE FROM role_permissions WHERE rid = ?"), {rid}).isActive())
        return false;
    for (qint64 pid : permissionIds) {
        if (!db.insert(QStringLiteral("INSERT INTO role_permissions (rid, pid) VALUES (?, ?)"), {rid, pid}))
            return false;
    }
    return true;
}

// The role's form: title, permissions and description, checked.
struct RoleForm
{
    QString title;
    QList<qint64> permissionIds;
    // No value is stored as NULL, which stays distinct from a description sent as empty text.
    std::optional<QString> desc;
};

// rid is the role being edited, or no value for a new one; it only affects the check for a
// duplicate title. As in readMember, a missing result means that *refusal is filled.
std::optional<RoleForm> readRole(StandInContext &context, const RouteRequest &request, std::optional<qint64> rid,
                                 RouteReply *refusal)
{
    RoleForm form{H::text(request, "title").value_or(QString()).trimmed(), {}, H::text(request, "desc")};
    if (form.title.isEmpty() || form.title.size() > 20) {
        *refusal = H::refused(QStringLiteral("请填写1-20个字的角色名称"));
        return std::nullopt;
    }
    const qint64 gid = request.session->gid;
    // Titles are unique within a studio. Excluding the role's own id lets role 7 be saved again
    // under its present title, while another role of the studio with that title makes the count 1
    // and refuses it. A new role excludes id 0, the value seedTeam uses for no role.
    if (H::count(context.database, QStringLiteral("SELECT COUNT(*) FROM roles WHERE gid = ? AND title = ? AND id != ?"),
                 {gid, form.title, rid.value_or(0)})
        > 0) {
        *refusal = H::refused(QStringLiteral("角色名称已存在"));
        return std::nullopt;
    }
    const auto permissions = H::ids(request, "permissionIds");
    if (!permissions || permissions->isEmpty()) {
        *refusal = H::refused(QStringLiteral("请选择权限"));
        return std::nullopt;
    }
    // Permissions have no studio condition: one catalogue serves every studio.
    for (qint64 pid : *permissions) {
        if (H::count(context.database, QStringLiteral("SELECT COUNT(*) FROM permissions WHERE id = ?"), {pid}) == 0) {
            *refusal = H::refused(QStringLiteral("权限不存在"));
            return std::nullopt;
        }
    }
    form.permissionIds = *permissions;
    return form;
}

RouteReply staffList(StandInContext &context, const RouteRequest &request)
{
    return RouteReply::success(
        staffRecords(context, request, QStringLiteral("SELECT id FROM staff WHERE gid = ? ORDER BY id"),
                  {request.session->gid}));
}

// The join needs no gid condition because the role has already been matched to the caller's
// studio.
RouteReply staffListRole(StandInContext &context, const RouteRequest &request)
{
    const auto rid = H::integer(request, "rid");
    if (!rid || !roleOfStudio(context.database, request.session->gid, *rid))
        return H::refused(QStringLiteral("角色不存在"));
    return RouteReply::success(staffRecords(
        context, request, QStringLiteral("SELECT s.id FROM staff s JOIN staff_roles sr ON sr.sid = s.id"
                                         " WHERE sr.rid = ? ORDER BY s.id"),
        {*rid}));
}

// All refusals come before the transaction opens, so a refused request writes nothing.
RouteReply staffCreate(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    RouteReply refusal;
    const auto form = readMember(context, request, &refusal);
    if (!form)
        return refusal;
    const qint64 gid = request.session->gid;
    // The number is looked up within this studio and together with its prefix, so the same digits
    // under another prefix are a different number.
    if (context.accounts.findStaff(gid, form->prefix, form->mobileNum))
        return H::refused(QStringLiteral("该手机号已是团队成员"));
    if (!mayHandOut(db, *request.session, keysOfRoles(db, form->roleIds)))
        return handOutRefused();
    // Should adding the member fail, the rollback also drops whatever addStaff had written by
    // then.
    QSqlDatabase handle = db.handle();
    handle.transaction();
    const auto sid = context.accounts.addStaff(gid, form->prefix, form->mobileNum, form->name, form->roleIds);
    if (!sid) {
        handle.rollback();
        return H::busy();
    }
    handle.commit();
    return RouteReply::success(context.accounts.staff(*sid));
}

RouteReply staffUpdate(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    const qint64 gid = request.session->gid;
    const auto sid = H::integer(request, "sid");
    if (!sid || !staffOfStudio(db, gid, *sid))
        return H::refused(QStringLiteral("成员不存在"));
    RouteReply refusal;
    const auto form = readMember(context, request, &refusal);
    if (!form)
        return refusal;
    // Finding the member itself just means that the number was not changed; only a match with a
    // different id is a conflict.
    const auto other = context.accounts.findStaff(gid, form->prefix, form->mobileNum);
    if (other && *other != *sid)
        return H::refused(QStringLiteral("该手机号已是团队成员"));
    // A member holding a key the caller lacks is out of the caller's
    // reach: a new number would hand over that member's sign-in.
    const Keys held = keysOfMember(db, *sid);
    // The first test covers all keys the member has now, the second only those the new roles would
    // add. With a caller holding {a, b} and a member holding {a}, roles giving {a, c} leave {c} to
    // check, which is refused.
    if (!mayHandOut(db, *request.session, held)
        || !mayHandOut(db, *request.session, keysOfRoles(db, form->roleIds) - held))
        return handOutRefused();
    // Must be read before the write, since the old keys cannot be worked out once the role rows
    // are replaced.
    const auto before = keysOfTeam(db, gid);
    QSqlDatabase handle = db.handle();
    handle.transaction();
    // The roles are replaced only if the member's row was updated, and a failure of either undoes
    // both.
    const bool ok = db.exec(QStringLiteral("UPDATE staff SET mobile_num = ?, mobile_num_prefix = ?, nickname = ?,"
                                           " last_update_time = ? WHERE id = ?"),
                            {form->mobileNum, form->prefix, form->name, context.clock.nowMs(), *sid})
                        .isActive()
                    && setRoles(db, *sid, form->roleIds);
    if (!ok) {
        handle.rollback();
        return H::busy();
    }
    handle.commit();
    // Announced only after the commit, so that a rolled back change is never reported to members.
    announceChangedKeys(context, gid, before);
    return RouteReply::success(context.accounts.staff(*sid));
}

RouteReply staffDelete(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    const qint64 gid = request.session->gid;
    const auto sid = H::integer(request, "sid");
    if (!sid || !staffOfStudio(db, gid, *sid))
        return H::refused(QStringLiteral("成员不存在"));
    // The member's sessions end with it: they no longer match a member.
    if (!db.exec(QStringLiteral("DELETE FROM staff WHERE id = ?"), {*sid}).isActive())
        return H::busy();
    db.exec(QStringLiteral("DELETE FROM sessions WHERE sid = ?"), {*sid});
    // Sent by the ids already in hand, so it does not depend on the member's row, which is gone by
    // now.
    context.live.pushToMember(liveMessage(98, *sid, "账号已被删除"), gid, *sid, true);
    return RouteReply::success(true);
}

// A member added to a role gains its keys: a team management write.
RouteReply staffRoleAdd(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    const qint64 gid = request.session->gid;
    const auto rid = H::integer(request, "rid");
    const auto sid = H::integer(request, "sid");
    if (!rid || !roleOfStudio(db, gid, *rid))
        return H::refused(QStringLiteral("角色不存在"));
    if (!sid || !staffOfStudio(db, gid, *sid))
        return H::refused(QStringLiteral("成员不存在"));
    // Only keys the member would gain are checked. If the role carries {a, b} and the member
    // already has a, the caller needs just b; a role that adds nothing passes.
    if (!mayHandOut(db, *request.session, keysOfRole(db, *rid) - keysOfMember(db, *sid)))
        return handOutRefused();
    const auto before = keysOfTeam(db, gid);
    if (!db.exec(QStringLiteral("INSERT OR IGNORE INTO staff_roles (sid, rid) VALUES (?, ?)"), {*sid, *rid})
             .isActive())
        return H::busy();
    announceChangedKeys(context, gid, before);
    return RouteReply::success(true);
}

// Changes only the caller's own row: the id comes from the session, never from the request, which
// is why the route needs no management key. The main account is turned away because its session is
// not that of a staff member.
RouteReply staffInfoUpdate(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    if (!request.session->isStaff())
        return H::refused(QStringLiteral("仅团队成员可修改"));
    const auto avatar = H::text(request, "avatar");
    if (!avatar || avatar->trimmed().isEmpty())
        return H::refused(QStringLiteral("请上传头像"));
    if (!db.exec(QStringLiteral("UPDATE staff SET avatar = ?, last_update_time = ? WHERE id = ?"),
                 {H::objectUrl(request, context.cloud, avatar->trimmed()), context.clock.nowMs(),
                  request.session->sid})
             .isActive())
        return H::busy();
    return RouteReply::success(true);
}

RouteReply roleList(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    return RouteReply::success(H::selectList(
        db, QStringLiteral("SELECT %1 FROM roles r WHERE r.gid = ? ORDER BY r.id").arg(H::select(kRoleColumns)),
        {request.session->gid}, kRoleColumns));
}

// roles keeps the alias r that kRoleColumns expects, and the link table is joined as s.
RouteReply roleListStaff(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    const auto sid = H::integer(request, "sid");
    if (!sid || !staffOfStudio(db, request.session->gid, *sid))
        return H::refused(QStringLiteral("成员不存在"));
    return RouteReply::success(
        H::selectList(db,
                      QStringLiteral("SELECT %1 FROM roles r JOIN staff_roles s ON s.rid = r.id"
                                     " WHERE s.sid = ? ORDER BY r.id")
                          .arg(H::select(kRoleColumns)),
                      {*sid}, kRoleColumns));
}

RouteReply rolePermissions(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    const auto rid = H::integer(request, "rid");
    if (!rid || !roleOfStudio(db, request.session->gid, *rid))
        return H::refused(QStringLiteral("角色不存在"));
    return RouteReply::success(
        H::selectList(db,
                      QStringLiteral("SELECT %1 FROM permissions p JOIN role_permissions rp ON rp.pid = p.id"
                                     " WHERE rp.rid = ? ORDER BY p.id")
                          .arg(H::select(kPermissionColumns)),
                      {*rid}, kPermissionColumns));
}

// The request is not used: the catalogue is the same whichever studio asks.
RouteReply permissionList(StandInContext &context, const RouteRequest &)
{
    Database &db = context.database;
    return RouteReply::success(H::selectList(
        db, QStringLiteral("SELECT %1 FROM permissions p ORDER BY p.id").arg(H::select(kPermissionColumns)), {},
        kPermissionColumns));
}

// Every key of the new role is checked, as there is no earlier set to subtract. Nothing is
// announced, because no member can hold the role yet.
RouteReply roleCreate(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    RouteReply refusal;
    const auto form = readRole(context, request, std::nullopt, &refusal);
    if (!form)
        return refusal;
    if (!mayHandOut(db, *request.session, keysOfPermissions(db, form->permissionIds)))
        return handOutRefused();
    // One reading of the clock serves both columns, so a new role starts with equal creation and
    // update times.
    const qint64 now = context.clock.nowMs();
    QSqlDatabase handle = db.handle();
    handle.transaction();
    const auto rid = db.insert(QStringLiteral("INSERT INTO roles (gid, title, \"desc\", last_update_time,"
                                              " create_time) VALUES (?, ?, ?, ?, ?)"),
                               {request.session->gid, form->title,
                                form->desc ? QVariant(form->desc->trimmed()) : QVariant(), now, now});
    // The order matters: *rid is only read once the insert is known to have returned an id.
    if (!rid || !setPermissions(db, *rid, form->permissionIds)) {
        handle.rollback();
        return H::busy();
    }
    handle.commit();
    return RouteReply::success(roleRecord(db, *rid));
}

// The update carries the whole role: a description left out is cleared.
RouteReply roleUpdate(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    const auto rid = H::integer(request, "rid");
    if (!rid || !roleOfStudio(db, request.session->gid, *rid))
        return H::refused(QStringLiteral("角色不存在"));
    RouteReply refusal;
    const auto form = readRole(context, request, rid, &refusal);
    if (!form)
        return refusal;
    // Keys the role already carries are not checked again. With a caller holding {a, b} and a role
    // carrying {a, c}, saving {a, b, c} adds only b and passes, while {a, c, d} adds d and is
    // refused.
    if (!mayHandOut(db, *request.session, keysOfPermissions(db, form->permissionIds) - keysOfRole(db, *rid)))
        return handOutRefused();
    const qint64 gid = request.session->gid;
    // One role may be held by many members, so the snapshot covers the whole team. A member who
    // loses a key here but still has it through another role shows no difference and gets no
    // message.
    const auto before = keysOfTeam(db, gid);
    QSqlDatabase handle = db.handle();
    handle.transaction();
    const bool ok = db.exec(QStringLiteral("UPDATE roles SET title = ?, \"desc\" = ?, last_update_time = ?"
                                           " WHERE id = ?"),
                            {form->title, form->desc ? QVariant(form->desc->trimmed()) : QVariant(),
                             context.clock.nowMs(), *rid})
                        .isActive()
                    && setPermissions(db, *rid, form->permissionIds);
    if (!ok) {
        handle.rollback();
        return H::busy();
    }
    handle.commit();
    announceChangedKeys(context, gid, before);
    return RouteReply::success(roleRecord(db, *rid));
}

// A role that members still hold stays: a member keeps at least one role.
RouteReply roleDelete(StandInContext &context, const RouteRequest &request)
{
    Database &db = context.database;
    const auto rid = H::integer(request, "rid");
    if (!rid || !roleOfStudio(db, request.session->gid, *rid))
        return H::refused(QStringLiteral("角色不存在"));
    // Since nobody holds the role at this point, deleting it changes no member's keys and needs no
    // announcement.
    if (H::count(db, QStringLiteral("SELECT COUNT(*) FROM staff_roles WHERE rid = ?"), {*rid}) > 0)
        return H::refused(QStringLiteral("该角色下还有成员，请先移除成员"));
    if (!db.exec(QStringLiteral("DELETE FROM roles WHERE id = ?"), {*rid}).isActive())
        return H::busy();
    return RouteReply::success(true);
}

// Needs the photographer and front desk roles to exist already, and adds the other roles before
// the members that refer to them by id. The final update moves each joining time back by id:
// 259200000 ms is three days, so id 5 goes back 15 days, id 40 not at all, and the largest shift
// is 39 steps, or 117 days.
bool seedTeam(StandInContext &context)
{
    Database &db = context.database;
    const qint64 gid = DemoData::studioId;
    // Gives 0 for a title that is not found, which the check below treats as a missing role.
    const auto roleId = [&](const char *title) {
        const auto id = db.scalar(QStringLiteral("SELECT id FROM roles WHERE gid = ? AND title = ?"),
                                  {gid, QString::fromUtf8(title)});
        return id ? id->toLongLong() : 0;
    };
    const qint64 photographer = roleId(DemoData::staffRole);
    const qint64 desk = roleId("前台");
    if (!photographer || !desk)
        return false;
    db.exec(QStringLiteral("UPDATE roles SET \"desc\" = ? WHERE id = ?"), {QStringLiteral("拍摄、选片与交片"), photographer});
    db.exec(QStringLiteral("UPDATE roles SET \"desc\" = ? WHERE id = ?"), {QStringLiteral("接待客户、处理预约"), desk});
    const auto retoucher = context.accounts.addRole(gid, QStringLiteral("修图师"),
                                                    {StaffKey::viewProjects, StaffKey::viewProject,
                                                     StaffKey::manageFinal, StaffKey::filterPhoto});
    if (!retoucher)
        return false;
    db.exec(QStringLiteral("UPDATE roles SET \"desc\" = ? WHERE id = ?"), {QStringLiteral("分片与上传精修"), *retoucher});
    // Returns 0 on failure, so the four roles below can be created in a row and checked together.
    // The description is written only when the role was added.
    const auto addRole = [&](const char *title, const QStringList &keys, const char *desc) -> qint64 {
        const auto rid = context.accounts.addRole(gid, QString::fromUtf8(title), keys);
        if (rid)
            db.exec(QStringLiteral("UPDATE roles SET \"desc\" = ? WHERE id = ?"), {QString::fromUtf8(desc), *rid});
        return rid.value_or(0);
    };
    // The shop manager runs the team but holds no wallet key.
    const qint64 manager = addRole("店长",
                                   {StaffKey::viewProjects, StaffKey::viewProject, StaffKey::viewSchedule,
                                    StaffKey::viewReservation, StaffKey::viewCustomer, StaffKey::viewRole,
                                    StaffKey::manageStaff},
                                   "管理团队成员与日常运营");
    const qint64 service = addRole("客服",
                                   {StaffKey::viewReservation, StaffKey::viewCustomer, StaffKey::viewSchedule},
                                   "回复客户咨询、跟进预约并整理客户回访记录");
    const qint64 finance = addRole("财务", {StaffKey::viewWallet, StaffKey::manageWallet, StaffKey::exportExcel},
                                   "收入对账、退款与提现");
    const qint64 makeup = addRole("摄像师", {StaffKey::viewSchedule}, "");
    if (!manager || !service || !finance || !makeup)
        return false;
    // Leaves one role with a NULL description, the same state as a role saved with its description
    // left out.
    db.exec(QStringLiteral("UPDATE roles SET \"desc\" = NULL WHERE id = ?"), {makeup});

    // Prefix and number are read as Latin-1 and must stay plain ASCII; the name is read as UTF-8.
    struct Member
    {
        const char *prefix;
        const char *mobile;
        const char *name;
        QList<qint64> roles;
        bool picture;
    };
    // The mix is deliberate test ground for the lists: several country codes and number lengths,
    // members with two roles, and members with and without a picture. The order of a member's
    // roles varies too.
    const QList<Member> members = {
        {"86", "13900000001", "林晓", {desk}, true},
        {"86", "13900000002", "周一鸣", {*retoucher, photographer}, false},
        {"852", "61234567", "陈嘉欣", {*retoucher}, true},
        {"86", "13900000003", "孙婉清", {manager}, true},
        {"86", "13900000004", "赵子涵", {service}, false},
        {"86", "13900000005", "钱雨桐", {finance}, true},
        {"86", "13900000006", "李浩然", {photographer}, true},
        {"86", "13900000007", "王思远", {photographer, *retoucher}, false},
        {"86", "13900000008", "刘佳怡", {*retoucher}, true},
        {"86", "13900000009", "张明轩", {desk, service}, false},
        {"86", "13900000010", "黄诗涵", {service}, true},
        {"86", "13900000011", "吴俊杰", {photographer}, false},
        {"86", "13900000012", "徐若曦", {*retoucher}, true},
        {"86", "13900000013", "何宇航", {desk}, false},
        {"86", "13900000014", "郭梓萱", {photographer}, true},
        {"86", "13900000015", "马天宇", {*retoucher}, false},
        {"86", "13900000016", "罗欣怡", {service}, true},
        {"852", "91234568", "梁家豪", {photographer}, false},
        {"852", "51234569", "邓凯琳", {service}, true},
        {"853", "66123456", "冯嘉宝", {photographer}, true},
        {"853", "662345678901", "许文乐", {*retoucher}, false},
        {"886", "912345678", "蔡依婷", {desk}, true},
        {"886", "987654321", "林冠宇", {photographer}, false},
        {"86", "13900000017", "曹静雯", {finance}, false},
    };
    for (const Member &m : members) {
        const auto sid = context.accounts.addStaff(gid, QLatin1String(m.prefix), QLatin1String(m.mobile),
                                                   QString::fromUtf8(m.name), m.roles);
        if (!sid)
            return false;
        // Members without a picture keep whatever avatar addStaff gave them.
        if (!m.picture)
            continue;
        // The path contains the new id, so it can only be built after the member is added: id 12
        // gives image/avatar/staff/12-1765843200000.jpg.
        const QString avatar = QStringLiteral("image/avatar/staff/%1-1765843200000.jpg").arg(*sid);
        // The picture is declared before the member's row points to it, and a failure ends the
        // seeding.
        if (!CdnPictures::declare(db, avatar, {PictureKind::Avatar, {200, 200}}))
            return false;
        db.exec(QStringLiteral("UPDATE staff SET avatar = ? WHERE id = ?"), {avatar, *sid});
    }
    // Members joined over the last months, not all at one instant.
    db.exec(QStringLiteral("UPDATE staff SET create_time = create_time - (id % 40) * 259200000 WHERE gid = ?"),
            {gid});
    return true;
}

} // namespace

// Each row ties a verb and path to the key named for it and to its handler. Rows that alter roles
// or other members name manageStaff, while changing one's own avatar only names signedIn. Handlers
// read request.session without testing it, so a new route here must also have a session by the
// time its handler runs.
void RoleRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    RouteModule::install(routes, context, {
        {Get, "/staff/list", StaffKey::signedIn, staffList},
        {Get, "/staff/list/role", StaffKey::viewRole, staffListRole},
        {PostWrite, "/staff/create", StaffKey::manageStaff, staffCreate},
        {PostWrite, "/staff/update", StaffKey::manageStaff, staffUpdate},
        {PostWrite, "/staff/delete", StaffKey::manageStaff, staffDelete},
        {PostWrite, "/staff/role/add", StaffKey::manageStaff, staffRoleAdd},
        {PostWrite, "/staff/info/update", StaffKey::signedIn, staffInfoUpdate},
        {Get, "/role/list", StaffKey::viewRole, roleList},
        {Get, "/role/list/staff", StaffKey::viewRole, roleListStaff},
        {Get, "/role/permissions", StaffKey::viewRole, rolePermissions},
        {Get, "/permission/list", StaffKey::viewRole, permissionList},
        {PostWrite, "/role/create", StaffKey::manageStaff, roleCreate},
        {PostWrite, "/role/update", StaffKey::manageStaff, roleUpdate},
        {PostWrite, "/role/delete", StaffKey::manageStaff, roleDelete},
    });
}

// Sets just a name and a seed step. The seed writes to the staff, role and permission tables, so
// those must exist before it runs.
SchemaModule RoleRoutes::schema()
{
    SchemaModule module;
    module.name = QStringLiteral("team");
    module.seed = &seedTeam;
    return module;
}

} // namespace vantrel::standin
