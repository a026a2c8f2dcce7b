#include "utils/image/local_thumb_loader.h"

#include "utils/image/exif_util.h"
#include "utils/image/image_scaler.h"
#include "utils/image/jpeg_codec.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent>

namespace vantrel {

namespace {

QString thumbKeyOf(const QFileInfo &info)
{
    return info.filePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

QImage thumbImageOf(const DecodedImage &decoded)
{
    if (decoded.isNull() || (decoded.channels != 1 && decoded.channels != 3))
        return {};
    const QImage::Format format = decoded.channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    return QImage(reinterpret_cast<const uchar *>(decoded.pixels.constData()), decoded.width, decoded.height,
                  decoded.stride(), format)
        .copy();
}

} // namespace

LocalThumbLoader::LocalThumbLoader(int maxKilobytes, int workers, QObject *parent)
    : QObject(parent), _images(maxKilobytes), _workers(qMax(1, workers)), _pool(new QThreadPool(this))
{
    _pool->setMaxThreadCount(_workers);
}

LocalThumbLoader::~LocalThumbLoader() = default;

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
        _queue.push_back({path, key});
        _startNext();
    }
    return {};
}

void LocalThumbLoader::retainOnly(const QSet<QString> &paths)
{
    for (auto it = _queue.begin(); it != _queue.end();) {
        if (paths.contains(it->path)) {
            ++it;
            continue;
        }
        _queued.remove(it->key);
        it = _queue.erase(it);
    }
}

void LocalThumbLoader::_startNext()
{
    while (_running < _workers && !_queue.empty()) {
        const Request request = _queue.front();
        _queue.pop_front();
        ++_running;
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, request] {
            const QImage image = watcher->result();
            watcher->deleteLater();
            --_running;
            _queued.remove(request.key);
            if (image.isNull()) {
                if (_failed.size() > 4096)
                    _failed.clear();
                _failed.insert(request.key);
            } else {
                _images.insert(request.key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
            }
            emit ready(request.path);
            _startNext();
        });
        watcher->setFuture(QtConcurrent::run(_pool, &LocalThumbLoader::decodeFile, request.path, kWidth));
    }
}

QImage LocalThumbLoader::decodeFile(const QString &path, int width)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QImage image;
    if (bytes.startsWith("\xFF\xD8")) {
        const std::optional<DecodedImage> stored = JpegCodec::decode(bytes, width, 1);
        if (!stored)
            return {};
        const int orientation = ExifUtil::readOrientation(bytes);
        const QSize upright = ImageScaler::orientedSize(QSize(stored->width, stored->height), orientation);
        image = thumbImageOf(orientation == 1 ? *stored
                                         : ImageScaler::orientAndResize(*stored, orientation, upright.width(),
                                                                        upright.height()));
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        image = reader.read();
    }
    if (image.isNull())
        return {};
    if (image.width() > width)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    return image;
}

} // namespace vantrel
