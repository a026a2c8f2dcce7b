#pragma once

#include "controller/photo/photo_record.h"
#include "model/photo_draft_folder.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

// The kinds of photo the viewer pages through.
enum class PhotoViewerKind : int { trailers = 0, drafts = 1, picks = 2, finals = 3 };

// What a tab hands to the viewer: the photos it holds, where to start, the
// total of the kind, and the filter its list was read with.
struct PhotoGalleryArgs
{
    qint64 projectId = 0;
    PhotoViewerKind kind = PhotoViewerKind::drafts;
    // The tab's records: drafts for drafts and picks, finals, trailers.
    PhotoRecords photos;
    int index = 0;
    qint64 totalCount = 0;
    // Drafts: the folder on view (none or id 0: every draft).
    std::optional<PhotoDraftFolder> folder;
    // Picks: the tag the list was narrowed by (none: every pick).
    std::optional<QString> tagName;
};

// The state of one open photo viewer: its own copy of the tab's list, the
// photo on view, the zoom step of the title bar's buttons and the paging.
// The actions (delete, must-pick, recommend) check the kind's permission
// first; a changed flag replaces the viewer's record with a changed copy
// and reaches the tabs through the bus ("itemUpdated"), also when the
// viewer has closed meanwhile.
class PhotoGalleryController : public Controller
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    static constexpr int kMinScale = 1;
    static constexpr int kMaxScale = 5;

    explicit PhotoGalleryController(PhotoGalleryArgs args, QObject *parent = nullptr);
    ~PhotoGalleryController() override;

    qint64 projectId() const { return _args.projectId; }
    PhotoViewerKind kind() const { return _args.kind; }
    const std::optional<PhotoDraftFolder> &folder() const { return _args.folder; }
    const PhotoRecords &photos() const { return _photos; }
    int count() const { return int(_photos.size()); }
    int currentIndex() const { return _currentIndex; }
    PhotoRecordPtr current() const;
    // The photo at the index; nullptr outside the list.
    const ProjectPhoto *photoAt(int index) const;
    // The draft of a draft or pick; nullptr for the other kinds.
    const PhotoDraft *draftAt(int index) const;
    qint64 pageTotal() const { return _pageTotal; }
    int scale() const { return _scale; }
    bool isLoadingMore() const { return _loadingMore; }

    // The kind's place in the title: "全部底片" (with " / " and the folder's
    // title for a folder of id 1 or more), "已选片", "精修片", "预告片".
    QString title() const;
    // Recommend and must-pick: drafts and picks. Delete: trailers, drafts, finals.
    bool canMark() const;
    bool canDelete() const;
    bool canRecommendByKey() const { return _args.kind == PhotoViewerKind::drafts; }

    // Moves to the photo (kept within the list); `changed` follows.
    void setCurrentIndex(int index);
    // One zoom step in or out within 1 to 5; false when the step is refused.
    bool zoom(bool in);

    // The next page of the kind from offset = photos held, appended. While
    // one is under way nothing more is asked; `done` (never after this
    // controller is gone) runs when the page under way has ended. A failed
    // page shows the error bar and leaves the list as it was.
    void loadMore(std::function<void()> done = {});

    // Deletes the photo on the backend after a permission check (the caller
    // has confirmed). Once the backend holds it deleted (answered, or found
    // gone after a lost answer) `deleteAnswered` tells how and the photo
    // leaves this list (`emptied` when it was the last). The tab behind and
    // the counts read again on what the write touched, whatever its ending.
    void deletePhoto(const PhotoRecordPtr &photo);
    void lockPhoto(const PhotoRecordPtr &photo);
    void unLockPhotos(const PhotoRecordPtr &photo);
    void recommendPhoto(const PhotoRecordPtr &photo);
    void unRecommendPhoto(const PhotoRecordPtr &photo);

    // Takes the photo of this id out of the list; the index moves back when
    // the last one went. False when no such photo is held.
    bool removePhoto(qint64 photoId);

signals:
    // The list, the photo on view, a flag or a total changed.
    void changed();
    // The photo on view was deleted (Done or Settled).
    void deleteAnswered(WriteEnding ending);
    // The list became empty after a deletion: the viewer closes.
    void emptied();

private:
    enum class Mark { lock, unLock, recommend, unRecommend };
    bool _mayWrite() const;
    void _mark(const PhotoRecordPtr &photo, Mark mark);
    void _replaceDraft(const PhotoDraft &answer, Mark mark);
    void _appendPage(const PhotoRecords &page, const CallStatus &status);

    PhotoGalleryArgs _args;
    PhotoRecords _photos;
    int _currentIndex = 0;
    qint64 _pageTotal = 0;
    int _scale = 1;
    bool _loadingMore = false;
    std::vector<std::function<void()>> _loadWaiters;
};

} // namespace vantrel
