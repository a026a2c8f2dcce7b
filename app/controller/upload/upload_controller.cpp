/*
 * Runs the upload queue: each item goes through an optional pre-check, reading or compressing, the
 * put to storage and the registration with the backend, and its status field says where it stands.
 * The steps are asynchronous, so each callback first checks whether the queue closed or the item
 * was cancelled, and a step that ends an item calls uploadList() to hand its slot to the next one.
 * Events and notices for the pages are collected and sent by a timer. Photos of the pre-checked
 * kinds are also kept in a record on disk, from which a later queue can resume them.
 */
#include "controller/upload/upload_controller.h"

#include "controller/upload/upload_kind.h"
#include "controller/upload/upload_scheduler.h"
#include "platform/event_bus.h"
#include "model/photo_combo.h"
#include "model/photog.h"
#include "model/photo_draft.h"
#include "model/photo_final.h"
#include "model/photo_port.h"
#include "model/photo_trailer.h"
#include "platform/background_work.h"
#include "platform/file_dialogs.h"
#include "platform/key_value_store.h"
#include "platform/stored_settings.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "qiniu/base/storage/error/storage_error.h"
#include "qiniu/base/storage/storage.h"
#include "qiniu/storage/qn_storage.h"
#include "service/photo_combo_service.h"
#include "service/photo_draft_service.h"
#include "service/photo_final_service.h"
#include "service/photo_port_service.h"
#include "service/photo_registration.h"
#include "service/photo_trailer_service.h"
#include "service/api_session.h"
#include "service/qiniu_service.h"
#include "utils/file_util.h"
#include "utils/image/exif_util.h"
#include "utils/image/image_format.h"
#include "utils/image/photo_decoder.h"
#include "utils/image/photo_prepare.h"
#include "widget/view_util.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace vantrel {

using Json = nlohmann::ordered_json;

namespace {

const QString kUnknownError = QStringLiteral("未知错误");
const QString kUploadFailed = QStringLiteral("上传失败");
const QString kUploadTimedOut = QStringLiteral("上传超时：网络长时间无响应，请检查网络后重试");

// A null error or one of another kind is no time-out. The kind has to be tested first, as it is
// what makes the cast to StorageError valid.
bool timedOut(const ErrorPtr &error)
{
    if (!error || error->kind() != QiniuError::Kind::Storage)
        return false;
    const StorageErrorType type = static_cast<const StorageError &>(*error).type();
    return type == StorageErrorType::CONNECT_TIMEOUT || type == StorageErrorType::SEND_TIMEOUT
        || type == StorageErrorType::RECEIVE_TIMEOUT;
}
// How long finished photos wait to leave the record together.
constexpr int kRecordDelayMs = 1000;

// The account the record belongs to: the studio, and its staff member.
QString recordAccount()
{
    // Without a signed-in account the text is empty, which leaves _recordPath empty and turns the
    // record off. Studio 12 itself gives "12" and its staff member 5 gives "12-5", so each has a
    // record of its own.
    const std::shared_ptr<Photog> account = ApiSession::shared().account();
    if (!account || account->id <= 0)
        return {};
    if (account->staff)
        return QStringLiteral("%1-%2").arg(account->id).arg(account->staff->id);
    return QString::number(account->id);
}

// What a quality-100 item puts: the file's own bytes, measured, once they
// decode (nothing of a cut, corrupt or unknown file is sent).
PhotoPrepare::Outcome readUploadFile(const QString &path, const QString &name)
{
    PhotoPrepare::Outcome outcome;
    std::optional<QByteArray> bytes = PhotoDecoder::readFile(path, &outcome.failure);
    if (!bytes)
        return outcome;
    // The format is compared with the name before the bytes are decoded, so a file that fails both
    // tests is reported as a mismatch.
    outcome.failure = formatMatchesName(*bytes, name) ? PhotoDecoder::check(*bytes) : FileFailure::formatMismatch;
    if (outcome.failure != FileFailure::none)
        return outcome;
    ImageFile image;
    // The bytes are moved, not copied; from here on they may only be read through image.bytes.
    image.bytes = std::move(*bytes);
    // Width and height become part of the object key in _put(), so a file that can't be measured
    // is refused here.
    const std::optional<QSize> size = PhotoPrepare::getSizeOfBytes(image.bytes);
    if (!size) {
        outcome.failure = FileFailure::notAPicture;
        return outcome;
    }
    image.length = image.bytes.size();
    image.width = size->width();
    image.height = size->height();
    image.exif = ExifUtil::getExifMap(image.bytes);
    image.digest = ImageFile::digestOf(image.bytes);
    outcome.file = std::move(image);
    return outcome;
}

// The answer's message, else the call's, else the generic text.
QString messageOf(const QString &resultMessage, const CallStatus &status)
{
    if (!resultMessage.isEmpty())
        return resultMessage;
    if (!status.message.isEmpty())
        return status.message;
    return kUnknownError;
}

// Tells how a registration ended, with the backend's record when it
// answered one, and whether the write runner has shown the bars of it.
using UploadRegistrationEnded =
    std::function<void(WriteEnding ending, const QString &message, const QVariant &record, bool told)>;

// Adapts the typed answer of any photo service to one common handler, with the record wrapped in a
// QVariant that stays invalid when none came. The handler captures the controller as a raw
// pointer, so the QPointer has to be tested before it is called.
template <class Record>
WriteDone<Record> registrationDone(QPointer<UploadController> self, UploadRegistrationEnded handle)
{
    return [self, handle = std::move(handle)](const Written<Record> &written) {
        if (!self)
            return;
        handle(written.ending, messageOf({}, written.status),
               written.value ? QVariant::fromValue(*written.value) : QVariant(), true);
    };
}

} // namespace

