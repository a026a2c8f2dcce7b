/*
 * Turns photos sorted into named groups into member projects and queues their photos for upload.
 * createProjects reads the members to rule out taken names, _send issues the create, and _created
 * builds the upload items and drops the groups served; when the create went through without its
 * answer, _takeMade first finds the new members by a second read. _creating spans this whole chain
 * and is cleared before done runs on each way out, so done may start another try. Each answer
 * checks a QPointer before touching the controller.
 */
#include "controller/project_group/photo_splitter_controller.h"

#include "controller/splitter/member_names.h"
#include "controller/splitter/splitter_model.h"
#include "controller/upload/upload_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/project_simple.h"
#include "platform/key_value_store.h"
#include "platform/stored_settings.h"
#include "platform/stored_keys.h"
#include "service/project_group_service.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// Gives a member found by reading the same form as one answered by the create, so _takeMade can
// hand it to _created.
ProjectSimple simpleOf(const Project &project)
{
    ProjectSimple simple;
    simple.id = project.id;
    simple.title = project.title;
    simple.cover = project.cover;
    simple.status = project.status;
    simple.groupId = project.groupId;
    return simple;
}

} // namespace

PhotoSplitterController::PhotoSplitterController(ProjectGroup group, QString rootPath, QStringList files)
    : _group(std::move(group)), _rootPath(std::move(rootPath)), _files(std::move(files)),
      _model(new SplitterModel({SplitterModel::UntimedOrder::afterTimed, true}, this))
{
}

PhotoSplitterController::~PhotoSplitterController() = default;

PhotoSplitterController::UploadSettings PhotoSplitterController::storedSettings()
{
    const KeyValueStore *store = KeyValueStore::shared();
    return {StoredSettings::draftQuality().value(store), StoredSettings::draftSize().value(store)};
}

void PhotoSplitterController::storeQuality(int quality)
{
    StoredSettings::draftQuality().store(KeyValueStore::shared(), quality);
}

void PhotoSplitterController::storeSize(int size)
{
    StoredSettings::draftSize().store(KeyValueStore::shared(), size);
}

QString PhotoSplitterController::emptyAnswerText()
{
    return QStringLiteral("创建结果未返回子项目，请刷新后查看");
}

void PhotoSplitterController::onInit()
{
    _model->load(_rootPath, _files);
}

