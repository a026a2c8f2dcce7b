/*
 * Draws the bundled SVG icon, scaled to fill a fixed square, through a clip with rounded corners.
 */
#include "page/setting/app_logo.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace vantrel {

AppLogo::AppLogo(int size, qreal radius, QWidget *parent)
    : QWidget(parent), _radius(radius), _icon(new QSvgRenderer(QStringLiteral(":/assets/icon/vantrel.svg"), this))
{
    setFixedSize(size, size);
}

void AppLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    // Has to come before the render call, since a clip affects only later drawing.
    p.setClipPath(clip);

    _icon->render(&p, QRectF(rect()));
}

} // namespace vantrel