// How a registration ended, as the queue takes it.
struct UploadController::Registered
{
    // Refused is the default, so a result that was never filled in counts as a failure and not as
    // an upload.
    WriteEnding ending = WriteEnding::Refused;
    QString message;
    QVariant record;
    // The write runner has shown its bars (a declared registration).
    bool told = true;
};

// What the registration needs of a prepared photo once its bytes are put.
struct UploadController::Prepared
{
    // Kept from the prepared file because the rating, the shooting time and the EXIF text are only
    // needed after the put has succeeded.
    ExifMap exif;
    qint64 length = 0;
};

// Sets up the timers without starting them: the three repeating ones start in onInit() once the
// first token request is answered, the record timer whenever a change has to be saved.
UploadController::UploadController(QObject *parent) : Controller(parent)
{
    ExifUtil::initialize();
    _timer.setInterval(kTokenIntervalMs);
    _notifyTimer.setInterval(kNotifyIntervalMs);
    _updateControllerTimer.setInterval(kRefreshIntervalMs);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // Renews the token while the queue is open, so a put takes whichever token is newest when
        // it starts. The answer is stored even when it is empty; _put() tests for that.
        QiniuService().getUploadKey(this, [this](QString token, const CallStatus &) {
            if (!_closed)
                _uploadToken = token;
        });
    });
    connect(&_notifyTimer, &QTimer::timeout, this, &UploadController::notifyPageUpdate);
    connect(&_updateControllerTimer, &QTimer::timeout, this, &UploadController::changed);
    _recordTimer.setSingleShot(true);
    _recordTimer.setInterval(kRecordDelayMs);
    connect(&_recordTimer, &QTimer::timeout, this, &UploadController::_writeRecord);
}

// Covers a controller destroyed without having been closed, so that the record is written and puts
// are cancelled in that case too. The _closed test keeps the closing from running twice.
UploadController::~UploadController()
{
    if (!_closed)
        onClose();
}

UploadController *UploadController::find()
{
    return Registry::shared().find<UploadController>();
}

void UploadController::onInit()
{
    // Reads what an earlier queue left unfinished. The batches only wait in _earlier until
    // resumeUnfinished() or dismissUnfinished() is called; nothing is sent from here.
    if (const QString account = recordAccount(); !account.isEmpty()) {
        _recordPath = UploadRecord::pathFor(account);
        UploadRecord::Read read = UploadRecord::read(_recordPath);
        _earlier = UploadRecord::merged(read.batches);
        _recordDamaged = read.damaged;
        _damagedRecord = read.keptAside;
    }
    // The timers start whatever the call's status was, so after a failed first request the token
    // timer asks again. A queue closed before the answer came starts none of them.
    QiniuService().getUploadKey(this, [this](QString token, const CallStatus &) {
        if (_closed)
            return;
        _uploadToken = token;
        _timer.start();
        _notifyTimer.start();
        _updateControllerTimer.start();
    });
}

void UploadController::onClose()
{
    // Has to be set first: the callbacks test it, and _unfinishedNow() reads it to keep cancelled
    // items on the record.
    _closed = true;
    _timer.stop();
    _notifyTimer.stop();
    _updateControllerTimer.stop();
    _onAdd = nullptr;
    // What is still to go stays on the record for the next queue.
    _recordTimer.stop();
    // Written at once, as _scheduleRecord() does nothing on a closed queue. An item whose
    // registration is still under way is recorded too, since it has not reached success.
    _writeRecord();
    // Nothing of this queue may go on after sign-out: cancel every put in
    // flight, and let no late answer register a photo (_stopped holds now).
    for (const UploadItemPtr &item : std::as_const(_uploadItems)) {
        // Finished and failed items keep their status; just the pending ones are turned into
        // cancelled.
        if (!item->isPending())
            continue;
        if (item->controller && !item->controller->isCancelled())
            item->controller->cancel();
        item->status = UploadStatus::cancel;
    }
    emit changed();
}

