/*
 * Answers the "/project" requests: lists and counts, creation and copying, settings, status moves,
 * removal, plan bindings and picking codes. The table in install ties each path to a handler,
 * which reads its parameters, checks them against the session's studio and works on the tables
 * through ProjectRecords. Column changes mostly pass through update, which checks ownership and
 * stamps last_update_time, while moveStatus adds the rules on which status may follow which.
 * Handlers that answer with a project read it again after the write, so the reply shows what is
 * stored. Removal has two stages: a flag that can be undone, then deletion of the rows.
 */
#include "routes/project_routes.h"

#include "routes/draft_seed.h"
#include "routes/project_route_kit.h"
#include "routes/project_setting_routes.h"
#include "routes/route_helpers.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <memory>

namespace vantrel::standin {

namespace {

using Json = ProjectRecords::Json;

// The web picking page a code leads to, on this stand-in.
QString webPickLink(const RouteRequest &request, qint64 id)
{
    // The Host header is the address the client itself used, port included, so the link leads back
    // to the same server. Without the header the link falls back to the loopback address with no
    // port.
    QString host = QString::fromLatin1(request.raw.header("host"));
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    return QStringLiteral("http://%1/mp/pick?id=%2").arg(host).arg(id);
}

// The order of a project list: newest first by one of the two times.
enum class NewestBy { createTime, lastUpdateTime };

// The condition becomes part of the SQL text, so callers must build it from fixed strings with a ?
// for each outside value, and give the values in the order of those marks. The list is taken by
// value, so the caller's own copy stays as it was.
Json projects(ProjectRecords &r, const QString &where, QVariantList values, const RouteRequest &request,
              NewestBy order = NewestBy::createTime)
{
    // The id as second sort key gives rows with equal times a fixed order. Without it, paging by
    // offset could show a project twice or skip one.
    const QString sql = QStringLiteral("SELECT id FROM projects WHERE gid = ? AND ") + where
                        + (order == NewestBy::createTime ? QStringLiteral(" ORDER BY create_time DESC, id DESC")
                                                         : QStringLiteral(" ORDER BY last_update_time DESC, id DESC"))
                        + ProjectRouteKit::page(request, values);
    // The studio's id belongs to the first ? of the statement, so it goes in front of what the
    // filters and the page have put in the list. With status 2 and type 1 the bound values begin
    // gid, 2, 1.
    values.prepend(r.gid());
    return r.list(sql, values, [&r](const QVariant &id) { return r.project(id.toLongLong()); });
}

// The list filters: status (0 all), author (1 created by the caller).
QString filtered(ProjectRecords &r, const RouteRequest &request, QVariantList &values)
{
    // Members of a group are left out here. projectListIgnore cuts the group condition out again
    // by its exact text, so a change to its wording or spacing must be made in both places.
    QString where = QStringLiteral("status_removed = 0 AND group_id IS NULL");
    if (const qint64 status = RouteHelpers::integerOr(request, "status", 0); status > 0) {
        where += QStringLiteral(" AND status = ?");
        // Values are added in the same order as their conditions. A caller that extends the
        // returned text must likewise append its own values after these.
        values << status;
    }
    if (RouteHelpers::integerOr(request, "authorStatus", 0) == 1) {
        // The main account has no staff id and its projects hold NULL in that column. NULL needs
        // IS NULL, since a comparison with = would match no row at all.
        const auto staff = r.staffId();
        where += staff ? QStringLiteral(" AND staff_id = ?") : QStringLiteral(" AND staff_id IS NULL");
        if (staff)
            values << *staff;
    }
    return where;
}

bool owns(ProjectRecords &r, qint64 id)
{
    // The removed flag is not looked at, so a project in the bin still counts as the studio's own.
    // projectRemoveUndo depends on this, because it reaches the row through update.
    return r.count(QStringLiteral("SELECT COUNT(*) FROM projects WHERE id = ? AND gid = ?"), {id, r.gid()}) > 0;
}

// An update of one of the studio's projects; false when it is not one.
bool update(ProjectRecords &r, qint64 id, const QString &assignments, QVariantList values)
{
    // The UPDATE below selects by id alone, so this check is what keeps one studio from changing
    // another's project.
    if (!owns(r, id))
        return false;
    // The time and the id match the last two marks of the statement and must follow the values of
    // the assignments. For "title = ?" the order is title, time, id.
    values << r.now() << id;
    r.exec(QStringLiteral("UPDATE projects SET ") + assignments + QStringLiteral(", last_update_time = ? WHERE id = ?"),
           values);
    return true;
}

// The same, answering true or "not found".
RouteReply setColumns(ProjectRecords &r, qint64 id, const QString &assignments, QVariantList values)
{
    return update(r, id, assignments, std::move(values)) ? RouteReply::success(true) : RouteHelpers::notFound();
}

// The same, answering the project as it is now.
RouteReply setAndAnswer(ProjectRecords &r, qint64 id, const QString &assignments, QVariantList values = {})
{
    // The condition is evaluated first, so the project is read only after the write and the answer
    // carries the new values.
    return update(r, id, assignments, std::move(values)) ? RouteHelpers::recordOr(r.project(id))
                                                         : RouteHelpers::notFound();
}

// The status moves: from which statuses, to which one, and the log line.
RouteReply moveStatus(ProjectRecords &r, qint64 id, QList<qint64> from, qint64 to, const QString &log)
{
    // This one reading serves all the checks and the log line below. It also limits the move to
    // the studio's own projects.
    const auto project = r.project(id);
    if (!project)
        return RouteHelpers::notFound();
    // The list of starting statuses is the whole transition rule. The final reset, for example,
    // passes only 6, so a project at 5 is refused.
    if (!from.contains((*project)["status"].get<qint64>()))
        return RouteHelpers::refused(QStringLiteral("项目当前状态不能进行此操作"));
    // Status 2 needs at least one draft photo. The rule hangs on the target, so it holds for
    // projectStatusReset as well as for a first sending.
    if (to == 2 && (*project)["draftPhotoCount"].get<qint64>() == 0)
        return RouteHelpers::refused(QStringLiteral("请先上传底片"));
    // Delivery follows the same pattern with final photos: a project that has none cannot reach
    // status 6.
    if (to == 6 && (*project)["finalPhotoCount"].get<qint64>() == 0)
        return RouteHelpers::refused(QStringLiteral("请先上传精修片"));
    // The log entry comes after the last refusal, so a move that is turned down leaves no trace in
    // the project's log.
    r.addLog(id, log, QString::fromStdString((*project)["title"].get<std::string>()));
    return setColumns(r, id, QStringLiteral("status = ?"), {to});
}

// Returns the new project's id, or 0 when the insert gives none. The caller must have checked the
// title, the type and the group already.
qint64 newProject(ProjectRecords &r, const Json &body, qint64 type, const QString &title,
                  const std::optional<qint64> &groupId)
{
    // Settings are laid in three layers, each over the one before: defaults, preset, group. If a
    // key is 0 by default, 20 in the preset and 30 in the group, the project gets 30.
    Json settings = ProjectRecords::defaultSettings();
    // The type is tested before the value is read as a number, because the JSON library's value()
    // throws when the stored type does not convert. Anything but an integer counts as 0, meaning
    // no preset.
    const qint64 settingId = body.value("settingId", Json(0)).is_number_integer() ? body.value("settingId", 0LL) : 0;
    // Only keys that the defaults already have are taken over. The preset's record also carries
    // fields of its own, and this keeps those that are not settings out of the project.
    if (const auto preset = r.preset(settingId))
        for (const auto &[key, value] : preset->items())
            if (settings.contains(key))
                settings[key] = value;
    if (groupId) {
        const auto group = r.group(*groupId);
        if (group)
            for (const auto &[key, value] : group->items())
                if (settings.contains(key))
                    settings[key] = value;
    }
    const auto staff = r.staffId();
    // A new member goes to the end of its group: with sort numbers 1, 2 and 5 it gets 6. In an
    // empty group MAX gives NULL, which COALESCE turns into 0, so the first member gets 1.
    // Projects outside a group get 0.
    const qint64 sort = groupId ? r.count(QStringLiteral("SELECT COALESCE(MAX(sort_num), 0) + 1 FROM projects"
                                                         " WHERE group_id = ?"),
                                          {*groupId})
                                : 0;
    // A missing plan and a value that is not an integer are treated alike: the column stays NULL
    // and no plan is touched below.
    const auto planId = body.value("planId", Json(nullptr));
    const auto id = r.insert(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, settings, staff_id,"
                                            " plan_id, sort_num, create_time, last_update_time)"
                                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {r.gid(), type, groupId ? QVariant(*groupId) : QVariant(), title,
                              QString::fromStdString(settings.dump()), staff ? QVariant(*staff) : QVariant(),
                              planId.is_number_integer() ? QVariant(planId.get<qint64>()) : QVariant(), sort, r.now(),
                              r.now()});
    if (!id)
        return 0;
    // The plan learns its project, so the plan's side finds it too.
    if (planId.is_number_integer())
        r.exec(QStringLiteral("UPDATE plans SET project_id = ? WHERE id = ? AND gid = ?"),
               {*id, planId.get<qint64>(), r.gid()});
    // The log entry needs the project's id, so it can only be written after the insert has
    // succeeded.
    r.addLog(*id, QStringLiteral("创建项目"), title);
    return *id;
}

RouteReply projectInfo(ProjectRecords &r, const RouteRequest &q)
{
    return RouteHelpers::recordOr(r.project(RouteHelpers::integerOr(q, "id", 0)));
}

RouteReply projectListSearch(ProjectRecords &r, const RouteRequest &q)
{
    QVariantList values;
    QString where = filtered(r, q, values) + QStringLiteral(" AND type = ?");
    values << RouteHelpers::integerOr(q, "type", 1);
    // The literal text "null" counts as no keyword, just like an empty one, so it lists everything
    // rather than titles containing that word.
    if (const QString keyword = q.text(QStringLiteral("keyword")); !keyword.isEmpty() && keyword != "null") {
        where += QStringLiteral(" AND title LIKE ? ESCAPE '\\'");
        values << RouteHelpers::likeContains(keyword);
    }
    // A subquery is used instead of a join, so each project stays a single row and the plain
    // column names of the other conditions remain unambiguous.
    if (const qint64 tag = RouteHelpers::integerOr(q, "tagId", 0); tag > 0) {
        where += QStringLiteral(" AND id IN (SELECT pid FROM project_tag_maps WHERE tag_id = ?)");
        values << tag;
    }
    // Fast projects come by their last update, the standard ones by creation.
    const NewestBy order = RouteHelpers::integerOr(q, "type", 1) == 3 ? NewestBy::lastUpdateTime : NewestBy::createTime;
    return RouteReply::success(projects(r, where, values, q, order));
}

RouteReply projectNames(ProjectRecords &r, const RouteRequest &q)
{
    // Here the studio's id can go in first, because no page is added and the values simply follow
    // the text: gid, then the filters' values, then the type. All matching names are returned at
    // once.
    QVariantList values{r.gid()};
    const QString where = filtered(r, q, values);
    values << RouteHelpers::integerOr(q, "type", 1);
    Json names = Json::array();
    auto rows = r.exec(QStringLiteral("SELECT title FROM projects WHERE gid = ? AND ") + where
                           + QStringLiteral(" AND type = ? ORDER BY id"),
                       values);
    while (rows.next())
        names.push_back(rows.value(0).toString().toStdString());
    return RouteReply::success(names);
}

RouteReply projectListIgnore(ProjectRecords &r, const RouteRequest &q)
{
    QVariantList values;
    // Grouped projects are wanted in this list. The condition that is cut out has no ? of its own,
    // so the values remain in step with the text.
    QString where = filtered(r, q, values);
    where.replace(QStringLiteral(" AND group_id IS NULL"), QString());
    return RouteReply::success(projects(r, where, values, q));
}

RouteReply projectListRecent(ProjectRecords &r, const RouteRequest &)
{
    // The ten latest are fixed in the query, and the request's parameters are not read. Members of
    // groups do not appear.
    return RouteReply::success(r.list(QStringLiteral("SELECT id FROM projects WHERE gid = ? AND status_removed = 0"
                                                     " AND group_id IS NULL ORDER BY last_update_time DESC, id DESC"
                                                     " LIMIT 10"),
                                      {r.gid()}, [&r](const QVariant &id) { return r.project(id.toLongLong()); }));
}

RouteReply projectListRemoved(ProjectRecords &r, const RouteRequest &q)
{
    // Grouped projects are included, since only the removed flag is tested. Removal passes through
    // update and stamps last_update_time, so a project just put in the bin comes first.
    return RouteReply::success(projects(r, QStringLiteral("status_removed = 1"), {}, q, NewestBy::lastUpdateTime));
}

RouteReply projectLockedLast(ProjectRecords &r, const RouteRequest &)
{
    // A lock that was ignored no longer qualifies, although status_locked is still set. Of several
    // open locks only the most recently updated project is answered.
    QSqlQuery row = r.exec(QStringLiteral("SELECT id FROM projects WHERE gid = ? AND status_locked > 0"
                                          " AND lock_ignored = 0 AND status_removed = 0"
                                          " ORDER BY last_update_time DESC LIMIT 1"),
                           {r.gid()});
    // Having no locked project is a normal outcome, so it is answered as a success with null and
    // not as "not found".
    return RouteReply::success(row.next() ? r.project(row.value(0).toLongLong()).value_or(Json(nullptr))
                                          : Json(nullptr));
}

RouteReply projectCount(ProjectRecords &r, const RouteRequest &)
{
    // Members of groups are counted too, so this total can be higher than the number of projects
    // that the searchable list shows.
    return RouteReply::success(
        r.count(QStringLiteral("SELECT COUNT(*) FROM projects WHERE gid = ? AND status_removed = 0"), {r.gid()}));
}

RouteReply projectCountStatus(ProjectRecords &r, const RouteRequest &)
{
    Json counts = Json::array();
    // One count for each status gives an entry even where there are no projects. A studio without
    // any at status 3 still gets status 3 with total 0, and the array has six entries in order.
    for (qint64 status = 1; status <= 6; ++status)
        counts.push_back({{"status", status},
                          {"total", r.count(QStringLiteral("SELECT COUNT(*) FROM projects WHERE gid = ?"
                                                           " AND status_removed = 0 AND status = ?"),
                                            {r.gid(), status})}});
    return RouteReply::success(counts);
}

RouteReply projectUsers(ProjectRecords &r, const RouteRequest &q)
{
    // A project that is unknown or belongs to another studio gives an empty list, because the
    // studio's id is part of the query. The chief customer comes first, the others by user id.
    const qint64 pid = RouteHelpers::integerOr(q, "id", 0);
    return RouteReply::success(r.list(QStringLiteral("SELECT user_id FROM project_customers WHERE project_id = ?"
                                                     " AND gid = ? ORDER BY is_chief DESC, user_id"),
                                      {pid, r.gid()},
                                      [&](const QVariant &uid) { return r.customer(pid, uid.toLongLong()); }));
}

RouteReply projectLogs(ProjectRecords &r, const RouteRequest &q)
{
    // The two ids match the first two marks, and the page's values must come after them, as the
    // page's text stands at the end of the statement.
    QVariantList values{RouteHelpers::integerOr(q, "id", 0), r.gid()};
    const QString sql = QStringLiteral("SELECT id FROM project_logs WHERE project_id = ? AND gid = ?"
                                       " ORDER BY create_time DESC, id DESC")
                        + ProjectRouteKit::page(q, values);
    return RouteReply::success(r.list(sql, values, [&r](const QVariant &id) { return r.log(id.toLongLong()); }));
}

RouteReply projectCreate(ProjectRecords &r, const RouteRequest &q)
{
    const Json &body = q.json;
    // The order of these tests matters: value() throws on anything but an object, and reading a
    // missing key with [] on a constant object is undefined. Only after the first two tests is
    // body["title"] a string that can be read.
    if (!body.is_object() || !body.value("title", Json()).is_string()
        || body["title"].get<std::string>().empty())
        return RouteHelpers::refused(QStringLiteral("请输入项目名称"));
    // A groupId that is absent, null or not an integer creates a project outside any group. An
    // integer must name one of the studio's groups.
    const auto group = body.value("groupId", Json(nullptr));
    std::optional<qint64> groupId;
    if (group.is_number_integer()) {
        if (!r.group(group.get<qint64>()))
            return RouteHelpers::notFound();
        groupId = group.get<qint64>();
        // The comparison is made on trimmed names, as memberTitles trims its side as well. "Anna "
        // therefore clashes with "Anna", while "anna" does not, since case counts.
        const QString title = QString::fromStdString(body["title"].get<std::string>()).trimmed();
        if (ProjectRouteKit::memberTitles(r, *groupId).contains(title))
            return RouteHelpers::refused(ProjectRouteKit::memberClashText({title}));
    }
    // A missing type, or one that is not an integer, becomes 1. An integer other than 1 or 3 is
    // refused and not replaced.
    const qint64 type = body.value("type", Json(1)).is_number_integer() ? body.value("type", 1LL) : 1;
    if (type != 1 && type != 3)
        return RouteHelpers::refused(QStringLiteral("项目类型不正确"));
    const qint64 id = newProject(r, body, type, QString::fromStdString(body["title"].get<std::string>()), groupId);
    if (id == 0)
        return RouteHelpers::refused(QStringLiteral("创建失败"));
    // Tags are taken only for projects outside a group. An entry that is not an integer or not one
    // of the studio's tags is passed over, and the project is still created.
    if (!groupId && body.value("tagIds", Json()).is_array())
        for (const Json &tag : body["tagIds"])
            if (tag.is_number_integer() && r.tag(tag.get<qint64>()))
                r.exec(QStringLiteral("INSERT OR IGNORE INTO project_tag_maps (tag_id, pid) VALUES (?, ?)"),
                       {tag.get<qint64>(), id});
    return RouteHelpers::recordOr(r.project(id));
}

RouteReply projectCopy(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    const QString title = q.text(QStringLiteral("title"));
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入项目名称"));
    // Type and settings are the only columns read from the source. The query also proves that the
    // source is the studio's own, which the copying of its tags below relies on.
    auto source = r.exec(QStringLiteral("SELECT type, settings FROM projects WHERE id = ? AND gid = ?"),
                         {pid, r.gid()});
    if (!source.next())
        return RouteHelpers::notFound();
    const auto staff = r.staffId();
    // Columns not named here take the table's defaults, so the copy does not join the source's
    // group or plan. Its author is whoever makes the copy.
    const auto id = r.insert(QStringLiteral("INSERT INTO projects (gid, type, title, settings, staff_id,"
                                            " create_time, last_update_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {r.gid(), source.value(0), title,
                              ProjectSettingRoutes::withoutPaid(source.value(1).toString()),
                              staff ? QVariant(*staff) : QVariant(), r.now(), r.now()});
    if (!id)
        return RouteHelpers::refused(QStringLiteral("复制失败"));
    // The tag links are copied inside the database, with the new id put in place of the source's.
    // A source without tags simply adds no rows.
    r.exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pid) SELECT tag_id, ? FROM project_tag_maps"
                          " WHERE pid = ?"),
           {*id, pid});
    r.addLog(*id, QStringLiteral("复制项目"), title);
    return RouteHelpers::recordOr(r.project(*id));
}

