/*
 * Drives the photo viewer for drafts, picks, finals or trailers: it holds the photos, the current
 * index and the zoom, and emits changed when they move. loadMore chooses the service by the kind
 * of viewer, and each answer ends in _appendPage, which extends the list and wakes those waiting.
 * Deleting and marking check the kind and the permission, send the write, and touch the list only
 * once its ending is Done or Settled. Answers can arrive after the viewer has closed, so they
 * reach it through a QPointer and work on copied values.
 */
#include "controller/photo/photo_gallery_controller.h"

#include "controller/main/main_controller.h"
#include "model/photo_draft.h"
#include "model/photo_final.h"
#include "model/photo_trailer.h"
#include "service/photo_draft_service.h"
#include "service/photo_final_service.h"
#include "service/photo_trailer_service.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QSet>

#include <algorithm>
#include <QPointer>

namespace vantrel {

namespace {

template <class Record>
PhotoRecords galleryShared(const QList<Record> &records)
{
    PhotoRecords out;
    out.reserve(records.size());
    for (const Record &record : records)
        out.append(makePhotoRecord(record));
    return out;
}

} // namespace

PhotoGalleryController::PhotoGalleryController(PhotoGalleryArgs args, QObject *parent)
    : Controller(parent), _args(std::move(args))
{
    // From here on _photos is the list that pages, deletions and marks change; the one in _args is
    // emptied so that no outdated second list remains.
    _photos = _args.photos;
    _args.photos.clear();
    _pageTotal = _args.totalCount;
    // std::clamp needs a lower bound no higher than the upper one, and an empty list would give 0
    // and -1. With 5 photos, index 9 opens photo 4.
    _currentIndex = _photos.isEmpty() ? 0 : std::clamp(_args.index, 0, int(_photos.size()) - 1);
}

PhotoGalleryController::~PhotoGalleryController() = default;

PhotoRecordPtr PhotoGalleryController::current() const
{
    return _currentIndex >= 0 && _currentIndex < _photos.size() ? _photos.at(_currentIndex) : nullptr;
}

const ProjectPhoto *PhotoGalleryController::photoAt(int index) const
{
    // The pointer leads into the held record, so it must not be kept past a deletion or a mark,
    // which may drop that record.
    return index >= 0 && index < _photos.size() ? &photoOf(*_photos.at(index)) : nullptr;
}

const PhotoDraft *PhotoGalleryController::draftAt(int index) const
{
    return index >= 0 && index < _photos.size() ? draftOf(*_photos.at(index)) : nullptr;
}

QString PhotoGalleryController::title() const
{
    switch (_args.kind) {
    case PhotoViewerKind::drafts:
        // A folder with an id below 1 counts as no folder and gets the plain title.
        if (_args.folder && _args.folder->id >= 1)
            return QStringLiteral("全部底片 / ") + _args.folder->title;
        return QStringLiteral("全部底片");
    case PhotoViewerKind::picks:
        return QStringLiteral("已选片");
    case PhotoViewerKind::finals:
        return QStringLiteral("精修片");
    case PhotoViewerKind::trailers:
        return QStringLiteral("预告片");
    }
    return {};
}

bool PhotoGalleryController::canMark() const
{
    return _args.kind == PhotoViewerKind::drafts || _args.kind == PhotoViewerKind::picks;
}

bool PhotoGalleryController::canDelete() const
{
    // Picks can be marked but not deleted from the viewer; finals and trailers are the other way
    // round, and drafts allow both.
    return _args.kind != PhotoViewerKind::picks;
}

void PhotoGalleryController::setCurrentIndex(int index)
{
    if (_photos.isEmpty())
        return;
    // Clamping comes before the comparison, so a step past the last photo while standing on it is
    // no move and emits nothing.
    index = std::clamp(index, 0, int(_photos.size()) - 1);
    if (index == _currentIndex)
        return;
    _currentIndex = index;
    emit changed();
}

bool PhotoGalleryController::zoom(bool in)
{
    // Each direction tests its own limit only, so zooming out still works at kMaxScale. At the
    // limit nothing is emitted.
    if (in ? _scale >= kMaxScale : _scale <= kMinScale)
        return false;
    _scale += in ? 1 : -1;
    emit changed();
    return true;
}

void PhotoGalleryController::loadMore(std::function<void()> done)
{
    // Queued before the busy check, so a caller who comes during a running read is told when that
    // read ends and no second one is sent.
    if (done)
        _loadWaiters.push_back(std::move(done));
    if (_loadingMore)
        return;
    _loadingMore = true;
    const qint64 pid = _args.projectId;
    const qint64 offset = _photos.size();
    // Every branch has to end in _appendPage, which alone clears _loadingMore; a kind that did not
    // would block all later pages.
    switch (_args.kind) {
    case PhotoViewerKind::trailers:
        PhotoTrailerService().getList(pid, offset, kPageSize, this,
                                      [this](QList<PhotoTrailer> page, const CallStatus &status) {
                                          _appendPage(galleryShared(page), status);
                                      });
        break;
    case PhotoViewerKind::drafts:
        PhotoDraftService().getList(pid, offset, kPageSize, _args.folder ? _args.folder->id : 0, this,
                                    [this](QList<PhotoDraft> page, const CallStatus &status) {
                                        _appendPage(galleryShared(page), status);
                                    });
        break;
    case PhotoViewerKind::picks:
        PhotoDraftService().getListBySelect(pid, offset, kPageSize, _args.tagName, this,
                                            [this](QList<PhotoDraft> page, const CallStatus &status) {
                                                _appendPage(galleryShared(page), status);
                                            });
        break;
    case PhotoViewerKind::finals:
        PhotoFinalService().getList(pid, offset, this, [this](QList<PhotoFinal> page, const CallStatus &status) {
            _appendPage(galleryShared(page), status);
        });
        break;
    }
}

void PhotoGalleryController::_appendPage(const PhotoRecords &page, const CallStatus &status)
{
    // A failed page adds nothing and says so: the photos held stay, and the
    // next request asks for the same offset again.
    if (!status.ok())
        ReadFailedView::showErrorBar(status);
    // A photo deleted or uploaded meanwhile shifts the backend's offsets:
    // one already held is not listed twice.
    QSet<qint64> held;
    // With photos 1, 2, 3 held, a page of 3, 4, 5 adds only 4 and 5.
    for (const auto &photo : std::as_const(_photos))
        held.insert(photoOf(*photo).id);
    for (const auto &photo : page)
        if (!held.contains(photoOf(*photo).id))
            _photos.append(photo);
    // Cleared before the signal and the waiters, so that any of them can ask for the next page
    // straight away.
    _loadingMore = false;
    emit changed();
    // A waiter may call loadMore and so add to _loadWaiters; walking a separate list keeps that
    // from disturbing the loop. Waiters also run after a failed page, so being called does not
    // mean that photos came.
    auto waiters = std::move(_loadWaiters);
    _loadWaiters.clear();
    for (auto &waiter : waiters)
        waiter();
}

bool PhotoGalleryController::_mayWrite() const
{
    const MainController *main = MainController::find();
    const PermissionKey key =
        _args.kind == PhotoViewerKind::finals ? PermissionKeys::manageFinal : PermissionKeys::manageDraft;
    // A missing main controller counts as a missing permission.
    if (main && main->hasPermission(key))
        return true;
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
    return false;
}

void PhotoGalleryController::deletePhoto(const PhotoRecordPtr &photo)
{
    if (!photo || !canDelete() || !_mayWrite())
        return;
    const qint64 pid = photoOf(*photo).projectId;
    const qint64 photoId = photoOf(*photo).id;
    const PhotoViewerKind kind = _args.kind;
    QPointer<PhotoGalleryController> self(this);
    // The tab behind and the counts read again on what the write touched,
    // whatever its ending, also once the viewer has closed. A photo the
    // backend no longer holds (its answer lost, found gone) leaves the
    // viewer as a deleted one does.
    auto answered = [self, photoId](const Written<NoData> &written) {
        if (!self)
            return;
        switch (written.ending) {
        case WriteEnding::Done:
        case WriteEnding::Settled:
            break;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
        // The signal goes out while the photo is still in the list. The total drops even if the
        // photo is no longer held here, whereas emptied follows only when this deletion took out
        // the last one held.
        emit self->deleteAnswered(written.ending);
        self->_pageTotal -= 1;
        emit self->changed();
        if (self->removePhoto(photoId) && self->_photos.isEmpty())
            emit self->emptied();
    };
    const QString ids = QString::number(photoId);
    // The last branch means finals alone, because canDelete has already turned picks away.
    if (kind == PhotoViewerKind::trailers)
        PhotoTrailerService().remove(pid, ids, this, answered);
    else if (kind == PhotoViewerKind::drafts)
        PhotoDraftService().remove(pid, ids, this, answered);
    else
        PhotoFinalService().remove(pid, ids, this, answered);
}

bool PhotoGalleryController::removePhoto(qint64 photoId)
{
    for (int i = 0; i < _photos.size(); ++i) {
        if (photoOf(*_photos.at(i)).id != photoId)
            continue;
        _photos.removeAt(i);
        // With A to E and D current at 3, removing B moves the index to 2, still D; removing D
        // leaves 3, now E. Removing E while it is current at 4 falls back to 3.
        if (i < _currentIndex || _currentIndex >= _photos.size())
            _currentIndex = std::max(0, _currentIndex - 1);
        emit changed();
        return true;
    }
    return false;
}

void PhotoGalleryController::lockPhoto(const PhotoRecordPtr &photo) { _mark(photo, Mark::lock); }
void PhotoGalleryController::unLockPhotos(const PhotoRecordPtr &photo) { _mark(photo, Mark::unLock); }
void PhotoGalleryController::recommendPhoto(const PhotoRecordPtr &photo) { _mark(photo, Mark::recommend); }
void PhotoGalleryController::unRecommendPhoto(const PhotoRecordPtr &photo)
{
    _mark(photo, Mark::unRecommend);
}

void PhotoGalleryController::_mark(const PhotoRecordPtr &photo, Mark mark)
{
    // A null photo, a viewer that cannot mark and a record without a draft all give null, and they
    // are sorted out before _mayWrite so that no message about rights appears for them.
    const PhotoDraft *shown = photo && canMark() ? draftOf(*photo) : nullptr;
    if (!shown || !_mayWrite())
        return;
    // Copied by value, as the held record may be replaced or removed before the answer comes.
    const PhotoDraft before = *shown;
    QPointer<PhotoGalleryController> self(this);
    // The tabs and the counts read again on what the write touched,
    // whatever its ending, also once the viewer has closed.
    auto answered = [self, before, mark](const Written<NoData> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
        case WriteEnding::Settled:
            break;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
        PhotoDraft draft = before;
        QString text;
        switch (mark) {
        // Locking sets status along with lockStatus, while unlocking touches lockStatus only: a
        // photo locked and then unlocked keeps status 1.
        case Mark::lock:
            draft.status = 1;
            draft.lockStatus = 1;
            text = QStringLiteral("已设为必选");
            break;
        case Mark::unLock:
            draft.lockStatus = 0;
            text = QStringLiteral("已取消必选");
            break;
        case Mark::recommend:
            draft.isRecommend = 1;
            text = QStringLiteral("已推荐");
            break;
        case Mark::unRecommend:
            draft.isRecommend = 0;
            text = QStringLiteral("已取消推荐");
            break;
        }
        // Only the list needs the viewer; the message is global and is shown even after it has
        // closed. Settled updates the list without a message.
        if (self)
            self->_replaceDraft(draft, mark);
        if (written.ending == WriteEnding::Done)
            ViewUtil::showGlobalInfoBar(text, {}, InfoBarSeverity::success);
    };
    const QString ids = QString::number(before.id);
    PhotoDraftService service;
    switch (mark) {
    case Mark::lock:
        service.lock(before.projectId, ids, this, answered);
        break;
    case Mark::unLock:
        service.unLock(before.projectId, ids, this, answered);
        break;
    case Mark::recommend:
        service.recommend(before.projectId, ids, this, answered);
        break;
    case Mark::unRecommend:
        service.unRecommend(before.projectId, ids, this, answered);
        break;
    }
}

void PhotoGalleryController::_replaceDraft(const PhotoDraft &answer, Mark mark)
{
    for (int i = 0; i < _photos.size(); ++i) {
        const PhotoDraft *held = draftOf(*_photos.at(i));
        if (!held || held->id != answer.id)
            continue;
        // Only the flag this answer is about: another answer may have
        // changed the others meanwhile.
        PhotoDraft next = *held;
        // Say lock and recommend are both on their way: the answer to recommend was built from the
        // draft before either and carries lockStatus 0. Taking only isRecommend from it keeps the
        // 1 that the lock has set.
        if (mark == Mark::lock)
            next.status = answer.status;
        if (mark == Mark::lock || mark == Mark::unLock)
            next.lockStatus = answer.lockStatus;
        else
            next.isRecommend = answer.isRecommend;
        // The record is replaced, not altered, so others holding the old pointer keep the old
        // values.
        _photos[i] = makePhotoRecord(next);
        emit changed();
        return;
    }
}

} // namespace vantrel