// Adds items to the queue and starts it after a short delay. Items the record covers get a batch
// number first; the others keep batch 0, which means "not recorded" wherever the record is built.
void UploadController::addList(const QList<UploadItemPtr> &items)
{
    if (_closed)
        return;
    // Project photos join the record, a batch for each owner and way of
    // sending among them.
    QList<QPair<int, UnfinishedBatch>> batches;
    for (const UploadItemPtr &item : items) {
        if (_recordPath.isEmpty() || !UploadKind::of(item->type).hasPreCheck)
            continue;
        // Matches against the batches of this call alone, so two calls for the same owner give two
        // batches. With _lastBatch at 4, photos for owners A, B, A get the numbers 5, 6, 5.
        auto batch = std::find_if(batches.begin(), batches.end(),
                                  [&](const QPair<int, UnfinishedBatch> &b) { return b.second.takes(*item); });
        if (batch == batches.end()) {
            batches.append({++_lastBatch, UnfinishedBatch::of(*item)});
            batch = std::prev(batches.end());
        }
        item->batch = batch->first;
    }
    // The items must be in the queue before the record is written, because _writeRecord() collects
    // them from _uploadItems.
    _uploadItems.append(items);
    if (!batches.isEmpty())
        _writeRecord();
    _refreshViews();
    if (_onAdd)
        _onAdd();
    // The controller is the timer's context, so the call is dropped if it is destroyed meanwhile;
    // startUpload() itself returns if the queue was closed.
    QTimer::singleShot(kStartDelayMs, this, &UploadController::startUpload);
}

// The result is a snapshot in queue order, but its pointers are shared with the queue, so a change
// to an item shows in both.
QList<UploadItemPtr> UploadController::_filtered(const std::function<bool(const UploadItem &)> &matches) const
{
    QList<UploadItemPtr> list;
    for (const UploadItemPtr &item : _uploadItems)
        if (matches(*item))
            list.append(item);
    return list;
}

int UploadController::getCount() const
{
    return int(std::count_if(_uploadItems.cbegin(), _uploadItems.cend(), [](const UploadItemPtr &i) { return i->isPending(); }));
}

QList<UploadItemPtr> UploadController::getUploadingList() const
{
    return _filtered([](const UploadItem &i) { return i.isPending(); });
}

int UploadController::getCompleteCount() const
{
    return int(getCompleteList().size());
}

QList<UploadItemPtr> UploadController::getCompleteList() const
{
    return _filtered([](const UploadItem &i) { return i.status == UploadStatus::success; });
}

int UploadController::getErrorCount() const
{
    return int(getErrorList().size());
}

QList<UploadItemPtr> UploadController::getErrorList() const
{
    return _filtered([](const UploadItem &i) { return i.status == UploadStatus::error; });
}

int UploadController::getUploadingCount() const
{
    return int(getUploadingListExceptWait().size());
}

QList<UploadItemPtr> UploadController::getUploadingListExceptWait() const
{
    return _filtered([](const UploadItem &i) { return i.isActive(); });
}

// Puts one item back in line, unless its picture was refused for good. registrationUnknown is left
// as it is, so that a pre-check finding the photo already stored can tell it is this item's own.
void UploadController::retryItem(const UploadItemPtr &item)
{
    if (_closed || !item || item->refusedForGood)
        return;
    item->status = UploadStatus::wait;
    // A file that could not be prepared had been taken off the record; the retry makes it eligible
    // again.
    item->resumable = true;
    item->key.reset();
    // Dropping the controller is what separates the tries: a late report of the old put no longer
    // matches item->controller and can't change the new one.
    item->controller.reset();
    _refreshViews();
    startUpload();
}

void UploadController::retryAll()
{
    if (_closed)
        return;
    // Resets every failed item before asking for a token, so one request and one scheduling pass
    // serve them all.
    for (const UploadItemPtr &item : std::as_const(_uploadItems)) {
        if (item->status != UploadStatus::error || item->refusedForGood)
            continue;
        item->status = UploadStatus::wait;
        item->resumable = true;
        item->key.reset();
        item->controller.reset();
    }
    _refreshViews();
    startUpload();
}

// From processing on, the bytes are stored and the registration has been sent, which removing the
// item from the list could not take back.
bool UploadController::_pastRemoval(const UploadItem &item)
{
    return item.status == UploadStatus::success || item.status == UploadStatus::processing;
}

// Takes an item out of the queue and cancels its put, and tells the caller whether that was still
// possible. A null item counts as removed.
UploadController::Removal UploadController::removeItem(const UploadItemPtr &item)
{
    if (!item)
        return Removal::removed;
    // Asked while it was running, confirmed after it finished (or after its
    // registration went out): the photo is in the project, so the list keeps
    // showing it as done. Deleting it is the photo tab's delete.
    if (_pastRemoval(*item) && _uploadItems.contains(item)) {
        _refreshViews();
        return item->status == UploadStatus::success ? Removal::done : Removal::registering;
    }
    if (item->controller && !item->controller->isCancelled())
        item->controller->cancel();
    // Callbacks under way hold the item themselves, so it outlives its removal from the list. The
    // cancel status is how _stopped() tells them to go no further.
    item->status = UploadStatus::cancel;
    _uploadItems.removeOne(item);
    _scheduleRecord();
    _refreshViews();
    return Removal::removed;
}

// Takes the item off the list without cancelling its put or changing its status. An item that
// isn't in the list causes neither a record write nor a signal.
void UploadController::clearItem(const UploadItemPtr &item)
{
    if (!_uploadItems.removeOne(item))
        return;
    _scheduleRecord();
    _refreshViews();
}

