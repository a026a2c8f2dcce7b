/*
 * Lists the photos of a folder and keeps that list current until another folder is loaded or the
 * controller closes. loadPhotos reads the files on a worker pool and lists them in the given
 * order; _finishImport then starts the folder watch. A new or changed file goes through loadPhoto,
 * a wait for its size to hold still, _read and _onRead, which replaces its record. _generation
 * ties import results, watch events and single reads to the import they belong to: _stopFollowing
 * raises it, so late answers are recognised and dropped. _changed marks the cached selection stale
 * before the views are told.
 */
#include "controller/tools/local_photo_controller.h"

#include "platform/background_work.h"
#include "utils/image/exif_util.h"
#include "widget/view_util.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace vantrel {

namespace {

// Runs in a worker: the star rating of one file, read from its metadata.
LocalPhotoController::FileRead readPhotoFile(const QString &path)
{
    LocalPhotoController::FileRead read;
    read.path = path;
    // A file gone (or a folder of that name) is not listed.
    if (!QFileInfo(path).isFile())
        return read;
    // Set before the metadata is read, so a file without readable metadata is still listed, marked
    // unreadable.
    read.ok = true;
    const std::optional<ExifMap> map = ExifUtil::getExifMapOfFile(path);
    if (!map) {
        read.unreadable = true;
        return read;
    }
    read.rating = ExifUtil::getStarRating(*map);
    return read;
}

bool isPhotoExtension(const QString &path)
{
    // Without a dot lastIndexOf gives -1 and the whole path is compared; "/a/IMG.JPG" gives "jpg".
    const QString suffix = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("png");
}

QString lastSegment(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The record of a file as read.
LocalPhotoPtr readRecord(const LocalPhotoController::FileRead &read)
{
    auto photo = std::make_shared<LocalPhoto>();
    photo->path = read.path;
    photo->name = lastSegment(read.path);
    photo->rating = read.rating;
    photo->unreadable = read.unreadable;
    photo->complete = 1;
    return photo;
}

} // namespace

LocalPhotoController::LocalPhotoController(QObject *parent)
    : Controller(parent), _watchFactory([] { return FolderWatch::create(); })
{
    _settleTimer = new QTimer(this);
    _settleTimer->setInterval(100);
    connect(_settleTimer, &QTimer::timeout, this, &LocalPhotoController::_pollSettling);
    _clock.start();
}

LocalPhotoController::~LocalPhotoController()
{
    if (_import)
        _import->cancel();
}

void LocalPhotoController::sortByFileName(QStringList &files)
{
    // Names compare by character code, so "B.jpg" comes before "a.jpg". The stable sort leaves
    // files of equal name from different folders in the order they came in.
    std::stable_sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return QStringView(a).mid(a.lastIndexOf(QLatin1Char('/')) + 1)
               < QStringView(b).mid(b.lastIndexOf(QLatin1Char('/')) + 1);
    });
}

void LocalPhotoController::setFolderWatchFactory(FolderWatch::Factory factory)
{
    _watchFactory = std::move(factory);
}

void LocalPhotoController::onInit()
{
    _isClosed = false;
    ExifUtil::initialize();
}

void LocalPhotoController::onClose()
{
    // The list and the folder path stay. onInit only lifts this flag; following starts again with
    // the next loadPhotos.
    _isClosed = true;
    _stopFollowing();
    _isLoading = false;
}

void LocalPhotoController::_stopFollowing()
{
    // Any callback still queued carries the old number and fails its check from here on.
    ++_generation;
    if (_import) {
        _import->cancel();
        // Deleted later, not at once, because a listener of changed() can lead here while this
        // watcher is still delivering its results.
        _import->deleteLater();
        _import = nullptr;
    }
    if (_watch)
        _watch->cancel();
    _watch.reset();
    _settleTimer->stop();
    _settling.clear();
    // _reading is kept, as its workers still run; _onRead takes each path out when its answer
    // arrives, even an outdated one.
    _readAgain.clear();
}

