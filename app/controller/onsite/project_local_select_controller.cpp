/*
 * Keeps one project's on-site picking in step with the backend. onInit starts the folder and photo
 * reads; photos go through _fetch into _photoList, and filterPhotoList derives _filtered from it
 * by _currentTag, asking for further picks when too few match. A tick changes the shared record
 * and the pick count first and undoes both if the write is refused or does not arrive.
 * _listGeneration and _tallyGeneration let answers overtaken by a newer request be dropped, so the
 * state a request depends on must be set before it starts.
 */
#include "controller/onsite/project_local_select_controller.h"

#include "controller/project/project_detail_controller.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "service/photo_draft_folder_service.h"
#include "service/photo_draft_service.h"
#include "service/project_service.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace vantrel {

namespace {

const PhotoDraftService &onsiteDraftService()
{
    static const PhotoDraftService service;
    return service;
}

const PhotoDraftFolderService &onsiteFolderService()
{
    static const PhotoDraftFolderService service;
    return service;
}

QStringList onsiteTagNames(const std::optional<QString> &tags)
{
    // Splitting empty text gives one empty name, not an empty list, and groupTags would count that
    // as a tag; hence the test.
    return tags && !tags->isEmpty() ? tags->split(QLatin1Char(',')) : QStringList();
}

} // namespace

ProjectLocalSelectController::ProjectLocalSelectController(Project project, QObject *parent)
    : Controller(parent), _project(std::move(project))
{
}

ProjectLocalSelectController::~ProjectLocalSelectController() = default;

QString ProjectLocalSelectController::tagOf(qint64 pid)
{
    return Registry::tagFor(QString::number(pid));
}

ProjectLocalSelectController *ProjectLocalSelectController::find(qint64 pid)
{
    return Registry::shared().find<ProjectLocalSelectController>(tagOf(pid));
}

void ProjectLocalSelectController::onInit()
{
    // A write of one photo has ended, whatever its outcome: it is read again.
    bus().on(Events::itemUpdated, [this](const QVariant &argument) { _readPhoto(argument.toLongLong()); }, this);
    // The two reads run independently. Until the folders come, _currentFolder is empty and _fetch
    // asks for kAllFolderId.
    loadFolders();
    loadPhotos();
}

OnsitePhotos ProjectLocalSelectController::shared(const QList<PhotoDraft> &list)
{
    OnsitePhotos out;
    out.reserve(list.size());
    for (const PhotoDraft &photo : list)
        out.append(std::make_shared<PhotoDraft>(photo));
    return out;
}

bool ProjectLocalSelectController::offersTags() const
{
    return _project.statusTags > 0 && !_project.tagsNew.isEmpty();
}

OnsitePhoto ProjectLocalSelectController::photoById(qint64 id) const
{
    for (const OnsitePhoto &photo : _photoList)
        if (photo->id == id)
            return photo;
    return {};
}

qint64 ProjectLocalSelectController::_draftTotal() const
{
    if (ProjectDetailController *detail = ProjectDetailController::find(_project.id))
        return detail->project().draftPhotoCount;
    return _project.draftPhotoCount;
}

void ProjectLocalSelectController::loadFolders(Finished done)
{
    onsiteFolderService().getList(_project.id, this, [this, done](QList<PhotoDraftFolder> list, const CallStatus &status) {
        if (!status.ok()) {
            _foldersFailure = status;
            ReadFailedView::showErrorBar(status);
        } else {
            _foldersFailure.reset();
        }
        // A failed read keeps the folders and the folder on view; with none
        // read, "所有照片" alone holds the page's photos.
        if (!status.ok() && !_folders.isEmpty()) {
            emit foldersChanged();
            emit changed();
            if (done)
                done();
            return;
        }
        // The entry for all photos is made here, not read. Its id is the one _fetch sends when no
        // folder is set, and being first it is the fallback when the folder on view is gone.
        PhotoDraftFolder all;
        all.id = kAllFolderId;
        all.projectId = _project.id;
        all.title = QStringLiteral("所有照片");
        all.photoCount = _draftTotal();
        all.orderNum = -1;
        list.prepend(all);
        _folders = list;
        // The folder on view stays when it is still there.
        const qint64 shown = _currentFolder ? _currentFolder->id : kAllFolderId;
        _currentFolder = _folders.first();
        for (const PhotoDraftFolder &folder : std::as_const(_folders))
            if (folder.id == shown)
                _currentFolder = folder;
        emit foldersChanged();
        emit changed();
        if (done)
            done();
    });
}

