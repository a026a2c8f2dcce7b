#pragma once

#include <QImage>
#include <QPointer>
#include <QTransform>
#include <QWidget>

class QVariantAnimation;

namespace vantrel {

class ProgressRing;
class WatermarkToolController;

// The watermark tool's preview: one photo shown whole, the single mark drawn
// live (dragged to its place, a double click puts it back in the middle) or
// the tiled overlay the controller rendered, zoomable with the wheel (0.1 to
// 5 times) and by a double click (three times about the point, and back).
// It tells the controller its laid-out sizes, which the export takes as its
// reference, and asks for a new overlay when the shown size changed.
class WatermarkPhotoView : public QWidget
{
    Q_OBJECT
public:
    explicit WatermarkPhotoView(WatermarkToolController *controller, QWidget *parent = nullptr);
    ~WatermarkPhotoView() override;

    // Shows another photo of the batch (the zoom stays).
    void setPhoto(const QString &path);
    QString photo() const { return _path; }
    bool photoReady() const { return !_photo.isNull(); }
    QTransform zoom() const { return _zoom; }
    // Where the photo is shown whole, in the view's pixels before zooming.
    QRectF photoRect() const;
    // The single mark's box around its centre, before zooming.
    QRectF markRect() const;
    // Called on every change the controller announces.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void _report();
    void _scheduleSizeCheck();
    void _animateTo(const QTransform &target);
    QSizeF _markSize() const;

    QPointer<WatermarkToolController> _controller;
    QString _path;
    QImage _photo;
    quint64 _photoGeneration = 0;
    QString _markPath;
    QImage _mark;
    QByteArray _overlayBytes;
    QImage _overlay;
    QTransform _zoom;
    QTransform _zoomFrom;
    QTransform _zoomTo;
    QVariantAnimation *_animation;
    ProgressRing *_ring;
    bool _draggingMark = false;
    bool _panning = false;
    QPointF _last;
};

} // namespace vantrel
