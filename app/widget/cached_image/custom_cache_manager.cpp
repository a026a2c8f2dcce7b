#include "widget/cached_image/custom_cache_manager.h"

#include "model/json.h"
#include "model/json_reader.h"
#include "platform/background_work.h"
#include "platform/network_access.h"
#include "platform/whole_file.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantrel {

namespace {

constexpr int kTransferTimeoutMs = 30000;
const QString kIndexName = QStringLiteral("index.json");

constexpr QFileDevice::Permissions kCacheFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

#ifdef Q_OS_UNIX
// The folder is ours to keep customers' pictures in: a real folder (no link)
// of this user, readable by no one else; made so when it is missing.
bool cacheFolderIsOwn(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        if (errno != ENOENT || (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST))
            return false;
        if (::lstat(native.constData(), &info) != 0)
            return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 07777) == 0700 || ::chmod(native.constData(), 0700) == 0;
}
#endif

// The place asked for where it is safely ours; otherwise a folder of this
// user beside it ("<place>-<uid>"), or a fresh one there when even that one
// is taken.
QString ownCacheFolder(const QString &wanted)
{
#ifdef Q_OS_UNIX
    if (cacheFolderIsOwn(wanted))
        return wanted;
    const QString beside = wanted + QLatin1Char('-') + QString::number(::geteuid());
    if (cacheFolderIsOwn(beside))
        return beside;
    QByteArray pattern = QFile::encodeName(beside + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    return beside;
#else
    QDir().mkpath(wanted);
    return wanted;
#endif
}

} // namespace

CustomCacheManager::CustomCacheManager(CustomCacheConfig config, QObject *parent)
    : QObject(parent), _config(std::move(config)), _network(networkAccess())
{
    const QString wanted = _config.folder.isEmpty() ? QDir(QDir::tempPath()).filePath(QString::fromLatin1(kCacheKey))
                                                    : _config.folder;
    // Customers' photos: readable by this user only.
    if (!_config.folder.isEmpty())
        QDir().mkpath(QFileInfo(wanted).absolutePath());
    _folder = ownCacheFolder(wanted);
    _files.setMaxThreadCount(1);
    _indexWriter.setMaxThreadCount(1);
    _saveTimer.setSingleShot(true);
    _saveTimer.setInterval(500);
    connect(&_saveTimer, &QTimer::timeout, this, &CustomCacheManager::_saveInBackground);
    // A full folder holds a thousand files to look at: read in the files'
    // thread, before any file is written there, while the window paints.
    _loading = QtConcurrent::run(&_files, &CustomCacheManager::_read, _folder, _config.maxEntries);
    BackgroundWork::whenReady(this, _loading, [this](const Loaded &) { _ensureLoaded(); });
}

CustomCacheManager::~CustomCacheManager()
{
    _files.waitForDone();
    _ensureLoaded();
    if (_saveTimer.isActive() || _saveAgain)
        flush();
    _saving.waitForFinished();
}

CustomCacheManager &CustomCacheManager::instance()
{
    static QPointer<CustomCacheManager> shared;
    if (!shared) {
        shared = new CustomCacheManager({}, QCoreApplication::instance());
        // Gone (downloads aborted, index written) before the application's
        // own teardown reaches the network stack.
        qAddPostRoutine([] { delete shared.data(); });
    }
    return *shared;
}

QString CustomCacheManager::_keyOf(const QString &url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString CustomCacheManager::filePathFor(const QString &url) const { return QDir(_folder).filePath(_keyOf(url)); }

qint64 CustomCacheManager::_nowMs() const
{
    return (_config.now ? _config.now() : QDateTime::currentDateTimeUtc()).toMSecsSinceEpoch();
}

int CustomCacheManager::entryCount() const
{
    _ensureLoaded();
    return int(_entries.size());
}

bool CustomCacheManager::containsFresh(const QString &url) const
{
    _ensureLoaded();
    const auto it = _entries.constFind(_keyOf(url));
    return it != _entries.constEnd() && _nowMs() - it->fetched < _config.staleAfterSeconds * 1000
           && QFileInfo::exists(filePathFor(url));
}

CustomCacheManager::Loaded CustomCacheManager::_read(const QString &folder, int maxEntries)
{
    QFile index(QDir(folder).filePath(kIndexName));
    QJsonObject entries;
    if (index.open(QIODevice::ReadOnly))
        entries = QJsonDocument::fromJson(index.readAll()).object().value(QStringLiteral("entries")).toObject();
    // The index is only a record of the files; a file it lacks counts as
    // fetched when it was written.
    Entries found;
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files)) {
        const QString key = file.fileName();
        if (key == kIndexName || key.size() != 64)
            continue;
        // Files of an earlier run may have been readable by everyone. The
        // "user" flags repeat the owner's for our own files: left out, a file
        // already private is left as it is, not changed again at each start.
        constexpr QFileDevice::Permissions asUser = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        if ((file.permissions() & ~asUser) != kCacheFileMode)
            QFile::setPermissions(file.absoluteFilePath(), kCacheFileMode);
        Entry entry;
        const QJsonObject stored = entries.value(key).toObject();
        const qint64 written = file.lastModified().toMSecsSinceEpoch();
        entry.fetched = JsonReader::wholeNumber(stored.value(QStringLiteral("fetched")).toDouble(double(written))).value_or(written);
        entry.used = JsonReader::wholeNumber(stored.value(QStringLiteral("used")).toDouble(double(entry.fetched)))
                         .value_or(entry.fetched);
        found.insert(key, entry);
    }
    // At start, before any picture is asked for.
    const QStringList excess = _leastUsed(found, int(found.size()) - maxEntries);
    for (const QString &key : excess)
        found.remove(key);
    _remove(folder, excess);
    return {std::move(found), !excess.isEmpty()};
}

