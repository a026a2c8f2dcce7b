/*
 * Draws one photo in a zoomable, pannable area and keeps a decoded copy sized for what the area
 * shows. A request runs from setUrl through _load to zoomViewFetch, which answers at once from a
 * shared store of decoded pictures or else fetches the file and decodes it on a worker; _show then
 * passes the result to paintEvent. Wheel, drag and animation change _transform and emit
 * transformChanged, which runs _sharpen to load again when another size is needed. _generation
 * ties answers to requests, so a late one cannot replace a newer picture.
 */
#include "widget/photo_viewer_zoom_view.h"

#include "platform/background_work.h"
#include "widget/cached_image/cached_image_reader.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/progress_ring.h"

#include <QCache>
#include <QMouseEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace vantrel {

namespace {

qreal zoomViewScaleOf(const QTransform &t)
{
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

// Mixes the six affine entries one by one. Halfway to a 3x zoom about (100, 50), whose offset is
// (-200, -100), the scale is 2 and the offset (-100, -50), so that point stays in place
// throughout.
QTransform zoomViewLerp(const QTransform &a, const QTransform &b, qreal t)
{
    auto mix = [t](qreal x, qreal y) { return x + (y - x) * t; };
    return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m21(), b.m21()), mix(a.m22(), b.m22()),
                      mix(a.dx(), b.dx()), mix(a.dy(), b.dy()));
}

// The pictures decoded for the zoom areas (the shown ones and those fetched
// ahead), by address and the size they were decoded within: about a dozen
// screens of them.
QCache<QString, QImage> &zoomViewDecoded()
{
    // Costs are counted in KiB, so the limit is 96 MiB of pixels; beyond it QCache drops the least
    // recently used pictures.
    static QCache<QString, QImage> cache(96 * 1024);
    return cache;
}

QString zoomViewKey(const QString &address, QSize box)
{
    return address + QLatin1Char('#') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
}

// Decoded within `box` (an invalid box: whole); a JPEG is scaled while decoding.
QImage zoomViewDecode(const QString &path, const QByteArray &bytes, QSize box)
{
    // The callback gets the picture's own size and returns the size to decode to: 4000x3000 in a
    // box of 1600x1000 gives 1333x1000. A very thin picture can round to nothing, so 4000x1 in
    // 800x800 is raised from 800x0 to 800x1.
    QImage image = readCachedImage(path, bytes, [box](QSize own) {
        if (box.isValid() && (own.width() > box.width() || own.height() > box.height()))
            return own.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        return QSize();
    });
    if (!image.isNull() && image.format() != QImage::Format_RGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    return image;
}

// Fetches and decodes, then answers on the UI thread while `context` lives (a null image: failed).
void zoomViewFetch(const QString &address, QSize box, QObject *context, std::function<void(const QImage &)> done)
{
    const QString key = zoomViewKey(address, box);
    // A held picture is answered before this function returns, so callers must have their state
    // ready before they call.
    if (const QImage *held = zoomViewDecoded().object(key)) {
        done(*held);
        return;
    }
    CustomCacheManager::instance().getFile(address, context, [key, box, context, done](const CachedFile &file) {
        if (!file.ok()) {
            done(QImage());
            return;
        }
        BackgroundWork::whenReady(context, QtConcurrent::run(zoomViewDecode, file.path, file.bytes, box),
                                  [key, done](const QImage &image) {
                                      // A failure is not stored, so a later request for the same
                                      // picture tries again.
                                      if (!image.isNull())
                                          zoomViewDecoded().insert(key, new QImage(image),
                                                                   std::max(1, int(image.sizeInBytes() / 1024)));
                                      done(image);
                                  });
    });
}

} // namespace

PhotoZoomView::PhotoZoomView(QWidget *parent) : QWidget(parent), _animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("photoZoomView"));
    setMouseTracking(false);
    _animation->setDuration(kAnimationMs);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _transform = zoomViewLerp(_from, _to, value.toReal());
        update();
        emit transformChanged();
    });
    connect(this, &PhotoZoomView::transformChanged, this, &PhotoZoomView::_sharpen);
    _ring = new ProgressRing(36, this);
    _ring->hide();
}

PhotoZoomView::~PhotoZoomView() = default;

