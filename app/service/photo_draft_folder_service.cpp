#include "service/photo_draft_folder_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void PhotoDraftFolderService::getList(qint64 pid, QObject *context, Done<QList<PhotoDraftFolder>> done) const
{
    getData(QStringLiteral("/photo/draft/folder/list"), JsonWriter().add("pid", pid).take(), context,
            ServiceRules::list<PhotoDraftFolder>(std::move(done)));
}

void PhotoDraftFolderService::create(qint64 pid, const QString &title, QObject *context,
                                     Done<std::optional<PhotoDraftFolder>> done) const
{
    postData(QStringLiteral("/photo/draft/folder/create"), JsonWriter().add("pid", pid).add("title", title).take(),
             context,
             ServiceRules::record<PhotoDraftFolder>(std::move(done), ErrorBar::titled(QStringLiteral("创建失败："))),
             CallForms::once());
}

void PhotoDraftFolderService::update(qint64 pid, qint64 id, const QString &title, QObject *context,
                                     Done<std::optional<PhotoDraftFolder>> done) const
{
    postData(QStringLiteral("/photo/draft/folder/update"),
             JsonWriter().add("pid", pid).add("id", id).add("title", title).take(), context,
             ServiceRules::record<PhotoDraftFolder>(std::move(done), ErrorBar::titled(QStringLiteral("修改失败："))));
}

void PhotoDraftFolderService::remove(qint64 pid, qint64 id, bool removePhotos, QObject *context,
                                     Done<bool> done) const
{
    postData(QStringLiteral("/photo/draft/folder/remove"),
             JsonWriter().add("pid", pid).add("id", id).add("removePhotos", removePhotos ? 1 : 0).take(), context,
             ServiceRules::flag(std::move(done), ErrorBar::titled(QStringLiteral("删除失败："))));
}

void PhotoDraftFolderService::reorder(qint64 pid, qint64 oldId, qint64 newId, QObject *context,
                                      Done<bool> done) const
{
    postData(QStringLiteral("/photo/draft/folder/reorder"),
             JsonWriter().add("pid", pid).add("oldId", oldId).add("newId", newId).take(), context,
             ServiceRules::flag(std::move(done), ErrorBar::titled(QStringLiteral("排序失败："))));
}

} // namespace vantrel