void UploadController::_removeWhere(const std::function<bool(const UploadItemPtr &)> &matches, bool cancel)
{
    // Goes from the end, so that removeAt() never shifts an index still to be visited.
    for (qsizetype i = _uploadItems.size() - 1; i >= 0; --i) {
        // A copy of the shared pointer and not a reference, which removeAt() would leave dangling.
        const UploadItemPtr item = _uploadItems.at(i);
        if (!matches(item))
            continue;
        if (cancel) {
            if (item->controller && !item->controller->isCancelled())
                item->controller->cancel();
            item->status = UploadStatus::cancel;
        }
        _uploadItems.removeAt(i);
    }
    _scheduleRecord();
    _refreshViews();
}

// Cancels what can still be cancelled and returns how many items had to stay because their
// registration is already out.
int UploadController::removeAllUploading()
{
    const int kept = int(std::count_if(_uploadItems.cbegin(), _uploadItems.cend(), [](const UploadItemPtr &i) {
        return i->status == UploadStatus::processing;
    }));
    _removeWhere([](const UploadItemPtr &i) { return i->isPending() && !_pastRemoval(*i); }, true);
    return kept;
}

void UploadController::removeAllError()
{
    // These items have ended, so they are dropped without touching a controller or their status.
    _removeWhere([](const UploadItemPtr &i) { return i->status == UploadStatus::error; }, false);
}

void UploadController::removeAllComplete()
{
    _removeWhere([](const UploadItemPtr &i) { return i->status == UploadStatus::success; }, false);
}

// One name a line, in queue order; an empty text when nothing failed.
QString UploadController::errorListText() const
{
    QStringList names;
    for (const UploadItemPtr &item : getErrorList())
        names.append(item->name);
    return names.join(QLatin1Char('\n'));
}

// Calls done, if given, exactly once on each path shown: false without a dialog service, on an
// empty path or when writing fails, and true once the file is written.
void UploadController::exportErrorTxt(std::function<void(bool written)> done)
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs) {
        if (done)
            done(false);
        return;
    }
    SaveLocationOptions options;
    options.title = QStringLiteral("导出TXT");
    // The time in milliseconds keeps the suggested names of successive exports apart.
    options.suggestedName = QStringLiteral("上传失败_%1.txt").arg(QDateTime::currentMSecsSinceEpoch());
    options.filters = {FileFilter{QStringLiteral("文本"), {QStringLiteral("txt")}}};
    dialogs->saveLocation(options, this, [this, done = std::move(done)](const QString &path) {
        if (path.isEmpty()) {
            if (done)
                done(false);
            return;
        }
        // UTF-8, so names in any script (Chinese above all) come out as they are.
        const bool written = FileUtil::writeText(path, errorListText());
        // An empty path returned above without a message, so the bar appears for a failed write
        // only. The list is read after the path is chosen and includes items that failed while the
        // dialog was open.
        if (!written)
            ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), QStringLiteral("无法写入文件 %1").arg(path));
        if (done)
            done(written);
    });
}

// Fetches a new token before giving out slots, so items that start in this pass don't depend on
// the age of the last one. With an empty token the pass still runs, and _put() fails the items
// with a message.
void UploadController::startUpload()
{
    if (_closed)
        return;
    QiniuService().getUploadKey(this, [this](QString token, const CallStatus &) {
        if (_closed)
            return;
        _uploadToken = token;
        uploadList();
    });
}

int UploadController::limit() const
{
    // Never below 1, so the queue can't stop for good.
    return StoredSettings::uploadsAtOnce().value(KeyValueStore::shared());
}

// Fills the free slots. It is called after each ending, successful or not, so a path that ends an
// item without coming back here would leave its slot unused until something else calls it.
void UploadController::uploadList()
{
    if (_closed)
        return;
    // _uploadItem() changes the item's status before it returns, and the scheduler reads that
    // status in the next round; this is what moves the loop forward.
    while (const UploadItemPtr item = UploadScheduler::next(_uploadItems, limit())) {
        _uploadItem(item);
        if (item->status == UploadStatus::wait)
            break; // never spin on an item that did not start
    }
}

// Only queues the event. A burst of finished photos is thinned out by NotifyItem::merge() at the
// next flush.
void UploadController::addNotify(EventName name, const QVariant &arg)
{
    _notifyItems.append(NotifyItem{name, arg});
}

void UploadController::notifyPageUpdate()
{
    // The queue is emptied before the events go out, so an event added by a handler lands in the
    // new list and waits for the next flush instead of changing the one being walked.
    const QList<NotifyItem> queued = std::exchange(_notifyItems, {});
    for (const NotifyItem &item : NotifyItem::merge(queued))
        bus().emitEvent(item.name, item.arg);
    constexpr int kNamedPhotos = 5;
    // One bar for each reason. With seven names it lists the first five followed by "等", while the
    // title gives the full count of 7.
    for (const auto &[why, names] : std::exchange(_notAdded, {})) {
        QString shown = names.mid(0, kNamedPhotos).join(QStringLiteral("、"));
        if (names.size() > kNamedPhotos)
            shown += QStringLiteral("等");
        ViewUtil::showGlobalInfoBar(notAddedText(why, int(names.size())), shown, InfoBarSeverity::warning);
    }
}

