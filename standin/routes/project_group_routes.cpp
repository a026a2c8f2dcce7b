/*
 * Answers requests about group projects, the projects inside them, and the tags that either can be
 * filed under. install passes a table of routes to ProjectRouteKit, and each handler works on the
 * ProjectRecords and the request it is given. Several UPDATE and DELETE statements match by id
 * alone, so the record lookup ahead of them has to stay there. Rename, settings save and removal
 * share groupAfter, which stamps the update time, while tag filing shares fileUnder. A group's
 * settings are copied into its members when they are created and again on each settings save.
 */
#include "routes/project_group_routes.h"

#include "routes/project_route_kit.h"
#include "routes/route_helpers.h"

#include <algorithm>

namespace vantrel::standin {

namespace {

using Json = ProjectRecords::Json;

// The tests run from left to right: the key is looked up only in an object, and read only when
// present, because reading a missing key of a const Json is undefined. A number sent as text ("5")
// or with a fraction (5.0) is not an integer here and gives the fallback.
qint64 jsonInteger(const Json &body, const char *key, qint64 fallback = 0)
{
    return body.is_object() && body.contains(key) && body[key].is_number_integer() ? body[key].get<qint64>() : fallback;
}

// The literal text "null" counts as no keyword, just like empty text, so neither adds a title
// filter.
bool hasKeyword(const QString &keyword)
{
    return !keyword.isEmpty() && keyword != QLatin1String("null");
}

// Runs one UPDATE on a group and answers with the changed record. The assignments become part of
// the SQL text, so they must be fixed strings from this code, with request data passed in values
// in the order of the question marks. For a rename, "title = ?" with {title} ends up bound as
// title, now, id.
RouteReply groupAfter(ProjectRecords &r, qint64 id, const QString &assignments, QVariantList values)
{
    // The UPDATE below has no gid condition, so this lookup decides whether the id may be changed.
    if (!r.group(id))
        return RouteHelpers::notFound();
    // These two belong to the placeholders appended after the caller's own, so they must come last
    // and in this order.
    values << r.now() << id;
    r.exec(QStringLiteral("UPDATE project_groups SET ") + assignments
               + QStringLiteral(", last_update_time = ? WHERE id = ?"),
           values);
    // Read again after the UPDATE, so that the answer carries what is now stored.
    return RouteHelpers::recordOr(r.group(id));
}

// Files a group (pgid) or a project (pid) under a tag; false when the
// target or the tag is not the studio's.
bool fileUnder(ProjectRecords &r, qint64 tagId, qint64 pgid, qint64 pid)
{
    // Exactly one target must be given. With pgid 7 and pid 0 the comparison is true == false, so
    // filing goes on; with 7 and 9, or 0 and 0, both sides are equal and it is refused.
    if (!r.tag(tagId) || (pgid > 0) == (pid > 0))
        return false;
    // The target that was not given is skipped here, since looking up 0 would make the filing
    // fail.
    if ((pgid > 0 && !r.group(pgid)) || (pid > 0 && !r.project(pid)))
        return false;
    // OR IGNORE skips a row that would break a uniqueness rule of the table instead of failing.
    // The target not given is stored as sent, normally 0, and projectGroupTagRemoveMap relies on
    // that to find the row again.
    r.exec(QStringLiteral("INSERT OR IGNORE INTO project_tag_maps (tag_id, pgid, pid) VALUES (?, ?, ?)"),
           {tagId, pgid, pid});
    // Stamped on each successful filing, even if the row above was ignored; projectGroupTagListUse
    // sorts by it.
    r.exec(QStringLiteral("UPDATE project_tags SET use_time = ? WHERE id = ?"), {r.now(), tagId});
    return true;
}

// Builds the condition text and the bound values side by side. Placeholders are positional, so
// each added clause must append its value at the same moment, in the same order.
RouteReply projectGroupListSearch(ProjectRecords &r, const RouteRequest &q)
{
    QString where = QStringLiteral("gid = ? AND status_removed = 0");
    QVariantList values{r.gid()};
    if (const QString keyword = q.text(QStringLiteral("keyword")); hasKeyword(keyword)) {
        where += QStringLiteral(" AND title LIKE ? ESCAPE '\\'");
        values << RouteHelpers::likeContains(keyword);
    }
    // An absent, zero or negative status means no status filter.
    if (const qint64 status = RouteHelpers::integerOr(q, "status", 0); status > 0) {
        where += QStringLiteral(" AND status = ?");
        values << status;
    }
    // Narrows the list to groups created by the current staff member. Without a staff id the
    // clause has to be IS NULL, because "staff_id = NULL" is never true in SQL; projectGroupCreate
    // stores NULL in that same case.
    if (RouteHelpers::integerOr(q, "authorStatus", 0) == 1) {
        const auto staff = r.staffId();
        where += staff ? QStringLiteral(" AND staff_id = ?") : QStringLiteral(" AND staff_id IS NULL");
        if (staff)
            values << *staff;
    }
    // The tag's map rows can name groups or projects, and the subquery reads just the group
    // column. The gid condition at the start still limits the result to the studio's own groups.
    if (const qint64 tag = RouteHelpers::integerOr(q, "tagId", 0); tag > 0) {
        where += QStringLiteral(" AND id IN (SELECT pgid FROM project_tag_maps WHERE tag_id = ?)");
        values << tag;
    }
    // The id breaks ties between groups created at the same moment. Without it their order could
    // differ between two requests, and a group could show up on two pages or on none.
    const QString sql = QStringLiteral("SELECT id FROM project_groups WHERE ") + where
                        + QStringLiteral(" ORDER BY create_time DESC, id DESC") + ProjectRouteKit::page(q, values);
    // The query yields ids, and the callback loads each record through r.group, so entries look
    // the same as the answer of projectGroupInfo.
    return RouteReply::success(r.list(sql, values, [&r](const QVariant &id) { return r.group(id.toLongLong()); }));
}

RouteReply projectGroupInfo(ProjectRecords &r, const RouteRequest &q)
{
    return RouteHelpers::recordOr(r.group(RouteHelpers::integerOr(q, "id", 0)));
}

// Lists the members of one group without paging. The group itself is not looked up, so an unknown
// groupId gives an empty list rather than not found.
RouteReply projectGroupProjectList(ProjectRecords &r, const RouteRequest &q)
{
    QString where = QStringLiteral("gid = ? AND group_id = ? AND status_removed = 0");
    QVariantList values{r.gid(), RouteHelpers::integerOr(q, "groupId", 0)};
    if (const QString keyword = q.text(QStringLiteral("keyword")); hasKeyword(keyword)) {
        where += QStringLiteral(" AND title LIKE ? ESCAPE '\\'");
        values << RouteHelpers::likeContains(keyword);
    }
    // Same rule as in projectGroupListSearch: a missing or non-positive status adds no clause.
    if (const auto status = RouteHelpers::integer(q, "status"); status && *status > 0) {
        where += QStringLiteral(" AND status = ?");
        values << *status;
    }
    // sort_num holds the members' place within the group, given out by projectGroupCreateBatch;
    // the id settles equal numbers.
    return RouteReply::success(r.list(QStringLiteral("SELECT id FROM projects WHERE ") + where
                                          + QStringLiteral(" ORDER BY sort_num, id"),
                                      values, [&r](const QVariant &id) { return r.project(id.toLongLong()); }));
}

// Searches member projects across the studio's groups by title. Projects outside a group have a
// NULL group_id and are left out, and sorting by group_id first keeps the members of one group
// next to each other.
RouteReply projectGroupSubProjectList(ProjectRecords &r, const RouteRequest &q)
{
    QVariantList values{r.gid(), RouteHelpers::likeContains(q.text(QStringLiteral("keyword")))};
    const QString sql = QStringLiteral("SELECT id FROM projects WHERE gid = ? AND group_id IS NOT NULL"
                                       " AND status_removed = 0 AND title LIKE ? ESCAPE '\\' ORDER BY group_id, sort_num, id")
                        + ProjectRouteKit::page(q, values);
    return RouteReply::success(r.list(sql, values, [&r](const QVariant &id) { return r.project(id.toLongLong()); }));
}

// Collects three flat lists rather than a nested tree: projects, their orders and their picked
// photos. Orders and photos carry a projectId, which is how the receiver joins them back to a
// project.
RouteReply projectGroupExportData(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    // The project query below filters by group_id alone, so this check also keeps the export
    // within the studio's groups.
    if (!r.group(id))
        return RouteHelpers::notFound();
    Json projects = Json::array();
    Json orders = Json::array();
    Json picks = Json::array();
    auto rows = r.exec(QStringLiteral("SELECT id FROM projects WHERE group_id = ? AND status_removed = 0"
                                      " ORDER BY sort_num, id"),
                       {id});
    while (rows.next()) {
        // The full record is loaded because the photo counts and the staff entry come from it, not
        // from the id query. A project that can't be loaded is skipped together with its orders
        // and photos.
        const auto p = r.project(rows.value(0).toLongLong());
        if (!p)
            continue;
        projects.push_back({{"id", (*p)["id"]}, {"title", (*p)["title"]}, {"draftPhotoCount", (*p)["draftPhotoCount"]},
                            {"finalPhotoCount", (*p)["finalPhotoCount"]}, {"status", (*p)["status"]},
                            {"staff", (*p)["staff"]}});
        // Order ids are read as text, unlike the integer ids of projects and photos.
        auto orderRows = r.exec(QStringLiteral("SELECT id FROM project_orders WHERE project_id = ?"), {(*p)["id"].get<qint64>()});
        while (orderRows.next())
            if (const auto o = r.order(orderRows.value(0).toString()))
                orders.push_back({{"id", (*o)["id"]}, {"projectId", (*o)["projectId"]}, {"amount", (*o)["amount"]},
                                  {"refundAmount", (*o)["refundAmount"]}, {"status", (*o)["status"]},
                                  {"addServicePrice", (*o)["addServicePrice"]}});
        // Rows must have both kind 1 and status 1 to be exported.
        auto pickRows = r.exec(QStringLiteral("SELECT id, tags FROM project_photos WHERE project_id = ? AND kind = 1"
                                              " AND status = 1 ORDER BY id"),
                               {(*p)["id"].get<qint64>()});
        // A NULL tags column stays null in the answer, so the receiver can tell it from tags
        // stored as empty text.
        while (pickRows.next())
            picks.push_back({{"id", pickRows.value(0).toLongLong()}, {"projectId", (*p)["id"]},
                             {"tags", pickRows.value(1).isNull() ? Json(nullptr)
                                                                 : Json(pickRows.value(1).toString().toStdString())}});
    }
    return RouteReply::success(
        Json{{"projectList", projects}, {"orderList", orders}, {"selectedSimpleHasTagList", picks}});
}

// Creates a group from a JSON body, files it under the tags sent along and answers with the stored
// record.
RouteReply projectGroupCreate(ProjectRecords &r, const RouteRequest &q)
{
    const Json &body = q.json;
    // value() gives null for a missing title, so one is_string test covers a missing, null or
    // non-text title. The object test must come first because value() throws on anything else, and
    // the type test must precede get, which throws on a wrong type.
    if (!body.is_object() || !body.value("title", Json()).is_string() || body["title"].get<std::string>().empty())
        return RouteHelpers::refused(QStringLiteral("请输入项目名称"));
    // Defaults form the base and a preset is laid over them. Only keys the defaults already have
    // are copied, which keeps other fields of the preset record out of the group's settings. If
    // settingId is missing, 0 is looked up, and without a preset the defaults stand.
    Json settings = ProjectRecords::defaultSettings();
    if (const auto preset = r.preset(jsonInteger(body, "settingId")))
        for (const auto &[key, value] : preset->items())
            if (settings.contains(key))
                settings[key] = value;
    const auto staff = r.staffId();
    const qint64 plan = jsonInteger(body, "planId");
    // A default-constructed QVariant is bound as NULL, so a group without staff or plan stores
    // NULL and not 0.
    const auto id = r.insert(QStringLiteral("INSERT INTO project_groups (gid, title, settings, staff_id, plan_id,"
                                            " create_time, last_update_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {r.gid(), QString::fromStdString(body["title"].get<std::string>()),
                              QString::fromStdString(settings.dump()), staff ? QVariant(*staff) : QVariant(),
                              plan > 0 ? QVariant(plan) : QVariant(), r.now(), r.now()});
    if (!id)
        return RouteHelpers::refused(QStringLiteral("创建失败"));
    // Filing needs the new group's id, so it follows the insert. The result of fileUnder is not
    // used: an unknown tag is passed over and the group is still created.
    if (body.value("tagIds", Json()).is_array())
        for (const Json &tag : body["tagIds"])
            if (tag.is_number_integer())
                fileUnder(r, tag.get<qint64>(), *id, 0);
    return RouteHelpers::recordOr(r.group(*id));
}

// Adds several members to a group from one comma-separated text. Titles are checked as a whole
// before the first insert, so a name clash refuses the request without creating anything.
RouteReply projectGroupCreateBatch(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    const auto group = r.group(id);
    if (!group)
        return RouteHelpers::notFound();
    QStringList titles;
    // "a, ,b," splits into "a", " " and "b": SkipEmptyParts drops the empty end, and the trim test
    // drops the blank one, leaving "a" and "b".
    for (const QString &title : q.text(QStringLiteral("titles")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!title.trimmed().isEmpty())
            titles.append(title.trimmed());
    if (titles.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入项目名称"));
    // Members are found by name (private picking): one name, one member.
    QStringList clashes;
    // Starting from the names already in the group and adding each new one catches both kinds of
    // duplicates. With member "a" and titles a, b, b, the first title clashes with the member and
    // the third with the second, so clashes holds a and b, each named once.
    QStringList seen = ProjectRouteKit::memberTitles(r, id);
    for (const QString &title : std::as_const(titles)) {
        if (seen.contains(title) && !clashes.contains(title))
            clashes.append(title);
        seen.append(title);
    }
    if (!clashes.isEmpty())
        return RouteHelpers::refused(ProjectRouteKit::memberClashText(clashes));
    // The group record holds its settings next to other fields. Testing against the keys of the
    // defaults picks out the settings, which each new member then gets as its own copy.
    Json settings = ProjectRecords::defaultSettings();
    for (const auto &[key, value] : group->items())
        if (settings.contains(key))
            settings[key] = value;
    Json created = Json::array();
    // COALESCE turns the NULL of a group without projects into 0. Since the insert uses ++sort,
    // the first member of an empty group gets 1, and two titles added after a highest number of 3
    // get 4 and 5. Removed members count too, so their numbers are not given out again.
    qint64 sort = r.count(QStringLiteral("SELECT COALESCE(MAX(sort_num), 0) FROM projects WHERE group_id = ?"), {id});
    const auto staff = r.staffId();
    for (const QString &title : titles) {
        const auto pid = r.insert(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, status, settings,"
                                                 " staff_id, sort_num, create_time, last_update_time)"
                                                 " VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                  // A new member starts as new, whatever its group's state.
                                  {r.gid(), id, title, qint64(1),
                                   QString::fromStdString(settings.dump()), staff ? QVariant(*staff) : QVariant(),
                                   ++sort, r.now(), r.now()});
        // A failed insert is left out of the answer while the others go on; its sort number stays
        // unused.
        if (!pid)
            continue;
        created.push_back({{"id", *pid}, {"title", title.toStdString()}, {"cover", ""},
                           {"status", 1}, {"statusRemoved", 0}, {"groupId", id}});
    }
    // The backend answers the new members sorted by title, not in the
    // order the titles were sent.
    std::stable_sort(created.begin(), created.end(), [](const Json &a, const Json &b) {
        // Compared as QString, character by character and without regard to numbers or locale, so
        // "10" comes before "2". This changes only the answer: the stored sort_num still follows
        // the order sent.
        return QString::fromStdString(a["title"].get<std::string>()) < QString::fromStdString(b["title"].get<std::string>());
    });
    return RouteReply::success(created);
}

// Checks the title only; whether the group exists is left to groupAfter. An empty title is
// therefore refused even when the id is unknown.
RouteReply projectGroupRename(ProjectRecords &r, const RouteRequest &q)
{
    const QString title = q.text(QStringLiteral("title"));
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入项目名称"));
    return groupAfter(r, RouteHelpers::integerOr(q, "id", 0), QStringLiteral("title = ?"), {title});
}

// Applies the body to the group's stored settings, then writes the result to the group and its
// members alike.
RouteReply projectGroupSettingSave(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = jsonInteger(q.json, "id");
    // The raw settings column is read here, with gid in the condition serving as the ownership
    // check for the UPDATE on the members.
    auto row = r.exec(QStringLiteral("SELECT settings FROM project_groups WHERE id = ? AND gid = ?"), {id, r.gid()});
    if (!row.next())
        return RouteHelpers::notFound();
    // With exceptions switched off, text that is not JSON parses to a discarded value. That is not
    // an object either, so damaged settings fall back to the defaults instead of ending the
    // request with an exception.
    Json settings = Json::parse(row.value(0).toString().toStdString(), nullptr, false);
    if (!settings.is_object())
        settings = ProjectRecords::defaultSettings();
    ProjectRecords::applySettingSave(settings, q.json);
    // One text serves both updates, so settings a member had of its own are replaced as a whole,
    // in removed members as well.
    const QString text = QString::fromStdString(settings.dump());
    // The members pick by the group's settings.
    r.exec(QStringLiteral("UPDATE projects SET settings = ? WHERE group_id = ?"), {text, id});
    return groupAfter(r, id, QStringLiteral("settings = ?"), {text});
}

// Removal sets a flag on the group and its members; no rows are deleted. The list queries leave
// flagged rows out through status_removed = 0.
RouteReply projectGroupRemove(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    const RouteReply answer = groupAfter(r, id, QStringLiteral("status_removed = 1"), {});
    // Runs whatever groupAfter answered, which is why it carries its own gid condition.
    r.exec(QStringLiteral("UPDATE projects SET status_removed = 1 WHERE group_id = ? AND gid = ?"), {id, r.gid()});
    return answer;
}

// The group's codes: real QR codes of the group's picking and naming
// pages, at the asked width.
RouteReply groupCode(ProjectRecords &r, const RouteRequest &q, const QString &page)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    if (!r.group(id))
        return RouteHelpers::notFound();
    // Clamped while still 64 bits wide, so a huge number can't wrap when narrowed to int. A width
    // of 50 becomes 100, 5000 becomes 1280, and a missing one is 430.
    const int width = int(std::clamp<qint64>(RouteHelpers::integerOr(q, "width", 430), 100, 1280));
    // The picking code leads to the group's web page on this stand-in.
    QString host = QString::fromLatin1(q.raw.header("host"));
    // A request without a Host header still gets a well-formed link, pointing to the local
    // machine.
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    // The page name decides the form: "group/pick" gives a web link built on the host the client
    // itself used, and any other page gives a vantrel link with the page name in it. Both end in
    // the group's id.
    const QString text = page == QLatin1String("group/pick")
                             ? QStringLiteral("http://%1/mp/group?id=%2").arg(host).arg(id)
                             : QStringLiteral("vantrel://%1?id=%2").arg(page).arg(id);
    return RouteReply::success(Json{{"mini", RouteHelpers::qrCode(text, width).toStdString()}});
}

// The page name must match the one groupCode tests for, or the code would no longer hold the web
// link.
RouteReply projectGroupQrCode(ProjectRecords &r, const RouteRequest &q)
{
    return groupCode(r, q, QStringLiteral("group/pick"));
}

// Any page name other than the picking one takes the vantrel form in groupCode.
RouteReply projectGroupQrCodeAssistName(ProjectRecords &r, const RouteRequest &q)
{
    return groupCode(r, q, QStringLiteral("group/name"));
}

// Project tags.
RouteReply tags(ProjectRecords &r, const QString &order)
{
    // The order text is joined into the SQL unbound, because a column list can't be a placeholder.
    // Callers must pass fixed strings, never request data.
    return RouteReply::success(r.list(QStringLiteral("SELECT id FROM project_tags WHERE gid = ? ORDER BY ") + order,
                                      {r.gid()}, [&r](const QVariant &id) { return r.tag(id.toLongLong()); }));
}

// The studio's own arrangement, as set by projectGroupTagReorder.
RouteReply projectGroupTagList(ProjectRecords &r, const RouteRequest &)
{
    return tags(r, QStringLiteral("order_num, id"));
}

// Tags filed most recently come first; equal times fall back to the arrangement of
// projectGroupTagList.
RouteReply projectGroupTagListUse(ProjectRecords &r, const RouteRequest &)
{
    return tags(r, QStringLiteral("use_time DESC, order_num, id"));
}

// Takes the flag as the exact text "true" or "false". Anything else, a missing flag included, is
// refused, so an incomplete request can't switch the option off by accident.
RouteReply projectGroupChangeNameCheckEnter(ProjectRecords &r, const RouteRequest &q)
{
    const QString flag = q.text(QStringLiteral("flag"));
    if (flag != QLatin1String("true") && flag != QLatin1String("false"))
        return RouteHelpers::refused(QStringLiteral("参数错误"));
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    if (!r.group(id))
        return RouteHelpers::notFound();
    // Written directly and not through groupAfter, so the group's last_update_time stays as it
    // was.
    r.exec(QStringLiteral("UPDATE project_groups SET name_check_enter = ? WHERE id = ?"),
           {flag == QLatin1String("true") ? 1 : 0, id});
    return RouteReply::success(true);
}

// Marks the group as filtered and moves on those members that have come far enough.
RouteReply projectGroupFilterDo(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    if (!r.group(id))
        return RouteHelpers::notFound();
    r.exec(QStringLiteral("UPDATE project_groups SET filtered = 1 WHERE id = ?"), {id});
    // With two arguments MAX picks the larger value within a row: status 3 rises to 4, while 4 and
    // 5 stay. Members below 3 keep both their status and their filtered flag.
    r.exec(QStringLiteral("UPDATE projects SET filtered = 1, status = MAX(status, 4) WHERE group_id = ? AND status >= 3"),
           {id});
    return RouteReply::success();
}

RouteReply projectGroupTagCreate(ProjectRecords &r, const RouteRequest &q)
{
    // Trimmed before the duplicate test, so "a " and "a" count as the same title.
    const QString title = q.text(QStringLiteral("title")).trimmed();
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入栏目名称"));
    if (r.count(QStringLiteral("SELECT COUNT(*) FROM project_tags WHERE gid = ? AND title = ?"), {r.gid(), title}) > 0)
        return RouteHelpers::refused(QStringLiteral("栏目名称已存在"));
    // Puts the new tag at the end: 1 for the studio's first tag, 5 when the highest number is 4.
    const qint64 order = r.count(QStringLiteral("SELECT COALESCE(MAX(order_num), 0) + 1 FROM project_tags WHERE gid = ?"),
                                 {r.gid()});
    const auto id = r.insert(QStringLiteral("INSERT INTO project_tags (gid, title, order_num) VALUES (?, ?, ?)"),
                             {r.gid(), title, order});
    if (!id)
        return RouteHelpers::refused(QStringLiteral("创建失败"));
    const qint64 pgid = RouteHelpers::integerOr(q, "pgid", 0);
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    // The result is not used, so a wrong target, or both targets at once, leaves the tag created
    // but not filed.
    if (pgid > 0 || pid > 0)
        fileUnder(r, *id, pgid, pid);
    return RouteHelpers::recordOr(r.tag(*id));
}

RouteReply projectGroupTagUpdate(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    const QString title = q.text(QStringLiteral("title")).trimmed();
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入栏目名称"));
    // The gid condition makes this a no-op for an id outside the studio; the lookup that follows
    // then decides the answer.
    r.exec(QStringLiteral("UPDATE project_tags SET title = ? WHERE id = ? AND gid = ?"), {title, id, r.gid()});
    return RouteHelpers::recordOr(r.tag(id));
}

RouteReply projectGroupTagRemove(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    if (!r.tag(id))
        return RouteHelpers::notFound();
    // The filings go first, so that no map row is left pointing to a deleted tag.
    r.exec(QStringLiteral("DELETE FROM project_tag_maps WHERE tag_id = ?"), {id});
    r.exec(QStringLiteral("DELETE FROM project_tags WHERE id = ?"), {id});
    return RouteReply::success(true);
}

RouteReply projectGroupTagReorder(ProjectRecords &r, const RouteRequest &q)
{
    const auto moved = r.tag(RouteHelpers::integerOr(q, "oldId", 0));
    const auto target = r.tag(RouteHelpers::integerOr(q, "newId", 0));
    if (!moved || !target)
        return RouteHelpers::notFound();
    // The moved tag takes the target's place; those in between shift by one.
    const qint64 from = (*moved)["orderNum"].get<qint64>();
    // With A1 B2 C3 D4, moving A onto C lowers B and C to 1 and 2 and gives B C A D. Moving D onto
    // B raises B and C to 3 and 4 and gives A D B C. Equal numbers shift nothing.
    const qint64 to = (*target)["orderNum"].get<qint64>();
    if (from < to)
        r.exec(QStringLiteral("UPDATE project_tags SET order_num = order_num - 1"
                              " WHERE gid = ? AND order_num > ? AND order_num <= ?"),
               {r.gid(), from, to});
    else if (from > to)
        r.exec(QStringLiteral("UPDATE project_tags SET order_num = order_num + 1"
                              " WHERE gid = ? AND order_num >= ? AND order_num < ?"),
               {r.gid(), to, from});
    // Must follow the shift: set earlier, the moved tag would already hold the target's number,
    // fall inside the shifted range and be moved along with the others.
    r.exec(QStringLiteral("UPDATE project_tags SET order_num = ? WHERE id = ?"), {to, (*moved)["id"].get<qint64>()});
    return RouteReply::success(true);
}

// Files one group or project under several tags. Reading pgid and pid ahead of the body test is
// fine because jsonInteger copes with a body that is no object.
RouteReply projectGroupTagMapAddV2(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pgid = jsonInteger(q.json, "pgid");
    const qint64 pid = jsonInteger(q.json, "pid");
    if (!q.json.is_object() || !q.json.value("ids", Json()).is_array())
        return RouteHelpers::refused(QStringLiteral("参数错误"));
    // Stops at the first entry that is no integer or can't be filed; tags earlier in the list stay
    // filed. An empty list succeeds without the target being looked up.
    for (const Json &tag : q.json["ids"])
        if (!tag.is_number_integer() || !fileUnder(r, tag.get<qint64>(), pgid, pid))
            return RouteHelpers::notFound();
    return RouteReply::success();
}

RouteReply projectGroupTagRemoveMap(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    if (!r.tag(id))
        return RouteHelpers::notFound();
    // Both columns must match. The one left out of the request defaults to 0, the value stored for
    // it when filing. Deleting a filing that doesn't exist still answers success.
    r.exec(QStringLiteral("DELETE FROM project_tag_maps WHERE tag_id = ? AND pgid = ? AND pid = ?"),
           {id, RouteHelpers::integerOr(q, "pgid", 0), RouteHelpers::integerOr(q, "pid", 0)});
    return RouteReply::success();
}

} // namespace

void ProjectGroupRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    // Each row ties a verb and path to the staff key it needs and the handler that answers it. The
    // QR code routes are PostRead because they are posted but change no record; a handler that
    // begins to write needs its verb changed too.
    ProjectRouteKit::install(routes, context, {
        {Get, "/project/group/list/search", StaffKey::viewProjects, projectGroupListSearch},
        {Get, "/project/group/info", StaffKey::viewProject, projectGroupInfo},
        {Get, "/project/group/project/list", StaffKey::viewProject, projectGroupProjectList},
        {Get, "/project/group/sub/project/list", StaffKey::viewProjects, projectGroupSubProjectList},
        {Get, "/project/group/export/data", StaffKey::exportExcel, projectGroupExportData},
        {PostWrite, "/project/group/create", StaffKey::manageProject, projectGroupCreate},
        {PostWrite, "/project/group/create/batch", StaffKey::manageProject, projectGroupCreateBatch},
        {PostWrite, "/project/group/rename", StaffKey::manageProject, projectGroupRename},
        {PostWrite, "/project/group/setting/save", StaffKey::manageProject, projectGroupSettingSave},
        {PostWrite, "/project/group/remove", StaffKey::manageProject, projectGroupRemove},
        {PostRead, "/project/group/qr/code", StaffKey::viewProject, projectGroupQrCode},
        {PostRead, "/project/group/qr/code/assist/name", StaffKey::viewProject, projectGroupQrCodeAssistName},
        {PostWrite, "/project/group/change/name-check-enter", StaffKey::manageProject, projectGroupChangeNameCheckEnter},
        {PostWrite, "/project/group/filter/do", StaffKey::filterPhoto, projectGroupFilterDo},
        {Get, "/project/group/tag/list", StaffKey::viewProjects, projectGroupTagList},
        {Get, "/project/group/tag/list/use", StaffKey::viewProjects, projectGroupTagListUse},
        {PostWrite, "/project/group/tag/create", StaffKey::manageProject, projectGroupTagCreate},
        {PostWrite, "/project/group/tag/update", StaffKey::manageProject, projectGroupTagUpdate},
        {PostWrite, "/project/group/tag/remove", StaffKey::manageProject, projectGroupTagRemove},
        {PostWrite, "/project/group/tag/reorder", StaffKey::manageProject, projectGroupTagReorder},
        {PostWrite, "/project/group/tag/map/add/v2", StaffKey::manageProject, projectGroupTagMapAddV2},
        {DeleteWrite, "/project/group/tag/remove/map", StaffKey::manageProject, projectGroupTagRemoveMap},
    });
}

} // namespace vantrel::standin
