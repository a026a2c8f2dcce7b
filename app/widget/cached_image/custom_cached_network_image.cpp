#include "widget/cached_image/custom_cached_network_image.h"

#include "utils/common_util.h"
#include "utils/image/exif_util.h"
#include "utils/image/image_format.h"
#include "utils/image/image_scaler.h"
#include "utils/image/jpeg_codec.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/cached_image/fetch_failures.h"
#include "widget/cached_image/image_budget.h"

#include <QCache>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QImageReader>
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <utility>

namespace vantrel {

namespace {

// Decoded pictures by address, within their share of the image budget.
QCache<QString, QImage> &decodedCache()
{
    static QCache<QString, QImage> cache(ImageBudget::networkImagesKilobytes);
    return cache;
}

int costOf(const QImage &image) { return std::max(1, int(image.sizeInBytes() / 1024)); }

// The size a picture of `own` size is drawn at in `box` (device pixels);
// never larger than the picture itself.
QSize drawnSize(QSize own, QSize box, BoxFit fit)
{
    if (!box.isValid() || box.isEmpty() || own.isEmpty())
        return own;
    QSize drawn = fit == BoxFit::cover     ? own.scaled(box, Qt::KeepAspectRatioByExpanding)
                  : fit == BoxFit::contain ? own.scaled(box, Qt::KeepAspectRatio)
                                           : box;
    return drawn.boundedTo(own);
}

// The picture decoded, and sampled down to the size it is drawn at in `box`
// (none: kept whole): a 450 pixels wide cover shown in a tile half as wide
// keeps a quarter of the memory, and is not sampled again at every paint.
QImage decode(const QString &path, const QByteArray &bytes, QSize box, BoxFit fit)
{
    QByteArray data = bytes;
    if (data.isEmpty() && !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            data = file.readAll();
    }
    const QByteArray format = imageFormatOf(data);
    QImage image;
    // JPEG is the format Qt's readers reach last, after loading every other
    // format's plugin: the application's own decoder reads it.
    if (format == "jpeg") {
        image = JpegCodec::decodeToImage(data);
        if (!image.isNull())
            image = ImageScaler::orientImage(image, ExifUtil::readOrientation(data));
    }
    if (image.isNull()) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setAutoTransform(true);
        // The reader samples down while it decodes, when no quarter turn
        // swaps the stored size.
        if (!reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
            const QSize own = reader.size();
            const QSize drawn = drawnSize(own, box, fit);
            if (own.isValid() && drawn != own)
                reader.setScaledSize(drawn);
        }
        image = reader.read();
    }
    const QSize drawn = drawnSize(image.size(), box, fit);
    if (!image.isNull() && drawn != image.size())
        image = image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

std::optional<int> CustomCachedNetworkImage::ownWidthOf(const QString &url)
{
    const QStringList parts = url.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return std::nullopt;
    const QString first = parts.at(parts.size() - 2).split(QLatin1Char('x')).first();
    bool ok = false;
    const int width = first.toInt(&ok, 10);
    // A width of 0 or less is no size at all: never ask for such a thumbnail.
    if (!ok || width <= 0)
        return std::nullopt;
    return width;
}

QString CustomCachedNetworkImage::addressFor(const QString &url, std::optional<qreal> requestWidth)
{
    // An address that already asks for a size is used as it is.
    if (!requestWidth || url.contains(QStringLiteral("?imageView2/")))
        return url;
    qreal width = *requestWidth;
    if (const auto own = ownWidthOf(url); own && *own < width)
        width = *own;
    return CommonUtil::scaleImage(url, width);
}

CustomCachedNetworkImage::CustomCachedNetworkImage(CachedImageOptions options, QWidget *parent,
                                                   CustomCacheManager *cache)
    : QWidget(parent), _options(std::move(options)), _cache(cache ? cache : &CustomCacheManager::instance())
{
    _address = addressFor(_options.url, _options.requestWidth);
    if (_options.width && _options.height)
        setFixedSize(int(std::round(*_options.width)), int(std::round(*_options.height)));
    else if (_options.width)
        setFixedWidth(int(std::round(*_options.width)));
    else if (_options.height)
        setFixedHeight(int(std::round(*_options.height)));
    if (_options.placeholder) {
        _placeholder = _options.placeholder;
        _placeholder->setParent(this);
        _placeholder->setGeometry(rect());
        _placeholder->show();
    }
    _load();
}

CustomCachedNetworkImage::~CustomCachedNetworkImage()
{
    if (_watcher)
        _watcher->cancel();
}

QSize CustomCachedNetworkImage::sizeHint() const
{
    return QSize(_options.width ? int(*_options.width) : 100, _options.height ? int(*_options.height) : 100);
}

void CustomCachedNetworkImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_placeholder)
        _placeholder->setGeometry(rect());
    if (_arrivedUnsized && !size().isEmpty()) {
        const ArrivedFile file = *std::exchange(_arrivedUnsized, std::nullopt);
        _decode(file.path, file.bytes);
        return;
    }
    _decodeAgainIfGrown();
}