// Pairs by MemberNames::key instead of the raw title, the same key _created uses to drop groups,
// so the two must stay alike. The first group with a matching key wins, and a member without one
// adds no items. Two members with 3 and 2 readable photos give 5 items, the first member's 3
// leading.
QList<UploadItemPtr> PhotoSplitterController::buildUploads(const QList<ProjectSimple> &members,
                                                           const QList<PhotoGroupPtr> &groups, int quality,
                                                           qint64 maxPixels, QStringList *unreadable)
{
    QList<UploadItemPtr> items;
    for (const ProjectSimple &member : members) {
        PhotoGroupPtr group;
        for (const PhotoGroupPtr &candidate : groups) {
            if (MemberNames::key(candidate->name) == MemberNames::key(member.title)) {
                group = candidate;
                break;
            }
        }
        if (!group)
            continue;
        for (const PhotoItemPtr &photo : group->photos) {
            const QFileInfo info(photo->path);
            // A photo can vanish or lose its read permission after it was sorted; it is reported
            // and skipped so the rest still go. unreadable may be null.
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

// When a create is running or there are no groups, this returns without calling done or checked.
void PhotoSplitterController::createProjects(int quality, qint64 maxPixels, std::function<void(Outcome)> done,
                                             std::function<void()> checked)
{
    // Also kept while the create runs: a create joined by a second press
    // must not queue the drafts twice.
    if (_creating || _model->groups.isEmpty())
        return;
    _creating = true;
    // This copy of the names is what gets checked, sent and, if need be, searched for in
    // _takeMade, even if the model changes meanwhile.
    QStringList titles;
    for (const PhotoGroupPtr &group : _model->groups)
        titles.append(group->name);
    QPointer<PhotoSplitterController> self = this;
    // The names in use first: a member made by hand, or by an earlier
    // split, must not get a twin of its name.
    ProjectGroupService().getProjects(
        _group.id, QString(), std::nullopt, this,
        [self, titles, quality, maxPixels, done = std::move(done), checked](QList<Project> members,
                                                                            const CallStatus &read) {
            if (!self)
                return;
            // Called before the status is looked at, so it runs for a failed read as well.
            if (checked)
                checked();
            Outcome outcome;
            if (!read.ok()) {
                self->_creating = false;
                outcome.message = QStringLiteral("读取子项目失败，未创建：") + read.message;
                return done(outcome);
            }
            outcome.taken = MemberNames::taken(members, titles);
            // One taken name stops the whole create: with three groups and one clash, nothing is
            // sent.
            if (!outcome.taken.isEmpty()) {
                self->_creating = false;
                outcome.message = MemberNames::takenText(outcome.taken) + QStringLiteral("，请修改分组名称后再创建");
                return done(outcome);
            }
            // The ids known before the create go along, because _takeMade needs them to tell new
            // members from old ones.
            self->_send(titles, MemberNames::ids(members), quality, maxPixels, done);
        });
}

// _creating is still set on entry. Done and the failed endings clear it here; Settled leaves that
// to _takeMade, which has another read to wait for.
void PhotoSplitterController::_send(const QStringList &titles, const QList<qint64> &known, int quality,
                                    qint64 maxPixels, std::function<void(Outcome)> done)
{
    QPointer<PhotoSplitterController> self = this;
    // The group's screens read the members again on what the create
    // touched, whatever its ending.
    ProjectGroupService().createProjects(
        _group.id, titles, this,
        [self, titles, known, quality, maxPixels, done](const Written<QList<ProjectSimple>> &written) {
            if (!self)
                return;
            switch (written.ending) {
            case WriteEnding::Done: {
                self->_creating = false;
                const QList<ProjectSimple> members = written.value.value_or(QList<ProjectSimple>());
                // With no members there is nothing to pair the photos with, so the groups stay in
                // the model and the user is told to refresh and look.
                if (members.isEmpty()) {
                    Outcome outcome;
                    outcome.message = emptyAnswerText();
                    return done(outcome);
                }
                return done(self->_created(members, quality, maxPixels));
            }
            case WriteEnding::Settled:
                // Made, its answer lost: the members of these names that
                // were not there before are the ones it made.
                return self->_takeMade(titles, known, quality, maxPixels, done);
            case WriteEnding::Refused:
            case WriteEnding::NotArrived:
            case WriteEnding::StillUnknown:
                // The bar told; the groups stay for another try, which looks
                // for an unknown create before it sends it again.
                self->_creating = false;
                return done(Outcome());
            }
        });
}

void PhotoSplitterController::_takeMade(const QStringList &titles, const QList<qint64> &known, int quality,
                                        qint64 maxPixels, std::function<void(Outcome)> done)
{
    QPointer<PhotoSplitterController> self = this;
    ProjectGroupService().getProjects(
        _group.id, QString(), std::nullopt, this,
        [self, titles, known, quality, maxPixels, done](QList<Project> now, const CallStatus &read) {
            if (!self)
                return;
            self->_creating = false;
            QList<ProjectSimple> made;
            // Going by titles keeps the members in group order, whatever order the read returned.
            for (const QString &title : titles)
                if (const std::optional<Project> member = MemberNames::newMember(now, title, known))
                    made.append(simpleOf(*member));
            // A failed read and a read without new members end alike: nothing is queued and the
            // groups stay.
            if (!read.ok() || made.isEmpty()) {
                Outcome outcome;
                outcome.message = QStringLiteral("子项目已创建，读取子项目失败，照片未上传：") + read.message;
                return done(outcome);
            }
            done(self->_created(made, quality, maxPixels));
        });
}

PhotoSplitterController::Outcome PhotoSplitterController::_created(const QList<ProjectSimple> &members, int quality,
                                                                   qint64 maxPixels)
{
    Outcome outcome;
    // The items must be built before the groups are cut down below, because the photos are taken
    // from those groups.
    const QList<UploadItemPtr> items = buildUploads(members, _model->groups, quality, maxPixels, &outcome.unreadable);
    if (_sink)
        _sink(items);
    else if (UploadController *queue = UploadController::find())
        queue->addList(items);
    outcome.created = true;
    outcome.queued = int(items.size());
    QSet<QString> made;
    for (const ProjectSimple &member : members)
        made.insert(MemberNames::key(member.title));
    // A partial answer leaves the unserved groups for another try: of three groups with two
    // members answered, one stays and the message counts 1.
    QList<PhotoGroupPtr> left;
    for (const PhotoGroupPtr &group : std::as_const(_model->groups))
        if (!made.contains(MemberNames::key(group->name)))
            left.append(group);
    _model->groups = left;
    if (!left.isEmpty())
        outcome.message = QStringLiteral("%1个分组未创建子项目，请重试").arg(left.size());
    // The groups were assigned directly, so the change has to be announced by hand.
    _model->notify();
    return outcome;
}

} // namespace vantrel