void PhotoZoomView::setUrl(const QString &url, int requestWidth)
{
    const bool sharper = url == _url && requestWidth > _requestWidth;
    if (url == _url && !sharper && !_address.isEmpty())
        return;
    _url = url;
    _requestWidth = requestWidth;
    // A sharper copy of the photo on view replaces it once it has come.
    if (!sharper) {
        _image = QImage();
        _pixmap = QPixmap();
    }
    _load(CustomCachedNetworkImage::addressFor(url, requestWidth), _decodeBox());
    // Tested after _load, which may already have shown a held picture; a ring shown regardless
    // would then have no answer left to hide it.
    if (_image.isNull()) {
        _placeRing();
        _ring->show();
    }
    update();
}

void PhotoZoomView::prefetch(const QString &url, int requestWidth)
{
    // The answer is dropped; what counts is the entry left in the store. The box is part of the
    // key, so setUrl finds that entry if _decodeBox still gives the same size by then.
    zoomViewFetch(CustomCachedNetworkImage::addressFor(url, requestWidth), _decodeBox(), this, [](const QImage &) {});
}

QSize PhotoZoomView::_decodeBox() const
{
    // Zoomed in, or not laid out yet (a picture decoded for a stray small
    // size would show blurred until the area has its size): the whole picture.
    if (scale() > 1.01 || width() < 100 || height() < 100)
        return {};
    return (QSizeF(std::max(width(), 1), std::max(height(), 1)) * devicePixelRatioF()).toSize();
}

void PhotoZoomView::_load(const QString &address, QSize box)
{
    _address = address;
    // Recorded when asked for, not when shown, so _sharpen does not ask again for a size already
    // on its way.
    _box = box;
    const int generation = ++_generation;
    zoomViewFetch(address, box, this, [this, generation](const QImage &image) {
        // A newer _load or setImage has raised _generation; the ring then belongs to that request
        // and is left as it is.
        if (generation != _generation)
            return;
        _ring->hide();
        if (!image.isNull())
            _show(image);
    });
}

void PhotoZoomView::_show(const QImage &image)
{
    _image = image;
    _pixmap = QPixmap::fromImage(image);
    _pixmap.setDevicePixelRatio(1);
    update();
    emit imageLoaded();
}

void PhotoZoomView::setImage(const QString &key, const QImage &image)
{
    ++_generation;
    _url = key;
    // With no address _sharpen does nothing, as there is no source to decode again.
    _address.clear();
    _requestWidth = 0;
    _image = image;
    _pixmap = QPixmap::fromImage(image);
    _placeRing();
    _ring->setVisible(image.isNull());
    update();
    if (!image.isNull())
        emit imageLoaded();
}

void PhotoZoomView::setViewTransform(const QTransform &transform)
{
    // A glide left running would overwrite the new transform at its next step.
    _animation->stop();
    _transform = transform;
    update();
    emit transformChanged();
}

void PhotoZoomView::_sharpen()
{
    // Zoomed in or out, laid out, or grown past what was decoded: the picture
    // again at the size now needed (a smaller area keeps the larger picture).
    const QSize box = _decodeBox();
    if (_address.isEmpty() || box == _box)
        return;
    // Decoded within 1600x1000, an area of 1200x800 keeps the picture and one of 2000x1000 loads
    // again. Crossing the scale of 1.01 makes just one of the two boxes invalid, so neither test
    // stops the load.
    if (box.isValid() && _box.isValid() && box.width() <= _box.width() && box.height() <= _box.height())
        return;
    _load(_address, box);
}

void PhotoZoomView::animateTo(const QTransform &target)
{
    _animation->stop();
    // Starting from the present transform lets a glide that is cut short turn without a jump. Both
    // ends are set before start(), which can report a first value at once.
    _from = _transform;
    _to = target;
    _animation->start();
}

qreal PhotoZoomView::scale() const
{
    return zoomViewScaleOf(_transform);
}

bool PhotoZoomView::isAnimating() const
{
    return _animation->state() == QAbstractAnimation::Running;
}

QTransform PhotoZoomView::centredZoom(qreal scale) const
{
    const qreal dx = -width() / 2.0 * (scale - 1);
    const qreal dy = -height() / 2.0 * (scale - 1);
    return QTransform(scale, 0, 0, scale, dx, dy);
}

