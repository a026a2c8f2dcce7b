/*
 * Holds the list, selection and paging logic that the photo tabs share. A read goes out through
 * the derived tab's fetchPage, and its answer is accepted only if the generation number it
 * captured is still current; it then passes through replacePhotos or appendPhotos, which change
 * the list and signal the views. The selection is stored as photo ids, so it survives a replaced
 * list and is matched against the new records afterwards. Bus events from elsewhere lead to the
 * same reads, and onClose ends both the listening and the waiting answers.
 */
#include "controller/photo/photo_tab_controller.h"

#include "controller/main/main_controller.h"
#include "controller/project/project_detail_controller.h"
#include "platform/registry.h"
#include "service/project_service.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QVariantMap>

#include <algorithm>

namespace vantrel {

PhotoTabController::PhotoTabController(qint64 pid, QObject *parent) : Controller(parent), _pid(pid) {}

PhotoTabController::~PhotoTabController() = default;

void PhotoTabController::onInit()
{
    listen(Events::columnNumChanged, [this](const QVariant &argument) {
        const QVariantMap map = argument.toMap();
        // Without this test an event lacking a position would read as 0 and switch the grid to
        // eight columns.
        if (map.contains(QStringLiteral("position")))
            updateColumnNum(map.value(QStringLiteral("position")).toInt());
    });
    // A write of this project's photos has ended, whatever its outcome.
    listen(Events::projectPhotosUpdated, [this](const QVariant &argument) {
        if (argument.toLongLong() == _pid)
            photosTouched();
    });
}

void PhotoTabController::photosTouched()
{
    refreshPhotos();
}

void PhotoTabController::onReady()
{
    if (auto *detail = Registry::shared().find<ProjectDetailController>(ProjectDetailController::tagOf(_pid)))
        updateColumnNum(detail->sliderPosition());
}

// Raising the generation after the listeners are gone makes a late answer return at its first
// check, so a closed tab's list no longer changes through a read.
void PhotoTabController::onClose()
{
    for (EventBus::ListenerId id : std::as_const(_listeners))
        bus().off(id);
    _listeners.clear();
    voidPending();
}

void PhotoTabController::listen(const EventKey &key, const EventBus::Listener &listener)
{
    _listeners.append(bus().on(key, listener, this));
}

QString PhotoTabController::tagOf(qint64 pid)
{
    return Registry::tagFor(QString::number(pid));
}

void PhotoTabController::listenRefresh(std::function<void()> reload)
{
    listen(Events::refreshProject, [this, reload = std::move(reload)](const QVariant &argument) {
        if (argument.toLongLong() != _pid)
            return;
        // The selection is emptied before the reload, so the new list has no ids to match and the
        // drawer returns to 0.
        clearSelect();
        reload();
    });
}

void PhotoTabController::listenUpload(const EventKey &key, std::function<void(const QVariant &photo)> add)
{
    listen(key, [this, add = std::move(add)](const QVariant &argument) {
        const QVariantMap map = argument.toMap();
        // A photo the project held already by name adds nothing to its lists or counts.
        if (map.value(QStringLiteral("projectId")).toLongLong() == _pid && !map.value(QStringLiteral("existing")).toBool())
            add(map.value(QStringLiteral("photo")));
    });
}

int PhotoTabController::indexOfId(qint64 id) const
{
    // A linear scan, so callers that test many ids against the list, such as appendPhotos and
    // _resolveSelection, build a set instead.
    for (qsizetype i = 0; i < _photos.size(); ++i)
        if (photoOf(*_photos.at(i)).id == id)
            return int(i);
    return -1;
}

bool PhotoTabController::isSelectedAt(int index) const
{
    return index >= 0 && index < count() && _selectedSet.contains(photoOf(*_photos.at(index)).id);
}

QList<int> PhotoTabController::selectedIndexes() const
{
    QList<int> indexes;
    if (_selectedSet.isEmpty())
        return indexes;
    for (int i = 0; i < count(); ++i)
        if (isSelectedAt(i))
            indexes.append(i);
    return indexes;
}

PhotoRecords PhotoTabController::selectedPhotos() const
{
    PhotoRecords records;
    // Walks the ids rather than the grid to keep the order of selection; setCover relies on this
    // for its first photo. An id that is no longer loaded is skipped.
    for (qint64 id : _selected) {
        const int index = indexOfId(id);
        if (index >= 0)
            records.append(_photos.at(index));
    }
    return records;
}

int PhotoTabController::lowestSelectedIndex() const
{
    for (int i = 0; i < count(); ++i)
        if (isSelectedAt(i))
            return i;
    return -1;
}

int PhotoTabController::highestSelectedIndex() const
{
    for (int i = count() - 1; i >= 0; --i)
        if (isSelectedAt(i))
            return i;
    return -1;
}

// The one place that writes the selection. The list keeps the order and the set answers
// membership, so both must change together; the set is built from _selected because ids has
// already been moved from.
void PhotoTabController::_setSelection(QList<qint64> ids, int drawerIndex)
{
    _selected = std::move(ids);
    _selectedSet = QSet<qint64>(_selected.cbegin(), _selected.cend());
    _drawerIndex = drawerIndex;
    emit selectionChanged();
}

void PhotoTabController::select(int index)
{
    if (index < 0 || index >= count())
        return;
    _setSelection({photoOf(*_photos.at(index)).id}, 1);
}

void PhotoTabController::selectMulti(int index)
{
    if (index < 0 || index >= count())
        return;
    const qint64 id = photoOf(*_photos.at(index)).id;
    QList<qint64> ids = _selected;
    if (_selectedSet.contains(id))
        ids.removeAll(id);
    else
        ids.append(id);
    // Worked out before the call below, which moves ids away.
    const int drawer = ids.isEmpty() ? 0 : 1;
    _setSelection(std::move(ids), drawer);
}

void PhotoTabController::selectContinuously(int index)
{
    if (index < 0 || index >= count())
        return;
    // The range replaces the selection instead of adding to it. With indexes 2 and 5 selected, a
    // click on 8 leaves 5 to 8 selected, and a click on 1 leaves 1 to 5. With nothing selected the
    // range starts at the first photo.
    const int anchor = highestSelectedIndex();
    if (anchor < 0)
        selectRange(0, index);
    else
        selectRange(anchor, index);
}

void PhotoTabController::selectRange(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    // Clamping comes after the swap, so that first is the lower end and each bound needs testing
    // on one side only.
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    QList<qint64> ids;
    for (int i = first; i <= last; ++i)
        ids.append(photoOf(*_photos.at(i)).id);
    _setSelection(std::move(ids), 1);
}

void PhotoTabController::selectAll()
{
    // With nothing loaded selectRange would select no ids but still set the drawer to 1.
    if (_photos.isEmpty()) {
        clearSelect();
        return;
    }
    selectRange(0, count() - 1);
}

void PhotoTabController::clearSelect()
{
    _setSelection({}, 0);
}

PhotoTabController::ClickResult PhotoTabController::click(int index, Qt::KeyboardModifiers modifiers, qint64 nowMs)
{
    if (index < 0 || index >= count())
        return ClickResult::selected;
    const qint64 id = photoOf(*_photos.at(index)).id;
    // The id is compared, not the index, so a list that shifted between two clicks does not open a
    // different photo. A gap of exactly 300 ms still counts; a negative one, from a clock set
    // back, does not.
    const bool twice = _lastClickTime && _lastClickId && *_lastClickId == id && nowMs - *_lastClickTime >= 0
                       && nowMs - *_lastClickTime <= kDoubleClickMs;
    // Stored before the branches, so this click becomes the reference for the next one whichever
    // way it is handled.
    _lastClickTime = nowMs;
    _lastClickId = id;
    if (twice) {
        // Selecting first means that listeners of openRequested already find this photo as the
        // only selection, even if the first click had toggled it off.
        select(index);
        emit openRequested(index);
        return ClickResult::open;
    }
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        selectMulti(index);
    else if (modifiers & Qt::ShiftModifier)
        selectContinuously(index);
    else
        select(index);
    return ClickResult::selected;
}

void PhotoTabController::rightClick(int index)
{
    if (index < 0 || index >= count() || isSelectedAt(index))
        return;
    select(index);
}

void PhotoTabController::openSelected()
{
    const int index = lowestSelectedIndex();
    if (index >= 0)
        emit openRequested(index);
}

void PhotoTabController::changeDrawerIndex(int index)
{
    if (_drawerIndex == index)
        return;
    _drawerIndex = index;
    emit selectionChanged();
}

void PhotoTabController::changeCtrlKeyPressed(bool pressed)
{
    if (_ctrlKeyPressed == pressed)
        return;
    _ctrlKeyPressed = pressed;
    emit stateChanged();
}

int PhotoTabController::columnsFor(int position)
{
    // The slider runs against the column count: position 100 gives q = 0 and 2 columns, position
    // 50 gives 5, and position 0 gives q = 100 and 8. The bounds fit the wheel step of 17: from
    // 50, the stops 67, 84 and 100 give 4, 3 and 2 columns, while 33, 16 and 0 give 6, 7 and 8.
    const int q = 100 - std::clamp(position, 0, 100);
    if (q <= 13)
        return 2;
    if (q <= 29)
        return 3;
    if (q <= 43)
        return 4;
    if (q <= 58)
        return 5;
    if (q <= 72)
        return 6;
    if (q <= 86)
        return 7;
    return 8;
}

int PhotoTabController::sliderAfterWheel(int position, int angleDeltaY)
{
    // Only the sign of the delta matters, so a large delta still moves one step. The result stays
    // within 0 to 100; from 16 a step down ends at 0, not at -1.
    if (angleDeltaY < 0)
        return std::max(0, position - kSliderStep);
    if (angleDeltaY > 0)
        return std::min(100, position + kSliderStep);
    return position;
}

void PhotoTabController::updateColumnNum(int position)
{
    const int columns = columnsFor(position);
    // Many positions share one count, for example 45 and 50 both give 5, so the grid is told only
    // when the count really changes.
    if (columns == _columnNum)
        return;
    _columnNum = columns;
    emit columnNumChanged(columns);
}

void PhotoTabController::voidPending()
{
    // Requests are not cancelled; their answers merely stop matching. The next-page flag must be
    // cleared here, because the voided answer returns before it would clear it and loadMore would
    // then stay blocked. _loading is left to the callers.
    ++_generation;
    if (_loadingMore) {
        _loadingMore = false;
        emit stateChanged();
    }
}

void PhotoTabController::loadPhotos()
{
    _loadFirst(kPageSize);
}

void PhotoTabController::refreshPhotos()
{
    // Asks for as many photos as are held, so the grid does not shrink under the user: 120 loaded
    // are read as 120, while 30 are read as a full page of 50.
    _loadFirst(std::max<qint64>(count(), kPageSize));
}

// Starts no read itself, so the caller must follow with a load; until an answer arrives the tab
// stays in its loading state. Replacing the photos with none also empties the selection.
void PhotoTabController::restartList()
{
    voidPending();
    if (!_photos.isEmpty())
        replacePhotos({});
    if (!_loading) {
        _loading = true;
        emit stateChanged();
    }
}

void PhotoTabController::_loadFirst(qint64 limit)
{
    voidPending();
    // A read again after a failure with nothing shown: the tab says it is reading.
    if (_failure && _photos.isEmpty() && !_loading) {
        _loading = true;
        emit stateChanged();
    }
    // Captured after voidPending has raised it, so this read is the current one and those sent
    // before are outdated.
    const quint64 generation = _generation;
    fetchPage(0, limit, this, [this, generation](PhotoRecords page, const CallStatus &status) {
        if (generation != _generation)
            return;
        _loading = false;
        if (!status.ok()) {
            // A failed or unreadable read is no empty list: what was shown
            // stays and the tab tells the failure.
            _failure = status;
            emit stateChanged();
            return;
        }
        // The failure and the loading flag are settled before the list is replaced, so slots of
        // listReset already see the new state.
        _failure.reset();
        replacePhotos(std::move(page));
        emit stateChanged();
    });
}

void PhotoTabController::loadMore()
{
    if (_loadingMore)
        return;
    _loadingMore = true;
    emit stateChanged();
    const quint64 generation = _generation;
    fetchPage(count(), kPageSize, this, [this, generation](PhotoRecords page, const CallStatus &status) {
        // The flag is not touched here: voidPending has cleared it already, and it may by now
        // belong to a newer next page.
        if (generation != _generation)
            return;
        _loadingMore = false;
        if (status.ok())
            appendPhotos(page);
        else
            _failure = status;
        emit stateChanged();
    });
}

void PhotoTabController::scrolled(int value, int maximum)
{
    // A grid too short to scroll reports 0 for both value and maximum; without the test for 0 it
    // would ask for a page on each such report.
    if (value == maximum && value != 0 && !_loadingMore)
        loadMore();
}

void PhotoTabController::fetchOne(qint64, QObject *, Done<PhotoRecordPtr> done)
{
    // The default for tabs that cannot read a single photo: a null record, answered at once, which
    // makes refreshItem leave the list alone.
    done(nullptr, CallStatus::done());
}

void PhotoTabController::refreshItem(qint64 id)
{
    if (indexOfId(id) < 0)
        return;
    const quint64 generation = _generation;
    fetchOne(id, this, [this, id, generation](PhotoRecordPtr record, const CallStatus &) {
        // A reload since the read may have replaced or dropped the photo.
        if (!record || generation != _generation)
            return;
        // Looked up again because removePhotos can shift or drop the photo without raising the
        // generation.
        const int index = indexOfId(id);
        if (index >= 0)
            replaceRecord(index, std::move(record));
    });
}

ProjectDetailController *PhotoTabController::detail() const
{
    return ProjectDetailController::find(_pid);
}

bool PhotoTabController::allowed(PermissionKey key) const
{
    // A test that was set wins, then the project page's controller, then the main one. With
    // neither controller found the answer is no. The refusal is shown here, so callers just
    // return.
    bool ok;
    if (_permissionTest) {
        ok = _permissionTest(key);
    } else if (const ProjectDetailController *d = detail()) {
        ok = d->hasPermission(key);
    } else {
        const MainController *main = MainController::find();
        ok = main && main->hasPermission(key);
    }
    if (!ok)
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
    return ok;
}

QString PhotoTabController::selectedIdText() const
{
    QStringList ids;
    for (qint64 id : _selected)
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

void PhotoTabController::setCover(PermissionKey key)
{
    const PhotoRecords selected = selectedPhotos();
    // The empty selection is tested first, so that no refusal message appears when there is
    // nothing to set.
    if (selected.isEmpty() || !allowed(key))
        return;
    const QString url = photoOf(*selected.first()).url;
    // The project's cards read it again on the write's touched event; a
    // member's cover shows on its group's card too.
    ProjectService().setCover(_pid, url, this, [this](const Written<NoData> &written) {
        const ProjectDetailController *d = detail();
        // Looked up when the answer arrives, not when the write is sent. If the project page has
        // closed by then, no group is known and no group event goes out.
        const std::optional<qint64> group = d ? d->project().groupId : std::nullopt;
        // An unknown outcome is treated like a success for the group's card, since the cover may
        // have changed; DoneBar gets the ending itself to tell them apart.
        switch (written.ending) {
        case WriteEnding::Done:
        case WriteEnding::Settled:
        case WriteEnding::StillUnknown:
            if (group)
                bus().emitEvent(Events::projectGroupUpdated, QVariantMap{{QStringLiteral("value"), *group}});
            DoneBar::tell(written.ending, QStringLiteral("设置成功"));
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
            return;
        }
    });
}

void PhotoTabController::replacePhotos(PhotoRecords photos)
{
    _photos = std::move(photos);
    // The list changes first, then the views hear of it, then the selection is matched. During
    // listReset the selection can therefore still name photos that are gone, which selectedPhotos
    // skips.
    emit listReset();
    _resolveSelection();
}

int PhotoTabController::appendPhotos(const PhotoRecords &photos)
{
    QSet<qint64> held;
    for (const PhotoRecordPtr &record : std::as_const(_photos))
        held.insert(photoOf(*record).id);
    const int first = count();
    for (const PhotoRecordPtr &record : photos) {
        if (!record)
            continue;
        const qint64 id = photoOf(*record).id;
        // Pages are read by offset, so a photo added at the front meanwhile shifts the rest. With
        // 50 held, the page from offset 50 then begins with the photo already held as the last
        // one; it is skipped and 49 are added. Inserting each new id also catches repeats within
        // the page.
        if (held.contains(id))
            continue;
        held.insert(id);
        _photos.append(record);
    }
    const int added = count() - first;
    if (added > 0)
        emit listAppended(first);
    return added;
}

void PhotoTabController::replaceRecord(int index, PhotoRecordPtr record)
{
    if (index < 0 || index >= count() || !record)
        return;
    // A new pointer is stored instead of changing the record, which is const and may be shared
    // with other views.
    _photos[index] = std::move(record);
    emit recordReplaced(index);
    _resolveSelection();
}

void PhotoTabController::removePhotos(const QSet<qint64> &ids, const std::function<bool(const PhotoRecord &)> &keep)
{
    const qsizetype before = _photos.size();
    _photos.removeIf([&](const PhotoRecordPtr &record) {
        // Without a keep function the ids alone decide; with one, a listed photo stays when keep
        // answers true.
        return ids.contains(photoOf(*record).id) && !(keep && keep(*record));
    });
    // Cleared even when no photo was removed, whereas the list signals below need a real change.
    _setSelection({}, 0);
    if (_photos.size() != before) {
        emit listReset();
        emit recordsRemoved();
    }
}

void PhotoTabController::_resolveSelection()
{
    if (_selected.isEmpty())
        return;
    QSet<qint64> loaded;
    for (const PhotoRecordPtr &record : std::as_const(_photos))
        loaded.insert(photoOf(*record).id);
    QList<qint64> kept;
    for (qint64 id : std::as_const(_selected))
        if (loaded.contains(id))
            kept.append(id);
    // The ids are the same, but their records or grid positions may not be, so views of the
    // selection are still told.
    if (kept.size() == _selected.size()) {
        emit selectionChanged();
        return;
    }
    // The drawer keeps its tab while part of the selection remains and falls back to 0 once none
    // does.
    const int drawer = kept.isEmpty() ? 0 : _drawerIndex;
    _setSelection(std::move(kept), drawer);
}

} // namespace vantrel