void CustomCacheManager::_ensureLoaded() const
{
    if (_loaded)
        return;
    // Only ever on the UI thread, as every other call.
    auto *self = const_cast<CustomCacheManager *>(this);
    self->_adopt(self->_loading.result());
}

void CustomCacheManager::_adopt(Loaded loaded)
{
    _loaded = true;
    // The pictures fetched while the folder was read join the index.
    for (auto it = _entries.constBegin(); it != _entries.constEnd(); ++it)
        loaded.entries.insert(it.key(), it.value());
    _entries = std::move(loaded.entries);
    const QStringList excess = _takeExcess(0);
    if (!excess.isEmpty())
        _files.start([folder = _folder, excess] { _remove(folder, excess); });
    if (loaded.trimmed || !excess.isEmpty())
        _scheduleSave();
    // The look-ups asked meanwhile, in their order, on the next turn (this
    // may be inside a caller's own look-up).
    if (_asked.empty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, asked = std::exchange(_asked, {})]() mutable {
            for (Asked &a : asked) {
                // An asker gone meanwhile is not answered; its picture is
                // still looked at (fetched again when stale), as it would have been.
                if (a.hasContext && !a.context)
                    getFile(a.url, this, [](const CachedFile &) {});
                else
                    getFile(a.url, a.context, std::move(a.done));
            }
        },
        Qt::QueuedConnection);
}

void CustomCacheManager::_writeIndex(const QString &folder, const Entries &entries)
{
    // Written as text directly: a JSON object of a thousand entries built
    // one insert at a time costs far more than the write itself.
    std::string bytes;
    bytes.reserve(32 + size_t(entries.size()) * 112);
    bytes += "{\"entries\":{";
    bool first = true;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!std::exchange(first, false))
            bytes += ',';
        // Keys are the hex names of the files, but a file of another name
        // in the folder is written as safely.
        bytes += Json(it.key().toStdString()).dump(-1, ' ', false, Json::error_handler_t::replace);
        bytes += ":{\"fetched\":";
        bytes += std::to_string(it->fetched);
        bytes += ",\"used\":";
        bytes += std::to_string(it->used);
        bytes += '}';
    }
    bytes += "}}";
    // Written beside and renamed over the old index, which a failed write
    // (a full disk) leaves whole.
    const WholeFileWrite written =
        writeWholeFile(QDir(folder).filePath(kIndexName), QByteArray::fromStdString(bytes), kCacheFileMode);
    if (!written.ok)
        qDebug().noquote() << "图片缓存索引写入失败:" << written.why;
}

void CustomCacheManager::flush()
{
    _ensureLoaded();
    _saveTimer.stop();
    _saveAgain = false;
    // A write under way finishes first, so the newer index is the one left.
    _saving.waitForFinished();
    _writeIndex(_folder, _entries);
}

void CustomCacheManager::_saveInBackground()
{
    // Never an index of only this run's pictures over the one being read.
    _ensureLoaded();
    // The write syncs the file to the disk, which on a busy disk takes far
    // longer than a frame: it runs in a worker on a copy of the entries.
    if (_saving.isRunning()) {
        _saveAgain = true;
        return;
    }
    _saveAgain = false;
    _saving = QtConcurrent::run(&_indexWriter, &CustomCacheManager::_writeIndex, _folder, _entries);
    BackgroundWork::whenReady(this, _saving, [this] {
        if (_saveAgain)
            _scheduleSave();
    });
}

void CustomCacheManager::_scheduleSave()
{
    if (!_saveTimer.isActive())
        _saveTimer.start();
}

void CustomCacheManager::clear()
{
    _files.waitForDone();
    _ensureLoaded();
    _remove(_folder, _entries.keys());
    _entries.clear();
    flush();
}

