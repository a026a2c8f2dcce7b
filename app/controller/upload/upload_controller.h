#pragma once

#include "controller/upload/notify_item.h"
#include "controller/upload/upload_item.h"
#include "controller/upload/upload_record.h"
#include "platform/controller.h"
#include "qiniu/base/storage/task/storage_status.h"
#include "utils/file/file_failure.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class Storage;
struct ImageFile;

// The application-wide upload queue. Producers hand it lists of items
// (addList); it asks the backend whether each photo is already there,
// prepares it in a background worker, puts the bytes into cloud storage and
// registers the photo, working for one owner at a time with at most
// "taskNumSaveTime" items in flight. Finished items queue events that are
// merged and emitted every 2 s; the views bound to the queue refresh every
// second and on every change of the list (changed()).
//
// Closing the queue (sign-out) cancels every put in flight and marks every
// unfinished item cancelled; nothing that answers later registers a photo.
//
// Beside the list in memory the queue keeps a record on disk of each batch
// of project photos (drafts and finals, whose names the backend checks
// before a put) that has photos still to go: a batch cut short by the
// queue's end, or by the application's, stays on the record, and the next
// queue of the same account offers it again (unfinished()). A batch whose
// photos are all done, or removed by the user, leaves the record; so does a
// file refused as no photo or a broken one (sending it again cannot help).
// A photo is recorded once, in the last batch that holds it: handed over
// again, or done meanwhile, it leaves the earlier batch.
class UploadController : public Controller
{
    Q_OBJECT
public:
    static constexpr int kTokenIntervalMs = 1800 * 1000;
    static constexpr int kNotifyIntervalMs = 2000;
    static constexpr int kRefreshIntervalMs = 1000;
    static constexpr int kStartDelayMs = 300;

    explicit UploadController(QObject *parent = nullptr);
    ~UploadController() override;

    // The registered queue, or nullptr.
    static UploadController *find();

    // Reads the account's record of unfinished batches, fetches the upload
    // token, then starts the three timers.
    void onInit() override;
    void onClose() override;

    // Producers: appends the items, refreshes the views, calls onAdd and
    // starts uploading 300 ms later.
    void addList(const QList<UploadItemPtr> &items);

    const QList<UploadItemPtr> &uploadItems() const { return _uploadItems; }
    // How many items run at a time: the setting the upload tab shows
    // (StoredSettings::uploadsAtOnce), read at every scheduling step.
    int limit() const;
    QString uploadToken() const { return _uploadToken; }

    // Items waiting or active.
    int getCount() const;
    QList<UploadItemPtr> getUploadingList() const;
    int getCompleteCount() const;
    QList<UploadItemPtr> getCompleteList() const;
    int getErrorCount() const;
    QList<UploadItemPtr> getErrorList() const;
    // Active items only (pre, compressing, uploading, processing).
    int getUploadingCount() const;
    QList<UploadItemPtr> getUploadingListExceptWait() const;

    // Back to wait without key and controller, then uploads with a fresh token.
    void retryItem(const UploadItemPtr &item);
    void retryAll();
    // What became of a removal the user confirmed.
    enum class Removal
    {
        removed,     // cancelled before anything reached the project
        done,        // registered with the backend already: it stays, as done
        registering, // its registration is on its way: it stays, to end as the backend answers
    };
    // Cancels the item's put, marks it cancelled and takes it out of the
    // list, unless its photo is registered already or its registration has
    // been sent: then the photo is in the project, and the item stays to end
    // as done (or failed), as the backend holds it.
    Removal removeItem(const UploadItemPtr &item);
    // Takes a finished item out of the list without touching its state.
    void clearItem(const UploadItemPtr &item);
    // Removes every pending item that can still be taken back; answers how
    // many stayed because their registrations are on their way.
    int removeAllUploading();
    void removeAllError();
    void removeAllComplete();
    // Asks where to save, then writes the names of the failed items, one a
    // line, as UTF-8. done (optional) tells whether a file was written.
    void exportErrorTxt(std::function<void(bool written)> done = {});
    // The text exportErrorTxt writes.
    QString errorListText() const;

    // The batches an earlier queue of this account left unfinished, until
    // they are resumed or dismissed.
    const QList<UnfinishedBatch> &unfinished() const { return _earlier; }
    // Hands the photos of those batches that are still on disk to the queue
    // again (the backend skips names the owner holds already) and answers
    // the names of those that are gone. Either way they leave the record.
    QStringList resumeUnfinished();
    // Forgets those batches.
    void dismissUnfinished();
    // A record that could not be read at start was set aside there (empty
    // when none, or it could not be moved).
    QString damagedRecord() const { return _damagedRecord; }
    bool recordWasDamaged() const { return _recordDamaged; }
    // The record's file; empty without a signed-in account.
    QString recordPath() const { return _recordPath; }

