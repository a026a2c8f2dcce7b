/*
 * Answers the "/photo/" requests by turning their parameters into SQL on project_photos and
 * project_draft_folders, with ProjectRecords running the statements and building the JSON. The
 * install table at the end binds a verb, a path and a staff key to a handler. Trailers, drafts and
 * finals share one table and differ by its kind column, so photos, preCheck, registerPhoto and
 * removePhotos take the kind as a parameter and the handlers are thin wrappers around them. Writes
 * are tied to the session's studio by ownsProject, by a record lookup or by a gid condition, and
 * later statements lean on that. No state is kept here between requests; it all lives in the
 * database.
 */
#include "routes/project_photo_routes.h"

#include "account_store.h"
#include "routes/draft_seed.h"
#include "routes/project_route_kit.h"
#include "routes/route_helpers.h"

#include <algorithm>

namespace vantrel::standin {

namespace {

using Json = ProjectRecords::Json;

// Statements below that filter by project_id alone rely on this test having run first. A project
// of another studio and an id that doesn't exist both count 0, so the caller can't tell them apart
// and answers notFound for either. A missing "pid" arrives here as 0.
bool ownsProject(ProjectRecords &r, qint64 pid)
{
    return r.count(QStringLiteral("SELECT COUNT(*) FROM projects WHERE id = ? AND gid = ?"), {pid, r.gid()}) > 0;
}

// The ids of a "1,2,3" parameter as bound values; none when it cannot be read.
QVariantList idValues(const RouteRequest &q, const char *key)
{
    // A failed parse becomes an empty list, so one isEmpty() test in the caller covers both a bad
    // parameter and an empty one.
    return RouteHelpers::variants(RouteHelpers::ids(q, key).value_or(QList<qint64>()));
}

// Selects ids first, then lets r.photo build each record. The caller's values must match the
// placeholders in where, in order; gid and kind are put in front here. For the finals of project 7
// the caller passes "project_id = ?" with {7}, and the bound list becomes gid, kind, 7.
Json photos(ProjectRecords &r, int kind, const QString &where, QVariantList values, const RouteRequest &q,
            const QString &order = QStringLiteral("id"))
{
    // Two prepends reverse their order: kind goes in first and gid then lands in front of it, as
    // the SQL expects.
    values.prepend(kind);
    values.prepend(r.gid());
    // where and order become part of the SQL text, so a value from the request belongs in values
    // and not in these strings. page() is called after the prepends and sees the complete list.
    const QString sql = QStringLiteral("SELECT id FROM project_photos WHERE gid = ? AND kind = ? AND ") + where
                        + QStringLiteral(" ORDER BY ") + order + ProjectRouteKit::page(q, values);
    // r.photo filters by kind as well, so it has to be given the same kind as the query or the ids
    // found would yield no record.
    return r.list(sql, values, [&r, kind](const QVariant &id) { return r.photo(id.toLongLong(), kind); });
}

// Sets columns of the listed drafts of a project; true when any was changed.
bool markDrafts(ProjectRecords &r, qint64 pid, const QVariantList &list, const QString &assignments)
{
    // An empty list ends here without a query. The result is the same false as for ids that match
    // no draft, so callers answer both alike.
    if (list.isEmpty() || !ownsProject(r, pid))
        return false;
    // The pid is bound before the ids because its placeholder comes first: pid 7 with ids 1, 2, 3
    // gives four values for four placeholders.
    QVariantList values{pid};
    values << list;
    // assignments is pasted into the statement and must not contain a "?" of its own, since that
    // would shift the values bound after it. The kind condition leaves trailers and finals alone
    // even when their ids are listed.
    return r.exec(QStringLiteral("UPDATE project_photos SET ") + assignments
                      + QStringLiteral(" WHERE project_id = ? AND kind = 1 AND id IN (")
                      + RouteHelpers::placeholders(list.size()) + QStringLiteral(")"),
                  values)
               .numRowsAffected()
           > 0;
}

// One changed draft is enough for success: for ids "4,5,99" where 99 is not in the project, 4 and
// 5 are marked and the answer is still true. notFound means that no row was touched.
RouteReply marked(ProjectRecords &r, const RouteRequest &q, const QString &assignments)
{
    return markDrafts(r, RouteHelpers::integerOr(q, "pid", 0), idValues(q, "ids"), assignments)
               ? RouteReply::success(true)
               : RouteHelpers::notFound();
}

// The drafts of the listed star ratings: the "AND score IN (...)" clause.
QString byStars(const RouteRequest &q, QVariantList &values)
{
    // The ratings are appended behind the values already collected, so the returned clause has to
    // stand last in the statement, after the other placeholders.
    const QVariantList stars = idValues(q, "stars");
    values << stars;
    return QStringLiteral(" AND score IN (") + RouteHelpers::placeholders(stars.size()) + QStringLiteral(")");
}

// Removes the listed photos of one kind; the answer the three kinds share.
// Drafts the customer has picked stay: then the answer is "0103", a part
// was removed.
RouteReply removePhotos(ProjectRecords &r, const RouteRequest &q, int kind)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    const QVariantList ids = idValues(q, "ids");
    // The delete below names the project but not the studio, so this test has to come before it.
    if (!ownsProject(r, pid))
        return RouteHelpers::notFound();
    if (ids.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请选择照片"));
    // One value list serves both the count and the delete, as both statements begin with the same
    // condition and what is added to it has no placeholders.
    QVariantList values{pid, kind};
    values << ids;
    const QString listed = QStringLiteral(" WHERE project_id = ? AND kind = ? AND id IN (")
                           + RouteHelpers::placeholders(ids.size()) + QStringLiteral(")");
    // A picked draft stays; so does a trailer whose copy in the drafts was picked.
    const QString held = kind == ProjectRecords::Draft ? QStringLiteral(" AND status > 0")
                         : kind == ProjectRecords::Trailer
                             ? QStringLiteral(" AND name IN (SELECT d.name FROM project_photos d WHERE"
                                              " d.project_id = project_photos.project_id AND d.kind = 1"
                                              " AND d.status > 0)")
                             : QString();
    // The count uses the very condition that the delete negates, so a listed photo is either
    // counted as kept or removed. Listed ids that are not in the project appear in neither and go
    // unreported. Finals have no such condition, so kept stays 0 for them.
    const qint64 kept = held.isEmpty() ? 0
                                       : r.count(QStringLiteral("SELECT COUNT(*) FROM project_photos") + listed + held,
                                                 values);
    // held begins with " AND", so the 1 gives it a left operand: for drafts the text becomes "NOT
    // (1 AND status > 0)".
    r.exec(QStringLiteral("DELETE FROM project_photos") + listed
               + (held.isEmpty() ? QString() : QStringLiteral(" AND NOT (1") + held + QStringLiteral(")")),
           values);
    // The failure code doesn't undo anything. With ids 1, 2, 3 and draft 2 picked, 1 and 3 are
    // already gone when "0103" is answered with a count of 1.
    if (kept > 0)
        return RouteReply::failure(QStringLiteral("0103"),
                                   QStringLiteral("%1张照片已被客户选中，无法删除").arg(kept));
    return RouteReply::success(true);
}

// The pre-check: true when the name is new in the project, else the stored photo.
RouteReply preCheck(ProjectRecords &r, const RouteRequest &q, int kind)
{
    // Nothing is written here, and registerPhoto has no name test of its own, so acting on this
    // answer is up to the client.
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    if (!ownsProject(r, pid))
        return RouteHelpers::notFound();
    // For drafts either flag skips the name test, so a repeated name is reported as new. Trailers
    // and finals don't look at the flags.
    if (kind == ProjectRecords::Draft && (RouteHelpers::integerOr(q, "isMultiple", 0) || RouteHelpers::integerOr(q, "isCopy", 0)))
        return RouteReply::success(true);
    // Several photos may share a name; the lowest id makes the answer the same each time.
    auto row = r.exec(QStringLiteral("SELECT id FROM project_photos WHERE project_id = ? AND kind = ? AND name = ?"
                                     " ORDER BY id LIMIT 1"),
                      {pid, kind, q.text(QStringLiteral("name"))});
    // The query doesn't filter by studio but r.photo does, so its result may be empty in
    // principle; value_or(true) covers that case.
    if (row.next())
        return RouteReply::success(r.photo(row.value(0).toLongLong(), kind).value_or(Json(true)));
    return RouteReply::success(true);
}

// Registers an uploaded photo.
RouteReply registerPhoto(ProjectRecords &r, const RouteRequest &q, int kind)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    // The full record is loaded instead of calling ownsProject, because the project type and the
    // draft count are needed below. It is empty for another studio's project, so it serves as the
    // ownership test too.
    const auto project = r.project(pid);
    if (!project)
        return RouteHelpers::notFound();
    const QString key = q.text(QStringLiteral("key"));
    const QString name = q.text(QStringLiteral("name"));
    if (key.isEmpty() || name.isEmpty())
        return RouteHelpers::refused(QStringLiteral("缺少照片信息"));
    // The count was read before this photo is stored: with 99 drafts the hundredth is accepted,
    // with 100 the next is refused. Projects of other types skip this limit.
    if (kind == ProjectRecords::Draft && (*project)["type"] == 3 && (*project)["draftPhotoCount"].get<qint64>() >= 100)
        return RouteHelpers::refused(QStringLiteral("极速选片最多上传100张底片"));
    // The studio's quota holds what it has stored and this photo.
    const qint64 kb = (std::max<qint64>(0, RouteHelpers::integerOr(q, "size", 0)) + 1023) / 1024;
    // Sizes are rounded up to whole KB before they are compared: 1 byte counts as 1, 1024 as 1 and
    // 1025 as 2, while a missing or negative size counts as 0. An upload that fills the quota
    // exactly is still accepted.
    if (r.accounts().storageUsedKb(r.gid()) + kb > r.accounts().storageQuotaKb(r.gid()))
        return RouteHelpers::refused(QStringLiteral("容量不足：存储空间已满，请扩容或清理回收站"));
    QString exif = q.text(QStringLiteral("exif"));
    // With exceptions switched off, a failed parse gives a discarded value, which is not an
    // object. Bad text, empty text and valid JSON such as "[]" thus all become "{}", and the
    // column holds the text of a JSON object.
    if (!Json::parse(exif.toStdString(), nullptr, false).is_object())
        exif = QStringLiteral("{}");
    const qint64 folder = RouteHelpers::integerOr(q, "folderId", 0);
    const auto shot = RouteHelpers::integer(q, "shootingTime");
    // "No folder" is stored as NULL, not 0, the same value photoDraftFolderRemove writes when it
    // releases photos. A missing shooting time is NULL as well, which the record shows as null.
    const auto id = r.insert(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, folder_id, object_key,"
                                            " name, size, exif, score, shooting_time, upload_time)"
                                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {r.gid(), pid, kind, folder > 0 ? QVariant(folder) : QVariant(), key, name,
                              RouteHelpers::integerOr(q, "size", 0), exif, RouteHelpers::integerOr(q, "score", 0),
                              shot ? QVariant(*shot) : QVariant(), r.now()});
    if (!id)
        return RouteHelpers::refused(QStringLiteral("保存失败"));
    // COALESCE keeps a cover that is already set, so the first photo registered for a project
    // without one supplies it. The object key is stored, not an address; ProjectRecords turns it
    // into one on reading.
    r.exec(QStringLiteral("UPDATE projects SET cover = COALESCE(cover, ?), last_update_time = ? WHERE id = ?"),
           {key, r.now(), pid});
    // The row is read back so that the client gets the same record a list would give it.
    return RouteHelpers::recordOr(r.photo(*id, kind));
}

// Drafts: lists.
RouteReply photoDraftListAll(ProjectRecords &r, const RouteRequest &q)
{
    QString where = QStringLiteral("project_id = ?");
    QVariantList values{RouteHelpers::integerOr(q, "pid", 0)};
    // Without a folder, or with 0, the list covers the whole project, including drafts that lie in
    // folders.
    if (const qint64 folder = RouteHelpers::integerOr(q, "folderId", 0); folder > 0) {
        where += QStringLiteral(" AND folder_id = ?");
        values << folder;
    }
    // In the project's order: its order type and recommended first.
    return RouteReply::success(photos(r, ProjectRecords::Draft, where, values, q,
                                      DraftSeed::orderBy(r, RouteHelpers::integerOr(q, "pid", 0))));
}

RouteReply photoDraftListSelect(ProjectRecords &r, const RouteRequest &q)
{
    QString where = QStringLiteral("project_id = ? AND status = 1");
    QVariantList values{RouteHelpers::integerOr(q, "pid", 0)};
    // "全部", "" and "null" are every pick.
    if (const QString tag = q.text(QStringLiteral("tagName"));
        !tag.isEmpty() && tag != QLatin1String("null") && tag != QStringLiteral("全部")) {
        where += QStringLiteral(" AND (',' || tags || ',') LIKE ?");
        // Commas around both sides make the match work on whole tags: stored "a,bc" becomes
        // ",a,bc,", which contains ",bc," but not ",b,". A draft without tags has NULL there, the
        // comparison is NULL too, and the draft drops out.
        values << QStringLiteral("%,") + tag + QStringLiteral(",%");
    }
    return RouteReply::success(photos(r, ProjectRecords::Draft, where, values, q));
}

// The group is a property of the project, not of the photo, so this needs a join and can't go
// through photos(). It also takes no paging. Sorting by project first keeps the picks of one
// member together.
RouteReply photoDraftListSelectGroup(ProjectRecords &r, const RouteRequest &q)
{
    QVariantList values{r.gid(), RouteHelpers::integerOr(q, "groupId", 0)};
    return RouteReply::success(r.list(QStringLiteral("SELECT ph.id FROM project_photos ph JOIN projects p"
                                                     " ON p.id = ph.project_id WHERE ph.gid = ? AND p.group_id = ?"
                                                     " AND ph.kind = 1 AND ph.status = 1 ORDER BY ph.project_id, ph.id"),
                                      values, [&r](const QVariant &id) { return r.photo(id.toLongLong(), 1); }));
}

RouteReply photoDraftListUser(ProjectRecords &r, const RouteRequest &q)
{
    return RouteReply::success(photos(r, ProjectRecords::Draft,
                                      QStringLiteral("project_id = ? AND status = 1 AND select_user_id = ?"),
                                      {RouteHelpers::integerOr(q, "pid", 0), RouteHelpers::integerOr(q, "uid", 0)}, q));
}

// Reads the three columns directly instead of through r.photo, which would run further queries per
// draft for the project and the picker. NULL and empty tags are both left out.
RouteReply photoDraftListSelectedSimpleHasTag(ProjectRecords &r, const RouteRequest &q)
{
    Json items = Json::array();
    auto rows = r.exec(QStringLiteral("SELECT id, project_id, tags FROM project_photos WHERE gid = ?"
                                      " AND project_id = ? AND kind = 1 AND status = 1"
                                      " AND tags IS NOT NULL AND tags <> '' ORDER BY id"),
                       {r.gid(), RouteHelpers::integerOr(q, "pid", 0)});
    while (rows.next())
        items.push_back({{"id", rows.value(0).toLongLong()},
                         {"projectId", rows.value(1).toLongLong()},
                         {"tags", rows.value(2).toString().toStdString()}});
    return RouteReply::success(items);
}

RouteReply photoDraftInfo(ProjectRecords &r, const RouteRequest &q)
{
    const auto photo = r.photo(RouteHelpers::integerOr(q, "id", 0), ProjectRecords::Draft);
    // r.photo checks the studio and the kind but not the project, so the pid is compared here. The
    // null test must come first because the record is dereferenced next.
    if (!photo || (*photo)["projectId"] != RouteHelpers::integerOr(q, "pid", 0))
        return RouteHelpers::notFound();
    return RouteReply::success(*photo);
}

// Drafts: registration and marks.
RouteReply photoDraftCreatePre(ProjectRecords &r, const RouteRequest &q)
{
    return preCheck(r, q, ProjectRecords::Draft);
}

RouteReply photoDraftCreate(ProjectRecords &r, const RouteRequest &q)
{
    return registerPhoto(r, q, ProjectRecords::Draft);
}

RouteReply photoDraftLock(ProjectRecords &r, const RouteRequest &q)
{
    // A must-pick draft counts as picked.
    return marked(r, q, QStringLiteral("lock_status = 1, status = 1"));
}

// Lifts the lock alone: a draft that photoDraftLock also set to picked keeps status 1 until it is
// unpicked through photoDraftCheck.
RouteReply photoDraftLockUndo(ProjectRecords &r, const RouteRequest &q)
{
    return marked(r, q, QStringLiteral("lock_status = 0"));
}

RouteReply photoDraftRecommend(ProjectRecords &r, const RouteRequest &q)
{
    return marked(r, q, QStringLiteral("is_recommend = 1"));
}

RouteReply photoDraftRecommendUndo(ProjectRecords &r, const RouteRequest &q)
{
    return marked(r, q, QStringLiteral("is_recommend = 0"));
}

RouteReply photoDraftRecommendFast(ProjectRecords &r, const RouteRequest &q)
{
    // The gid condition takes the place of ownsProject: for another studio's project no row
    // matches and the answer is success with false, not notFound. The ratings are bound last
    // because their clause ends the statement.
    QVariantList values{RouteHelpers::integerOr(q, "pid", 0), r.gid()};
    const QString stars = byStars(q, values);
    const int changed = r.exec(QStringLiteral("UPDATE project_photos SET is_recommend = 1 WHERE project_id = ?"
                                              " AND gid = ? AND kind = 1 AND is_recommend = 0")
                                   + stars,
                               values)
                            .numRowsAffected();
    return RouteReply::success(changed > 0);
}

RouteReply photoDraftCheck(ProjectRecords &r, const RouteRequest &q)
{
    // The list comes in "id" here, not "ids", yet may hold several. The time is written into the
    // text as a number because assignments can't carry bound values. Unpicking also clears who
    // picked and when, so no stale picker is shown.
    const bool picked = RouteHelpers::integerOr(q, "status", 0) > 0;
    return markDrafts(r, RouteHelpers::integerOr(q, "pid", 0), idValues(q, "id"),
                      picked ? QStringLiteral("status = 1, select_time = ") + QString::number(r.now())
                             : QStringLiteral("status = 0, select_time = NULL, select_user_id = NULL"))
               ? RouteReply::success(true)
               : RouteHelpers::notFound();
}

RouteReply photoDraftCheckAll(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    if (!ownsProject(r, pid))
        return RouteHelpers::notFound();
    // The status condition spares drafts that are already picked, so their select_time survives.
    // When nothing was left to pick the answer is success with false.
    const int changed = r.exec(QStringLiteral("UPDATE project_photos SET status = 1, select_time = ?"
                                              " WHERE project_id = ? AND kind = 1 AND status = 0"),
                               {r.now(), pid})
                            .numRowsAffected();
    return RouteReply::success(changed > 0);
}

RouteReply photoDraftRemark(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    const QVariantList id{RouteHelpers::integerOr(q, "id", 0)};
    if (!ownsProject(r, pid))
        return RouteHelpers::notFound();
    const QString tags = q.text(QStringLiteral("tags"));
    const QString remark = q.text(QStringLiteral("remark"));
    // Both columns are written on every call, so a request that leaves out tags or remark clears
    // the stored one. Empty text is stored as NULL, which records show as null.
    const int changed = r.exec(QStringLiteral("UPDATE project_photos SET tags = ?, remark = ? WHERE id = ?"
                                              " AND project_id = ? AND kind = 1"),
                               {tags.isEmpty() ? QVariant() : QVariant(tags),
                                remark.isEmpty() ? QVariant() : QVariant(remark), id.first(), pid})
                            .numRowsAffected();
    return changed > 0 ? RouteReply::success(true) : RouteHelpers::notFound();
}

RouteReply photoDraftRemove(ProjectRecords &r, const RouteRequest &q)
{
    return removePhotos(r, q, ProjectRecords::Draft);
}

RouteReply photoDraftRemoveFast(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    if (!ownsProject(r, pid))
        return RouteHelpers::notFound();
    // The same values fit the count and the delete, since the extra conditions of the delete are
    // literals without placeholders.
    QVariantList values{pid};
    const QString stars = byStars(q, values);
    // Picked and must-pick drafts stay.
    const qint64 matching = r.count(QStringLiteral("SELECT COUNT(*) FROM project_photos WHERE project_id = ?"
                                                   " AND kind = 1") + stars, values);
    // matching has to be counted before this runs, or the removed drafts would be missing from it.
    // With 10 matching and 7 removed the answer is "0103" with 7 and 3.
    const int removed = r.exec(QStringLiteral("DELETE FROM project_photos WHERE project_id = ? AND kind = 1"
                                              " AND status = 0 AND lock_status = 0") + stars,
                               values)
                            .numRowsAffected();
    // Zero covers two cases: no draft has these ratings, or all that do are held back.
    if (removed == 0)
        return RouteReply::failure(QStringLiteral("0102"), QStringLiteral("没有可删除的照片"));
    if (removed < matching)
        return RouteReply::failure(QStringLiteral("0103"),
                                   QStringLiteral("已删除%1张，%2张已选或必选照片未删除").arg(removed).arg(matching - removed));
    return RouteReply::success(true);
}

// Draft folders.
RouteReply photoDraftFolderList(ProjectRecords &r, const RouteRequest &q)
{
    // The highest number comes first; the id settles the order of folders with equal numbers.
    return RouteReply::success(r.list(QStringLiteral("SELECT id FROM project_draft_folders WHERE project_id = ?"
                                                     " AND gid = ? ORDER BY order_num DESC, id"),
                                      {RouteHelpers::integerOr(q, "pid", 0), r.gid()},
                                      [&r](const QVariant &id) { return r.folder(id.toLongLong()); }));
}

RouteReply photoDraftFolderCreate(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    const QString title = q.text(QStringLiteral("title"));
    if (!ownsProject(r, pid))
        return RouteHelpers::notFound();
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入文件夹名称"));
    // Listed highest first: a new folder comes last.
    const qint64 order = r.count(QStringLiteral("SELECT COALESCE(MIN(order_num) - 1, 1) FROM project_draft_folders"
                                                " WHERE project_id = ?"),
                                 {pid});
    // Numbers run downwards: the first folder of a project gets 1, the next 0, then -1. Negative
    // values are therefore normal in order_num.
    const auto id = r.insert(QStringLiteral("INSERT INTO project_draft_folders (gid, project_id, title, order_num)"
                                            " VALUES (?, ?, ?, ?)"),
                             {r.gid(), pid, title, order});
    return RouteHelpers::recordOr(id ? r.folder(*id) : std::nullopt);
}

RouteReply photoDraftFolderUpdate(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    const QString title = q.text(QStringLiteral("title"));
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入文件夹名称"));
    r.exec(QStringLiteral("UPDATE project_draft_folders SET title = ? WHERE id = ? AND project_id = ? AND gid = ?"),
           {title, id, RouteHelpers::integerOr(q, "pid", 0), r.gid()});
    return RouteHelpers::recordOr(r.folder(id));
}

RouteReply photoDraftFolderRemove(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    // r.folder is limited to the studio and the pid is compared here, which is why the statements
    // below can use the folder id alone.
    if (!r.folder(id) || (*r.folder(id))["projectId"] != pid)
        return RouteHelpers::notFound();
    // The photos are dealt with before the folder row goes, so none is left pointing at a removed
    // folder. With any value but 1 they stay in the project, outside a folder.
    if (RouteHelpers::integerOr(q, "removePhotos", 0) == 1)
        r.exec(QStringLiteral("DELETE FROM project_photos WHERE folder_id = ? AND kind = 1"), {id});
    else
        r.exec(QStringLiteral("UPDATE project_photos SET folder_id = NULL WHERE folder_id = ?"), {id});
    r.exec(QStringLiteral("DELETE FROM project_draft_folders WHERE id = ?"), {id});
    return RouteReply::success(true);
}

RouteReply photoDraftFolderReorder(ProjectRecords &r, const RouteRequest &q)
{
            // Both lookups are limited to the studio, and comparing their projects keeps the
            // renumbering inside one project.
            const auto moved = r.folder(RouteHelpers::integerOr(q, "oldId", 0));
            const auto target = r.folder(RouteHelpers::integerOr(q, "newId", 0));
            if (!moved || !target || (*moved)["projectId"] != (*target)["projectId"])
                return RouteHelpers::notFound();
    // The moved folder takes the target's number; those between shift by one
            // towards its old place, as the client does.
            const qint64 a = (*moved)["orderNum"].get<qint64>();
            const qint64 b = (*target)["orderNum"].get<qint64>();
            // BETWEEN matches nothing when its lower bound is the larger number, hence min and max
            // whichever way the folder moves.
            const QVariantList shift{(*moved)["projectId"].get<qint64>(), std::min(a, b), std::max(a, b)};
            // Folders A=5, B=4, C=3 with A moved onto C: the range 3 to 5 goes up by one, giving
            // A=6, B=5, C=4.
            r.exec(QStringLiteral("UPDATE project_draft_folders SET order_num = order_num ") + (a > b ? "+" : "-")
                       + QStringLiteral(" 1 WHERE project_id = ? AND order_num BETWEEN ? AND ?"),
                   shift);
            // The shift has moved this folder too, so its final number is written afterwards: A
            // becomes 3, and the list reads B, C, A.
            r.exec(QStringLiteral("UPDATE project_draft_folders SET order_num = ? WHERE id = ?"),
                   {b, (*moved)["id"].get<qint64>()});
            return RouteReply::success(true);
}

// Finals.
RouteReply photoFinalList(ProjectRecords &r, const RouteRequest &q)
{
    return RouteReply::success(photos(r, ProjectRecords::Final, QStringLiteral("project_id = ?"),
                                      {RouteHelpers::integerOr(q, "pid", 0)}, q));
}

RouteReply photoFinalCreatePre(ProjectRecords &r, const RouteRequest &q)
{
    return preCheck(r, q, ProjectRecords::Final);
}

RouteReply photoFinalCreate(ProjectRecords &r, const RouteRequest &q)
{
    return registerPhoto(r, q, ProjectRecords::Final);
}

RouteReply photoFinalRemove(ProjectRecords &r, const RouteRequest &q)
{
    return removePhotos(r, q, ProjectRecords::Final);
}

// Trailers.
RouteReply photoTrailerList(ProjectRecords &r, const RouteRequest &q)
{
    return RouteReply::success(photos(r, ProjectRecords::Trailer, QStringLiteral("project_id = ?"),
                                      {RouteHelpers::integerOr(q, "pid", 0)}, q));
}

RouteReply photoTrailerCreate(ProjectRecords &r, const RouteRequest &q)
{
    return registerPhoto(r, q, ProjectRecords::Trailer);
}

RouteReply photoTrailerRemove(ProjectRecords &r, const RouteRequest &q)
{
    return removePhotos(r, q, ProjectRecords::Trailer);
}

RouteReply photoTrailerCopy(ProjectRecords &r, const RouteRequest &q)
{
    const qint64 pid = RouteHelpers::integerOr(q, "pid", 0);
    const qint64 action = RouteHelpers::integerOr(q, "action", 0);
    const QVariantList ids = idValues(q, "ids");
    if (!ownsProject(r, pid))
        return RouteHelpers::notFound();
    // The action is checked before the delete below, so a request with an unknown one changes
    // nothing.
    if (ids.isEmpty() || (action != 1 && action != 2))
        return RouteHelpers::refused(QStringLiteral("请选择照片和复制方式"));
    // A draft with a copied trailer's name is replaced; action 2 also picks
    // the copies on this computer and makes them must-pick.
    QVariantList named{pid, pid};
    named << ids;
    // This must run before the insert: the copies carry the same names and would otherwise be
    // deleted along with the old drafts. The pid is bound twice, for the drafts and for the
    // trailers whose names are looked up.
    r.exec(QStringLiteral("DELETE FROM project_photos WHERE project_id = ? AND kind = 1 AND name IN (SELECT name FROM"
                          " project_photos WHERE project_id = ? AND kind = 0 AND id IN (")
               + RouteHelpers::placeholders(ids.size()) + QStringLiteral("))"),
           named);
    const bool must = action == 2;
    // The first four values fill upload_time, lock_status, status and select_time in the SELECT:
    // now, 1, 1, now for action 2 and now, 0, 0, NULL for action 1. The pid and the ids follow for
    // its WHERE.
    QVariantList values{r.now(), must ? 1 : 0, must ? 1 : 0, must ? QVariant(r.now()) : QVariant(), pid};
    values << ids;
    // A copy shares the object_key of its trailer, so two rows then refer to one stored object.
    // folder_id is not among the columns, so copies start outside the folders.
    r.exec(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, object_key, name, size, exif, score,"
                          " shooting_time, upload_time, lock_status, status, select_time)"
                          " SELECT gid, project_id, 1, object_key, name, size, exif, score, shooting_time, ?, ?, ?, ?"
                          " FROM project_photos WHERE project_id = ? AND kind = 0 AND id IN (")
               + RouteHelpers::placeholders(ids.size()) + QStringLiteral(") ORDER BY id"),
           values);
    return RouteReply::success(true);
}

} // namespace

