/*
 * Draws a video's picture in a rounded frame above its title, enlarges it on hover and opens the
 * video's address on a left click. The tile holds the video data and the current scale; the cover
 * reads both through its back pointer and writes the scale on each animation step. The image
 * loader is a hidden child that supplies pixels: when it reports a load, the cover repaints and
 * draws the image itself.
 */
#include "page/helper/video_tile.h"

#include "widget/theme.h"
#include "constants/home_links.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vantrel {

namespace {

constexpr int kCoverWidth = 260;
constexpr int kCoverHeight = 160;

} // namespace

// The cover: the picture drawn into a rounded frame, scaled about its
// centre by the hover animation.
class VideoCover : public QWidget
{
public:
    VideoCover(VideoTile *tile) : QWidget(tile), _tile(tile)
    {
        setFixedSize(kCoverWidth, kCoverHeight);
        setCursor(Qt::PointingHandCursor);
        CachedImageOptions options;
        options.url = tile->video().cover;
        // Asks for 520 across for a cover 260 wide, which leaves detail to spare when the hover
        // enlarges the picture.
        options.requestWidth = kCoverWidth * 2;
        options.width = kCoverWidth;
        options.height = kCoverHeight;
        options.fit = BoxFit::cover;
        _loader = new CustomCachedNetworkImage(options, this);
        _loader->setGeometry(rect());
        // A visible loader would paint over the clipped and scaled drawing in paintEvent.
        _loader->hide();
        connect(_loader, &CustomCachedNetworkImage::loaded, this, [this] { update(); });
        _animation = new QVariantAnimation(this);
        _animation->setDuration(150);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            _tile->_scale = value.toReal();
            update();
        });
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        _scaleTo(1.06);
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        _scaleTo(1.0);
        QWidget::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that was pressed, so the position check lets a press
        // be cancelled by dragging off the cover.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            HomeLinks::open(_tile->video().url);
        QWidget::mouseReleaseEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()), 12, 12);
        // Set before the scaling below, so the frame keeps its size while the picture grows inside
        // it.
        p.setClipPath(frame);
        p.fillRect(rect(), Theme::surface());
        const QImage image = _loader->image();
        if (image.isNull())
            return;
        const qreal scale = _tile->_scale;
        // The last call applies to the points first: centre to the origin, scale, then back. At
        // 1.06 the picture is 275.6 x 169.6 and the clip cuts 7.8 at each side and 4.8 above and
        // below.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.translate(-width() / 2.0, -height() / 2.0);
        // Cropped to fill: the middle of the picture in the frame's shape.
        const qreal aspect = qreal(width()) / height();
        // The frame's aspect is 260 / 160 = 1.625. A 1920 x 1080 picture is wider than that, so
        // the cut is 1755 x 1080, starting 82.5 from the left.
        QSizeF cut(image.width(), image.height());
        if (cut.width() / cut.height() > aspect)
            cut.setWidth(cut.height() * aspect);
        else
            cut.setHeight(cut.width() / aspect);
        const QRectF from(QPointF((image.width() - cut.width()) / 2, (image.height() - cut.height()) / 2), cut);
        p.drawImage(QRectF(rect()), image, from);
    }

private:
    void _scaleTo(qreal target)
    {
        _animation->stop();
        // Starting from the current scale keeps the motion smooth when the pointer leaves halfway
        // through the growth.
        _animation->setStartValue(_tile->_scale);
        _animation->setEndValue(target);
        _animation->start();
    }

    VideoTile *_tile;
    CustomCachedNetworkImage *_loader;
    QVariantAnimation *_animation;
};

VideoTile::VideoTile(TeachingVideo video, QWidget *parent) : QWidget(parent), _video(std::move(video))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _cover = new VideoCover(this);
    column->addWidget(_cover);
    auto *title = new QLabel(this);
    title->setFixedWidth(kCoverWidth);
    title->setFont(Theme::font(12));
    QColor colour = Theme::text();
    colour.setAlphaF(0.5);
    title->setStyleSheet(Theme::textStyle(colour));
    title->setText(title->fontMetrics().elidedText(_video.title, Qt::ElideRight, kCoverWidth));
    title->setToolTip(_video.title);
    column->addWidget(title);
    setFixedSize(sizeHint());
}

} // namespace vantrel
