/*
 * Keeps decoded photo thumbnails and loads the lacking ones in the background. A miss in
 * `thumbnail` or `prefetch` goes through `_request` into `_queue`; `_pump` takes it off and
 * fetches the file, `_decode` scales it in a worker, and the result lands in `_pixmaps` and is
 * announced by `ready`. `_pending` holds a key from request to answer, so that a photo is not
 * loaded twice for one side, and `_running` limits the loads under way. Each load that ends, well
 * or badly, calls `_pump` again, which keeps the queue moving.
 */
#include "widget/photo_thumb_cache.h"

#include "platform/background_work.h"
#include "widget/cached_image/application_owned.h"
#include "widget/cached_image/cached_image_reader.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include <QImage>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace vantrel {

namespace {

// The widest picture a card asks cloud storage for.
constexpr int thumbRequestWidth = 800;

// Decodes straight to fit within pixels x pixels, so a large photo never
// lies in memory at its full size.
QImage thumbDecode(const QString &path, QByteArray bytes, int pixels)
{
    // A 4000 x 3000 photo asked for at 160 pixels is to be decoded at 160 x 120; one that fits
    // already gets an empty size.
    QImage image = readCachedImage(path, std::move(bytes), [pixels](QSize own) {
        if (pixels > 0 && (own.width() > pixels || own.height() > pixels))
            return own.scaled(pixels, pixels, Qt::KeepAspectRatio);
        return QSize();
    });
    // A picture that still comes back larger than asked is scaled down here.
    if (!image.isNull() && pixels > 0 && (image.width() > pixels || image.height() > pixels))
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

int thumbMaxDecodes()
{
    // One core still gives 2 loads at a time, sixteen give 6.
    return std::clamp(QThread::idealThreadCount(), 2, 6);
}

} // namespace

PhotoThumbCache::PhotoThumbCache(CustomCacheManager *files, int maxKilobytes, QObject *parent, int requestWidth)
    : QObject(parent), _files(files ? files : &CustomCacheManager::instance()), _requestWidth(requestWidth),
      _pixmaps(maxKilobytes)
{
}

PhotoThumbCache::~PhotoThumbCache() = default;

PhotoThumbCache &PhotoThumbCache::shared()
{
    return applicationOwned<PhotoThumbCache>([] { return new PhotoThumbCache; });
}

QString PhotoThumbCache::addressFor(const QString &url)
{
    return CustomCachedNetworkImage::addressFor(url, qreal(thumbRequestWidth));
}

QString PhotoThumbCache::fetchedAddress(const QString &url) const
{
    return CustomCachedNetworkImage::addressFor(url, qreal(_requestWidth));
}

QPixmap PhotoThumbCache::thumbnail(const QString &url, int side, int pixels, bool *exact)
{
    if (exact)
        *exact = false;
    if (url.isEmpty() || side <= 0 || pixels <= 0)
        return {};
    if (const QPixmap *held = _pixmaps.object(Key{url, pixels})) {
        if (exact)
            *exact = true;
        // Answered by value, since a later insert may evict and delete the held pixmap.
        return *held;
    }
    _request(url, pixels, true);
    // Meanwhile the thumbnail held at another side, drawn scaled by the caller.
    const auto latest = _latestPixels.constFind(url);
    if (latest != _latestPixels.cend())
        if (const QPixmap *other = _pixmaps.object(Key{url, *latest}))
            return *other;
    return {};
}

void PhotoThumbCache::prefetch(const QString &url, int side, int pixels)
{
    if (url.isEmpty() || side <= 0 || pixels <= 0)
        return;
    if (!_pixmaps.contains(Key{url, pixels}))
        _request(url, pixels, false);
}

void PhotoThumbCache::retainOnly(const QSet<QString> &keepUrls)
{
    const auto from = std::remove_if(_queue.begin(), _queue.end(), [&](const Request &request) {
        if (keepUrls.contains(request.key.url))
            return false;
        // Without this a later request for the photo would be taken for one under way. Loads
        // already started have left `_queue` and run on.
        _pending.remove(request.key);
        return true;
    });
    _queue.erase(from, _queue.end());
}

void PhotoThumbCache::_request(const QString &url, int pixels, bool urgent)
{
    Key key{url, pixels};
    // A remembered failure is not asked for again, or every repaint would start a new fetch.
    if (_failed.contains(key))
        return;
    if (_pending.contains(key)) {
        if (!urgent)
            return;
        // Asked for on screen: ahead of what waits for being one screen ahead.
        const auto queued =
            std::find_if(_queue.begin(), _queue.end(), [&](const Request &waiting) { return waiting.key == key; });
        // Not in the queue means that it is already loading; the first in the queue needs no move.
        if (queued == _queue.end() || queued == _queue.begin())
            return;
        Request moved = std::move(*queued);
        _queue.erase(queued);
        _queue.push_front(std::move(moved));
        return;
    }
    Request request{key, fetchedAddress(url)};
    _pending.insert(key);
    // The latest request from the screen is served first, while prefetches keep the order they
    // were asked in.
    if (urgent)
        _queue.push_front(std::move(request));
    else
        _queue.push_back(std::move(request));
    _pump();
}

void PhotoThumbCache::_pump()
{
    while (_running < thumbMaxDecodes() && !_queue.empty()) {
        Request request = std::move(_queue.front());
        _queue.pop_front();
        // The place is held through fetch and decode and given back once: below when the fetch
        // fails, otherwise at the end of `_decode`.
        ++_running;
        _files->getFile(request.address, this, [this, request](const CachedFile &file) {
            if (!file.ok()) {
                --_running;
                _pending.remove(request.key);
                _failed.insert(request.key);
                _pump();
                return;
            }
            _decode(request, file.path, file.bytes);
        });
    }
}

void PhotoThumbCache::_decode(const Request &request, const QString &path, const QByteArray &bytes)
{
    const QFuture<QImage> decoded = QtConcurrent::run(thumbDecode, path, bytes, request.key.pixels);
    BackgroundWork::whenReady(this, decoded, [this, request](QImage image) {
        --_running;
        _pending.remove(request.key);
        if (image.isNull()) {
            _failed.insert(request.key);
        } else {
            // Measured before the image is moved from, and at least 1: a picture under 1024 bytes
            // would otherwise cost nothing and escape the cache's limit.
            const qsizetype kilobytes = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
            // The decoded pixels become the pixmap's own, not a copy made on the UI thread.
            _pixmaps.insert(request.key, new QPixmap(QPixmap::fromImage(std::move(image))), kilobytes);
            _latestPixels.insert(request.key.url, request.key.pixels);
            emit ready(request.key.url);
        }
        _pump();
    });
}

} // namespace vantrel
