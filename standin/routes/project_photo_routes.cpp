#include "routes/project_photo_routes.h"

#include "routes/project_route_kit.h"

namespace vantrel::standin {

namespace {

using Json = ProjectRecords::Json;
using P = ProjectPermission;

bool ownsProject(ProjectRecords &r, qint64 pid)
{
    return r.count(QStringLiteral("SELECT COUNT(*) FROM projects WHERE id = ? AND gid = ?"), {pid, r.gid()}) > 0;
}

Json photos(ProjectRecords &r, int kind, const QString &where, QVariantList values, const RouteRequest &q)
{
    values.prepend(kind);
    values.prepend(r.gid());
    const QString sql = QStringLiteral("SELECT id FROM project_photos WHERE gid = ? AND kind = ? AND ") + where
                        + QStringLiteral(" ORDER BY id") + ProjectRouteKit::page(q, values);
    return r.list(sql, values, [&r, kind](const QVariant &id) { return r.photo(id.toLongLong(), kind); });
}

// Sets columns of the listed drafts of a project; true when any was changed.
bool markDrafts(ProjectRecords &r, qint64 pid, const QString &ids, const QString &assignments)
{
    const QVariantList list = ProjectRecords::idList(ids);
    if (list.isEmpty() || !ownsProject(r, pid))
        return false;
    QVariantList values{pid};
    values << list;
    return r.exec(QStringLiteral("UPDATE project_photos SET ") + assignments
                      + QStringLiteral(" WHERE project_id = ? AND kind = 1 AND id IN (")
                      + ProjectRecords::placeholders(list.size()) + QStringLiteral(")"),
                  values)
               .numRowsAffected()
           > 0;
}

RouteReply marked(ProjectRecords &r, const RouteRequest &q, const QString &assignments)
{
    return markDrafts(r, ProjectRecords::integer(q, "pid"), q.text(QStringLiteral("ids")), assignments)
               ? RouteReply::success(true)
               : ProjectRouteKit::notFound();
}

// The drafts of the listed star ratings: the "AND score IN (...)" clause.
QString byStars(const RouteRequest &q, QVariantList &values)
{
    const QVariantList stars = ProjectRecords::idList(q.text(QStringLiteral("stars")));
    values << stars;
    return QStringLiteral(" AND score IN (") + ProjectRecords::placeholders(stars.size()) + QStringLiteral(")");
}

// Removes the listed photos of one kind; the answer the three kinds share.
RouteReply removePhotos(ProjectRecords &r, const RouteRequest &q, int kind)
{
    const qint64 pid = ProjectRecords::integer(q, "pid");
    const QVariantList ids = ProjectRecords::idList(q.text(QStringLiteral("ids")));
    if (!ownsProject(r, pid))
        return ProjectRouteKit::notFound();
    if (ids.isEmpty())
        return ProjectRouteKit::refused(QStringLiteral("请选择照片"));
    QVariantList values{pid, kind};
    values << ids;
    r.exec(QStringLiteral("DELETE FROM project_photos WHERE project_id = ? AND kind = ? AND id IN (")
               + ProjectRecords::placeholders(ids.size()) + QStringLiteral(")"),
           values);
    return RouteReply::success(true);
}

// The pre-check: true when the name is new in the project, else the stored photo.
RouteReply preCheck(ProjectRecords &r, const RouteRequest &q, int kind)
{
    const qint64 pid = ProjectRecords::integer(q, "pid");
    if (!ownsProject(r, pid))
        return ProjectRouteKit::notFound();
    if (kind == ProjectRecords::Draft && (ProjectRecords::integer(q, "isMultiple") || ProjectRecords::integer(q, "isCopy")))
        return RouteReply::success(true);
    auto row = r.exec(QStringLiteral("SELECT id FROM project_photos WHERE project_id = ? AND kind = ? AND name = ?"
                                     " ORDER BY id LIMIT 1"),
                      {pid, kind, q.text(QStringLiteral("name"))});
    if (row.next())
        return RouteReply::success(r.photo(row.value(0).toLongLong(), kind).value_or(Json(true)));
    return RouteReply::success(true);
}

// Registers an uploaded photo.
RouteReply registerPhoto(ProjectRecords &r, const RouteRequest &q, int kind)
{
    const qint64 pid = ProjectRecords::integer(q, "pid");
    const auto project = r.project(pid);
    if (!project)
        return ProjectRouteKit::notFound();
    const QString key = q.text(QStringLiteral("key"));
    const QString name = q.text(QStringLiteral("name"));
    if (key.isEmpty() || name.isEmpty())
        return ProjectRouteKit::refused(QStringLiteral("缺少照片信息"));
    if (kind == ProjectRecords::Draft && (*project)["type"] == 3 && (*project)["draftPhotoCount"].get<qint64>() >= 100)
        return ProjectRouteKit::refused(QStringLiteral("极速选片最多上传100张底片"));
    QString exif = q.text(QStringLiteral("exif"));
    if (!Json::parse(exif.toStdString(), nullptr, false).is_object())
        exif = QStringLiteral("{}");
    const qint64 folder = ProjectRecords::integer(q, "folderId");
    const auto shot = ProjectRecords::optInteger(q, "shootingTime");
    const auto id = r.insert(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, folder_id, object_key,"
                                            " name, size, exif, score, shooting_time, upload_time)"
                                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {r.gid(), pid, kind, folder > 0 ? QVariant(folder) : QVariant(), key, name,
                              ProjectRecords::integer(q, "size"), exif, ProjectRecords::integer(q, "score"),
                              shot ? QVariant(*shot) : QVariant(), r.now()});
    if (!id)
        return ProjectRouteKit::refused(QStringLiteral("保存失败"));
    r.exec(QStringLiteral("UPDATE projects SET cover = COALESCE(cover, ?), last_update_time = ? WHERE id = ?"),
           {key, r.now(), pid});
    return ProjectRouteKit::recordOr(r.photo(*id, kind));
}

} // namespace

void ProjectPhotoRoutes::install(RouteTable &routes, StandInContext &context)
{
    ProjectRouteKit kit(routes, context);

    // Drafts: lists.
    kit.get(QStringLiteral("/photo/draft/list/all"), P::view(), [](ProjectRecords &r, const RouteRequest &q) {
        QString where = QStringLiteral("project_id = ?");
        QVariantList values{ProjectRecords::integer(q, "pid")};
        if (const qint64 folder = ProjectRecords::integer(q, "folderId"); folder > 0) {
            where += QStringLiteral(" AND folder_id = ?");
            values << folder;
        }
        return RouteReply::success(photos(r, ProjectRecords::Draft, where, values, q));
    });
    kit.get(QStringLiteral("/photo/draft/list/select"), P::view(), [](ProjectRecords &r, const RouteRequest &q) {
        QString where = QStringLiteral("project_id = ? AND status = 1");
        QVariantList values{ProjectRecords::integer(q, "pid")};
        if (const QString tag = q.text(QStringLiteral("tagName")); !tag.isEmpty() && tag != QLatin1String("null")) {
            where += QStringLiteral(" AND (',' || tags || ',') LIKE ?");
            values << QStringLiteral("%,") + tag + QStringLiteral(",%");
        }
        return RouteReply::success(photos(r, ProjectRecords::Draft, where, values, q));
    });
    kit.get(QStringLiteral("/photo/draft/list/select/group"), P::view(), [](ProjectRecords &r, const RouteRequest &q) {
        QVariantList values{r.gid(), ProjectRecords::integer(q, "groupId")};
        return RouteReply::success(r.list(QStringLiteral("SELECT ph.id FROM project_photos ph JOIN projects p"
                                                         " ON p.id = ph.project_id WHERE ph.gid = ? AND p.group_id = ?"
                                                         " AND ph.kind = 1 AND ph.status = 1 ORDER BY ph.project_id, ph.id"),
                                          values, [&r](const QVariant &id) { return r.photo(id.toLongLong(), 1); }));
    });
    kit.get(QStringLiteral("/photo/draft/list/user"), P::view(), [](ProjectRecords &r, const RouteRequest &q) {
        return RouteReply::success(photos(r, ProjectRecords::Draft,
                                          QStringLiteral("project_id = ? AND status = 1 AND select_user_id = ?"),
                                          {ProjectRecords::integer(q, "pid"), ProjectRecords::integer(q, "uid")}, q));
    });
    kit.get(QStringLiteral("/photo/draft/list/selected/simple/has-tag"), P::view(),
            [](ProjectRecords &r, const RouteRequest &q) {
                Json items = Json::array();
                auto rows = r.exec(QStringLiteral("SELECT id, project_id, tags FROM project_photos WHERE gid = ?"
                                                  " AND project_id = ? AND kind = 1 AND status = 1"
                                                  " AND tags IS NOT NULL AND tags <> '' ORDER BY id"),
                                   {r.gid(), ProjectRecords::integer(q, "pid")});
                while (rows.next())
                    items.push_back({{"id", rows.value(0).toLongLong()},
                                     {"projectId", rows.value(1).toLongLong()},
                                     {"tags", rows.value(2).toString().toStdString()}});
                return RouteReply::success(items);
            });
    kit.get(QStringLiteral("/photo/draft/info"), P::view(), [](ProjectRecords &r, const RouteRequest &q) {
        const auto photo = r.photo(ProjectRecords::integer(q, "id"), ProjectRecords::Draft);
        if (!photo || (*photo)["projectId"] != ProjectRecords::integer(q, "pid"))
            return ProjectRouteKit::notFound();
        return RouteReply::success(*photo);
    });

    // Drafts: registration and marks.
    kit.post(QStringLiteral("/photo/draft/create/pre"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        return preCheck(r, q, ProjectRecords::Draft);
    });
    kit.post(QStringLiteral("/photo/draft/create"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        return registerPhoto(r, q, ProjectRecords::Draft);
    });
    kit.post(QStringLiteral("/photo/draft/lock"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        return marked(r, q, QStringLiteral("lock_status = 1"));
    });
    kit.post(QStringLiteral("/photo/draft/lock/undo"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        return marked(r, q, QStringLiteral("lock_status = 0"));
    });
    kit.post(QStringLiteral("/photo/draft/recommend"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        return marked(r, q, QStringLiteral("is_recommend = 1"));
    });
    kit.post(QStringLiteral("/photo/draft/recommend/undo"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        return marked(r, q, QStringLiteral("is_recommend = 0"));
    });
    kit.post(QStringLiteral("/photo/draft/recommend/fast"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        QVariantList values{ProjectRecords::integer(q, "pid"), r.gid()};
        const QString stars = byStars(q, values);
        const int changed = r.exec(QStringLiteral("UPDATE project_photos SET is_recommend = 1 WHERE project_id = ?"
                                                  " AND gid = ? AND kind = 1 AND is_recommend = 0")
                                       + stars,
                                   values)
                                .numRowsAffected();
        return RouteReply::success(changed > 0);
    });
    kit.post(QStringLiteral("/photo/draft/check"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        const bool picked = ProjectRecords::integer(q, "status") > 0;
        return markDrafts(r, ProjectRecords::integer(q, "pid"), q.text(QStringLiteral("id")),
                          picked ? QStringLiteral("status = 1, select_time = ") + QString::number(r.now())
                                 : QStringLiteral("status = 0, select_time = NULL, select_user_id = NULL"))
                   ? RouteReply::success(true)
                   : ProjectRouteKit::notFound();
    });
    kit.post(QStringLiteral("/photo/draft/check/all"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        const qint64 pid = ProjectRecords::integer(q, "pid");
        if (!ownsProject(r, pid))
            return ProjectRouteKit::notFound();
        const int changed = r.exec(QStringLiteral("UPDATE project_photos SET status = 1, select_time = ?"
                                                  " WHERE project_id = ? AND kind = 1 AND status = 0"),
                                   {r.now(), pid})
                                .numRowsAffected();
        return RouteReply::success(changed > 0);
    });
    kit.post(QStringLiteral("/photo/draft/remark"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        const qint64 pid = ProjectRecords::integer(q, "pid");
        const QVariantList id{ProjectRecords::integer(q, "id")};
        if (!ownsProject(r, pid))
            return ProjectRouteKit::notFound();
        const QString tags = q.text(QStringLiteral("tags"));
        const QString remark = q.text(QStringLiteral("remark"));
        const int changed = r.exec(QStringLiteral("UPDATE project_photos SET tags = ?, remark = ? WHERE id = ?"
                                                  " AND project_id = ? AND kind = 1"),
                                   {tags.isEmpty() ? QVariant() : QVariant(tags),
                                    remark.isEmpty() ? QVariant() : QVariant(remark), id.first(), pid})
                                .numRowsAffected();
        return changed > 0 ? RouteReply::success(true) : ProjectRouteKit::notFound();
    });
    kit.post(QStringLiteral("/photo/draft/remove"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        return removePhotos(r, q, ProjectRecords::Draft);
    });
    kit.post(QStringLiteral("/photo/draft/remove/fast"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        const qint64 pid = ProjectRecords::integer(q, "pid");
        if (!ownsProject(r, pid))
            return ProjectRouteKit::notFound();
        QVariantList values{pid};
        const QString stars = byStars(q, values);
        r.exec(QStringLiteral("DELETE FROM project_photos WHERE project_id = ? AND kind = 1") + stars, values);
        return RouteReply::success(true);
    });

    // Draft folders.
    kit.get(QStringLiteral("/photo/draft/folder/list"), P::view(), [](ProjectRecords &r, const RouteRequest &q) {
        return RouteReply::success(r.list(QStringLiteral("SELECT id FROM project_draft_folders WHERE project_id = ?"
                                                         " AND gid = ? ORDER BY order_num, id"),
                                          {ProjectRecords::integer(q, "pid"), r.gid()},
                                          [&r](const QVariant &id) { return r.folder(id.toLongLong()); }));
    });
    kit.post(QStringLiteral("/photo/draft/folder/create"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        const qint64 pid = ProjectRecords::integer(q, "pid");
        const QString title = q.text(QStringLiteral("title"));
        if (!ownsProject(r, pid))
            return ProjectRouteKit::notFound();
        if (title.isEmpty())
            return ProjectRouteKit::refused(QStringLiteral("请输入文件夹名称"));
        const qint64 order = r.count(QStringLiteral("SELECT COALESCE(MAX(order_num), 0) + 1 FROM project_draft_folders"
                                                    " WHERE project_id = ?"),
                                     {pid});
        const auto id = r.insert(QStringLiteral("INSERT INTO project_draft_folders (gid, project_id, title, order_num)"
                                                " VALUES (?, ?, ?, ?)"),
                                 {r.gid(), pid, title, order});
        return ProjectRouteKit::recordOr(id ? r.folder(*id) : std::nullopt);
    });
    kit.post(QStringLiteral("/photo/draft/folder/update"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        const qint64 id = ProjectRecords::integer(q, "id");
        const QString title = q.text(QStringLiteral("title"));
        if (title.isEmpty())
            return ProjectRouteKit::refused(QStringLiteral("请输入文件夹名称"));
        r.exec(QStringLiteral("UPDATE project_draft_folders SET title = ? WHERE id = ? AND project_id = ? AND gid = ?"),
               {title, id, ProjectRecords::integer(q, "pid"), r.gid()});
        return ProjectRouteKit::recordOr(r.folder(id));
    });
    kit.post(QStringLiteral("/photo/draft/folder/remove"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        const qint64 id = ProjectRecords::integer(q, "id");
        const qint64 pid = ProjectRecords::integer(q, "pid");
        if (!r.folder(id) || (*r.folder(id))["projectId"] != pid)
            return ProjectRouteKit::notFound();
        if (ProjectRecords::integer(q, "removePhotos") == 1)
            r.exec(QStringLiteral("DELETE FROM project_photos WHERE folder_id = ? AND kind = 1"), {id});
        else
            r.exec(QStringLiteral("UPDATE project_photos SET folder_id = NULL WHERE folder_id = ?"), {id});
        r.exec(QStringLiteral("DELETE FROM project_draft_folders WHERE id = ?"), {id});
        return RouteReply::success(true);
    });
    kit.post(QStringLiteral("/photo/draft/folder/reorder"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        const auto moved = r.folder(ProjectRecords::integer(q, "oldId"));
        const auto target = r.folder(ProjectRecords::integer(q, "newId"));
        if (!moved || !target || (*moved)["projectId"] != (*target)["projectId"])
            return ProjectRouteKit::notFound();
        r.exec(QStringLiteral("UPDATE project_draft_folders SET order_num = ? WHERE id = ?"),
               {(*target)["orderNum"].get<qint64>(), (*moved)["id"].get<qint64>()});
        r.exec(QStringLiteral("UPDATE project_draft_folders SET order_num = ? WHERE id = ?"),
               {(*moved)["orderNum"].get<qint64>(), (*target)["id"].get<qint64>()});
        return RouteReply::success(true);
    });

    // Finals.
    kit.get(QStringLiteral("/photo/final/list"), P::view(), [](ProjectRecords &r, const RouteRequest &q) {
        return RouteReply::success(photos(r, ProjectRecords::Final, QStringLiteral("project_id = ?"),
                                          {ProjectRecords::integer(q, "pid")}, q));
    });
    kit.post(QStringLiteral("/photo/final/create/pre"), P::finals(), [](ProjectRecords &r, const RouteRequest &q) {
        return preCheck(r, q, ProjectRecords::Final);
    });
    kit.post(QStringLiteral("/photo/final/create"), P::finals(), [](ProjectRecords &r, const RouteRequest &q) {
        return registerPhoto(r, q, ProjectRecords::Final);
    });
    kit.post(QStringLiteral("/photo/final/remove"), P::finals(), [](ProjectRecords &r, const RouteRequest &q) {
        return removePhotos(r, q, ProjectRecords::Final);
    });

    // Trailers.
    kit.get(QStringLiteral("/photo/trailer/list"), P::view(), [](ProjectRecords &r, const RouteRequest &q) {
        return RouteReply::success(photos(r, ProjectRecords::Trailer, QStringLiteral("project_id = ?"),
                                          {ProjectRecords::integer(q, "pid")}, q));
    });
    kit.post(QStringLiteral("/photo/trailer/create"), P::finals(), [](ProjectRecords &r, const RouteRequest &q) {
        return registerPhoto(r, q, ProjectRecords::Trailer);
    });
    kit.post(QStringLiteral("/photo/trailer/remove"), P::finals(), [](ProjectRecords &r, const RouteRequest &q) {
        return removePhotos(r, q, ProjectRecords::Trailer);
    });
    kit.post(QStringLiteral("/photo/trailer/copy"), P::drafts(), [](ProjectRecords &r, const RouteRequest &q) {
        const qint64 pid = ProjectRecords::integer(q, "pid");
        const qint64 action = ProjectRecords::integer(q, "action");
        const QVariantList ids = ProjectRecords::idList(q.text(QStringLiteral("ids")));
        if (!ownsProject(r, pid))
            return ProjectRouteKit::notFound();
        if (ids.isEmpty() || (action != 1 && action != 2))
            return ProjectRouteKit::refused(QStringLiteral("请选择照片和复制方式"));
        QVariantList values{r.now(), action == 2 ? 1 : 0, pid};
        values << ids;
        r.exec(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, object_key, name, size, exif, score,"
                              " shooting_time, upload_time, lock_status)"
                              " SELECT gid, project_id, 1, object_key, name, size, exif, score, shooting_time, ?, ?"
                              " FROM project_photos WHERE project_id = ? AND kind = 0 AND id IN (")
                   + ProjectRecords::placeholders(ids.size()) + QStringLiteral(")"),
               values);
        return RouteReply::success(true);
    });
}

} // namespace vantrel::standin