QString UploadController::notAddedText(const QString &why, int count)
{
    // For 3 photos and "已有同名照片" this gives "3张照片未添加（已有同名照片）：". The reason is filled in last, so a
    // percent sign in a backend message is not taken for a placeholder.
    return QStringLiteral("%1张照片未添加（%2）：").arg(count).arg(why);
}

void UploadController::_noteNotAdded(const UploadItemPtr &item, const QString &why)
{
    // Names are grouped by the exact reason text, and the groups keep the order in which the
    // reasons first came up.
    for (auto &[reason, names] : _notAdded)
        if (reason == why) {
            names << item->name;
            return;
        }
    _notAdded.append({why, {item->name}});
}

void UploadController::_refreshViews()
{
    emit changed();
}

// The test a late callback makes before it goes on with an item. Callers that find it true still
// call uploadList(), since a cancelled item has to give up its slot.
bool UploadController::_stopped(const UploadItemPtr &item) const
{
    return _closed || item->status == UploadStatus::cancel;
}

// Runs one step of an item and turns an exception into a failed upload. Without it the item would
// keep its active status and hold a slot, and the exception would escape into the event loop.
void UploadController::_guarded(const UploadItemPtr &item, const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &e) {
        qWarning().noquote() << "upload of" << item->name << "failed:" << e.what();
        _fail(item, kUnknownError);
    } catch (...) {
        qWarning().noquote() << "upload of" << item->name << "failed";
        _fail(item, kUnknownError);
    }
}

void UploadController::_fail(const UploadItemPtr &item, const QString &message)
{
    if (_closed)
        return;
    // A cancelled item stays cancelled and gets no error text, but its slot is given on below just
    // the same.
    if (item->status != UploadStatus::cancel) {
        item->status = UploadStatus::error;
        item->errorMsg = message;
    }
    uploadList();
}

void UploadController::_uploadItem(const UploadItemPtr &item)
{
    _guarded(item, [&] {
        // Kinds with a pre-check ask the backend before any file is read, so a photo it already
        // holds costs no compression and no transfer.
        if (UploadKind::of(item->type).hasPreCheck)
            _preCheck(item);
        else
            _prepare(item);
    });
}

void UploadController::_preCheck(const UploadItemPtr &item)
{
    // Set before the call goes out, so that the scheduler no longer sees the item as waiting.
    item->status = UploadStatus::pre;
    auto done = [this, item](Result<Json> result, const CallStatus &status) {
        _guarded(item, [&] {
            // The answer's own code counts first; the call's status stands in when there was no
            // answer to read one from.
            const QString code = result.code.isEmpty() ? status.code : result.code;
            _afterPreCheck(item, code, messageOf(result.message, status), result.data);
        });
    };
    if (item->type == UploadKind::final) {
        PhotoFinalService().preCreate(item->target.id, item->name, this, std::move(done));
    } else {
        // Unset options become folder 0 and false. _notifyToService() builds the placement in the
        // same way, so the check and the registration describe the same place.
        const DraftPlacement placement{item->folderId.value_or(0), item->isMultiple.value_or(false),
                                       item->isCopy.value_or(false)};
        PhotoDraftService().preCreate(item->target.id, item->name, placement, this, std::move(done));
    }
}

// Decides between three outcomes: a refusal fails the item, a plain true sends it on to
// _prepare(), and other data is read as the record of a photo already stored.
void UploadController::_afterPreCheck(const UploadItemPtr &item, const QString &code, const QString &message,
                                      const std::optional<Json> &data)
{
    if (_stopped(item)) {
        uploadList();
        return;
    }
    if (code != QLatin1String("0000")) {
        // A refusal is told twice: in the collected notice of the next flush and as the error on
        // the item itself.
        _noteNotAdded(item, message.isEmpty() ? kUnknownError : message);
        _fail(item, message);
        return;
    }
    // The type is tested before the value, because get<bool>() throws on a record object.
    if (data && data->is_boolean() && data->get<bool>()) {
        _prepare(item);
        return;
    }
    // The backend holds the photo already: done, with the size it stored.
    const Json record = data.value_or(Json());
    QVariant photo;
    if (item->type == UploadKind::final) {
        const PhotoFinal final = PhotoFinal::fromJson(record);
        item->compressSize = final.size;
        photo = QVariant::fromValue(final);
    } else {
        const PhotoDraft draft = PhotoDraft::fromJson(record);
        item->compressSize = draft.size;
        photo = QVariant::fromValue(draft);
    }
    const UploadKind &kind = UploadKind::of(item->type);
    // The status comes before the record is scheduled, as success is what takes the item off it.
    item->status = UploadStatus::success;
    _scheduleRecord();
    // Nothing new was added: the owner held a photo of that name already
    // (unless it is this item's own, registered by a try whose answer was
    // lost).
    if (!std::exchange(item->registrationUnknown, false))
        _noteNotAdded(item, QStringLiteral("已有同名照片"));
    addNotify(Events::storageUpdated);
    addNotify(kind.ownerEvent, QVariantMap{{QStringLiteral("value"), item->target.id}});
    // "existing" lets listeners tell a photo that was there before from one just registered;
    // _registered() sends the same event without it.
    addNotify(kind.successEvent, QVariantMap{{kind.ownerArgKey, item->target.id}, {QStringLiteral("photo"), photo},
                                             {QStringLiteral("existing"), true}});
    uploadList();
}

