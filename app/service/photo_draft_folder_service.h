#pragma once

#include "model/photo_draft_folder.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The folders into which a project's drafts are sorted. The writes are
// declared in the source: each tells the project's folders (and, for a
// removal, its photos and counts) to be read again, and shows its own bar
// title on a refusal.
class PhotoDraftFolderService : public BaseService
{
public:
    void getList(qint64 pid, QObject *context, Done<QList<PhotoDraftFolder>> done) const;
    // A folder is told by its title in the project: a second send of it while
    // the first one's outcome is unknown looks for it first. Bar "创建失败：".
    void create(qint64 pid, const QString &title, QObject *context, WriteDone<PhotoDraftFolder> done) const;
    // Bar "修改失败：".
    void update(qint64 pid, qint64 id, const QString &title, QObject *context,
                WriteDone<PhotoDraftFolder> done) const;
    // removePhotos deletes the folder's drafts with it. Bar "删除失败：".
    void remove(qint64 pid, qint64 id, bool removePhotos, QObject *context, WriteDone<> done) const;
    // Moves oldId to the place of newId, shown first. Bar "排序失败：".
    void reorder(qint64 pid, qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
