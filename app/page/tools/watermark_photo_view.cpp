/*
 * Previews a photo with its watermark and lets the user zoom, pan and drag the mark. Settings are
 * pulled from the controller in refresh(), and _report() sends back the sizes measured here.
 * Geometry such as photoRect() and markRect() is kept in unzoomed widget coordinates: painting
 * applies _zoom on top, and mouse positions go through its inverse before they are compared.
 * Images are decoded in the background, and a result that is no longer wanted is dropped on
 * arrival.
 */
#include "page/tools/watermark_photo_view.h"

#include "controller/tools/watermark_tool_controller.h"
#include "platform/background_work.h"
#include "utils/color_util.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/progress_ring.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr int kPreviewPhotoWidth = 1920;
constexpr int kPreviewMarkWidth = 1000;
// Width of an image mark at size 100, in unzoomed widget pixels; its height follows from the
// image's proportions.
constexpr double kPreviewMarkShown = 200;
// Text is measured and drawn with a font of this pixel size and then scaled, so a text size of 30
// means a factor of 1.5. Measuring and painting must share this base or the box will not fit the
// text.
constexpr double kPreviewTextSize = 20;

void previewDecode(QObject *context, const QString &path, int width, std::function<void(QImage)> done)
{
    // The path and width are captured by value because the worker runs on after this function has
    // returned.
    BackgroundWork::whenReady(context, QtConcurrent::run([path, width] { return LocalThumbLoader::decodeFile(path, width); }),
                              [done = std::move(done)](QImage image) { done(std::move(image)); });
}

QFont previewFont()
{
    QFont font;
    font.setPixelSize(int(kPreviewTextSize));
    return font;
}

} // namespace

WatermarkPhotoView::WatermarkPhotoView(WatermarkToolController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _animation(new QVariantAnimation(this)), _ring(new ProgressRing(30, this))
{
    setObjectName(QStringLiteral("watermarkPreview"));
    // Without tracking, move events come only while a button is down, and the cursor could not
    // change when hovering over the mark.
    setMouseTracking(true);
    _ring->hide();
    _animation->setDuration(300);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        const auto mix = [t](double a, double b) { return a + (b - a) * t; };
        // Mixing scale and offset is enough because _zoom never holds rotation or shear. Halfway
        // from no zoom to a scale of 3 the scale is 2.
        _zoom = QTransform(mix(_zoomFrom.m11(), _zoomTo.m11()), 0, 0, mix(_zoomFrom.m22(), _zoomTo.m22()),
                           mix(_zoomFrom.dx(), _zoomTo.dx()), mix(_zoomFrom.dy(), _zoomTo.dy()));
        update();
    });
}

WatermarkPhotoView::~WatermarkPhotoView() = default;

void WatermarkPhotoView::setPhoto(const QString &path)
{
    if (path == _path)
        return;
    _path = path;
    // A number is compared and not the path, so that of several requests only the latest counts.
    // Going from A to B and back to A gives 1, 2 and 3, and the first result for A is dropped too.
    // The old photo stays visible until the new one arrives.
    const quint64 generation = ++_photoGeneration;
    previewDecode(this, path, kPreviewPhotoWidth, [this, generation](QImage image) {
        if (generation != _photoGeneration)
            return;
        _photo = std::move(image);
        _report();
        update();
        _scheduleSizeCheck();
    });
}

