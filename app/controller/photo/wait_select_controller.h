#pragma once

#include "controller/main/permission_keys.h"
#include "controller/photo/photo_tab_controller.h"
#include "model/photo_draft_folder.h"
#include "service/call_status.h"
#include "widget/confirmation.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

class ProjectDetailController;

// The drafts tab of one open project: the drafts of the folder on view read
// page by page, the folders, the order entries, and the writes on the
// selection (recommend, must-pick, cover, delete) and on folders. It keeps
// the grid in step with uploads, the viewer's changes, the project's
// refresh and the thumbnail slider. Registered under "id-" + project id.
class WaitSelectController : public PhotoTabController
{
    Q_OBJECT
public:
    using Finished = std::function<void()>;

    // The id of the pseudo-folder "全部" (all drafts) and its order number.
    static constexpr qint64 kAllFolderId = 0;
    static constexpr qint64 kAllOrderNum = 999999;
    // The folder list is read again this long after a deletion.
    static constexpr int kFolderRecountMs = 2000;
    // The most picks quick extraction reads.
    static constexpr int kExtractionLimit = 9999;

    explicit WaitSelectController(qint64 pid, QObject *parent = nullptr);
    ~WaitSelectController() override;

    static WaitSelectController *find(qint64 pid);

    void onInit() override;
    void onClose() override;

    // The order box: "按拍摄时间" 1, "按文件名" 2, "随机乱序" 3, in this order.
    static QList<QPair<QString, qint64>> orderTypes();

    // Folders, "全部" first; the folder on view (none before the first list).
    const QList<PhotoDraftFolder> &folders() const { return _folders; }
    const std::optional<PhotoDraftFolder> &currentFolder() const { return _currentFolder; }
    qint64 currentFolderId() const { return _currentFolder ? _currentFolder->id : kAllFolderId; }
    // The count the viewer pages up to: the folder's, else the project's drafts.
    qint64 totalCount() const;

    // A failed read keeps the folders and the folder on view as they were.
    void loadFolders(Finished done = {});
    // The status of the last folders read when it failed; none once one came.
    const std::optional<CallStatus> &foldersFailure() const { return _foldersFailure; }
    void changeFolder(const PhotoDraftFolder &folder);
    void addFolder(const QString &name);
    void updateCat(qint64 id, const QString &title);
    void reorderCat(int from, int to);
    void removeCat(const PhotoDraftFolder &folder);
    void removeCatAndPhotos(const PhotoDraftFolder &folder);
    // After photos were deleted: the folder counts are read now and once
    // more a little later (the backend's counts may lag).
    void recountFolders();

    // Moves the folder at bar position `from` to `to` ("全部" is 0, the add
    // pill is folders.size()) as the bar does: the order numbers between
    // shift by one and the list is sorted highest first. Answers the warning
    // when the move is refused ("不可移动「全部」", "不可移动"), else sets the
    // moved folder's id and the id of the folder that was at `to`.
    static std::optional<QString> reorderFolders(QList<PhotoDraftFolder> &folders, int from, int to, qint64 *oldId,
                                                 qint64 *newId);

    // Adds an uploaded draft: appended when it belongs to the folder on view
    // (every upload while "全部" is on view) and is not held yet; counted in
    // its folder and in "全部" once per id.
    void addPhotoItem(const PhotoDraft &photo);

    bool isAllRecommend() const;
    bool isAllLocked() const;
    void recommendPhotos();
    void unRecommendPhotos();
    void lockPhotos();
    void unLockPhotos();
    void setCover() { PhotoTabController::setCover(PermissionKeys::manageDraft); }
    // The question before deleting the selection ("确定删除吗？"); none
    // without "manageDraft".
    std::optional<Confirmation> deleteQuestion();
    // The deletion itself, without asking.
    void removeSelected();

    // Quick extraction: the checks in order, then the picks; `open` gets
    // them (the tool's dialog), never after a failed read of them.
    void quickExtraction(std::function<void(const QList<PhotoDraft> &)> open);

signals:
    // The folder bar redraws (list, counts, folder on view).
    void foldersChanged();

protected:
    void fetchPage(qint64 offset, qint64 limit, QObject *context, Done<PhotoRecords> done) override;
    void fetchOne(qint64 id, QObject *context, Done<PhotoRecordPtr> done) override;
    // The photos and the folder counts are read again.
    void photosTouched() override;

private:
    enum class Mark { recommend, unRecommend, lock, unLock };

    void _mark(Mark mark);
    void _removeFolder(const PhotoDraftFolder &folder, bool withPhotos);
    void _count(const PhotoDraft &photo);
    void _syncAllCount();

    QList<PhotoDraftFolder> _folders;
    std::optional<PhotoDraftFolder> _currentFolder;
    quint64 _foldersGeneration = 0;
    std::optional<CallStatus> _foldersFailure;
    QSet<qint64> _countedUploads;
    // Deleted here: a page asked before the deletion does not bring them back.
    QSet<qint64> _removedIds;
};

} // namespace vantrel
