/*
 * Draws one picture fitted into the widget and lays a movable transform over that fit. The wheel
 * and dragging set the transform at once through setViewTransform, while a double click glides to
 * it through animateTo; both ways repaint and emit transformChanged. Pictures arrive either from
 * setUrl, which fetches through a hidden child loader and takes its image, or ready made from
 * setImage. Since the fit is worked out from the current size at each paint, an identity transform
 * means the whole picture is in view.
 */
#include "page/photo/photo_viewer_zoom_view.h"

#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/progress_ring.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace vantrel {

namespace {

// Takes the longer of the two transformed unit vectors, so panning does not count and a rotation
// would not change the result. A scale of 2 with any shift gives 2.
qreal zoomViewScaleOf(const QTransform &t)
{
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

// Blends the six affine entries one by one, which suits the scales and shifts used here. Halfway
// from scale 1 to scale 3 the scale is 2.
QTransform zoomViewLerp(const QTransform &a, const QTransform &b, qreal t)
{
    auto mix = [t](qreal x, qreal y) { return x + (y - x) * t; };
    return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m21(), b.m21()), mix(a.m22(), b.m22()),
                      mix(a.dx(), b.dx()), mix(a.dy(), b.dy()));
}

} // namespace

PhotoZoomView::PhotoZoomView(QWidget *parent) : QWidget(parent), _animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("photoZoomView"));
    setMouseTracking(false);
    _animation->setDuration(kAnimationMs);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    // The animation runs over a plain fraction from 0 to 1. The real ends are kept in _from and
    // _to, so one animation serves every target.
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _transform = zoomViewLerp(_from, _to, value.toReal());
        update();
        emit transformChanged();
    });
    _ring = new ProgressRing(36, this);
    _ring->hide();
}

PhotoZoomView::~PhotoZoomView() = default;

void PhotoZoomView::setUrl(const QString &url, int requestWidth)
{
    // The same address at a greater width is a refinement: after 800, asking for 1600 loads again
    // with the old picture left on view. Asking for 800 after 1600 returns below while a loader or
    // a picture is held.
    const bool sharper = url == _url && requestWidth > _requestWidth;
    if (url == _url && !sharper && (_loader || !_image.isNull()))
        return;
    _url = url;
    _requestWidth = requestWidth;
    // A sharper copy of the photo on view replaces it once it has come.
    if (!sharper)
        _image = QImage();
    delete _loader;
    CachedImageOptions options;
    options.url = url;
    options.requestWidth = requestWidth;
    options.fit = BoxFit::contain;
    options.fadeOutMs = 0;
    // The loader is a child that is never shown; only its image is used, painted by this widget
    // under its own transform.
    auto *loader = new CustomCachedNetworkImage(options, this);
    loader->hide();
    _loader = loader;
    // Runs at most once for a loader. One that has been replaced no longer matches _loader, and a
    // second call finds _loader already cleared.
    auto arrived = [this, loader] {
        if (loader != _loader)
            return;
        _image = loader->image();
        _ring->hide();
        _loader = nullptr;
        // This may be running inside the loader's own signal, so the loader must outlive the call
        // and is deleted from the event loop.
        loader->deleteLater();
        update();
        emit imageLoaded();
    };
    connect(loader, &CustomCachedNetworkImage::loaded, this, arrived);
    // A failure only takes the ring away; when a sharper copy fails, the earlier picture stays on
    // view.
    connect(loader, &CustomCachedNetworkImage::failed, this, [this, loader] {
        if (loader == _loader)
            _ring->hide();
    });
    // The picture may already be in when the constructor returns, and a signal sent before the
    // connections above would have been missed.
    if (loader->isLoaded()) {
        arrived();
    } else if (_image.isNull()) {
        _placeRing();
        _ring->show();
    }
    update();
}

// The key takes the place of the address, and the width of 0 makes a later setUrl with the same
// key and a positive width count as sharper. A null image shows the ring and emits no imageLoaded.
void PhotoZoomView::setImage(const QString &key, const QImage &image)
{
    delete _loader;
    _url = key;
    _requestWidth = 0;
    _image = image;
    _placeRing();
    _ring->setVisible(image.isNull());
    update();
    if (!image.isNull())
        emit imageLoaded();
}

