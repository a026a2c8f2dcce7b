#include "controller/project_group/photo_splitter_controller.h"

#include "controller/splitter/splitter_model.h"
#include "controller/upload/upload_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/json_reader.h"
#include "model/project_simple.h"
#include "platform/key_value_store.h"
#include "platform/stored_keys.h"
#include "service/project_group_service.h"

#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace vantrel {

PhotoSplitterController::PhotoSplitterController(ProjectGroup group, QString rootPath, QStringList files)
    : _group(std::move(group)), _rootPath(std::move(rootPath)), _files(std::move(files)),
      _model(new SplitterModel({SplitterModel::UntimedOrder::afterTimed, true}, this))
{
}

PhotoSplitterController::~PhotoSplitterController() = default;

PhotoSplitterController::UploadSettings PhotoSplitterController::storedSettings()
{
    UploadSettings settings;
    const KeyValueStore *store = KeyValueStore::shared();
    if (!store)
        return settings;
    const auto quality = store->value(StoredKeys::draftCompressQuality);
    if (const std::optional<qint64> q = JsonReader::wholeNumber(quality); q && QList<qint64>({70, 80, 90, 96}).contains(*q))
        settings.quality = int(*q);
    const auto size = store->value(StoredKeys::draftCompressSize);
    if (const std::optional<qint64> s = JsonReader::wholeNumberIn(size, 1, 20))
        settings.size = int(*s);
    return settings;
}

void PhotoSplitterController::storeQuality(int quality)
{
    if (KeyValueStore *store = KeyValueStore::shared()) {
        store->setValue(StoredKeys::draftCompressQuality, quality);
        store->save();
    }
}

void PhotoSplitterController::storeSize(int size)
{
    if (KeyValueStore *store = KeyValueStore::shared()) {
        store->setValue(StoredKeys::draftCompressSize, size);
        store->save();
    }
}

QString PhotoSplitterController::emptyAnswerText()
{
    return QStringLiteral("创建结果未返回子项目，请刷新后查看");
}

void PhotoSplitterController::onInit()
{
    _model->load(_rootPath, _files);
}

QList<UploadItemPtr> PhotoSplitterController::buildUploads(const QList<ProjectSimple> &members,
                                                           const QList<PhotoGroupPtr> &groups, int quality,
                                                           qint64 maxPixels, QStringList *unreadable)
{
    QList<UploadItemPtr> items;
    for (const ProjectSimple &member : members) {
        PhotoGroupPtr group;
        for (const PhotoGroupPtr &candidate : groups) {
            if (candidate->name == member.title) {
                group = candidate;
                break;
            }
        }
        if (!group)
            continue;
        for (const PhotoItemPtr &photo : group->photos) {
            const QFileInfo info(photo->path);
            if (!info.isFile() || !info.isReadable()) {
                if (unreadable)
                    unreadable->append(photo->path);
                continue;
            }
            auto item = std::make_shared<UploadItem>();
            item->type = 1;
            item->target = UploadTarget::of(member);
            item->name = photo->name;
            item->file = photo->path;
            item->fileSize = info.size();
            item->quality = quality;
            item->size = maxPixels;
            item->isMultiple = photo->isMultiple;
            item->isCopy = photo->isCopy;
            items.append(item);
        }
    }
    return items;
}

void PhotoSplitterController::createProjects(int quality, qint64 maxPixels, std::function<void(Outcome)> done)
{
    if (_creating || _model->groups.isEmpty())
        return;
    _creating = true;
    QStringList titles;
    for (const PhotoGroupPtr &group : _model->groups)
        titles.append(group->name);
    QPointer<PhotoSplitterController> self = this;
    ProjectGroupService().createProjects(
        _group.id, titles, this,
        [self, quality, maxPixels, done = std::move(done)](QList<ProjectSimple> members, const CallStatus &status) {
            if (!self)
                return;
            self->_creating = false;
            Outcome outcome;
            if (!status.ok()) {
                done(outcome); // the service showed the refusal
                return;
            }
            const QVariantMap created{{QStringLiteral("isGroup"), true}, {QStringLiteral("groupId"), self->_group.id}};
            // Members may exist even when the answer names none: the group
            // page reloads either way.
            bus().emitEvent(Events::projectCreated, created);
            if (members.isEmpty()) {
                outcome.message = emptyAnswerText();
                done(outcome);
                return;
            }
            const QList<UploadItemPtr> items =
                buildUploads(members, self->_model->groups, quality, maxPixels, &outcome.unreadable);
            if (self->_sink)
                self->_sink(items);
            else if (UploadController *queue = UploadController::find())
                queue->addList(items);
            outcome.created = true;
            outcome.queued = int(items.size());
            self->_model->groups.clear();
            self->_model->notify();
            done(outcome);
        });
}

} // namespace vantrel