// Asks for one page from offset: the picks when _condition is 1, else the drafts of the folder on
// view. Picks are asked for by _loadedTag, not _currentTag, so a later page continues the list its
// first page began.
void ProjectLocalSelectController::_fetch(qint64 offset, Done<QList<PhotoDraft>> done)
{
    auto answer = std::move(done);
    // "全部" asks for every pick, as no tag does.
    if (_condition == 1)
        onsiteDraftService().getListBySelect(_project.id, offset, kPageSize, tagNameFor(_loadedTag), this,
                                             std::move(answer));
    else
        onsiteDraftService().getList(_project.id, offset, kPageSize,
                                     _currentFolder ? _currentFolder->id : kAllFolderId, this, std::move(answer));
}

void ProjectLocalSelectController::loadPhotos(Finished done)
{
    // A newer list voids every page and top-up still on its way.
    const quint64 generation = ++_listGeneration;
    _loadingMore = false;
    _loadedTag = _currentTag;
    _fetch(0, [this, generation, done](QList<PhotoDraft> list, const CallStatus &status) {
        if (generation != _listGeneration)
            return;
        if (!status.ok()) {
            // What was shown stays; the page shows the failure and offers
            // the read again, never an empty grid.
            _photosFailure = status;
            ReadFailedView::showErrorBar(status);
            emit changed();
            if (done)
                done();
            return;
        }
        _photosFailure.reset();
        _photoList = shared(list);
        emit changed();
        // Comes before the filter: when statusTags is not 1 it sets the tag back to "全部" at once,
        // and filterPhotoList then uses that.
        groupAllSeleteTagsWithNecessary();
        filterPhotoList();
        if (done)
            done();
    });
}

void ProjectLocalSelectController::loadMore(Finished done)
{
    if (_loadingMore) {
        if (done)
            done();
        return;
    }
    _loadingMore = true;
    const quint64 generation = _listGeneration;
    _fetch(_photoList.size(), [this, generation, done](QList<PhotoDraft> list, const CallStatus &status) {
        // An answer for a replaced list is dropped without touching _loadingMore, which may by now
        // belong to a page of the newer list.
        if (generation == _listGeneration) {
            _loadingMore = false;
            // A page that failed adds nothing; reaching the end asks for it again.
            if (!status.ok())
                ReadFailedView::showErrorBar(status);
            // A page may overlap what a tick took out in the meantime.
            for (OnsitePhoto &photo : shared(list))
                if (!photoById(photo->id))
                    _photoList.append(std::move(photo));
            emit changed();
            // An empty page must not reach the filter: with 50 picks loaded and 10 matching,
            // needsTopUp would still say yes and the same page would be asked for again without
            // end.
            if (!list.isEmpty())
                filterPhotoList();
        }
        if (done)
            done();
    });
}

std::optional<QString> ProjectLocalSelectController::tagNameFor(const QString &tag)
{
    return tag == allTag() ? std::nullopt : std::optional<QString>(tag);
}

bool ProjectLocalSelectController::hasTag(const PhotoDraft &photo, const QString &tag)
{
    return onsiteTagNames(photo.tags).contains(tag);
}