// Gets the bytes to send. Quality 100 and above sends the file as it is; below that it is
// compressed with the item's quality and pixel limit. Both ways end in _prepared().
void UploadController::_prepare(const UploadItemPtr &item)
{
    if (item->quality >= 100) {
        item->status = UploadStatus::uploading;
        // The worker gets copies of the path and the name instead of the item, whose fields may
        // change on the controller's side while the file is being read.
        BackgroundWork::whenReady(this, BackgroundWork::run([file = item->file, name = item->name] { return readUploadFile(file, name); }),
                                  [this, item](const PhotoPrepare::Outcome &read) {
                                      _guarded(item, [&] { _prepared(item, read.file, read.failure); });
                                  });
        return;
    }
    item->status = UploadStatus::compressing;
    PhotoPrepare::Request request;
    request.filePath = item->file;
    request.name = item->name;
    request.fileSize = item->fileSize;
    request.quality = item->quality;
    request.maxPixels = item->size;
    // compressSize is only set for an item that goes on, so one cancelled during compression keeps
    // the value it had.
    PhotoPrepare::compressImageAsync(request, this, [this, item](PhotoPrepare::Outcome prepared) {
        _guarded(item, [&] {
            if (prepared.file && !_stopped(item))
                item->compressSize = prepared.file->length;
            _prepared(item, prepared.file, prepared.failure);
        });
    });
}

void UploadController::_prepared(const UploadItemPtr &item, const std::optional<ImageFile> &file, FileFailure failure)
{
    if (_stopped(item)) {
        uploadList();
        return;
    }
    // Why the file is not sent, in the user's words: "无法识别的图片",
    // "图片已损坏", "文件不存在" and the like.
    if (!file) {
        // A missing file without a stated reason is treated as not being a picture, so the user
        // still gets a text.
        const FileFailure why = failure == FileFailure::none ? FileFailure::notAPicture : failure;
        // Takes the photo off the record, so the next start does not offer a file that could not
        // be prepared. refusedForGood goes further and blocks the retries, but only for refusals
        // that lie in the picture itself.
        item->resumable = false;
        item->refusedForGood = FileFailures::isPictureRefusal(why);
        _scheduleRecord();
        _fail(item, FileFailures::text(why));
        return;
    }
    // For a compressed item this is the change from compressing to uploading; _onPutStatus()
    // ignores reports for an item in another state.
    item->status = UploadStatus::uploading;
    _put(item, *file);
}

// Sends the bytes under a new key and attaches two listeners: the status listener handles success,
// the answer handles failure.
void UploadController::_put(const UploadItemPtr &item, const ImageFile &file)
{
    // An empty token is one the backend refused: the put could only fail.
    if (_uploadToken.isEmpty()) {
        _fail(item, kUploadFailed);
        return;
    }
    // Id128 is the form without braces and hyphens, 32 hex digits. Each try draws a new one, so a
    // retry never writes to the key of an earlier put.
    const QString uuid = QUuid::createUuid().toString(QUuid::Id128);
    const QString key = UploadKind::objectKey(item->type, item->target.id, uuid, file.width, file.height, item->name);
    auto controller = std::make_shared<QnPutController>();
    // Key and controller are stored before the put starts: the registration reads the key, and
    // both listeners compare the controller.
    item->key = key;
    item->controller = controller;
    auto prepared = std::make_shared<Prepared>(Prepared{file.exif, file.length});
    // Used for comparison only and never dereferenced, so it does no harm if it outlives the
    // controller.
    const QnPutController *handle = controller.get();
    // The item holds the controller, so the listener holds the item weakly.
    const std::weak_ptr<UploadItem> weakItem = item;
    controller->addStatusListener(
        [this, weakItem, handle, prepared](StorageStatus status) {
            const UploadItemPtr target = weakItem.lock();
            if (!target)
                return;
            _guarded(target, [&] { _onPutStatus(target, handle, prepared, status); });
        },
        this);

    // The put's status tells that it failed; its answer, which follows,
    // tells how: the item fails there, a put that timed out as a time-out.
    QnPut{_storageSetup, _uploadToken, key, controller}.bytes(
        file.bytes, file.digest, this, [this, weakItem, handle](const Outcome<PutResponse> &outcome) {
            const UploadItemPtr target = weakItem.lock();
            if (!target || outcome.ok() || _closed || target->controller.get() != handle
                || target->status != UploadStatus::uploading)
                return;
            // Reached only by the put the item currently holds; a removed or retried item was
            // filtered out above.
            _guarded(target, [&] { _fail(target, timedOut(outcome.error()) ? kUploadTimedOut : kUploadFailed); });
        });
}