// Fits the photo into the widget and centres it, ignoring the zoom. A 1920 by 1280 photo in a 960
// by 960 widget becomes 960 by 640 with its top at 160. Empty without a photo or an area.
QRectF WatermarkPhotoView::photoRect() const
{
    if (_photo.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF shown = QSizeF(_photo.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
}

QSizeF WatermarkPhotoView::_markSize() const
{
    if (!_controller)
        return {};
    if (_controller->waterType() == WatermarkToolController::textMark) {
        const QFontMetricsF metrics(previewFont());
        return QSizeF(metrics.horizontalAdvance(_controller->waterText()), metrics.height())
               * (_controller->waterTextSize() / kPreviewTextSize);
    }
    if (_mark.isNull())
        return {};
    // An image of 1000 by 500 at size 50 starts as 200 by 100 and ends as 100 by 50.
    return QSizeF(kPreviewMarkShown, kPreviewMarkShown * _mark.height() / _mark.width())
           * (_controller->waterImageSize() / 100.0);
}

// Gives the upright box around the rotated mark, so at slanted angles the area that reacts to the
// mouse is larger than the mark itself. A mark of 100 by 20 turned by 90 degrees gives 20 by 100.
// An unset offset means centred on the photo.
QRectF WatermarkPhotoView::markRect() const
{
    const QRectF photo = photoRect();
    if (!_controller || photo.isEmpty())
        return {};
    const QPointF centre = photo.center() + _controller->markOffset().value_or(QPointF());
    const QSizeF box = _markSize();
    const QRectF mark(centre.x() - box.width() / 2, centre.y() - box.height() / 2, box.width(), box.height());
    // The steps reach a point in reverse order: the mark's centre moves to the origin, is rotated
    // there and moves back.
    return QTransform()
        .translate(centre.x(), centre.y())
        .rotate(_controller->angle())
        .translate(-centre.x(), -centre.y())
        .mapRect(mark);
}

void WatermarkPhotoView::refresh()
{
    if (!_controller)
        return;
    if (_controller->waterImage() != _markPath) {
        // Stored before decoding starts, since the callback compares its own path with this one to
        // spot a stale result. The old mark is cleared at once and reported as having no size
        // until the new one is ready.
        _markPath = _controller->waterImage();
        _mark = QImage();
        _report();
        if (!_markPath.isEmpty()) {
            const QString path = _markPath;
            previewDecode(this, path, kPreviewMarkWidth, [this, path](QImage image) {
                if (path != _markPath)
                    return;
                _mark = std::move(image);
                _report();
                update();
            });
        }
    }
    // The bytes are remembered so that the PNG is decoded only when they change, not on every
    // refresh.
    if (_controller->overlayBytes() != _overlayBytes) {
        _overlayBytes = _controller->overlayBytes();
        _overlay = _overlayBytes.isEmpty() ? QImage() : QImage::fromData(_overlayBytes, "PNG");
    }
    const bool loading = _controller->displayType() == WatermarkToolController::tiled && _controller->overlayLoading();
    _ring->setVisible(loading);
    _ring->move((width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
    update();
    _scheduleSizeCheck();
}

// The mark's size is reported as it is at size 100, without the controller's own size factor, and
// none of the sizes include the zoom.
void WatermarkPhotoView::_report()
{
    if (!_controller)
        return;
    _controller->setPreviewArea(QSizeF(size()));
    _controller->setShownPhotoSize(photoRect().size());
    _controller->setMarkImageSize(_mark.isNull() ? QSizeF()
                                                 : QSizeF(kPreviewMarkShown, kPreviewMarkShown * _mark.height() / _mark.width()));
}

void WatermarkPhotoView::_scheduleSizeCheck()
{
    // The size is read when the timer fires, not when it is set, so a layout still changing has
    // 300 ms to settle. The controller recalculates only if its last photo size is unset or
    // differs.
    QTimer::singleShot(300, this, [this] {
        if (!_controller)
            return;
        const QSizeF shown = photoRect().size();
        const std::optional<QSizeF> last = _controller->photoSize();
        if (last && *last == shown)
            return;
        _controller->updateWatermarkData();
    });
}

void WatermarkPhotoView::_animateTo(const QTransform &target)
{
    _animation->stop();
    // Starts from the current view, so a new animation that interrupts another continues without a
    // jump.
    _zoomFrom = _zoom;
    _zoomTo = target;
    _animation->start();
}

void WatermarkPhotoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setTransform(_zoom);
    const QRectF photo = photoRect();
    if (photo.isEmpty() || !_controller)
        return;
    painter.drawImage(photo, _photo);
    if (_controller->displayType() == WatermarkToolController::tiled) {
        // In tiled mode the overlay covers the whole photo area and already holds the marks. While
        // it is loading only the photo is painted.
        if (!_controller->overlayLoading() && !_overlay.isNull())
            painter.drawImage(photo, _overlay);
        return;
    }
    const QSizeF box = _markSize();
    if (box.isEmpty())
        return;
    const QPointF centre = photo.center() + _controller->markOffset().value_or(QPointF());
    // Moving the origin to the mark's centre first makes it rotate about itself; the rectangles
    // below are therefore centred on zero.
    painter.translate(centre);
    painter.rotate(_controller->angle());
    painter.setOpacity(_controller->opacity() / 100.0);
    if (_controller->waterType() == WatermarkToolController::textMark) {
        const double scale = _controller->waterTextSize() / kPreviewTextSize;
        painter.scale(scale, scale);
        painter.setFont(previewFont());
        painter.setPen(QColor::fromRgba(ColorUtil::hexToInt(_controller->waterTextColor()).value_or(0xFFFFFFFFu)));
        // The painter is already scaled, so the box is divided by the same factor to avoid scaling
        // it twice.
        const QSizeF text = box / scale;
        painter.drawText(QRectF(-text.width() / 2, -text.height() / 2, text.width(), text.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, _controller->waterText());
    } else {
        painter.drawImage(QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()), _mark);
    }
}

void WatermarkPhotoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _report();
    _ring->move((width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
}

void WatermarkPhotoView::wheelEvent(QWheelEvent *event)
{
    // One usual wheel step of 120 gives exp(0.2), about 1.22, and a step back undoes it exactly
    // within the limits.
    const double factor = std::exp(event->angleDelta().y() / 120.0 * 100.0 / 500.0);
    const double scale = std::clamp(_zoom.m11() * factor, 0.1, 5.0);
    // The ratio left after clamping. From 4.5 one step would reach about 5.5, is held at 5 and
    // applies only 1.11; at the limit it is 1 and the view stays put.
    const double applied = scale / _zoom.m11();
    const QPointF at = event->position();
    // A running animation would overwrite the new zoom on its next step.
    _animation->stop();
    // Added after the existing zoom, so it works in widget pixels and the point under the cursor
    // stays where it is.
    _zoom = _zoom * QTransform::fromTranslate(-at.x(), -at.y()) * QTransform::fromScale(applied, applied)
            * QTransform::fromTranslate(at.x(), at.y());
    update();
    event->accept();
}

void WatermarkPhotoView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !_controller)
        return;
    _last = event->position();
    const QPointF at = _zoom.inverted().map(event->position());
    const bool single = _controller->displayType() == WatermarkToolController::single;
    // The mark can be dragged only in single mode; a press anywhere else, or in tiled mode, pans
    // the view.
    _draggingMark = single && markRect().contains(at);
    _panning = !_draggingMark;
}

void WatermarkPhotoView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_controller) {
        return;
    }
    const QPointF delta = event->position() - _last;
    if (_draggingMark) {
        _last = event->position();
        // The offset is unzoomed, so the movement is divided by the scale: 30 pixels at a scale of
        // 3 move the mark by 10. Panning below uses the movement undivided because it is applied
        // after the zoom.
        _controller->setMarkOffset(_controller->markOffset().value_or(QPointF()) + delta / _zoom.m11());
    } else if (_panning) {
        _last = event->position();
        _zoom = _zoom * QTransform::fromTranslate(delta.x(), delta.y());
        update();
    } else {
        const bool overMark = _controller->displayType() == WatermarkToolController::single
                              && markRect().contains(_zoom.inverted().map(event->position()));
        setCursor(overMark ? Qt::SizeAllCursor : Qt::ArrowCursor);
    }
}

void WatermarkPhotoView::mouseReleaseEvent(QMouseEvent *)
{
    _draggingMark = false;
    _panning = false;
}

void WatermarkPhotoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!_controller)
        return;
    const QPointF at = _zoom.inverted().map(event->position());
    if (_controller->displayType() == WatermarkToolController::single && markRect().contains(at)) {
        // Clearing the offset puts the mark back in the centre of the photo.
        _controller->setMarkOffset(std::nullopt);
        return;
    }
    const QPointF p = event->position();
    // Any zoom or pan counts as changed and leads back to the plain view. Otherwise the view grows
    // to 3 around the pointer: for (100, 50), tripling gives (300, 150) and the shift by (-200,
    // -100) brings it back to (100, 50).
    if (_zoom.isIdentity())
        _animateTo(QTransform::fromScale(3, 3) * QTransform::fromTranslate(-2 * p.x(), -2 * p.y()));
    else
        _animateTo(QTransform());
}

} // namespace vantrel