OnsitePhotos ProjectLocalSelectController::filter(const OnsitePhotos &photos, const QString &tag)
{
    if (tag == allTag())
        return photos;
    OnsitePhotos out;
    for (const OnsitePhoto &photo : photos)
        if (hasTag(*photo, tag))
            out.append(photo);
    return out;
}

bool ProjectLocalSelectController::needsTopUp(int shown, int loaded, int pageSize)
{
    // With pages of 50, 10 shown of 50 loaded wants more; of 73 loaded it does not, since a short
    // page means the list has ended. Nothing loaded asks for nothing.
    return pageSize > 0 && shown < pageSize && loaded >= pageSize && loaded % pageSize == 0;
}

void ProjectLocalSelectController::filterPhotoList()
{
    _filtered = filter(_photoList, _currentTag);
    emit changed();
    // loadMore filters again after a page with photos, so this repeats until 50 match or a page
    // comes short. In a folder's list no page is asked for here.
    if (_condition == 1 && needsTopUp(int(_filtered.size()), int(_photoList.size()), kPageSize))
        loadMore();
}

QList<SelectedProjectSettingTag> ProjectLocalSelectController::groupTags(const QList<ProjectSettingTag> &tagsNew,
                                                                         const QList<PhotoDraftHasTags> &picks)
{
    QList<SelectedProjectSettingTag> tally;
    QHash<QString, int> at;
    for (const ProjectSettingTag &tag : tagsNew) {
        // A tag without a required count enters later, and only if a pick carries it. With 2
        // required of a, and picks tagged "a,b" and "b", the tally is a with 1 of 2, then b with 2
        // and no count.
        if (tag.count.value_or(0) <= 0 || at.contains(tag.name))
            continue;
        at.insert(tag.name, int(tally.size()));
        tally.append(SelectedProjectSettingTag(tag, 0));
    }
    for (const PhotoDraftHasTags &pick : picks) {
        for (const QString &name : onsiteTagNames(pick.tags)) {
            const auto found = at.constFind(name);
            if (found != at.cend()) {
                ++tally[*found].selectedCount;
                continue;
            }
            SelectedProjectSettingTag entry;
            entry.name = name;
            entry.selectedCount = 1;
            at.insert(name, int(tally.size()));
            tally.append(entry);
        }
    }
    return tally;
}

std::optional<SelectedProjectSettingTag>
ProjectLocalSelectController::necessaryOf(const QList<SelectedProjectSettingTag> &tally, const QString &tag)
{
    // Too many counts as unmet: with 3 required, 2 and 4 are returned and 3 is not. The test for
    // above 0 comes first, so *entry.count is read only when it is set.
    for (const SelectedProjectSettingTag &entry : tally)
        if (entry.name == tag && entry.count.value_or(0) > 0 && entry.selectedCount != *entry.count)
            return entry;
    return std::nullopt;
}

QList<SelectedProjectSettingTag> ProjectLocalSelectController::getTagsLimit(const QList<SelectedProjectSettingTag> &tally)
{
    QList<SelectedProjectSettingTag> unmet;
    for (const SelectedProjectSettingTag &entry : tally)
        if (entry.count.value_or(0) > 0 && entry.selectedCount != *entry.count)
            unmet.append(entry);
    return unmet;
}

ProjectLocalSelectController::Ending ProjectLocalSelectController::endingFor(qint64 basic, qint64 selected)
{
    // With 20 free, 19 picked gives more, 20 exact and 21 extra.
    if (selected < basic)
        return Ending::more;
    return selected == basic ? Ending::exact : Ending::extra;
}

void ProjectLocalSelectController::_setNecessary()
{
    // _necessary is a copy taken from the tally, so this has to run after a change of _tagCounts
    // or _currentTag and before the signals go out.
    _necessary = necessaryOf(_tagCounts, _currentTag);
}