    // Fetches a fresh token, then schedules.
    void startUpload();
    // Starts waiting items while the limit and the one-owner rule allow.
    void uploadList();

    void addNotify(EventName name, const QVariant &arg = QVariant());
    const QList<NotifyItem> &notifyItems() const { return _notifyItems; }
    // Emits the queued events, merged, on the event bus, and tells on the
    // page on view which photos were not added since the last time: those
    // the owner holds already by name, and those the pre-check refused.
    void notifyPageUpdate();
    // The photos not added and not yet told, by why (in the order first met).
    const QList<QPair<QString, QStringList>> &notAdded() const { return _notAdded; }
    // The text of the bar for one reason.
    static QString notAddedText(const QString &why, int count);

    // Called on every addList (the overlay's fly-in).
    void setOnAdd(std::function<void()> onAdd) { _onAdd = std::move(onAdd); }
    bool hasOnAdd() const { return bool(_onAdd); }
    bool isDialogOpen() const { return _isDialogOpen; }
    void setDialogOpen(bool open) { _isDialogOpen = open; }

    const QTimer &tokenTimer() const { return _timer; }
    const QTimer &notifyTimer() const { return _notifyTimer; }
    const QTimer &updateControllerTimer() const { return _updateControllerTimer; }

    // Runs on the storage client of every put before it starts (tests point
    // it at the stand-in and shorten its time-outs).
    void setStorageSetup(std::function<void(Storage &)> setup) { _storageSetup = std::move(setup); }

signals:
    // The list or an item changed: views bound to the queue read it again.
    void changed();

private:
    struct Prepared;
    struct Registered;

    void _refreshViews();
    void _uploadItem(const UploadItemPtr &item);
    void _preCheck(const UploadItemPtr &item);
    void _afterPreCheck(const UploadItemPtr &item, const QString &code, const QString &message,
                        const std::optional<nlohmann::ordered_json> &data);
    void _prepare(const UploadItemPtr &item);
    void _prepared(const UploadItemPtr &item, const std::optional<ImageFile> &file, FileFailure failure);
    void _put(const UploadItemPtr &item, const ImageFile &file);
    void _onPutStatus(const UploadItemPtr &item, const QnPutController *controller,
                      const std::shared_ptr<Prepared> &prepared, StorageStatus status);
    void _notifyToService(const UploadItemPtr &item, const Prepared &prepared);
    void _registered(const UploadItemPtr &item, const Registered &registered);
    void _fail(const UploadItemPtr &item, const QString &message);
    void _noteNotAdded(const UploadItemPtr &item, const QString &why);
    // The queue has closed, or the user removed the item.
    bool _stopped(const UploadItemPtr &item) const;
    // Runs one step of an item's pipeline; anything thrown ends the item in
    // error ("未知错误").
    void _guarded(const UploadItemPtr &item, const std::function<void()> &step);
    void _removeWhere(const std::function<bool(const UploadItemPtr &)> &matches, bool cancel);
    // The item's photo may already be in the backend: a removal keeps it.
    static bool _pastRemoval(const UploadItem &item);
    QList<UploadItemPtr> _filtered(const std::function<bool(const UploadItem &)> &matches) const;
    // The record: written at once when batches come and when the queue
    // closes, a moment after anything else, so a burst of finished photos
    // costs one write. A failed write is told once.
    void _scheduleRecord();
    void _writeRecord();
    QList<UnfinishedBatch> _unfinishedNow() const;

    QList<UploadItemPtr> _uploadItems;
    QString _uploadToken;
    QTimer _timer;
    QTimer _notifyTimer;
    QTimer _updateControllerTimer;
    QList<NotifyItem> _notifyItems;
    QList<QPair<QString, QStringList>> _notAdded;
    std::function<void()> _onAdd;
    std::function<void(Storage &)> _storageSetup;
    bool _isDialogOpen = false;
    bool _closed = false;
    QString _recordPath;
    QList<UnfinishedBatch> _earlier;
    QString _damagedRecord;
    bool _recordDamaged = false;
    QTimer _recordTimer;
    int _lastBatch = 0;
    bool _recordFailureTold = false;
};

} // namespace vantrel