const LocalPhotoList &LocalPhotoController::shownList() const
{
    return _menuIndex != 0 ? selectedPhotoList() : _photoList;
}

void LocalPhotoController::loadPhotos(const QString &folder, const QStringList &files, bool keepMarks)
{
    if (_isClosed)
        return;
    ExifUtil::initialize();
    _stopFollowing();
    // Taken after _stopFollowing has raised the number; taken earlier, it would be outdated and
    // every result of this import would be dropped.
    const quint64 generation = _generation;
    _kept.clear();
    // The old records must be gathered before the list is cleared below; _onImportResults looks
    // them up by path.
    if (keepMarks) {
        for (const LocalPhotoPtr &photo : std::as_const(_photoList))
            _kept.insert(photo->path, photo);
    }
    _photoList.clear();
    _menuIndex = 0;
    _isLoading = true;
    // Counts the files asked for while the import runs; _finishImport sets it to what was listed.
    // Five files with one gone show 5, then 4.
    _totalCount = int(files.size());
    _folderPath = folder;
    _pending = QList<std::optional<FileRead>>(files.size());
    _nextResult = 0;
    _changed();
    if (files.isEmpty()) {
        _finishImport();
        return;
    }
    auto *watcher = new QFutureWatcher<FileRead>(this);
    _import = watcher;
    connect(watcher, &QFutureWatcher<FileRead>::resultsReadyAt, this, [this, watcher, generation](int begin, int end) {
        if (generation == _generation && watcher == _import)
            _onImportResults(begin, end);
    });
    connect(watcher, &QFutureWatcher<FileRead>::finished, this, [this, watcher, generation] {
        if (generation == _generation && watcher == _import) {
            _import = nullptr;
            _finishImport();
        }
        watcher->deleteLater();
    });
    // Set only after both connections are made, so that no early result or finish signal is
    // missed.
    watcher->setFuture(QtConcurrent::mapped(BackgroundWork::filePool(), files, readPhotoFile));
}

void LocalPhotoController::cancelImport()
{
    if (!_isLoading || !_import)
        return;
    // Raised before _finishImport, because the watch started there captures the number and must
    // carry the new one. Results that were read but still wait behind an unread file are
    // discarded: with 0, 1 and 3 read, only 0 and 1 stay listed.
    ++_generation;
    QFutureWatcher<FileRead> *watcher = _import;
    _import = nullptr;
    watcher->cancel();
    watcher->deleteLater();
    _finishImport();
}

void LocalPhotoController::_onImportResults(int begin, int end)
{
    for (int i = begin; i < end && i < _pending.size(); ++i)
        _pending[i] = _import->resultAt(i);
    bool added = false;
    // Workers finish in any order, so results wait in their slots until all before them are in. If
    // 0 and 2 arrive, 0 is listed; once 1 arrives, 1 and 2 follow. Views are told once per batch.
    while (_nextResult < _pending.size() && _pending[_nextResult]) {
        const FileRead read = *_pending[_nextResult];
        _pending[_nextResult].reset();
        ++_nextResult;
        if (!read.ok)
            continue; // gone meanwhile: skipped
        const LocalPhotoPtr photo = readRecord(read);
        if (const LocalPhotoPtr kept = _kept.value(read.path))
            carryOver(*kept, *photo);
        _photoList.append(photo);
        added = true;
    }
    if (added)
        _changed();
}

void LocalPhotoController::_finishImport()
{
    _pending.clear();
    _kept.clear();
    _isLoading = false;
    _totalCount = int(_photoList.size());
    // A listener may close the controller during this call, hence the test of _isClosed after it.
    _changed();
    if (!_isClosed)
        _startWatch();
}

void LocalPhotoController::_startWatch()
{
    if (!_folderPath || !_watchFactory)
        return;
    _watch = _watchFactory();
    if (!_watch)
        return;
    const quint64 generation = _generation;
    _watch->watch(*_folderPath, [this, generation](FolderWatch::Change change, const QString &path) {
        if (generation == _generation && !_isClosed)
            _onWatch(change, path);
    });
}