void PhotoZoomView::toggleZoomAt(QPointF point)
{
    // The offset factor -2 is 1 - kDoubleClickScale, so the two must change together: a click at x
    // = 100 maps to 300 - 200 = 100. A plain pan is not the identity either, so it glides back.
    if (_transform.isIdentity())
        animateTo(QTransform(kDoubleClickScale, 0, 0, kDoubleClickScale, -2 * point.x(), -2 * point.y()));
    else
        animateTo(QTransform());
}

QRectF PhotoZoomView::fittedRect() const
{
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF fitted = QSizeF(_image.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PhotoZoomView::paintEvent(QPaintEvent *)
{
    if (_pixmap.isNull())
        return;
    QPainter p(this);
    // Set before the transform, so the clip stays the area itself and does not move with the
    // picture.
    p.setClipRect(rect());
    p.setTransform(_transform);
    const QRectF target = fittedRect();
    const qreal dpr = devicePixelRatioF();
    // Decoded at the size shown: copied as it is, not resampled at every paint.
    const bool asDecoded = _transform.isIdentity() && std::abs(target.width() * dpr - _pixmap.width()) < 1.0
                           && std::abs(target.height() * dpr - _pixmap.height()) < 1.0;
    p.setRenderHint(QPainter::SmoothPixmapTransform, !asDecoded);
    if (_cornerRadius <= 0) {
        if (asDecoded)
            p.drawPixmap(target.topLeft(), _pixmap);
        else
            p.drawPixmap(target, _pixmap, QRectF(_pixmap.rect()));
        return;
    }
    // The picture as the brush of a rounded rectangle: its edge is smoothed, as a clip's would not be.
    QBrush picture(_pixmap);
    // Scaled first, then moved, so the pixmap's corner lands on the target's. A pixmap 2400 wide
    // on a target 1200 wide gets a factor of 0.5.
    picture.setTransform(QTransform::fromTranslate(target.x(), target.y())
                             .scale(target.width() / _pixmap.width(), target.height() / _pixmap.height()));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(picture);
    p.drawRoundedRect(target, _cornerRadius, _cornerRadius);
}

void PhotoZoomView::setCornerRadius(qreal radius)
{
    _cornerRadius = radius;
    update();
}

void PhotoZoomView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeRing();
    _sharpen();
}

void PhotoZoomView::_placeRing()
{
    _ring->move((width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
}

void PhotoZoomView::wheelEvent(QWheelEvent *event)
{
    const qreal delta = event->angleDelta().y() * kWheelNotchPixels / 120.0;
    if (delta == 0) {
        event->ignore();
        return;
    }
    const qreal current = zoomViewScaleOf(_transform);
    // One notch up is 100 pixels, which multiplies the scale by exp(100 / 500) = 1.221. From 4.5
    // that would be 5.50; it is held at 5, and `factor` comes out as 1.11.
    const qreal wanted = std::clamp(current * std::exp(delta / kWheelScaleFactor), kMinScale, kMaxScale);
    const qreal factor = wanted / current;
    const QPointF at = event->position();
    // Scale about the pointer: the point under it stays where it is.
    QTransform t = _transform * QTransform::fromTranslate(-at.x(), -at.y()) * QTransform::fromScale(factor, factor)
                   * QTransform::fromTranslate(at.x(), at.y());
    setViewTransform(t);
    event->accept();
}

void PhotoZoomView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _dragging = true;
    _lastDrag = event->position();
}

void PhotoZoomView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragging)
        return QWidget::mouseMoveEvent(event);
    const QPointF step = event->position() - _lastDrag;
    _lastDrag = event->position();
    // Appended, so the step counts in area coordinates and the picture keeps up with the pointer;
    // put before _transform, a step of 10 would move it by 30 at 3x.
    setViewTransform(_transform * QTransform::fromTranslate(step.x(), step.y()));
}

void PhotoZoomView::mouseReleaseEvent(QMouseEvent *event)
{
    _dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// Qt sends this event in place of the second press, so _dragging stays false and holding the
// button down does not pan.
void PhotoZoomView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    toggleZoomAt(event->position());
}

} // namespace vantrel