RouteReply projectRename(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    const QString title = q.text(QStringLiteral("title"));
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入项目名称"));
    return setAndAnswer(r, id, QStringLiteral("title = ?"), {title});
}

RouteReply projectSettingSave(ProjectRecords &r, const RouteRequest &q)
{
    // The id comes from the JSON body. If the body is no object or the id no integer, 0 is used,
    // and the lookup then ends in "not found".
    const qint64 id = q.json.is_object() && q.json.value("id", Json()).is_number_integer() ? q.json["id"].get<qint64>() : 0;
    auto row = r.exec(QStringLiteral("SELECT settings FROM projects WHERE id = ? AND gid = ?"), {id, r.gid()});
    if (!row.next())
        return RouteHelpers::notFound();
    // With exceptions switched off, unreadable text yields a discarded value instead of throwing.
    // That value is not an object, so the next test replaces it with the defaults.
    Json settings = Json::parse(row.value(0).toString().toStdString(), nullptr, false);
    if (!settings.is_object())
        settings = ProjectRecords::defaultSettings();
    // The save is applied onto the settings read from the row, which is why they have to be loaded
    // first and written back as a whole.
    ProjectRecords::applySettingSave(settings, q.json);
    r.addLog(id, QStringLiteral("修改设置"), QStringLiteral("项目设置已保存"));
    return setAndAnswer(r, id, QStringLiteral("settings = ?"), {QString::fromStdString(settings.dump())});
}