void UploadController::_onPutStatus(const UploadItemPtr &item, const QnPutController *controller,
                                    const std::shared_ptr<Prepared> &prepared, StorageStatus status)
{
    if (_closed)
        return;
    // A report of a put the item has left behind (removed, retried) only
    // gives the scheduler a turn.
    const bool current = item->controller.get() == controller && item->status == UploadStatus::uploading;
    if (current && status == StorageStatus::Error)
        return; // failed by the put's answer, which says how

    if (current && status == StorageStatus::Success) {
        // The status changes before the registration goes out; from here on removeItem() no longer
        // takes the item away.
        item->status = UploadStatus::processing;
        _notifyToService(item, *prepared);
        return;
    }
    // Other states of the current put end up here as well; the pass then starts something only if
    // the scheduler finds a free slot.
    uploadList();
}

// Registers the stored object with the service that fits the item's kind. The services answer with
// different record types, which registrationDone() brings together into one call of _registered().
void UploadController::_notifyToService(const UploadItemPtr &item, const Prepared &prepared)
{
    PhotoRegistration photo;
    photo.pid = item->target.id;
    photo.key = item->key.value_or(QString());
    photo.name = item->name;
    // The length of the bytes that were sent, which after compression differs from the size of the
    // file on disk.
    photo.size = prepared.length;
    photo.exif = prepared.exif.toJsonText();
    // 0 without a rating; no value when the rating is not a whole number.
    photo.score = ExifUtil::getStarRating(prepared.exif);
    photo.shootingTime = ExifUtil::getShootingTime(prepared.exif);

    // The answer may come after the controller is gone; registrationDone() tests this pointer
    // before it calls the handler.
    const QPointer<UploadController> self(this);
    auto handle = [this, item](WriteEnding ending, const QString &message, const QVariant &record, bool told) {
        _guarded(item, [&] { _registered(item, Registered{ending, message, record, told}); });
    };
    // A registration whose answer is lost is looked for in the project
    // before it is called failed; one sent again (the dialog's "重试", under
    // a new key) while its outcome is unknown looks first too.
    switch (item->type) {
    case UploadKind::trailer:
        PhotoTrailerService().create(photo, this, registrationDone<PhotoTrailer>(self, handle));
        break;
    case UploadKind::final:
        // Finals are registered under a name derived from the file's, whereas the pre-check passed
        // item->name unchanged.
        photo.name = UploadKind::finalName(item->name);
        PhotoFinalService().create(photo, this, registrationDone<PhotoFinal>(self, handle));
        break;
    case UploadKind::port:
        PhotoPortService().create(photo.exif, photo.key, photo.name, photo.pid, photo.size, this,
                                  registrationDone<PhotoPort>(self, handle));
        break;
    case UploadKind::combo:
        PhotoComboService().create(photo.exif, photo.key, photo.name, photo.pid, photo.size, this,
                                   registrationDone<PhotoCombo>(self, handle));
        break;
    // Drafts, and any kind without a case of its own.
    default: {
        const DraftPlacement placement{item->folderId.value_or(0), item->isMultiple.value_or(false),
                                       item->isCopy.value_or(false)};
        PhotoDraftService().create(photo, placement, this, registrationDone<PhotoDraft>(self, handle));
        break;
    }
    }
}

void UploadController::_registered(const UploadItemPtr &item, const Registered &registered)
{
    if (_closed)
        return;
    // Done and Settled both count as uploaded; the other three endings fail the item and leave it
    // open to a retry.
    switch (registered.ending) {
    case WriteEnding::Done:
    case WriteEnding::Settled:
        break;
    case WriteEnding::Refused:
    case WriteEnding::NotArrived:
    case WriteEnding::StillUnknown:
        // Set only while the outcome is unknown and cleared by a definite refusal. A later
        // pre-check that finds the photo reads it to avoid reporting the item's own photo as a
        // duplicate.
        item->registrationUnknown = registered.ending == WriteEnding::StillUnknown;
        // A declared registration has told it on the bar already.
        if (item->status != UploadStatus::cancel && !registered.told)
            _noteNotAdded(item, registered.message.isEmpty() ? kUnknownError : registered.message);
        _fail(item, registered.message);
        _refreshViews();
        return;
    }
    // A registration only goes out for an item the user can no longer
    // remove; one cancelled by the queue's end returned above.
    item->registrationUnknown = false;
    if (item->status != UploadStatus::cancel)
        item->status = UploadStatus::success;
    _scheduleRecord();
    const UploadKind &kind = UploadKind::of(item->type);
    // Most of the choice lies in the kind: either the bare id or a map with the id under "value",
    // the key by which merge() recognises the owner. A draft of project 7 in group 3 gives
    // {"value": 7, "groupId": 3}.
    QVariant ownerArg = item->target.id;
    if (kind.ownerEventIsMap) {
        QVariantMap map{{QStringLiteral("value"), item->target.id}};
        if (item->type == UploadKind::draft)
            map.insert(QStringLiteral("groupId"), item->target.groupId ? QVariant(*item->target.groupId) : QVariant());
        ownerArg = map;
    }
    addNotify(Events::storageUpdated);
    addNotify(kind.ownerEvent, ownerArg);
    // The photo event needs the record. Without one, only owners that announce themselves with
    // projectUpdated get a substitute event.
    if (registered.record.isValid())
        addNotify(kind.successEvent, QVariantMap{{kind.ownerArgKey, item->target.id}, {QStringLiteral("photo"), registered.record}});
    else if (kind.ownerEvent == Events::projectUpdated)
        // Found in the project after a lost answer, without its record: the
        // owner's photo tabs read their photos again.
        addNotify(Events::projectPhotosUpdated, item->target.id);
    _refreshViews();
    uploadList();
}