void LocalPhotoController::_onWatch(FolderWatch::Change change, const QString &path)
{
    // A deletion is passed on without the file and extension checks below, since the file can no
    // longer be examined.
    if (change == FolderWatch::Change::deleted) {
        _removePath(path);
        return;
    }
    const QFileInfo info(path);
    if (info.isFile() && isPhotoExtension(path))
        loadPhoto(path);
}

void LocalPhotoController::loadPhoto(const QString &path)
{
    if (_isClosed)
        return;
    if (_indexOf(path) < 0)
        _listPlaceholder(path);
    // Read once the file's size has held still: a file being written keeps
    // growing, and each change starts the wait again.
    const qint64 size = QFileInfo(path).size();
    // A repeated event with the same size does not restart the wait. Size 1000 seen at 0 ms and
    // again at 300 ms is due from 500 ms; size 2000 at 300 ms moves that to 800 ms.
    auto it = _settling.find(path);
    if (it == _settling.end() || it->size != size)
        _settling.insert(path, Settling{size, _clock.elapsed()});
    if (!_settleTimer->isActive())
        _settleTimer->start();
}

void LocalPhotoController::readNow(const QString &path)
{
    if (_isClosed || !_folderPath || _indexOf(path) < 0)
        return;
    // Ends the wait, so that the poll does not read the same file a second time.
    _settling.remove(path);
    _read(path);
}

void LocalPhotoController::addIncoming(const QString &path)
{
    if (_isClosed || !_folderPath || _indexOf(path) >= 0 || !isPhotoExtension(path)
        || QFileInfo(path).absolutePath() != QFileInfo(*_folderPath).absoluteFilePath())
        return;
    _listPlaceholder(path);
}

void LocalPhotoController::_listPlaceholder(const QString &path)
{
    auto photo = std::make_shared<LocalPhoto>();
    photo->path = path;
    photo->name = lastSegment(path);
    _photoList.append(photo);
    _totalCount = int(_photoList.size());
    _changed();
}

void LocalPhotoController::dropIncoming(const QString &path)
{
    const int index = _indexOf(path);
    // Only a placeholder with no file on disk is taken out; a photo already read, or one whose
    // file exists, stays.
    if (_isClosed || index < 0 || !_photoList[index]->isPlaceholder() || QFileInfo::exists(path))
        return;
    _removePath(path);
}

void LocalPhotoController::_pollSettling()
{
    const qint64 now = _clock.elapsed();
    QStringList ready;
    for (auto it = _settling.begin(); it != _settling.end();) {
        const QFileInfo info(it.key());
        if (!info.isFile()) {
            // Only the wait ends here; the placeholder stays until a deletion event or
            // dropIncoming removes it.
            it = _settling.erase(it);
            continue;
        }
        if (info.size() != it->size) {
            it->size = info.size();
            it->since = now;
        } else if (it->size > 0 && now - it->since >= kSettleMs) {
            // Reached only with a size above zero, so an empty file keeps waiting. The poll runs
            // every 100 ms: a size last changed at 1200 is read at the first poll from 1700 on.
            ready.append(it.key());
            it = _settling.erase(it);
            continue;
        }
        ++it;
    }
    if (_settling.isEmpty())
        _settleTimer->stop();
    // Read after the loop, so that nothing a read sets off can alter _settling during the
    // iteration.
    for (const QString &path : std::as_const(ready))
        _read(path);
}

void LocalPhotoController::_read(const QString &path)
{
    if (_reading.contains(path)) {
        // The running read may have missed the latest content. However many requests arrive
        // meanwhile, they become one further read.
        _readAgain.insert(path);
        return;
    }
    _reading.insert(path);
    const quint64 generation = _generation;
    BackgroundWork::whenReady(this, BackgroundWork::runFiles([path] { return readPhotoFile(path); }),
                              [this, generation](const FileRead &read) { _onRead(read, generation); });
}

