/*
 * Carries what the showcase editors share: the edited flag, the ticked categories and tags, the
 * state of the reads, and the selection, order and removal of photos. Derived classes supply the
 * actual requests and the photo list through hooks such as `_readRecord`, `_sendReorder` and
 * `_photoRef`. Reads are numbered so that old answers can be told apart, and report their result
 * to `_partRead`, which keeps the failed parts for `reloadFailed`. The selection is held by photo
 * id rather than by index, so it survives sorting and fresh reads.
 */
#include "controller/combo/showcase_editor_controller.h"

#include "controller/combo/showcase_access.h"
#include "model/showcase_photo.h"
#include "service/photo_combo_service.h"
#include "service/photo_port_service.h"
#include "widget/done_bar.h"
#include "widget/view_util.h"

#include <QSize>
#include <QTimer>

#include <algorithm>

namespace vantrel {

ShowcaseEditorController::ShowcaseEditorController(PermissionKey manageKey) : _manageKey(manageKey) {}

ShowcaseEditorController::~ShowcaseEditorController() = default;

void ShowcaseEditorController::onClose()
{
    for (EventBus::ListenerId id : _listeners)
        bus().off(id);
    _listeners.clear();
    // Answers on their way are dropped.
    ++_recordGeneration;
    ++_tagGeneration;
    ++_photoGeneration;
}

// The signal goes out on the change from unedited to edited, not on each keystroke that follows.
void ShowcaseEditorController::markEdited()
{
    if (_isEdited)
        return;
    _isEdited = true;
    emit editedChanged(true);
}

void ShowcaseEditorController::_saved()
{
    _isEdited = false;
    emit editedChanged(false);
}

void ShowcaseEditorController::_refuseHere(const Ended &done)
{
    // For writes stopped before anything is sent: the caller hears the same ending as for a
    // refusal by the backend.
    if (done)
        done(WriteEnding::Refused);
}

void ShowcaseEditorController::removeOnePhoto(bool portfolio, qint64 ownerId, qint64 photoId, QObject *context,
                                              Ended done)
{
    const PermissionKey key = portfolio ? PermissionKeys::managePortfolio : PermissionKeys::manageCombo;
    // The empty test means the signed-in user's roles decide, as no editor with a test of its own
    // is involved here.
    if (!ShowcaseAccess::check({}, key, true)) {
        _refuseHere(done);
        return;
    }
    // The owner's editor and its card read again on the events the write
    // touches.
    const auto ended = [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    };
    if (portfolio)
        PhotoPortService().remove(ownerId, {photoId}, context, ended);
    else
        PhotoComboService().remove(ownerId, {photoId}, context, ended);
}

bool ShowcaseEditorController::hasPermission(PermissionKey key, bool report) const
{
    return ShowcaseAccess::check(_permissionTest, key, report);
}

// --- reads ---------------------------------------------------------------------

bool ShowcaseEditorController::_partRead(Part part, const CallStatus &status)
{
    const int key = int(part);
    // The part has answered, so it no longer counts as reloading, whether it was read or failed
    // again. With record and photos reloading, the first good answer leaves `_reloading` true and
    // sends no signal; the second empties the set and sends `changed`.
    _reloadingParts.remove(key);
    const bool wasReloading = _reloading;
    _reloading = !_reloadingParts.isEmpty();
    if (status.ok()) {
        _failedParts.remove(key);
        // The stored failure stays as long as another part is still failed, so reading one part
        // well does not hide the trouble of the rest.
        if (_failedParts.isEmpty())
            _readFailure = {};
    } else {
        _failedParts.insert(key);
        _readFailure = status;
        // The editor leaves its loading sign for the failed state.
        _isLoading = false;
    }
    if (!status.ok() || wasReloading != _reloading)
        emit changed();
    return status.ok();
}

bool ShowcaseEditorController::_refusedUnread() const
{
    if (!readFailed())
        return false;
    // Returning true tells the caller to stop, with the bar already shown.
    ViewUtil::showGlobalInfoBar({}, unreadRefusal());
    return true;
}

void ShowcaseEditorController::reloadFailed()
{
    // A second request during a reload is ignored, so the failed parts are not asked for twice at
    // once.
    if (_failedParts.isEmpty() || _reloading)
        return;
    _reloading = true;
    _reloadingParts = _failedParts;
    // A copy, because a read may answer within its call and change `_failedParts` while the parts
    // are still being gone through: `_loadTags` does so when no category is ticked.
    const QSet<int> parts = _failedParts;
    emit changed();
    // The tags are read again with the record (its ticked categories decide
    // them); a failed tag read alone is read on its own.
    if (parts.contains(int(Part::record)))
        loadRecord();
    else if (parts.contains(int(Part::tags)))
        _loadTags();
    if (parts.contains(int(Part::categories)))
        loadCatList();
    if (parts.contains(int(Part::photos)))
        loadPhotos();
}

void ShowcaseEditorController::loadRecord()
{
    // Calls during a read are merged: three of them set the same flag and lead to one further
    // read, which starts after the running one and so sees the changes behind all three.
    if (_recordReading) {
        _recordAgain = true;
        return;
    }
    _recordReading = true;
    _readRecord(++_recordGeneration);
}

void ShowcaseEditorController::_recordRead()
{
    // Ends the running read. Until this is called, `loadRecord` just notes the wish. The flag must
    // fall before `loadRecord` is called again, or that call would take the read as still running
    // and start nothing.
    _recordReading = false;
    if (_recordAgain) {
        _recordAgain = false;
        loadRecord();
    }
}

void ShowcaseEditorController::_loadTags()
{
    // The number rises even when nothing is read, so an answer for the categories ticked before
    // can be recognised as outdated.
    const quint64 generation = ++_tagGeneration;
    if (_catIds.isEmpty()) {
        _clearTags();
        // With no category ticked an empty tag list is the right result. It counts as a good read
        // and clears an earlier failure of the tags.
        _partRead(Part::tags, CallStatus::done());
        emit changed();
        return;
    }
    _readTags(generation);
}

void ShowcaseEditorController::changeCategory(qint64 id)
{
    // A second call with the same id takes the tick away again. The tags offered depend on the
    // ticked categories, hence the read that follows.
    if (_catIds.contains(id))
        _catIds.removeAll(id);
    else
        _catIds.append(id);
    markEdited();
    _loadTags();
}

void ShowcaseEditorController::changeTag(qint64 id)
{
    if (_tagIds.contains(id))
        _tagIds.removeAll(id);
    else
        _tagIds.append(id);
    markEdited();
    emit changed();
}

// --- selection -------------------------------------------------------------------

bool ShowcaseEditorController::isSelected(int index) const
{
    // `photoAt` gives null where there is no photo, so an index outside the list counts as not
    // selected.
    const ShowcasePhoto *photo = photoAt(index);
    return photo && _selectedIds.contains(photo->id);
}

bool ShowcaseEditorController::_holdsPhoto(qint64 id) const
{
    for (int i = 0, n = photoCount(); i < n; ++i)
        if (photoAt(i)->id == id)
            return true;
    return false;
}

void ShowcaseEditorController::_keepSelection()
{
    // Drops the ids of photos that are gone and keeps the others in the order they were picked.
    QList<qint64> kept;
    for (qint64 id : std::as_const(_selectedIds))
        if (_holdsPhoto(id))
            kept << id;
    _selectedIds = std::move(kept);
}

void ShowcaseEditorController::_photoAdded()
{
    // Photos added in quick succession share one signal: the first starts a zero timer, the others
    // find it pending, and the views hear of all of them once control is back in the event loop.
    // The timer is bound to this object and does not fire after its end.
    if (_addedPending)
        return;
    _addedPending = true;
    QTimer::singleShot(0, this, [this] {
        _addedPending = false;
        emit photosChanged();
    });
}

void ShowcaseEditorController::select(int index)
{
    if (const ShowcasePhoto *photo = photoAt(index)) {
        // Replaces the whole selection; an index without a photo leaves it as it is.
        _selectedIds = {photo->id};
        emit photosChanged();
    }
}

void ShowcaseEditorController::selectMulti(int index)
{
    const ShowcasePhoto *photo = photoAt(index);
    if (!photo)
        return;
    if (_selectedIds.contains(photo->id))
        _selectedIds.removeAll(photo->id);
    else
        _selectedIds << photo->id;
    emit photosChanged();
}

void ShowcaseEditorController::selectContinuously(int index)
{
    // The range runs from the highest selected place, not from the last one clicked. With 2 and 5
    // selected, a click on 8 selects 5 to 8 and a click on 3 selects 3 to 5. With nothing selected
    // it starts at the first photo.
    int highest = -1;
    for (int i = 0, n = photoCount(); i < n; ++i)
        if (_selectedIds.contains(photoAt(i)->id))
            highest = i;
    if (highest < 0)
        selectRange(0, index);
    else if (index >= highest)
        selectRange(highest, index);
    else
        selectRange(index, highest);
}

void ShowcaseEditorController::selectAll()
{
    // In an empty list the end is -1, so the loop does not run and the selection is simply
    // cleared.
    selectRange(0, photoCount() - 1);
}

void ShowcaseEditorController::selectRange(int first, int last)
{
    _selectedIds.clear();
    // Both ends count. A start below 0 and an end beyond the list are cut to the photos there are.
    for (int i = std::max(0, first), n = photoCount(); i <= last && i < n; ++i)
        _selectedIds << photoAt(i)->id;
    emit photosChanged();
}

// --- order and removal -------------------------------------------------------------

void ShowcaseEditorController::reorder(int from, int to)
{
    const int n = photoCount();
    if (from == to || from < 0 || to < 0 || from >= n || to >= n || !mayManage())
        return;
    // Highest order number first: the moved photo takes the number at the
    // target place, those in between shift by one (as the backend does).
    QHash<qint64, qint64> before;
    before.reserve(n);
    // Kept by id, because places may have changed by the time a refusal arrives.
    for (int i = 0; i < n; ++i)
        before.insert(photoAt(i)->id, photoAt(i)->orderNum);
    const qint64 movedId = photoAt(from)->id;
    const qint64 targetId = photoAt(to)->id;
    const qint64 a = photoAt(from)->orderNum;
    const qint64 b = photoAt(to)->orderNum;
    // With numbers 50, 40, 30, 20 and a move from 0 to 2, a is 50 and b is 30: the first three
    // become 51, 41, 31, then the moved one is set to 30. Sorted, that is 41, 31, 30, 20, with the
    // moved photo third. A move upwards lowers the numbers instead.
    for (int i = 0; i < n; ++i) {
        ShowcasePhoto *photo = _photoRef(i);
        if (from < to && photo->orderNum >= b && photo->orderNum <= a)
            ++photo->orderNum;
        else if (from > to && photo->orderNum >= a && photo->orderNum <= b)
            --photo->orderNum;
    }
    // This comes after the loop, which shifts the moved photo too, and before the sort, after
    // which `from` points to another photo.
    _photoRef(from)->orderNum = b;
    _sortPhotos();
    emit photosChanged();
    _sendReorder(movedId, targetId, [this, before](const Written<NoData> &written) {
        switch (written.ending) {
        // Not carried out: the numbers go back by id; photos added
        // meanwhile stay.
        case WriteEnding::Refused:
            for (int i = 0, count = photoCount(); i < count; ++i) {
                ShowcasePhoto *photo = _photoRef(i);
                const auto found = before.constFind(photo->id);
                // A photo added since the drag has no remembered number and keeps its own.
                if (found != before.constEnd())
                    photo->orderNum = *found;
            }
            _sortPhotos();
            emit photosChanged();
            return;
        // The photos are read again ("showcasePhotosChanged").
        case WriteEnding::Done:
        case WriteEnding::Settled:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

void ShowcaseEditorController::reorderToTop(qint64 photoId)
{
    for (int i = 0, n = photoCount(); i < n; ++i)
        if (photoAt(i)->id == photoId) {
            // A photo already at the top sends nothing. The search ends after the move, since the
            // places have just changed.
            if (i > 0)
                reorder(i, 0);
            return;
        }
}

void ShowcaseEditorController::reorderByName(std::function<void()> done)
{
    // `done` carries no ending here, so it runs alike after a refusal and after an answer.
    if (!mayManage()) {
        if (done)
            done();
        return;
    }
    // The photos are read again in their new order ("showcasePhotosChanged").
    _sendReorderByName([done](const Written<NoData> &) {
        if (done)
            done();
    });
}

void ShowcaseEditorController::deleteSelected(Ended done)
{
    if (_selectedIds.isEmpty() || !mayManage()) {
        _refuseHere(done);
        return;
    }
    // The request and its answer work on the same copy, whatever the user selects in the meantime.
    const QList<qint64> ids = _selectedIds;
    _sendRemove(ids, [this, ids, done](const Written<NoData> &written) {
        // Whatever the ending, the photos and the record's count are read
        // again on the events the removal touches.
        if (DoneBar::tell(written.ending, {}, QStringLiteral("已删除"))) {
            // The photos leave the list at once when the bar reports success, without waiting for
            // the fresh read.
            _selectedIds.clear();
            _erasePhotos(ids);
            emit photosChanged();
        }
        if (done)
            done(written.ending);
    });
}

// --- mark ----------------------------------------------------------------------------

void ShowcaseEditorController::_putWatermark(const QString &file,
                                             const std::function<QString(const QSize &size)> &keyOf,
                                             std::function<void(std::optional<QString> key)> done)
{
    // The check shows its own bar, so a refused file just ends with no key. The key is built
    // afterwards because `keyOf` needs the picture's size.
    const std::optional<QSize> size = ShowcaseMarkUpload::check(file);
    if (!size) {
        done(std::nullopt);
        return;
    }
    ShowcaseMarkUpload::put(this, _storageSetup, file, keyOf(*size), std::move(done));
}

} // namespace vantrel