RouteReply projectStatusSubmit(ProjectRecords &r, const RouteRequest &q)
{
    // The customer's submission: picking (or not yet sent) moves to picked.
    return moveStatus(r, RouteHelpers::integerOr(q, "pid", 0), {1, 2}, 3, QStringLiteral("提交选片"));
}

RouteReply projectStatusReset(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    // The flags come as 1/0 or as "true"/"false".
    const auto flag = [&q](const char *key) {
        // A missing parameter, an empty one and any other text all count as off.
        const QString text = q.text(QString::fromLatin1(key));
        return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    };
    // The picks must be counted before anything changes, because the clearing further down sets
    // their status to 0 and the number would be lost.
    const qint64 picks = r.count(QStringLiteral("SELECT COUNT(*) FROM project_photos WHERE project_id = ?"
                                                " AND kind = 1 AND status = 1"),
                                 {pid});
    const QString statusIs = QStringLiteral("SELECT COUNT(*) FROM projects WHERE id = ? AND gid = ? AND status ");
    // This has to be read before the move. A project already at 2 is refused by moveStatus, yet
    // the later test for status 2 would pass, and its picks would be changed in spite of the
    // refusal.
    const bool movable = r.count(statusIs + QStringLiteral("BETWEEN 3 AND 6"), {pid, r.gid()}) > 0;
    const RouteReply moved = moveStatus(r, pid, {3, 4, 5, 6}, 2, QStringLiteral("重新选片"));
    // Both counts together show that the move took place: the status was between 3 and 6 before
    // and is 2 now. Otherwise the reply of moveStatus is returned and the photos stay untouched.
    if (!movable || r.count(statusIs + QStringLiteral("= 2"), {pid, r.gid()}) == 0)
        return moved;
    // Locking applies only to picks that are kept. With "holdOn" off the picks are cleared, so
    // "lock" alone has no effect.
    if (flag("lock") && flag("holdOn"))
        r.exec(QStringLiteral("UPDATE project_photos SET lock_status = 1 WHERE project_id = ? AND kind = 1"
                              " AND status = 1"),
               {pid});
    // Dropping the picks also clears their locks and the record of who chose them and when,
    // leaving the drafts as if nobody had picked yet.
    if (!flag("holdOn"))
        r.exec(QStringLiteral("UPDATE project_photos SET status = 0, lock_status = 0, select_user_id = NULL,"
                              " select_time = NULL WHERE project_id = ? AND kind = 1"),
               {pid});
    // Photos picked beyond the free count become free ones.
    auto row = r.exec(QStringLiteral("SELECT settings FROM projects WHERE id = ?"), {pid});
    if (row.next()) {
        Json settings = Json::parse(row.value(0).toString().toStdString(), nullptr, false);
        if (settings.is_object()) {
            const Json free = settings.value("basicServiceNum", Json(nullptr));
            // A free count that is missing or not an integer is compared as 0. With 10 free and 14
            // picked the stored count becomes 14; with 8 picked it stays at 10.
            const qint64 now = free.is_number_integer() ? free.get<qint64>() : 0;
            if (picks > now) {
                settings["basicServiceNum"] = picks;
                // Selecting by id alone is enough at this point, since the counts above have
                // confirmed that the project is the studio's.
                r.exec(QStringLiteral("UPDATE projects SET settings = ? WHERE id = ?"),
                       {QString::fromStdString(settings.dump()), pid});
            }
        }
    }
    return moved;
}

