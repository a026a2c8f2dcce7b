/*
 * Runs a photo upload dialog: keeps the chosen files, the compression quality and the size, and
 * turns the files into upload items. One controller serves three kinds of photo, and the
 * differences lie in the parameter set each subclass passes up. File lengths are read on a worker
 * into one map, and the over-limit count, the over-limit list and the upload start their own fresh
 * read before using it. A start passes the fast-project check and the over-limit list first; the
 * finished items then go to a settable function or, without one, to the upload queue.
 */
#include "controller/photo/photo_upload_controller.h"

#include "controller/project/project_detail_controller.h"
#include "controller/upload/upload_controller.h"
#include "controller/upload/upload_kind.h"
#include "platform/background_work.h"
#include "platform/key_value_store.h"
#include "widget/view_util.h"


#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace vantrel {

namespace {

// One function shared by all dialogs. While it is empty, upload() falls back to the queue.
PhotoUploadController::HandOver &uploadHandOver()
{
    static PhotoUploadController::HandOver handOver;
    return handOver;
}

// The byte length of each file, -1 for one that is gone or no file.
QList<qint64> uploadLengths(const QStringList &paths)
{
    QList<qint64> lengths;
    lengths.reserve(paths.size());
    for (const QString &path : paths) {
        const QFileInfo info(path);
        lengths << (info.isFile() ? info.size() : qint64(-1));
    }
    return lengths;
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole string; "/a/b.jpg" gives
// "b.jpg".
QString uploadFileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// ---- the three kinds -------------------------------------------------------

PhotoUploadParams PhotoUploadParams::drafts(bool fastProject)
{
    PhotoUploadParams p;
    p.kind = UploadKind::draft;
    // Only the address is kept, so the setting must outlive every controller holding these
    // parameters.
    p.quality = fastProject ? &StoredSettings::fastDraftQuality() : &StoredSettings::draftQuality();
    p.size = &StoredSettings::draftSize();
    p.removeText = QStringLiteral("移除");
    p.qualityTip = QStringLiteral("照片质量影响上传速度、小程序选片时的加载速度。质量越高，速度越慢。");
    p.sizeTip = QStringLiteral("照片尺寸影响上传速度、小程序选片时的加载速度。尺寸越大，速度越慢。");
    p.fastLimit = true;
    p.withFolder = true;
    return p;
}

PhotoUploadParams PhotoUploadParams::finals()
{
    PhotoUploadParams p;
    p.kind = UploadKind::final;
    p.quality = &StoredSettings::finalQuality();
    p.size = &StoredSettings::finalSize();
    // In the box's unit 500 stands for size 5, which upload() turns into 5,000,000 pixels.
    p.boxMin = 500;
    p.batchEditing = false;
    p.decodeWidth = 200;
    p.removeText = QStringLiteral("删除");
    p.qualityTip = QStringLiteral("照片质量影响上传速度、小程序的加载速度。质量越高，速度越慢。");
    p.sizeTip = QStringLiteral("照片尺寸影响上传速度、小程序的加载速度。尺寸越大，速度越慢。");
    p.stripsNameGroups = true;
    p.writesSizeWithQuality = true;
    return p;
}

PhotoUploadParams PhotoUploadParams::trailers()
{
    // Starts from the drafts, so whatever is not set below, such as the tips and batch editing,
    // follows any change made there.
    PhotoUploadParams p = drafts(false);
    p.kind = UploadKind::trailer;
    p.quality = &StoredSettings::trailerQuality();
    p.size = &StoredSettings::trailerSize();
    p.sizeAlwaysShown = true;
    p.limitsOriginals = false;
    p.fastLimit = false;
    p.withFolder = false;
    return p;
}

// The project is copied here, not moved: argument order is unspecified, and a move could run
// before project.type is read.
PhotoDraftUploadController::PhotoDraftUploadController(QWidget *context, Project project, std::optional<qint64> folderId,
                                                       QStringList files)
    : PhotoUploadController(PhotoUploadParams::drafts(project.type == 3), context, project, folderId, std::move(files))
{
}

PhotoFinalUploadController::PhotoFinalUploadController(QWidget *context, Project project, QStringList files)
    : PhotoUploadController(PhotoUploadParams::finals(), context, std::move(project), std::nullopt, std::move(files))
{
}

PhotoTrailerUploadController::PhotoTrailerUploadController(QWidget *context, Project project, QStringList files)
    : PhotoUploadController(PhotoUploadParams::trailers(), context, std::move(project), std::nullopt, std::move(files))
{
}

// ---- state -----------------------------------------------------------------

void PhotoUploadController::setHandOver(HandOver handOver)
{
    uploadHandOver() = std::move(handOver);
}

// Members are initialised in declaration order, so _params must stay declared before the folder,
// quality and size that read it. Quality and size hold the fallbacks until initCompressParam()
// loads the stored values.
PhotoUploadController::PhotoUploadController(PhotoUploadParams params, QWidget *context, Project project,
                                             std::optional<qint64> folderId, QStringList files, QObject *parent)
    : Controller(parent), _params(std::move(params)), _context(context), _project(std::move(project)),
      _folderId(_params.withFolder ? folderId : std::nullopt), _files(std::move(files)), _quality(_params.quality->fallback()),
      _size(_params.size->fallback())
{
}

PhotoUploadController::~PhotoUploadController() = default;

void PhotoUploadController::onInit()
{
    calLimitCount();
}

void PhotoUploadController::onReady()
{
    initCompressParam();
}

int PhotoUploadController::qualityIndex() const
{
    const QList<QPair<QString, int>> options = _params.quality->options();
    for (int i = 0; i < options.size(); ++i)
        if (options.at(i).second == _quality)
            return i;
    return -1;
}

bool PhotoUploadController::isOverLimit(const QString &path) const
{
    // A file of exactly 20,971,520 bytes still passes, and an unread length of -1 is never over
    // the limit.
    return _params.limitsOriginals && isOriginal() && lengthOf(path) > kOriginalLimit;
}

void PhotoUploadController::setBatchEditing(bool on)
{
    if (!_params.batchEditing || _batch == on)
        return;
    _batch = on;
    emit changed();
}

void PhotoUploadController::toggleSelected(const QString &path)
{
    if (!_batch)
        return;
    // removeOne reports whether the path was there, so one call both deselects and tells when to
    // append.
    if (!_selection.removeOne(path))
        _selection.append(path);
    emit changed();
}

int PhotoUploadController::fastExcess() const
{
    if (!_params.fastLimit || !isFastProject())
        return 0;
    const ProjectDetailController *detail = ProjectDetailController::find(_project.id);
    // An open detail controller has the current draft count; otherwise the project copy this
    // dialog was given has to do.
    const qint64 held = detail ? detail->project().draftPhotoCount : _project.draftPhotoCount;
    // With 95 drafts held and 8 files chosen the excess is 3; with 90 and 5 it is clamped to 0.
    return int(std::max<qint64>(0, held + _files.size() - kFastProjectMax));
}

// ---- quality and size ------------------------------------------------------

void PhotoUploadController::initCompressParam()
{
    // What the settings hold: a quality this dialog offers, a size within
    // its slider's range.
    const KeyValueStore *kv = KeyValueStore::shared();
    _quality = _params.quality->value(kv);
    _size = _params.size->value(kv);
    // The loaded quality may be 100 where the fallback was not, so the count is taken again.
    calLimitCount();
    emit changed();
}

void PhotoUploadController::changeQuality(int quality)
{
    _quality = quality;
    // For finals, going from 90 to 100 and back leaves size 8, whatever it was before; other sizes
    // survive a change between two qualities below 100.
    if (_params.writesSizeWithQuality) {
        // The hidden size of an original, turned back into a size the box can show.
        if (quality == 100)
            _size = 100;
        else if (_size == 100)
            _size = 8;
    }
    if (quality == 100 && _params.limitsOriginals) {
        // The answer comes after a file read, when the dialog may be closed or the quality changed
        // again, so all of that is tested once more.
        QPointer<PhotoUploadController> self(this);
        calLimitCount([self] {
            if (self && self->_limitCount > 0 && self->isOriginal() && self->_context)
                ViewUtil::showInfoBar(self->_context, QStringLiteral("注意!"),
                                      QStringLiteral("若选择原图，超过20M的照片将不会上传"), InfoBarSeverity::warning, 3);
        });
    } else if (_params.writesSizeWithQuality) {
        // Away from quality 100 this recount brings the number back to 0.
        calLimitCount();
    }
    emit changed();
    _params.quality->store(KeyValueStore::shared(), _quality);
    if (_params.writesSizeWithQuality)
        storeSize();
}

void PhotoUploadController::changeSize(int size, bool store)
{
    _size = size;
    emit changed();
    if (store)
        storeSize();
}

void PhotoUploadController::storeSize()
{
    _params.size->store(KeyValueStore::shared(), _size);
}

// ---- lengths ---------------------------------------------------------------

void PhotoUploadController::_readLengths(const QStringList &paths, std::function<void()> done)
{
    // The worker gets its own copy of the paths and touches no member; _lengths is written only in
    // this callback.
    BackgroundWork::whenReady(this, QtConcurrent::run(uploadLengths, paths),
                              [this, paths, done = std::move(done)](const QList<qint64> &lengths) {
        for (int i = 0; i < paths.size() && i < lengths.size(); ++i)
            _lengths.insert(paths.at(i), lengths.at(i));
        if (done)
            done();
    });
}

void PhotoUploadController::calLimitCount(std::function<void()> done)
{
    // If a second count starts while the first is reading, the first finds 1 against 2 and drops
    // out without calling its done. The lengths it read are kept all the same.
    const quint64 generation = ++_countGeneration;
    _readLengths(_files, [this, generation, done = std::move(done)] {
        if (generation != _countGeneration)
            return; // a newer count is under way
        int count = 0;
        // Goes by the files and quality as they are now, not as they were when the read began, so
        // a file removed meanwhile is not counted.
        if (_params.limitsOriginals && isOriginal())
            for (const QString &path : std::as_const(_files))
                count += lengthOf(path) > kOriginalLimit;
        _limitCount = count;
        emit changed();
        if (done)
            done();
    });
}

void PhotoUploadController::getOverList(std::function<void(const QStringList &)> done)
{
    // With no limit in force the answer comes at once, before this function returns; callers must
    // cope with both timings.
    if (!_params.limitsOriginals || !isOriginal()) {
        done({});
        return;
    }
    // No generation check here: a newer count does not cancel this request.
    _readLengths(_files, [this, done = std::move(done)] {
        QStringList over;
        for (const QString &path : std::as_const(_files))
            if (lengthOf(path) > kOriginalLimit)
                over << path;
        done(over);
    });
}

// ---- the hand-over ---------------------------------------------------------

void PhotoUploadController::startUpload()
{
    if (_uploading)
        return;
    if (fastExcess() > 0) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("照片张数已超过100张"));
        return;
    }
    QPointer<PhotoUploadController> self(this);
    // With files over the limit nothing is uploaded yet; overLimit only reports them. Calling
    // upload() afterwards goes ahead and leaves them out.
    getOverList([self](const QStringList &over) {
        if (!self)
            return;
        if (!over.isEmpty())
            emit self->overLimit(over);
        else
            self->upload();
    });
}

