#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QTransform>
#include <QWidget>

class QVariantAnimation;

namespace vantrel {

class ProgressRing;

// A large photo in a pan-and-zoom area: fitted into the area when the view
// transform is the identity; the mouse wheel zooms about the pointer, a drag
// pans, a double click toggles a 3x zoom that keeps the clicked point in
// place. The transform's scale stays within 0.8 and 5. A centred progress
// ring shows while the picture loads. The viewer and the on-site galleries
// share it.
class PhotoZoomView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kMinScale = 0.8;
    static constexpr qreal kMaxScale = 5.0;
    static constexpr qreal kDoubleClickScale = 3.0;
    static constexpr int kAnimationMs = 300;
    static constexpr qreal kWheelScaleFactor = 500.0;
    // A wheel notch (120 eighths of a degree) counts as 100 pixels of scroll.
    static constexpr qreal kWheelNotchPixels = 100.0;
    static constexpr int kRequestWidth = 1600;

    explicit PhotoZoomView(QWidget *parent = nullptr);
    ~PhotoZoomView() override;

    // Shows the photo of this address, asked for `requestWidth` wide (never
    // wider than the photo itself). The transform is left as it is. The same
    // address asked wider keeps the picture on view until the sharper one
    // has come.
    // The picture is decoded off the UI thread no larger than the area shows
    // it (device pixels), in full while zoomed in.
    void setUrl(const QString &url, int requestWidth = kRequestWidth);
    // Fetches and decodes that photo at this area's size ahead of showing it
    // (a step onto it then shows it at once).
    void prefetch(const QString &url, int requestWidth = kRequestWidth);
    QString url() const { return _url; }
    // Shows a picture decoded elsewhere (a local file) under that key; a null
    // image clears the picture and shows the ring until the next one.
    void setImage(const QString &key, const QImage &image);
    QImage image() const { return _image; }
    bool isLoaded() const { return !_image.isNull(); }

    QTransform viewTransform() const { return _transform; }
    // The transform's largest axis scale.
    qreal scale() const;
    // At once, stopping any running animation.
    void setViewTransform(const QTransform &transform);
    void resetTransform() { setViewTransform(QTransform()); }
    // Glides from the present transform to the target (300 ms, ease-out).
    void animateTo(const QTransform &target);
    bool isAnimating() const;
    // The transform of a zoom of `scale` about the area's centre.
    QTransform centredZoom(qreal scale) const;
    // What a double click at the point does: a 3x zoom about it from the
    // identity, else back to the identity.
    void toggleZoomAt(QPointF point);

    // Where the fitted photo lies in the area, before the transform.
    QRectF fittedRect() const;
    // Rounds the picture's corners (0: square, as the viewer shows it).
    void setCornerRadius(qreal radius);

signals:
    void transformChanged();
    void imageLoaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void _placeRing();
    // The size the picture is decoded within: the area's, none (the whole
    // picture) while zoomed in.
    QSize _decodeBox() const;
    void _load(const QString &address, QSize box);
    void _sharpen();
    void _show(const QImage &image);

    QString _url;
    int _requestWidth = 0;
    QString _address;
    QSize _box;            // what the shown picture was decoded within
    int _generation = 0;   // voids loads of a picture no longer asked for
    QImage _image;
    QPixmap _pixmap;
    QTransform _transform;
    QTransform _from;
    QTransform _to;
    QVariantAnimation *_animation;
    ProgressRing *_ring;
    bool _dragging = false;
    QPointF _lastDrag;
    qreal _cornerRadius = 0;
};

} // namespace vantrel