QSize CustomCachedNetworkImage::_screenBox() const
{
    // A loader that is never shown hands its picture on whole.
    if (!isVisible() || size().isEmpty())
        return {};
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

QString CustomCachedNetworkImage::_cacheKey(QSize box) const
{
    return box.isValid() ? _address + QStringLiteral("#%1x%2").arg(box.width()).arg(box.height()) : _address;
}

void CustomCachedNetworkImage::_decodeAgainIfGrown()
{
    // A picture sampled down for a smaller box is decoded again for the
    // larger one from the disk cache.
    if (_loading || _image.isNull() || !_decodedBox.isValid())
        return;
    const QSize box = _screenBox();
    if (box.isValid() && (box.width() > _decodedBox.width() || box.height() > _decodedBox.height()))
        _load();
}

void CustomCachedNetworkImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _askAgainIfFailed();
}

void CustomCachedNetworkImage::_askAgainIfFailed()
{
    if (_loading || _error.isEmpty() || !_failedAt.isValid()
        || _failedAt.elapsed() < fetchAskAgainMs())
        return;
    _load();
}

void CustomCachedNetworkImage::_load()
{
    const QSize box = _screenBox();
    for (const QString &key : {_cacheKey(box), _address}) {
        if (const QImage *decoded = decodedCache().object(key)) {
            _decodedBox = key == _address ? QSize() : box;
            _show(*decoded);
            return;
        }
    }
    _loading = true;
    _cache->getFile(_address, this, [this](const CachedFile &file) {
        if (!file.ok()) {
            _fail(file.error);
            return;
        }
        _decode(file.path, file.bytes);
    });
}

void CustomCachedNetworkImage::_decode(const QString &path, const QByteArray &bytes)
{
    // A shown loader its layout has not given a size yet waits for one: the
    // picture is decoded once, for the box it is drawn in, and never held
    // whole in between (a row of covers would hold each at its full size).
    if (isVisible() && size().isEmpty()) {
        _arrivedUnsized = ArrivedFile{path, bytes};
        return;
    }
    const QSize box = _screenBox();
    _watcher = new QFutureWatcher<QImage>(this);
    connect(_watcher, &QFutureWatcher<QImage>::finished, this, [this, box] {
        const QImage image = _watcher->isCanceled() ? QImage() : _watcher->result();
        _watcher->deleteLater();
        _watcher = nullptr;
        if (image.isNull()) {
            _fail(QStringLiteral("图片无法解码"));
            return;
        }
        decodedCache().insert(_cacheKey(box), new QImage(image), costOf(image));
        _decodedBox = box;
        _show(image);
        _decodeAgainIfGrown();
    });
    _watcher->setFuture(QtConcurrent::run(decode, path, bytes, box, _options.fit));
}

void CustomCachedNetworkImage::_show(const QImage &image)
{
    _loading = false;
    _image = image;
    _error.clear();
    update();
    if (_placeholder) {
        if (_options.fadeOutMs > 0) {
            auto *effect = new QGraphicsOpacityEffect(_placeholder);
            _placeholder->setGraphicsEffect(effect);
            auto *fade = new QPropertyAnimation(effect, "opacity", _placeholder);
            fade->setDuration(_options.fadeOutMs);
            fade->setStartValue(1.0);
            fade->setEndValue(0.0);
            connect(fade, &QPropertyAnimation::finished, _placeholder, &QWidget::deleteLater);
            fade->start();
        } else {
            _placeholder->deleteLater();
        }
    }
    emit loaded();
}

void CustomCachedNetworkImage::_fail(const QString &error)
{
    _loading = false;
    _failedAt.start();
    _error = error;
    emit failed(error);
}

void CustomCachedNetworkImage::paintEvent(QPaintEvent *)
{
    if (_image.isNull()) {
        _askAgainIfFailed();
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (_options.circular || _options.radius > 0) {
        QPainterPath clip;
        if (_options.circular)
            clip.addEllipse(box);
        else
            clip.addRoundedRect(box, _options.radius, _options.radius);
        p.setClipPath(clip);
    }
    const QSizeF picture = _image.size();
    QRectF source(QPointF(0, 0), picture);
    QRectF target = box;
    if (_options.fit == BoxFit::contain) {
        const QSizeF scaled = picture.scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    } else if (_options.fit == BoxFit::cover) {
        const QSizeF shown = box.size().scaled(picture, Qt::KeepAspectRatio);
        source = QRectF(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
                        shown);
    }
    p.drawImage(target, _image, source);
}

} // namespace vantrel