RouteReply projectStatusFinalSubmit(ProjectRecords &r, const RouteRequest &q)
{
    return moveStatus(r, RouteHelpers::integerOr(q, "pid", 0), {3, 4, 5}, 6, QStringLiteral("交付精修"));
}

RouteReply projectStatusFinalReset(ProjectRecords &r, const RouteRequest &q)
{
    // The project goes back to 5, one of the statuses projectStatusFinalSubmit accepts, so it can
    // be delivered again without further steps.
    return moveStatus(r, RouteHelpers::integerOr(q, "pid", 0), {6}, 5, QStringLiteral("撤回交片"));
}

RouteReply projectTrailerAdd(ProjectRecords &r, const RouteRequest &q)
{
    return setColumns(r, RouteHelpers::integerOr(q, "id", 0), QStringLiteral("has_trailer = 1"), {});
}

RouteReply projectTrailerStatusSet(ProjectRecords &r, const RouteRequest &q)
{
    // Any number other than 0 is stored as 1, and a missing parameter as 0, so this handler writes
    // no other values to the column.
    return setColumns(r, RouteHelpers::integerOr(q, "id", 0), QStringLiteral("trailer_save = ?"),
                      {RouteHelpers::integerOr(q, "saveStatus", 0) ? 1 : 0});
}

