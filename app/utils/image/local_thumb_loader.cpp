/*
 * Serves grid thumbnails without making the caller wait: a lookup answers from the cache or queues
 * a decode, and pool workers empty the queue. Results return through a queued call to the loader's
 * thread, where thumbnail() and retainOnly() must also be called, because the cache and both key
 * sets have no lock. The mutex covers only the request queue and the count of running workers.
 */
#include "utils/image/local_thumb_loader.h"

#include "utils/image/photo_decoder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

namespace vantrel {

namespace {

QString thumbKeyOf(const QFileInfo &info)
{
    // Size and time are in the key, so a rewritten file misses both the cache and the failed set.
    return info.filePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

LocalThumbLoader::LocalThumbLoader(int maxKilobytes, int workers, QObject *parent)
    : QObject(parent), _images(maxKilobytes), _workers(workers > 0 ? workers : defaultWorkers()),
      _pool(new QThreadPool(this))
{
    _pool->setMaxThreadCount(_workers);
}

LocalThumbLoader::~LocalThumbLoader()
{
    {
        // Emptying the queue first limits the wait below to decodes already running. The lock must
        // be released before that wait, since a worker needs it to find the queue empty and leave.
        QMutexLocker lock(&_mutex);
        _queue.clear();
    }
    _pool->waitForDone();
}

int LocalThumbLoader::defaultWorkers()
{
    // A screen of large photos takes a decode per tile: the cores the
    // machine has, one left for the interface and one for the rest.
    return qBound(3, QThread::idealThreadCount() - 2, 6);
}

LocalThumbLoader &LocalThumbLoader::shared()
{
    static LocalThumbLoader *loader = new LocalThumbLoader;
    return *loader;
}

QImage LocalThumbLoader::thumbnail(const QString &path, State *state)
{
    const QFileInfo info(path);
    const QString key = thumbKeyOf(info);
    if (const QImage *image = _images.object(key)) {
        if (state)
            *state = State::ready;
        return *image;
    }
    if (_failed.contains(key) || !info.isFile() || info.size() == 0) {
        if (state)
            *state = State::failed;
        return {};
    }
    if (state)
        *state = State::loading;
    if (!_queued.contains(key)) {
        _queued.insert(key);
        QMutexLocker lock(&_mutex);
        _queue.push_back({path, key});
        // Counted under the lock that a leaving worker also takes, so a new request is either seen
        // by a running worker or starts one.
        if (_running < _workers) {
            ++_running;
            _pool->start([this] { _drain(); });
        }
    }
    return {};
}

void LocalThumbLoader::retainOnly(const QSet<QString> &paths)
{
    QMutexLocker lock(&_mutex);
    for (auto it = _queue.begin(); it != _queue.end();) {
        if (paths.contains(it->path)) {
            ++it;
            continue;
        }
        _queued.remove(it->key);
        it = _queue.erase(it);
    }
}

void LocalThumbLoader::_drain()
{
    // A worker takes the next request itself as soon as it is done with one:
    // a busy interface thread never leaves the workers idle.
    for (;;) {
        Request request;
        {
            QMutexLocker lock(&_mutex);
            if (_queue.empty()) {
                --_running;
                return;
            }
            request = std::move(_queue.front());
            _queue.pop_front();
        }
        const QImage image = decodeFile(request.path, kWidth);
        QMetaObject::invokeMethod(this, [this, request, image] { _finished(request, image); }, Qt::QueuedConnection);
    }
}

void LocalThumbLoader::_finished(const Request &request, const QImage &image)
{
    _queued.remove(request.key);
    if (image.isNull()) {
        // Clearing the full set lets those files be tried again.
        if (_failed.size() > 4096)
            _failed.clear();
        _failed.insert(request.key);
    } else {
        // The cache owns the copy, at its cost in KiB: 500 x 375 at 4 bytes a pixel counts 732.
        _images.insert(request.key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    }
    emit ready(request.path);
}

QImage LocalThumbLoader::decodeFile(const QString &path, int width)
{
    return PhotoDecoder::decodeFileUpright(path, width);
}

} // namespace vantrel
