#include "utils/image/local_thumb_loader.h"

#include "utils/image/exif_util.h"
#include "utils/image/image_scaler.h"
#include "utils/image/jpeg_codec.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

namespace vantrel {

namespace {

QString thumbKeyOf(const QFileInfo &info)
{
    return info.filePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

// The decoded pixels at `width` at most, scaled straight from the decoder's
// buffer, in the format the screen draws without converting at every paint.
QImage thumbImageOf(const DecodedImage &decoded, int width)
{
    if (decoded.isNull() || (decoded.channels != 1 && decoded.channels != 3))
        return {};
    const QImage::Format format = decoded.channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    const QImage view(reinterpret_cast<const uchar *>(decoded.pixels.constData()), decoded.width, decoded.height,
                      decoded.stride(), format);
    const QImage fitted = view.width() > width ? view.scaledToWidth(width, Qt::SmoothTransformation) : view;
    return fitted.convertToFormat(QImage::Format_RGB32); // a copy: never the decoder's buffer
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
        if (_failed.size() > 4096)
            _failed.clear();
        _failed.insert(request.key);
    } else {
        _images.insert(request.key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    }
    emit ready(request.path);
}

QImage LocalThumbLoader::decodeFile(const QString &path, int width)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xFF\xD8")) {
        const std::optional<DecodedImage> stored = JpegCodec::decode(bytes, width, 1);
        if (!stored)
            return {};
        const int orientation = ExifUtil::readOrientation(bytes);
        const QSize upright = ImageScaler::orientedSize(QSize(stored->width, stored->height), orientation);
        return thumbImageOf(orientation == 1 ? *stored
                                             : ImageScaler::orientAndResize(*stored, orientation, upright.width(),
                                                                            upright.height()),
                            width);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.width() > width)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    return image;
}

} // namespace vantrel