RouteReply projectCoverSet(ProjectRecords &r, const RouteRequest &q)
{
    // The cover is kept as an object key and not as a full address, so the stored value does not
    // depend on where the CDN is reached. Text that is no such URL is stored unchanged.
    return setColumns(r, RouteHelpers::integerOr(q, "pid", 0), QStringLiteral("cover = ?"),
                      {r.keyOfUrl(q.text(QStringLiteral("cover")))});
}

RouteReply projectRecommendTop(ProjectRecords &r, const RouteRequest &q)
{
    return setColumns(r, RouteHelpers::integerOr(q, "pid", 0), QStringLiteral("recommend_top = ?"),
                      {RouteHelpers::integerOr(q, "topStatus", 0) ? 1 : 0});
}

RouteReply projectReorder(ProjectRecords &r, const RouteRequest &q)
{
    // The default 0 lies outside the accepted range of 1 to 3, so a request without an order type
    // is refused.
    const qint64 orderType = RouteHelpers::integerOr(q, "orderType", 0);
    if (orderType < 1 || orderType > 3)
        return RouteHelpers::refused(QStringLiteral("排序方式不正确"));
    // "force" draws a new random order.
    if (orderType == 3 && RouteHelpers::integerOr(q, "force", 0) == 1)
        DraftSeed::reshuffle(r, RouteHelpers::integerOr(q, "pid", 0));
    return setColumns(r, RouteHelpers::integerOr(q, "pid", 0), QStringLiteral("order_type = ?"), {orderType});
}