void ProjectLocalSelectController::groupAllSeleteTagsWithNecessary(Finished done)
{
    // Raised even when no read follows, so that an answer still under way cannot bring back a
    // tally that is cleared below.
    const quint64 generation = ++_tallyGeneration;
    auto counted = [this, generation, done](const QList<PhotoDraftHasTags> &picks, bool ok, const QString &message) {
        if (generation != _tallyGeneration)
            return;
        if (!ok) {
            // The last tally stands: a lost read must not pass for no tag marked.
            ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), message);
            if (done)
                done();
            return;
        }
        _tagCounts = groupTags(_project.tagsNew, picks);
        // A tag without a required count leaves the tally when its last pick is unticked. A filter
        // on it would then show nothing, so it goes back to "全部".
        const bool kept = _currentTag == allTag()
                          || std::any_of(_tagCounts.cbegin(), _tagCounts.cend(),
                                         [this](const SelectedProjectSettingTag &t) { return t.name == _currentTag; });
        if (!kept)
            _currentTag = allTag();
        _setNecessary();
        emit tagsChanged();
        emit changed();
        // Picks that were read for a tag now gone come again for all tags.
        if (!kept && _condition == 1 && _loadedTag != _currentTag)
            loadPhotos();
        else if (!kept)
            filterPhotoList();
        if (done)
            done();
    };
    if (_project.statusTags != 1) {
        // Without tags on offer there is no tally, and nothing to block a submission.
        _tagCounts.clear();
        _currentTag = allTag();
        _setNecessary();
        emit tagsChanged();
        emit changed();
        if (done)
            done();
        return;
    }
    onsiteDraftService().getSelectedSimpleHasTagList(
        _project.id, this, [counted](QList<PhotoDraftHasTags> picks, const CallStatus &status) {
            counted(picks, status.ok(), status.message);
        });
}

void ProjectLocalSelectController::changeCondition(int value)
{
    _condition = value;
    _currentTag = allTag();
    _setNecessary();
    // Emptied at once, because the old photos belong to the other list. If the read then fails,
    // the page is empty with _photosFailure set, and canSubmit says no.
    _photoList.clear();
    _filtered.clear();
    emit tagsChanged();
    emit changed();
    loadPhotos();
}

void ProjectLocalSelectController::changeFolder(const PhotoDraftFolder &folder)
{
    _currentFolder = folder;
    emit foldersChanged();
    emit changed();
    const DialogHandle loading = ViewUtil::showLoading();
    loadPhotos([loading] { ViewUtil::hideLoading(loading); });
}

void ProjectLocalSelectController::changeTag(const QString &name)
{
    // The tag changes before either branch, as loadPhotos copies it to _loadedTag and
    // filterPhotoList reads it. A folder's photos are filtered as loaded, without a new read.
    _currentTag = name;
    _setNecessary();
    emit tagsChanged();
    emit changed();
    // The picks of another tag come from the first page; a list read for
    // one tag and paged on for another would skip photos.
    if (_condition == 1 && _loadedTag != name)
        loadPhotos();
    else
        filterPhotoList();
}

