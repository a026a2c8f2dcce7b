/*
 * Pages through the draft photos of the folder on view, keeps the folder bar, and sends the writes
 * on photos and folders. The entry "全部" is made here and takes its count from the project record;
 * the other folders come from the folder read, and uploads raise their counts. _currentFolder is a
 * copy of an entry of _folders, so a new title or count has to be written to both. Folder reads
 * are numbered, and only the latest one takes effect. Writes check the right before they are sent
 * and change what is shown by how they ended, except that a reorder is shown first and taken back
 * if it did not happen.
 */
#include "controller/photo/wait_select_controller.h"

#include "controller/main/main_controller.h"
#include "controller/project/project_detail_controller.h"
#include "platform/registry.h"
#include "service/photo_draft_folder_service.h"
#include "service/photo_draft_service.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QTimer>
#include <QVariantMap>

#include <algorithm>

namespace vantrel {

namespace {

PhotoRecords draftRecords(const QList<PhotoDraft> &drafts)
{
    PhotoRecords records;
    records.reserve(drafts.size());
    for (const PhotoDraft &draft : drafts)
        records.append(makePhotoRecord(draft));
    return records;
}

// Higher order numbers come first, and the stable sort leaves folders with equal numbers in the
// order they had.
void sortFolders(QList<PhotoDraftFolder> &folders)
{
    std::stable_sort(folders.begin(), folders.end(),
                     [](const PhotoDraftFolder &a, const PhotoDraftFolder &b) { return a.orderNum > b.orderNum; });
}

} // namespace

WaitSelectController::WaitSelectController(qint64 pid, QObject *parent) : PhotoTabController(pid, parent) {}

WaitSelectController::~WaitSelectController() = default;

WaitSelectController *WaitSelectController::find(qint64 pid)
{
    return Registry::shared().find<WaitSelectController>(tagOf(pid));
}

QList<QPair<QString, qint64>> WaitSelectController::orderTypes()
{
    return {{QStringLiteral("按拍摄时间"), 1}, {QStringLiteral("按文件名"), 2}, {QStringLiteral("随机乱序"), 3}};
}

void WaitSelectController::onInit()
{
    PhotoTabController::onInit();
    listenRefresh([this] {
        refreshPhotos();
        loadFolders();
    });
    listenUpload(Events::uploadDraftSuccess, [this](const QVariant &photo) {
        // An argument that cannot be turned into a PhotoDraft is ignored.
        if (photo.canConvert<PhotoDraft>())
            addPhotoItem(photo.value<PhotoDraft>());
    });
    listen(Events::itemUpdated, [this](const QVariant &argument) { refreshItem(argument.toLongLong()); });
    // A write of the project's folders has ended, whatever its outcome.
    listen(Events::draftFoldersUpdated, [this](const QVariant &argument) {
        // The event carries a project id, so folder writes of another open project cause no read
        // here.
        if (argument.toLongLong() == pid())
            loadFolders();
    });
    // "全部" counts what the project record says, as every other count of the page does.
    if (ProjectDetailController *d = detail())
        connect(d, &ProjectDetailController::changed, this, &WaitSelectController::_syncAllCount);
    // The photos do not wait for the folders: both reads are asked for in turn, and either reply
    // may come first.
    loadFolders();
    loadPhotos();
}

void WaitSelectController::_syncAllCount()
{
    const ProjectDetailController *d = detail();
    if (!d)
        return;
    const qint64 count = d->project().draftPhotoCount;
    // The signal goes out only when a number really moved, because the detail's changed signal can
    // come for reasons that leave the photo count alone.
    bool changed = false;
    for (PhotoDraftFolder &f : _folders)
        if (f.id == kAllFolderId && f.photoCount != count) {
            f.photoCount = count;
            changed = true;
        }
    if (_currentFolder && _currentFolder->id == kAllFolderId && _currentFolder->photoCount != count) {
        _currentFolder->photoCount = count;
        changed = true;
    }
    if (changed)
        emit foldersChanged();
}

void WaitSelectController::onClose()
{
    // Raising the number makes loadFolders drop a reply still under way, so a closed tab is not
    // changed by it.
    ++_foldersGeneration;
    PhotoTabController::onClose();
}

qint64 WaitSelectController::totalCount() const
{
    // The folder's count comes first, then the project's; the number of photos loaded is used only
    // when there is neither.
    if (_currentFolder)
        return _currentFolder->photoCount;
    const ProjectDetailController *d = detail();
    return d ? d->project().draftPhotoCount : count();
}

// ---- pages -----------------------------------------------------------------

void WaitSelectController::fetchPage(qint64 offset, qint64 limit, QObject *context, Done<PhotoRecords> done)
{
    PhotoDraftService().getList(pid(), offset, limit, currentFolderId(), context,
                                [this, done = std::move(done)](QList<PhotoDraft> drafts, const CallStatus &status) {
                                    // A page asked before a deletion brings nothing deleted back.
                                    drafts.removeIf([this](const PhotoDraft &d) { return _removedIds.contains(d.id); });
                                    // Removed ids can leave a page shorter than the one asked for:
                                    // 50 drafts with 2 of them deleted give 48 records.
                                    done(draftRecords(drafts), status);
                                });
}

void WaitSelectController::fetchOne(qint64 id, QObject *context, Done<PhotoRecordPtr> done)
{
    PhotoDraftService().getInfo(pid(), id, context,
                                [done = std::move(done)](std::optional<PhotoDraft> draft, const CallStatus &status) {
                                    // Without a draft done gets a null record, together with the
                                    // status of the read.
                                    done(draft ? makePhotoRecord(std::move(*draft)) : PhotoRecordPtr(), status);
                                });
}

// ---- folders ---------------------------------------------------------------

void WaitSelectController::loadFolders(Finished done)
{
    // Each read takes the next number. If read 5 is asked for while read 4 is under way, reply 4
    // is dropped even when it comes last, and its done is not called.
    const quint64 generation = ++_foldersGeneration;
    PhotoDraftFolderService().getList(
        pid(), this, [this, generation, done = std::move(done)](QList<PhotoDraftFolder> list, const CallStatus &status) {
            if (generation != _foldersGeneration)
                return;
            if (!status.ok()) {
                // The folders shown stay, and so does the folder on view; a bar
                // with none read yet shows the failed state.
                _foldersFailure = status;
                ReadFailedView::showErrorBar(status);
                emit foldersChanged();
                if (done)
                    done();
                return;
            }
            _foldersFailure.reset();
            PhotoDraftFolder all;
            all.id = kAllFolderId;
            all.projectId = pid();
            all.title = QStringLiteral("全部");
            const ProjectDetailController *d = detail();
            all.photoCount = d ? d->project().draftPhotoCount : 0;
            all.orderNum = kAllOrderNum;
            // "全部" is not part of the list read, so it is put in front each time. This also means
            // _folders is not empty below, where first() is taken.
            list.prepend(all);
            _folders = std::move(list);
            // The folder on view stays by id; when it is gone, "全部" with its photos.
            const qint64 shown = _currentFolder ? _currentFolder->id : kAllFolderId;
            const auto it = std::find_if(_folders.cbegin(), _folders.cend(),
                                         [shown](const PhotoDraftFolder &f) { return f.id == shown; });
            const bool gone = it == _folders.cend();
            // The copy is taken anew even when the folder is still there, so that its title and
            // photo count are those just read.
            _currentFolder = gone ? _folders.first() : *it;
            emit foldersChanged();
            if (gone) {
                // The selection belongs to photos of the folder that is gone, so it is dropped
                // before "全部" is read.
                clearSelect();
                loadPhotos();
            }
            if (done)
                done();
        });
}

void WaitSelectController::changeFolder(const PhotoDraftFolder &folder)
{
    // Set before loadPhotos, because fetchPage asks for the photos of the current folder at the
    // moment it runs.
    _currentFolder = folder;
    clearSelect();
    // The photos of the folder left are not the new folder's, even when its read fails.
    restartList();
    emit foldersChanged();
    loadPhotos();
}

void WaitSelectController::addFolder(const QString &name)
{
    // A name of nothing but spaces is empty once trimmed, and nothing is sent.
    const QString title = name.trimmed();
    if (title.isEmpty() || !allowed(PermissionKeys::manageDraft))
        return;
    // The folders read again on what the write touched show it, whatever
    // its ending; a second send of the title while this one's outcome is
    // unknown looks for it first.
    PhotoDraftFolderService().create(pid(), title, this, [this](const Written<PhotoDraftFolder> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            if (written.value) {
                // The new folder goes to the end without a sort; its place by order number comes
                // with the next folder read.
                _folders.append(*written.value);
                emit foldersChanged();
            }
            return;
        case WriteEnding::Settled:
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

void WaitSelectController::updateCat(qint64 id, const QString &title)
{
    if (!allowed(PermissionKeys::manageDraft))
        return;
    PhotoDraftFolderService().update(pid(), id, title, this, [this, id, title](const Written<PhotoDraftFolder> &written) {
        switch (written.ending) {
        // Done shows its message and then falls through, since the title is applied in the same
        // way for Settled.
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar(QStringLiteral("修改成功"), {}, InfoBarSeverity::success);
            [[fallthrough]];
        case WriteEnding::Settled:
            for (PhotoDraftFolder &f : _folders)
                if (f.id == id)
                    f.title = title;
            // _currentFolder is a separate copy, which the loop above does not reach.
            if (_currentFolder && _currentFolder->id == id)
                _currentFolder->title = title;
            emit foldersChanged();
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

// Moves a folder by changing order numbers and sorting again, not by shifting list entries. On a
// refusal it returns the text to show and leaves the folders and both ids untouched. With A 5, B 4
// and C 3 at positions 1 to 3, moving 1 to 3 raises all three to 6, 5 and 4, then gives A the
// target's old 3, so the order is B 5, C 4, A 3. Moving 3 to 1 lowers them to 4, 3 and 2 and gives
// C 5, so C comes first.
std::optional<QString> WaitSelectController::reorderFolders(QList<PhotoDraftFolder> &folders, int from, int to,
                                                            qint64 *oldId, qint64 *newId)
{
    const int addPill = int(folders.size());
    // Position 0 is "全部". It is tested before the range, so its own message wins even when the
    // other position is out of range.
    if (from == 0 || to == 0)
        return QStringLiteral("不可移动「全部」");
    if (from < 0 || to < 0 || from >= addPill || to >= addPill)
        return QStringLiteral("不可移动");
    // Both numbers are read before the loop, which changes them in the list.
    const qint64 a = folders[from].orderNum;
    const qint64 b = folders[to].orderNum;
    *oldId = folders[from].id;
    *newId = folders[to].id;
    for (PhotoDraftFolder &f : folders) {
        // "全部" keeps its number even if it lies within the range being shifted.
        if (f.id == kAllFolderId)
            continue;
        if (from < to && f.orderNum >= b && f.orderNum <= a)
            ++f.orderNum;
        else if (from > to && f.orderNum >= a && f.orderNum <= b)
            --f.orderNum;
    }
    // The moved folder was shifted along with the rest; this overwrites its number with the one
    // the target had.
    for (PhotoDraftFolder &f : folders)
        if (f.id == *oldId)
            f.orderNum = b;
    sortFolders(folders);
    return std::nullopt;
}

void WaitSelectController::reorderCat(int from, int to)
{
    if (from == to || !allowed(PermissionKeys::manageDraft))
        return;
    // Kept by id and not by position, since the positions are different after the move.
    QMap<qint64, qint64> before;
    for (const PhotoDraftFolder &f : std::as_const(_folders))
        before.insert(f.id, f.orderNum);
    qint64 oldId = 0;
    qint64 newId = 0;
    // A refused move has changed nothing in _folders, so there is nothing to take back and nothing
    // is sent.
    if (const auto warning = reorderFolders(_folders, from, to, &oldId, &newId)) {
        ViewUtil::showGlobalInfoBar(*warning, {}, InfoBarSeverity::warning);
        return;
    }
    emit foldersChanged();
    // Shown moved at once; the folders read again on what the write touched.
    PhotoDraftFolderService().reorder(pid(), oldId, newId, this, [this, before](const Written<NoData> &written) {
        switch (written.ending) {
        // A folder that was not in the bar before the move has no saved number and keeps its own.
        // The sort then brings the old order back.
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            // Not moved: the bar goes back to the order numbers it had.
            for (PhotoDraftFolder &f : _folders)
                f.orderNum = before.value(f.id, f.orderNum);
            sortFolders(_folders);
            emit foldersChanged();
            return;
        // The move stays on show, also while its outcome is unknown.
        case WriteEnding::Done:
        case WriteEnding::Settled:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

void WaitSelectController::removeCat(const PhotoDraftFolder &folder)
{
    _removeFolder(folder, false);
}

void WaitSelectController::removeCatAndPhotos(const PhotoDraftFolder &folder)
{
    _removeFolder(folder, true);
}

void WaitSelectController::_removeFolder(const PhotoDraftFolder &folder, bool withPhotos)
{
    // "全部" is an entry made by loadFolders and not a folder that could be removed.
    if (folder.id == kAllFolderId || !allowed(PermissionKeys::manageDraft))
        return;
    // Only the id is captured, because the folder passed by reference may be gone when the answer
    // comes.
    const qint64 id = folder.id;
    // The folders, the photos and the counts read again on what the write
    // touched, whatever its ending.
    PhotoDraftFolderService().remove(pid(), id, withPhotos, this, [this, id](const Written<NoData> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar(QStringLiteral("已删除"), {}, InfoBarSeverity::success);
            [[fallthrough]];
        case WriteEnding::Settled:
            _folders.removeIf([id](const PhotoDraftFolder &f) { return f.id == id; });
            // The view goes to the first folder whichever one was removed. changeFolder also emits
            // foldersChanged, so no separate signal is needed for the shorter list.
            if (!_folders.isEmpty())
                changeFolder(_folders.first());
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

// ---- uploads ---------------------------------------------------------------

void WaitSelectController::addPhotoItem(const PhotoDraft &photo)
{
    // An upload told twice raises the folder's count once; the id is remembered for that.
    if (!_countedUploads.contains(photo.id)) {
        _countedUploads.insert(photo.id);
        _count(photo);
    }
    const qint64 folder = photo.folderId.value_or(kAllFolderId);
    // With "全部" on view every upload belongs; with folder 7 on view, only one whose folder id is
    // 7.
    const bool belongs = currentFolderId() == kAllFolderId || folder == currentFolderId();
    // A page read may already have brought the photo, so it is looked up by id before it is added.
    if (belongs && indexOfId(photo.id) < 0)
        appendPhotos({makePhotoRecord(photo)});
    // Emitted even when the photo is not shown, because the count of another folder may have gone
    // up.
    emit foldersChanged();
}

void WaitSelectController::_count(const PhotoDraft &photo)
{
    const qint64 folder = photo.folderId.value_or(kAllFolderId);
    // "全部" follows the project's own count (_syncAllCount).
    if (folder <= 0)
        return;
    for (PhotoDraftFolder &f : _folders)
        if (f.id == folder)
            ++f.photoCount;
    // The copy on view is raised as well: a folder at 12 must read 13 both in the bar and in
    // totalCount.
    if (_currentFolder && _currentFolder->id == folder)
        ++_currentFolder->photoCount;
}

// ---- marks -----------------------------------------------------------------

bool WaitSelectController::isAllRecommend() const
{
    const PhotoRecords selected = selectedPhotos();
    // True for an empty selection, as all_of finds nothing against it; a record without a draft
    // makes it false.
    return std::all_of(selected.cbegin(), selected.cend(), [](const PhotoRecordPtr &r) {
        const PhotoDraft *d = draftOf(*r);
        return d && d->isRecommend != 0;
    });
}

bool WaitSelectController::isAllLocked() const
{
    const PhotoRecords selected = selectedPhotos();
    // The same rule as in isAllRecommend, here on the lock status: an empty selection counts as
    // locked.
    return std::all_of(selected.cbegin(), selected.cend(), [](const PhotoRecordPtr &r) {
        const PhotoDraft *d = draftOf(*r);
        return d && d->lockStatus != 0;
    });
}

void WaitSelectController::recommendPhotos() { _mark(Mark::recommend); }
void WaitSelectController::unRecommendPhotos() { _mark(Mark::unRecommend); }
void WaitSelectController::lockPhotos() { _mark(Mark::lock); }
void WaitSelectController::unLockPhotos() { _mark(Mark::unLock); }

void WaitSelectController::_mark(Mark mark)
{
    if (!allowed(PermissionKeys::manageDraft) || selectedIds().isEmpty())
        return;
    const QString ids = selectedIdText();
    // Text and set are both taken now, so the marks below go to the photos sent even if the
    // selection has changed since.
    const QSet<qint64> sent(selectedIds().cbegin(), selectedIds().cend());
    // The photos, the picks and the counts read again on what the write
    // touched, whatever its ending; the grid keeps its order and its
    // selection.
    auto done = [this, mark, sent](const Written<NoData> &written) {
        switch (written.ending) {
        case WriteEnding::Done: {
            // Indexed by the number of the mark, so the order of these texts has to follow that of
            // the Mark enum.
            static const char *const texts[] = {"已推荐", "已取消推荐", "已设为必选", "已取消必选"};
            ViewUtil::showGlobalInfoBar(QString::fromUtf8(texts[int(mark)]), {}, InfoBarSeverity::success);
            break;
        }
        case WriteEnding::Settled:
            break;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
        // One flag picks the field, the other number its new value: unLock gives lock true and
        // value 0, so lockStatus becomes 0 and isRecommend is left alone.
        const bool lock = mark == Mark::lock || mark == Mark::unLock;
        const qint64 value = mark == Mark::recommend || mark == Mark::lock ? 1 : 0;
        // Only photos already loaded are walked; a photo sent but no longer in the list is passed
        // over.
        for (int i = 0; i < count(); ++i) {
            const PhotoDraft *d = draftOf(*photos().at(i));
            if (!d || !sent.contains(d->id))
                continue;
            PhotoDraft changed = *d;
            (lock ? changed.lockStatus : changed.isRecommend) = value;
            // Each record is replaced at its own index, which is what keeps the order of the grid.
            replaceRecord(i, makePhotoRecord(std::move(changed)));
        }
    };
    const PhotoDraftService service;
    switch (mark) {
    case Mark::recommend: service.recommend(pid(), ids, this, done); break;
    case Mark::unRecommend: service.unRecommend(pid(), ids, this, done); break;
    case Mark::lock: service.lock(pid(), ids, this, done); break;
    case Mark::unLock: service.unLock(pid(), ids, this, done); break;
    }
}

// ---- deletion --------------------------------------------------------------

std::optional<Confirmation> WaitSelectController::deleteQuestion()
{
    // No right means no question at all, so the caller has nothing to show.
    if (!allowed(PermissionKeys::manageDraft))
        return std::nullopt;
    // The question can stay open longer than the controller lives, so the action holds a QPointer
    // and does nothing once it is null. What gets deleted is the selection at the time of the
    // confirmation, and removeSelected checks the right again.
    return Confirmation{QStringLiteral("确定删除吗？"), QStringLiteral("注意：删除后无法找回！"),
                        [self = QPointer<WaitSelectController>(this)] {
                            if (self)
                                self->removeSelected();
                        }};
}

void WaitSelectController::removeSelected()
{
    if (selectedIds().isEmpty() || !allowed(PermissionKeys::manageDraft))
        return;
    const QSet<qint64> sent(selectedIds().cbegin(), selectedIds().cend());
    // The photos, the folders and the counts read again on what the write
    // touched, whatever its ending (a refusal "0103" names those the
    // customer picked, which stay).
    PhotoDraftService().remove(pid(), selectedIdText(), this, [this, sent](const Written<NoData> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar(QStringLiteral("已删除"), {}, InfoBarSeverity::success);
            [[fallthrough]];
        case WriteEnding::Settled:
            // Remembered before any new read, because fetchPage uses these ids to strip deleted
            // photos from pages that were asked for earlier.
            _removedIds.unite(sent);
            removePhotos(sent);
            // An empty grid does not mean an empty folder: only the loaded photos were removed,
            // and more may follow on pages not read yet.
            if (count() == 0)
                loadPhotos();
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

void WaitSelectController::photosTouched()
{
    refreshPhotos();
    recountFolders();
}

void WaitSelectController::recountFolders()
{
    loadFolders();
    // The second read picks up counts that change shortly after the first. Its higher number also
    // voids the first read if that is still under way.
    QTimer::singleShot(kFolderRecountMs, this, [this] { loadFolders(); });
}

// ---- quick extraction ------------------------------------------------------

void WaitSelectController::quickExtraction(std::function<void(const QList<PhotoDraft> &)> open)
{
    if (!allowed(PermissionKeys::filterPhoto))
        return;
    const ProjectDetailController *d = detail();
    // No detail counts as status 0 and is refused below, so d can be used without a check after
    // that.
    const qint64 status = d ? d->project().status : 0;
    if (status <= 2) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("客户尚未提交选片，请待客户提交再进行分片"), {},
                                    InfoBarSeverity::warning);
        return;
    }
    if (d->project().draftPhotoSelectCount == 0) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("没有需要分片的照片"), {}, InfoBarSeverity::warning);
        return;
    }
    const DialogHandle loading = ViewUtil::showLoading();
    // The picks are read on their own, since the photos of this tab are only the loaded pages of
    // one folder.
    PhotoDraftService().getListBySelect(pid(), 0, kExtractionLimit, std::nullopt, this,
                                        [loading, open = std::move(open)](QList<PhotoDraft> picks, const CallStatus &status) {
                                            // Hidden before the status is looked at, so the
                                            // loading dialog goes away after a failure too.
                                            ViewUtil::hideLoading(loading);
                                            // Without the picks there is nothing to extract by:
                                            // the tool does not open on an empty list.
                                            if (!status.ok())
                                                return ReadFailedView::showErrorBar(status);
                                            // Calling an empty std::function throws, so a caller
                                            // that passed none is skipped.
                                            if (open)
                                                open(picks);
                                        });
}

} // namespace vantrel