RouteReply projectUnlock(ProjectRecords &r, const RouteRequest &q)
{
    // The ignore mark is cleared together with the lock. If it stayed, a later lock of the same
    // project would not show up in projectLockedLast.
    return setColumns(r, RouteHelpers::integerOr(q, "id", 0), QStringLiteral("status_locked = 0, lock_ignored = 0"), {});
}

RouteReply projectLockedIgnore(ProjectRecords &r, const RouteRequest &q)
{
    // The lock itself stays in place. Only projectLockedLast stops reporting the project, until
    // projectUnlock resets both columns.
    return update(r, RouteHelpers::integerOr(q, "id", 0), QStringLiteral("lock_ignored = 1"), {})
               ? RouteReply::success()
               : RouteHelpers::notFound();
}

RouteReply projectRemove(ProjectRecords &r, const RouteRequest &q)
{
    // This only sets a flag. Photos, logs and customers keep their rows, which is what makes the
    // undo possible.
    return setAndAnswer(r, RouteHelpers::integerOr(q, "id", 0), QStringLiteral("status_removed = 1"));
}

RouteReply projectRemoveUndo(ProjectRecords &r, const RouteRequest &q)
{
    return setAndAnswer(r, RouteHelpers::integerOr(q, "id", 0), QStringLiteral("status_removed = 0"));
}

RouteReply projectRemoveForever(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    // This one count checks the id, the studio and the removed flag. The deletions below select by
    // project id alone and rely on it.
    if (r.count(QStringLiteral("SELECT COUNT(*) FROM projects WHERE id = ? AND gid = ? AND status_removed = 1"),
                {id, r.gid()})
        == 0)
        return RouteHelpers::refused(QStringLiteral("只能彻底删除回收站中的项目"));
    // A table name cannot be bound as a value, so it is put into the text, which is possible
    // because the names come from this fixed list.
    for (const char *table : {"project_photos", "project_draft_folders", "project_logs", "project_customers"})
        r.exec(QStringLiteral("DELETE FROM %1 WHERE project_id = ?").arg(QLatin1String(table)), {id});
    // The tag table calls its project column pid, so it cannot be part of the loop above.
    r.exec(QStringLiteral("DELETE FROM project_tag_maps WHERE pid = ?"), {id});
    r.exec(QStringLiteral("DELETE FROM projects WHERE id = ?"), {id});
    return RouteReply::success(true);
}

RouteReply projectRemoveAllForever(ProjectRecords &r, const RouteRequest &)
{
    // Each statement evaluates this subquery anew. The projects themselves must therefore be
    // deleted last: once they are gone the subquery is empty, and the rows that belong to them
    // would stay behind.
    const QString removed = QStringLiteral("(SELECT id FROM projects WHERE gid = ? AND status_removed = 1)");
    for (const char *table : {"project_photos", "project_draft_folders", "project_logs", "project_customers"})
        r.exec(QStringLiteral("DELETE FROM %1 WHERE project_id IN ").arg(QLatin1String(table)) + removed, {r.gid()});
    r.exec(QStringLiteral("DELETE FROM project_tag_maps WHERE pid IN ") + removed, {r.gid()});
    r.exec(QStringLiteral("DELETE FROM projects WHERE gid = ? AND status_removed = 1"), {r.gid()});
    return RouteReply::success(true);
}