void LocalPhotoController::_onRead(const FileRead &read, quint64 generation)
{
    // Done before the generation check; otherwise an outdated answer would leave the path marked
    // as being read and block later reads of it.
    _reading.remove(read.path);
    if (generation != _generation || _isClosed) {
        _readAgain.remove(read.path);
        return;
    }
    // Looked up only now, as the list may have changed during the read; a photo removed meanwhile
    // is not listed again.
    const int index = _indexOf(read.path);
    if (read.ok && index >= 0) {
        // The record is replaced, not updated: a photo read again moves to
        // the end and keeps what the user gave it.
        const LocalPhotoPtr old = _photoList.takeAt(index);
        const LocalPhotoPtr photo = readRecord(read);
        carryOver(*old, *photo);
        _photoList.append(photo);
        _totalCount = int(_photoList.size());
        _changed();
    }
    if (_readAgain.remove(read.path))
        _read(read.path);
}

void LocalPhotoController::_removePath(const QString &path)
{
    _settling.remove(path);
    const int index = _indexOf(path);
    if (index < 0)
        return;
    _photoList.removeAt(index);
    --_totalCount;
    _changed();
}

int LocalPhotoController::_indexOf(const QString &path) const
{
    for (int i = 0; i < _photoList.size(); ++i) {
        if (_photoList[i]->path == path)
            return i;
    }
    return -1;
}

bool LocalPhotoController::check(QWidget *context, const LocalPhotoPtr &photo)
{
    if (!photo)
        return false;
    // Searched by path, because a later read may have replaced the record the caller holds.
    const int index = _indexOf(photo->path);
    if (index < 0)
        return false;
    LocalPhoto &record = *_photoList[index];
    record.status = record.status == 0 ? 1 : 0;
    _changed();
    if (context)
        ViewUtil::showInfoBar(context, record.status == 1 ? QStringLiteral("已选择") : QStringLiteral("已取消"), {},
                              InfoBarSeverity::success);
    return true;
}

void LocalPhotoController::checkAll()
{
    // Marks the whole list whichever view is shown, placeholders and unreadable files included.
    for (const LocalPhotoPtr &photo : std::as_const(_photoList))
        photo->status = 1;
    _changed();
    ViewUtil::showGlobalInfoBar(QStringLiteral("成功勾选 %1 张照片").arg(_photoList.size()), {},
                                InfoBarSeverity::success);
}

int LocalPhotoController::getSelectedCount() const
{
    return int(selectedPhotoList().size());
}

const LocalPhotoList &LocalPhotoController::selectedPhotoList() const
{
    // Rebuilt on the first request after a change. Code that sets a status in place must call
    // notify, or the old selection is returned. The returned reference is to this cache, so its
    // content changes with a later rebuild.
    if (_selectedDirty) {
        _selected.clear();
        for (const LocalPhotoPtr &photo : _photoList) {
            if (photo->status == 1)
                _selected.append(photo);
        }
        _selectedDirty = false;
    }
    return _selected;
}

void LocalPhotoController::changeMenuIndex(int index)
{
    _menuIndex = index;
    _changed();
}

void LocalPhotoController::notify()
{
    _changed();
}

void LocalPhotoController::carryOver(const LocalPhoto &from, LocalPhoto &to) const
{
    // Called for both a repeated import with keepMarks and a single read; an override that carries
    // more fields must still copy the status.
    to.status = from.status;
}

bool LocalPhotoController::removeRecord(const LocalPhotoPtr &photo)
{
    // Compares the pointer, not the path, so a record that has since been replaced is not found.
    // The caller announces the removal, for example once through notify after several.
    const qsizetype index = _photoList.indexOf(photo);
    if (index < 0)
        return false;
    _photoList.removeAt(index);
    _selectedDirty = true;
    return true;
}

void LocalPhotoController::_changed()
{
    // Must precede the signal, so that listeners asking for the selection get the new one.
    _selectedDirty = true;
    emit changed();
}

} // namespace vantrel