void PhotoZoomView::setViewTransform(const QTransform &transform)
{
    // A running animation would overwrite the new transform on its next tick.
    _animation->stop();
    _transform = transform;
    update();
    emit transformChanged();
}

// Starts from wherever the view is now, even midway through another glide, so nothing jumps. The
// stop is needed because start() does nothing on a running animation.
void PhotoZoomView::animateTo(const QTransform &target)
{
    _animation->stop();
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

// Scales about the middle of the widget, starting from the fitted view and not from the current
// pan. For a width of 1000 and a scale of 2, dx is -500, and the middle stays put: 500 * 2 - 500 =
// 500.
QTransform PhotoZoomView::centredZoom(qreal scale) const
{
    const qreal dx = -width() / 2.0 * (scale - 1);
    const qreal dy = -height() / 2.0 * (scale - 1);
    return QTransform(scale, 0, 0, scale, dx, dy);
}

void PhotoZoomView::toggleZoomAt(QPointF point)
{
    // The shift of -2 times the point belongs to a scale of 3: 100 * 3 - 200 = 100 keeps the point
    // still. Changing kDoubleClickScale means changing it too. From any other view, even one only
    // panned, the glide goes back to the fit.
    if (_transform.isIdentity())
        animateTo(QTransform(kDoubleClickScale, 0, 0, kDoubleClickScale, -2 * point.x(), -2 * point.y()));
    else
        animateTo(QTransform());
}

// In widget coordinates before _transform. A 4000 x 3000 picture in an 800 x 800 widget gives 800
// x 600 at (0, 100). Small pictures are enlarged to fit as well.
QRectF PhotoZoomView::fittedRect() const
{
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF fitted = QSizeF(_image.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PhotoZoomView::paintEvent(QPaintEvent *)
{
    if (_image.isNull())
        return;
    QPainter p(this);
    // Set before the transform, so that the clip is the widget itself and does not grow with the
    // picture.
    p.setClipRect(rect());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(_transform);
    const QRectF target = fittedRect();
    if (_cornerRadius <= 0) {
        p.drawImage(target, _image);
        return;
    }
    // The picture as the brush of a rounded rectangle: its edge is smoothed, as a clip's would not be.
    QBrush picture(_image);
    // Maps picture pixels onto the fitted rectangle, scaling first and then shifting: a picture
    // 4000 wide fitted to 800 is scaled by 0.2.
    picture.setTransform(QTransform::fromTranslate(target.x(), target.y())
                             .scale(target.width() / _image.width(), target.height() / _image.height()));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(picture);
    // The radius is drawn under the view transform, so it grows with the zoom: 8 looks like 16 at
    // scale 2.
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
}

void PhotoZoomView::_placeRing()
{
    _ring->move((width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
}

void PhotoZoomView::wheelEvent(QWheelEvent *event)
{
    const qreal delta = event->angleDelta().y() * kWheelNotchPixels / 120.0;
    // A purely sideways scroll has no vertical part and is left to the parent.
    if (delta == 0) {
        event->ignore();
        return;
    }
    const qreal current = zoomViewScaleOf(_transform);
    // The exponential makes steps multiply, so a notch in and a notch out cancel between the
    // limits. The clamp is on the resulting scale, and the factor is taken from it afterwards; at
    // a limit the factor is 1 and the picture stays still.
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
    // QWidget's handler ignores the event, so presses of other buttons go on to the parent.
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
    // The step is applied after the zoom, so the picture follows the pointer pixel for pixel at
    // any scale.
    setViewTransform(_transform * QTransform::fromTranslate(step.x(), step.y()));
}

void PhotoZoomView::mouseReleaseEvent(QMouseEvent *event)
{
    _dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void PhotoZoomView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives here and not in mousePressEvent, so it starts no
    // drag.
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    toggleZoomAt(event->position());
}

} // namespace vantrel