// One binding between a project and a plan, kept on both sides.
RouteReply projectPlanBind(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    const qint64 planId = RouteHelpers::integerOr(q, "planId", 0);
    // The ownership check comes before any write, because the plans are changed before setColumns
    // makes its own check.
    if (!owns(r, id))
        return RouteHelpers::notFound();
    auto plan = r.exec(QStringLiteral("SELECT status, project_id FROM plans WHERE id = ? AND gid = ?"), {planId, r.gid()});
    if (!plan.next())
        return RouteHelpers::notFound();
    // A plan already bound to this same project passes, so repeating the request is no error. Only
    // a plan held by a different project is refused.
    if (!plan.value(1).isNull() && plan.value(1).toLongLong() != id)
        return RouteHelpers::refused(QStringLiteral("该计划已有关联的项目"));
    if (plan.value(0).toLongLong() == 2)
        return RouteHelpers::refused(QStringLiteral("该计划已结束"));
    // The project's earlier plan is released first. If project 5 moves from plan 1 to plan 2, plan
    // 1 gets NULL, plan 2 gets 5 and the project's plan_id becomes 2. Without this step plan 1
    // would still point to project 5.
    r.exec(QStringLiteral("UPDATE plans SET project_id = NULL WHERE project_id = ?"), {id});
    r.exec(QStringLiteral("UPDATE plans SET project_id = ? WHERE id = ?"), {id, planId});
    r.addLog(id, QStringLiteral("绑定档期"), QStringLiteral("项目已绑定档期计划"));
    return setColumns(r, id, QStringLiteral("plan_id = ?"), {planId});
}

RouteReply projectPlanBindUndo(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    const qint64 planId = RouteHelpers::integerOr(q, "planId", 0);
    // The plan must be the studio's and point to this very project. A plan that is unknown or
    // bound elsewhere gets the same refusal, and nothing is changed.
    if (r.count(QStringLiteral("SELECT COUNT(*) FROM plans WHERE id = ? AND project_id = ? AND gid = ?"),
                {planId, id, r.gid()})
        == 0)
        return RouteHelpers::refused(QStringLiteral("项目未绑定该计划"));
    r.exec(QStringLiteral("UPDATE plans SET project_id = NULL WHERE id = ?"), {planId});
    r.addLog(id, QStringLiteral("解绑档期"), QStringLiteral("项目已解除档期计划"));
    // The plan's side was cleared above. This clears the project's side, so that neither row
    // refers to the other any more.
    return setColumns(r, id, QStringLiteral("plan_id = NULL"), {});
}

RouteReply projectChiefSet(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    const qint64 uid = RouteHelpers::integerOr(q, "uid", 0);
    // The lookup confirms that the customer belongs to this project within the studio. The UPDATE
    // below has no studio condition and depends on it.
    if (!r.customer(pid, uid))
        return RouteHelpers::notFound();
    // The comparison gives 1 for the chosen customer and 0 for the others, so one statement both
    // names the new chief and dismisses the old one. With users 7, 8 and 9 and uid 8 the column
    // becomes 0, 1, 0.
    r.exec(QStringLiteral("UPDATE project_customers SET is_chief = (user_id = ?) WHERE project_id = ?"), {uid, pid});
    return RouteReply::success(true);
}

RouteReply projectUserRemove(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    const qint64 uid = RouteHelpers::integerOr(q, "uid", 0);
    // As with the chief, this lookup stands in for the studio condition that the DELETE does not
    // have.
    if (!r.customer(pid, uid))
        return RouteHelpers::notFound();
    r.exec(QStringLiteral("DELETE FROM project_customers WHERE project_id = ? AND user_id = ?"), {pid, uid});
    return RouteReply::success(true);
}

// The picking codes: "mp" the web page of the project, "mini" a QR code
// of it. The free count is stored when given; the first request sends
// a waiting project to the customer (status 1 to 2, with a log entry).
RouteReply projectQrCodeV2(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    // This copy is taken before any write. Its status is still valid further down, because storing
    // the free count changes only the settings and the update time.
    const std::optional<Json> project = r.project(id);
    if (!project)
        return RouteHelpers::notFound();
    if (q.value(QStringLiteral("basicServiceNum"))) {
        // The fallback -1 sends a value that cannot be read as a number into the refusal below. 0
        // is accepted and means that no photo is free.
        const qint64 count = RouteHelpers::integerOr(q, "basicServiceNum", -1);
        if (count < 0)
            return RouteHelpers::refused(QStringLiteral("参数错误"));
        // The settings are read as stored text and changed in one key, so the rest of them goes
        // back as it was. Text that is missing or unreadable is replaced by the defaults.
        QSqlQuery stored = r.exec(QStringLiteral("SELECT settings FROM projects WHERE id = ?"), {id});
        Json settings = stored.next() ? Json::parse(stored.value(0).toString().toStdString(), nullptr, false) : Json();
        if (!settings.is_object())
            settings = ProjectRecords::defaultSettings();
        settings["basicServiceNum"] = count;
        update(r, id, QStringLiteral("settings = ?"), {QString::fromStdString(settings.dump())});
    }
    // Only a project at status 1 is moved and logged. Asking for the code again later finds
    // another status and leaves both the project and its log alone.
    if ((*project)["status"] == 1) {
        update(r, id, QStringLiteral("status = 2"), {});
        r.addLog(id, QStringLiteral("发送选片"), QStringLiteral("项目已发送给客户选片"));
    }
    // The width is held between 100 and 1280: 50 becomes 100, 5000 becomes 1280, and a request
    // without a width gets 430.
    const qint64 width = std::clamp<qint64>(RouteHelpers::integerOr(q, "width", 430), 100, 1280);
    const QString link = webPickLink(q, id);
    return RouteReply::success(Json{{"mini", RouteHelpers::qrCode(link, int(width)).toStdString()}, {"mp", link.toStdString()}});
}