void ProjectLocalSelectController::check(const PhotoDraft &given, Answer done)
{
    if (_checking.contains(given.id)) {
        if (done)
            done(false);
        return;
    }
    // A photo this list has not loaded (a pick shown by the picked gallery
    // only) is saved all the same, through a record of its own.
    OnsitePhoto photo = photoById(given.id);
    if (!photo)
        photo = std::make_shared<PhotoDraft>(given);
    // Kept for the undo: any status above 0 counts as picked, so flipping back to 1 could lose the
    // value it had.
    const qint64 before = photo->status;
    const qint64 after = before > 0 ? 0 : 1;
    const qint64 step = after > 0 ? 1 : -1;
    photo->status = after;
    _project.draftPhotoSelectCount += step;
    _checking.insert(photo->id);
    emit changed();
    // A copy taken after the flip, so the write carries the new status.
    PhotoDraft sent = *photo;
    // The tick is shown at once; once the write has ended the photo is read
    // again ("itemUpdated"), so an unknown outcome ends as the backend holds.
    onsiteDraftService().check(sent, this, [this, photo, before, step, done](const Written<NoData> &written) {
        // Cleared before the endings are handled: while the id is in the set, another tick is
        // refused and _readPhoto skips the photo.
        _checking.remove(photo->id);
        switch (written.ending) {
        // These two endings take the tick back. After an untick step is -1, so subtracting it puts
        // the count up again.
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            photo->status = before;
            _project.draftPhotoSelectCount -= step;
            emit changed();
            [[fallthrough]];
        case WriteEnding::StillUnknown:
            if (done)
                done(false);
            return;
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar(step > 0 ? QStringLiteral("已选择") : QStringLiteral("已取消"), {},
                                        InfoBarSeverity::success);
            break;
        case WriteEnding::Settled:
            break;
        }
        if (step < 0 && _condition == 1) {
            // The photo leaves the picks. It is sought by id, since a list read again in the
            // meantime holds another record for it. The shorter list also lowers the offset
            // loadMore asks from, matching the picks that are left.
            _photoList.removeIf([&photo](const OnsitePhoto &p) { return p->id == photo->id; });
            emit changed();
            groupAllSeleteTagsWithNecessary();
            filterPhotoList();
        } else if (photo->tags && !photo->tags->isEmpty()) {
            // A tagged photo picked or unpicked moves the tally the submission is judged by.
            groupAllSeleteTagsWithNecessary();
        }
        if (done)
            done(true);
    });
}

void ProjectLocalSelectController::remarkAndTag(const PhotoDraft &photo, const QString &tags, const QString &remark,
                                                Answer done)
{
    // The record on view is not changed here; the stored tags and remark reach it through
    // _readPhoto.
    onsiteDraftService().remarkAndTag(photo, tags, remark, this, [done](const Written<NoData> &written) {
        if (done)
            done(carriedOut(written.ending));
    });
}

void ProjectLocalSelectController::_readPhoto(qint64 id)
{
    const OnsitePhoto held = photoById(id);
    if (!held || _checking.contains(id))
        return;
    onsiteDraftService().getInfo(_project.id, id, this, [this, id](std::optional<PhotoDraft> now, const CallStatus &) {
        // Looked up and tested again, because the list may have been replaced or another tick
        // started since the request.
        const OnsitePhoto photo = photoById(id);
        if (!now || !photo || _checking.contains(id))
            return;
        // A pick the backend holds otherwise than shown moves the count too.
        _project.draftPhotoSelectCount += (now->status > 0 ? 1 : 0) - (photo->status > 0 ? 1 : 0);
        // Written into the shared record rather than replacing it, so the galleries holding it see
        // the change. For a photo shown as picked but stored as not, the count above drops by 1.
        photo->status = now->status;
        photo->lockStatus = now->lockStatus;
        photo->tags = now->tags;
        photo->remark = now->remark;
        emit changed();
    });
}

void ProjectLocalSelectController::submit(std::function<void(WriteEnding ending)> done)
{
    // The project's cards in the lists read it again on the write's touched
    // event, whatever the ending.
    ProjectService().submitStatus(_project.id, this, [this, done](const Written<NoData> &written) {
        // done is called without a test here and below, so it must hold a function. Nothing is
        // read again here when the submission was not carried out.
        if (!carriedOut(written.ending))
            return done(written.ending);
        refreshData([done, ending = written.ending] { done(ending); });
    });
}

void ProjectLocalSelectController::refreshData(Finished done)
{
    // The project is replaced before the photos are read, because the tally that follows uses its
    // statusTags and tagsNew. If the project read fails the old one stays and the photos are read
    // all the same.
    ProjectService().getInfo(_project.id, this, [this, done](std::optional<Project> project, const CallStatus &) {
        if (project)
            _project = *project;
        emit changed();
        loadPhotos(done);
    });
}

} // namespace vantrel