// A handler becomes reachable through its row here. Picking and remarks ask for submitStatus,
// while the other draft changes ask for manageDraft. The pre-checks are PostRead because they come
// as POST but change nothing.
void ProjectPhotoRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    ProjectRouteKit::install(routes, context, {
        {Get, "/photo/draft/list/all", StaffKey::viewProject, photoDraftListAll},
        {Get, "/photo/draft/list/select", StaffKey::viewProject, photoDraftListSelect},
        {Get, "/photo/draft/list/select/group", StaffKey::viewProject, photoDraftListSelectGroup},
        {Get, "/photo/draft/list/user", StaffKey::viewProject, photoDraftListUser},
        {Get, "/photo/draft/list/selected/simple/has-tag", StaffKey::viewProject, photoDraftListSelectedSimpleHasTag},
        {Get, "/photo/draft/info", StaffKey::viewProject, photoDraftInfo},
        {PostRead, "/photo/draft/create/pre", StaffKey::manageDraft, photoDraftCreatePre},
        {PostWrite, "/photo/draft/create", StaffKey::manageDraft, photoDraftCreate},
        {PostWrite, "/photo/draft/lock", StaffKey::manageDraft, photoDraftLock},
        {PostWrite, "/photo/draft/lock/undo", StaffKey::manageDraft, photoDraftLockUndo},
        {PostWrite, "/photo/draft/recommend", StaffKey::manageDraft, photoDraftRecommend},
        {PostWrite, "/photo/draft/recommend/undo", StaffKey::manageDraft, photoDraftRecommendUndo},
        {PostWrite, "/photo/draft/recommend/fast", StaffKey::manageDraft, photoDraftRecommendFast},
        {PostWrite, "/photo/draft/check", StaffKey::submitStatus, photoDraftCheck},
        {PostWrite, "/photo/draft/check/all", StaffKey::manageDraft, photoDraftCheckAll},
        {PostWrite, "/photo/draft/remark", StaffKey::submitStatus, photoDraftRemark},
        {PostWrite, "/photo/draft/remove", StaffKey::manageDraft, photoDraftRemove},
        {PostWrite, "/photo/draft/remove/fast", StaffKey::manageDraft, photoDraftRemoveFast},
        {Get, "/photo/draft/folder/list", StaffKey::viewProject, photoDraftFolderList},
        {PostWrite, "/photo/draft/folder/create", StaffKey::manageDraft, photoDraftFolderCreate},
        {PostWrite, "/photo/draft/folder/update", StaffKey::manageDraft, photoDraftFolderUpdate},
        {PostWrite, "/photo/draft/folder/remove", StaffKey::manageDraft, photoDraftFolderRemove},
        {PostWrite, "/photo/draft/folder/reorder", StaffKey::manageDraft, photoDraftFolderReorder},
        {Get, "/photo/final/list", StaffKey::viewProject, photoFinalList},
        {PostRead, "/photo/final/create/pre", StaffKey::manageFinal, photoFinalCreatePre},
        {PostWrite, "/photo/final/create", StaffKey::manageFinal, photoFinalCreate},
        {PostWrite, "/photo/final/remove", StaffKey::manageFinal, photoFinalRemove},
        {Get, "/photo/trailer/list", StaffKey::viewProject, photoTrailerList},
        {PostWrite, "/photo/trailer/create", StaffKey::manageDraft, photoTrailerCreate},
        {PostWrite, "/photo/trailer/remove", StaffKey::manageDraft, photoTrailerRemove},
        {PostWrite, "/photo/trailer/copy", StaffKey::manageDraft, photoTrailerCopy},
    });
}

} // namespace vantrel::standin