RouteReply projectFilterDo(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    // The two-argument MAX raises a lower status to 4 and leaves a higher one: 3 becomes 4, while
    // 5 stays 5. Extracting the photos again therefore never sets a project back.
    if (!update(r, id, QStringLiteral("filtered = 1, status = MAX(status, 4)"), {}))
        return RouteHelpers::notFound();
    r.addLog(id, QStringLiteral("分片"), QStringLiteral("已按客户选片提取原片"));
    return RouteReply::success();
}

} // namespace

void ProjectRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    // Each row gives the verb, the path, the permission and the handler. A new handler can be
    // reached only once it has a row here.
    ProjectRouteKit::install(routes, context, {
        {Get, "/project/info", StaffKey::viewProject, projectInfo},
        {Get, "/project/list/search", StaffKey::viewProjects, projectListSearch},
        {Get, "/project/names", StaffKey::viewProjects, projectNames},
        {Get, "/project/list/ignore", StaffKey::viewProjects, projectListIgnore},
        {Get, "/project/list/recent", StaffKey::viewProjects, projectListRecent},
        {Get, "/project/list/removed", StaffKey::viewProjects, projectListRemoved},
        {Get, "/project/locked/last", StaffKey::viewProject, projectLockedLast},
        {Get, "/project/count", StaffKey::signedIn, projectCount},
        {Get, "/project/count/status", StaffKey::viewProjects, projectCountStatus},
        {Get, "/project/users", StaffKey::viewProject, projectUsers},
        {Get, "/project/logs", StaffKey::viewProject, projectLogs},
        {PostWrite, "/project/create", StaffKey::manageProject, projectCreate},
        {PostWrite, "/project/copy", StaffKey::manageProject, projectCopy},
        {PostWrite, "/project/rename", StaffKey::manageProject, projectRename},
        {PostWrite, "/project/setting/save", StaffKey::manageProject, projectSettingSave},
        {PostWrite, "/project/status/submit", StaffKey::submitStatus, projectStatusSubmit},
        {PostWrite, "/project/status/reset", StaffKey::submitStatus, projectStatusReset},
        {PostWrite, "/project/status/final/submit", StaffKey::manageFinal, projectStatusFinalSubmit},
        {PostWrite, "/project/status/final/reset", StaffKey::manageFinal, projectStatusFinalReset},
        {PostWrite, "/project/trailer/add", StaffKey::manageProject, projectTrailerAdd},
        {PostWrite, "/project/trailer/status/set", StaffKey::manageProject, projectTrailerStatusSet},
        {PostWrite, "/project/cover/set", StaffKey::manageProject, projectCoverSet},
        {PostWrite, "/project/recommend/top", StaffKey::manageProject, projectRecommendTop},
        {PostWrite, "/project/reorder", StaffKey::manageProject, projectReorder},
        {PostWrite, "/project/unlock", StaffKey::manageProject, projectUnlock},
        {PostWrite, "/project/locked/ignore", StaffKey::viewProject, projectLockedIgnore},
        {PostWrite, "/project/remove", StaffKey::manageProject, projectRemove},
        {PostWrite, "/project/remove/undo", StaffKey::manageProject, projectRemoveUndo},
        {PostWrite, "/project/remove/forever", StaffKey::manageProject, projectRemoveForever},
        {PostWrite, "/project/remove/all/forever", StaffKey::manageProject, projectRemoveAllForever},
        {PostWrite, "/project/plan/bind", StaffKey::manageProject, projectPlanBind},
        {PostWrite, "/project/plan/bind/undo", StaffKey::manageProject, projectPlanBindUndo},
        {PostWrite, "/project/chief/set", StaffKey::manageProject, projectChiefSet},
        {PostWrite, "/project/user/remove", StaffKey::manageProject, projectUserRemove},
        {PostWrite, "/project/qr/code/v2", StaffKey::viewProject, projectQrCodeV2},
        {PostWrite, "/project/filter/do", StaffKey::filterPhoto, projectFilterDo},
    });
}

} // namespace vantrel::standin
