#pragma once

#include "model/photo_draft_folder.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The folders into which a project's drafts are sorted. The writes show
// their own bar titles on a failure.
class PhotoDraftFolderService : public BaseService
{
public:
    void getList(qint64 pid, QObject *context, Done<QList<PhotoDraftFolder>> done) const;
    // Creates a record: not repeated after a time-out. Bar "创建失败：".
    void create(qint64 pid, const QString &title, QObject *context, Done<std::optional<PhotoDraftFolder>> done) const;
    // Bar "修改失败：".
    void update(qint64 pid, qint64 id, const QString &title, QObject *context,
                Done<std::optional<PhotoDraftFolder>> done) const;
    // removePhotos deletes the folder's drafts with it. Bar "删除失败：".
    void remove(qint64 pid, qint64 id, bool removePhotos, QObject *context, Done<bool> done) const;
    // Moves oldId to the place of newId. Bar "排序失败：".
    void reorder(qint64 pid, qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const;
};

} // namespace vantrel