QString PhotoUploadController::strippedName(const QString &name)
{
    // Needs the underscore and a closing bracket: "IMG_1_『A』_「B」.jpg" becomes "IMG_1.jpg", while
    // "a『b』.jpg" stays as it is.
    static const QRegularExpression groups(QStringLiteral("_([『「][^』」]*[』」])"));
    return QString(name).remove(groups);
}

void PhotoUploadController::upload()
{
    // The read behind startUpload() sets no flag, so two quick starts can both get here; the
    // second is turned away while the first is still reading.
    if (_uploading)
        return;
    _uploading = true;
    const DialogHandle loading = ViewUtil::showLoading();
    // A fixed copy, so removing files during the read does not alter this upload.
    const QStringList files = _files;
    _readLengths(files, [this, files, loading] {
        // Cleared before the early return below, so the user can try again when nothing was left
        // to upload.
        _uploading = false;
        ViewUtil::hideLoading(loading);
        const bool original = isOriginal();
        QList<UploadItemPtr> items;
        QStringList vanished;
        int skipped = 0;
        int untargeted = 0;
        for (const QString &path : files) {
            const qint64 length = lengthOf(path);
            // Must come before the limit test, which a length of -1 would pass as a small file.
            if (length < 0) {
                vanished << uploadFileName(path);
                continue;
            }
            if (_params.limitsOriginals && original && length > kOriginalLimit) {
                ++skipped;
                continue;
            }
            const QString name = _params.stripsNameGroups ? strippedName(uploadFileName(path)) : uploadFileName(path);
            // One file yields one item per target, and none when the list is empty.
            for (const UploadTarget &target : _targetsFor(name, untargeted)) {
                auto item = std::make_shared<UploadItem>();
                item->type = _params.kind;
                item->target = target;
                item->folderId = _folderId;
                item->name = name;
                item->file = path;
                item->fileSize = length;
                item->quality = _quality;
                // Widened before multiplying; size 8 becomes 8,000,000.
                item->size = qint64(_size) * 1'000'000;
                item->status = UploadStatus::wait;
                items << item;
            }
        }
        if (untargeted > 0)
            ViewUtil::showGlobalInfoBar(QStringLiteral("%1张已选照片找不到所属子项目，未上传").arg(untargeted), {},
                                        InfoBarSeverity::warning);
        if (!vanished.isEmpty())
            ViewUtil::showGlobalInfoBar(QStringLiteral("已跳过不存在的文件："), vanished.join(QStringLiteral("、")),
                                        InfoBarSeverity::warning);
        // Comes after the notices that explain why files dropped out, and returns without
        // handedOver.
        if (items.isEmpty()) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("没有可上传的照片"), {}, InfoBarSeverity::warning);
            return;
        }
        if (_params.stripsNameGroups && skipped > 0)
            ViewUtil::showGlobalInfoBar(QStringLiteral("已过滤掉%1张大于20M的照片").arg(skipped), {},
                                        InfoBarSeverity::warning);
        // A function that has been set takes precedence, and the queue is then not looked up.
        if (uploadHandOver())
            uploadHandOver()(items);
        else if (UploadController *queue = UploadController::find())
            queue->addList(items);
        emit handedOver();
    });
}

// By default each file goes to the dialog's own project, whatever its name, and untargeted stays
// unchanged.
QList<UploadTarget> PhotoUploadController::_targetsFor(const QString &, int &) const
{
    return {UploadTarget::of(_project)};
}

void PhotoUploadController::remove(int index)
{
    // takeAt needs a valid index, so a stale one is ignored here.
    if (index < 0 || index >= _files.size())
        return;
    _selection.removeOne(_files.takeAt(index));
    if (_params.writesSizeWithQuality)
        calLimitCount();
    emit changed();
}

void PhotoUploadController::removeSelected()
{
    // Takes out one entry per selected path; the selection is cleared only after the loop that
    // walks it.
    for (const QString &path : std::as_const(_selection))
        _files.removeOne(path);
    _selection.clear();
    _batch = false;
    calLimitCount();
    emit changed();
}

} // namespace vantrel