void CustomCacheManager::getFile(const QString &url, QObject *context, Done done)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || parsed.host().isEmpty()) {
        CachedFile failed;
        failed.error = QStringLiteral("图片地址无效");
        // Answered on the next turn, like every other answer.
        QTimer::singleShot(0, context ? context : this, [done = std::move(done), failed] { done(failed); });
        return;
    }
    // Until the folder's index is read, a picture that is not on the disk is
    // fetched at once; one that is there waits for the index, which tells
    // whether it is still fresh.
    const bool known = _loaded || QFileInfo::exists(filePathFor(url));
    if (!_loaded && known) {
        if (!_loading.isFinished() || !_asked.empty()) {
            _asked.push_back(Asked{url, context, context != nullptr, std::move(done)});
            return;
        }
        _ensureLoaded();
    }
    const QString key = _keyOf(url);
    if (known && containsFresh(url)) {
        _entries[key].used = _nowMs();
        _scheduleSave();
        CachedFile hit;
        hit.path = filePathFor(url);
        QTimer::singleShot(0, context ? context : this, [done = std::move(done), hit] { done(hit); });
        return;
    }
    auto &waiters = _waiting[url];
    waiters.push_back(Waiter{context, context != nullptr, std::move(done)});
    if (waiters.size() > 1)
        return; // already on its way
    _queue.push_back(url);
    _startQueued();
}

void CustomCacheManager::_startQueued()
{
    while (_active < _config.maxConcurrentDownloads && !_queue.empty()) {
        const QString url = _queue.front();
        _queue.pop_front();
        _start(url);
    }
}

void CustomCacheManager::_start(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = _network->get(request);
    reply->setParent(this); // a download dies with its cache
    ++_active;
    _peak = std::max(_peak, _active);
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { _finished(url, reply); });
}

void CustomCacheManager::_finished(const QString &url, QNetworkReply *reply)
{
    reply->deleteLater();
    --_active;
    CachedFile file;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl finalUrl = reply->url();
    const QString scheme = finalUrl.scheme().toLower();
    if (reply->error() != QNetworkReply::NoError) {
        file.error = QStringLiteral("图片下载失败：%1").arg(reply->errorString());
    } else if (status != 200) {
        file.error = QStringLiteral("图片下载失败：HTTP %1").arg(status);
    } else if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        file.error = QStringLiteral("图片地址无效");
    } else {
        file.bytes = reply->readAll();
        if (file.bytes.isEmpty())
            file.error = QStringLiteral("图片为空");
    }
    if (!file.ok()) {
        _deliver(url, file);
        _startQueued();
        return;
    }
    // Written in the files' thread, with the removals that make room for it;
    // the askers are answered once the file is there (askers meanwhile join
    // them). The evicted entries leave the index now, so no hit is served a
    // file about to go.
    const QString path = filePathFor(url);
    const QStringList excess = _takeExcess(_entries.contains(_keyOf(url)) ? 0 : 1);
    if (!excess.isEmpty())
        _scheduleSave();
    const QFuture<bool> stored = QtConcurrent::run(&_files, [folder = _folder, excess, path, bytes = file.bytes] {
        _remove(folder, excess);
        return _store(path, bytes);
    });
    BackgroundWork::whenReady(this, stored, [this, url, path, file](bool written) mutable {
        if (written) {
            const qint64 now = _nowMs();
            _entries.insert(_keyOf(url), Entry{now, now});
            file.path = path;
            _scheduleSave();
        }
        // A disk that can't take it still shows the picture this time.
        _deliver(url, file);
    });
    _startQueued();
}

bool CustomCacheManager::_store(const QString &path, const QByteArray &bytes)
{
    // Written beside, then moved in, so a reader never meets half a file;
    // not synced to the disk: a lost picture is fetched again, while a sync
    // on a busy disk would hold the window for as long as the disk takes.
    const QString part = path + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, kCacheFileMode) || !out.setPermissions(kCacheFileMode)
        || out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        QFile::remove(part);
        return false;
    }
    out.close();
    // Renamed over an earlier copy in one step: a reader meets the old
    // picture or the new one, never none.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData(), error);
    if (!error)
        return true;
    QFile::remove(part);
    return false;
}

void CustomCacheManager::_deliver(const QString &url, const CachedFile &file)
{
    std::vector<Waiter> waiters = _waiting.take(url);
    for (Waiter &waiter : waiters) {
        if (waiter.hasContext && !waiter.context)
            continue;
        if (waiter.done)
            waiter.done(file);
    }
}

QStringList CustomCacheManager::_leastUsed(const Entries &entries, int count)
{
    if (count <= 0)
        return {};
    std::vector<std::pair<qint64, QString>> byUse;
    byUse.reserve(entries.size());
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        byUse.emplace_back(it->used, it.key());
    std::sort(byUse.begin(), byUse.end());
    QStringList keys;
    for (int i = 0; i < std::min(count, int(byUse.size())); ++i)
        keys << byUse[std::size_t(i)].second;
    return keys;
}

QStringList CustomCacheManager::_takeExcess(int room)
{
    const QStringList keys = _leastUsed(_entries, int(_entries.size()) + room - _config.maxEntries);
    for (const QString &key : keys)
        _entries.remove(key);
    return keys;
}

void CustomCacheManager::_remove(const QString &folder, const QStringList &keys)
{
    const QDir dir(folder);
    for (const QString &key : keys)
        QFile::remove(dir.filePath(key));
}

} // namespace vantrel