QList<UnfinishedBatch> UploadController::_unfinishedNow() const
{
    // Each batch in the order it came, with its photos in theirs; an item
    // the queue's end cancelled is still to go, one the user removed is
    // out of the list.
    QList<UnfinishedBatch> batches;
    // Runs parallel to batches: ids[i] is the number of batches[i], so both must grow together.
    QList<int> ids;
    for (const UploadItemPtr &item : _uploadItems) {
        // Left out are unrecorded kinds, finished photos, files that could not be prepared and,
        // while the queue is open, cancelled items. A photo whose put or registration failed stays
        // on the record.
        if (item->batch == 0 || item->status == UploadStatus::success || !item->resumable
            || (!_closed && item->status == UploadStatus::cancel))
            continue;
        qsizetype at = ids.indexOf(item->batch);
        if (at < 0) {
            ids.append(item->batch);
            // The first item of a batch supplies the settings shared by the whole batch; the files
            // are added one by one below.
            batches.append(UnfinishedBatch::of(*item));
            at = batches.size() - 1;
        }
        batches[at].files.append({item->file, item->name});
    }
    return batches;
}

void UploadController::_scheduleRecord()
{
    // A running timer is not restarted. Changes at 0, 300 and 900 ms are all written at 1000 ms,
    // whereas restarting would put the write off for as long as photos keep finishing.
    if (_closed || _recordPath.isEmpty() || _recordTimer.isActive())
        return;
    _recordTimer.start();
}

// Rewrites the whole record from two sources: the earlier batches nobody has resumed yet and the
// unfinished photos of this queue. An empty path means there is no account to keep a record for.
void UploadController::_writeRecord()
{
    if (_recordPath.isEmpty())
        return;
    // A photo of an earlier batch that this queue holds (done, refused as
    // broken, or still to go) is this queue's; each photo is recorded once.
    QSet<QString> held;
    // Finished items count as held too; otherwise a photo sent again by hand would remain listed
    // in its earlier batch.
    for (const UploadItemPtr &item : std::as_const(_uploadItems))
        if (item->batch != 0)
            held.insert(UploadRecord::fileKey(item->type, item->target.id, item->name));
    // The shortened list is kept, so a photo this queue took over does not return to the earlier
    // ones after it is removed here.
    _earlier = UploadRecord::without(_earlier, held);
    const FileFailure failure = UploadRecord::write(_recordPath, UploadRecord::merged(_earlier + _unfinishedNow()));
    if (failure == FileFailure::none) {
        // After a write that worked, the next failure is shown to the user again.
        _recordFailureTold = false;
        return;
    }
    qDebug().noquote() << "upload record:" << _recordPath << "can't be written -" << FileFailures::text(failure);
    // Told once until a write succeeds again; the uploads go on.
    if (std::exchange(_recordFailureTold, true) || _closed)
        return;
    ViewUtil::showGlobalInfoBarFor(8, QStringLiteral("上传记录无法保存：") + FileFailures::text(failure),
                                   QStringLiteral("照片照常上传；若程序中途退出，下次启动时将无法提示未上传完成的照片。"),
                                   InfoBarSeverity::warning);
}

// Queues the photos of the earlier batches again and returns the names of those whose files are
// gone. A closed queue resumes nothing.
QStringList UploadController::resumeUnfinished()
{
    QStringList gone;
    if (_closed)
        return gone;
    QList<UploadItemPtr> items;
    // Takes the batches out of _earlier, so a second call finds none and can't queue the same
    // photos twice. The file on disk still lists them until it is rewritten below.
    for (const UnfinishedBatch &batch : std::exchange(_earlier, {})) {
        for (const UnfinishedBatch::File &file : batch.files) {
            const QFileInfo info(file.path);
            // A missing path and a folder are both treated as gone; such a photo is not queued and
            // so drops off the record.
            if (!info.isFile()) {
                gone << file.name;
                continue;
            }
            auto item = std::make_shared<UploadItem>();
            item->type = batch.type;
            item->target = batch.target;
            item->folderId = batch.folderId;
            item->name = file.name;
            item->file = file.path;
            // Measured again, as the file may have changed since the record was written.
            item->fileSize = info.size();
            item->quality = batch.quality;
            item->size = batch.size;
            item->isMultiple = batch.isMultiple;
            item->isCopy = batch.isCopy;
            items << item;
        }
    }
    // With nothing to queue, the record has to be written here to drop the missing files;
    // otherwise addList() writes it after giving the photos new batch numbers.
    if (items.isEmpty())
        _writeRecord();
    else
        addList(items);
    return gone;
}

// Forgets the earlier batches for good. Photos of the present queue stay on the record, since
// _writeRecord() collects them anew.
void UploadController::dismissUnfinished()
{
    if (_earlier.isEmpty())
        return;
    _earlier.clear();
    _writeRecord();
}

} // namespace vantrel
