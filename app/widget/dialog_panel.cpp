/*
 * Draws the rounded panel in two parts: a mask that clips the widget and its children, and an
 * antialiased fill with an optional outline. The setters store a value and ask for a repaint.
 */
#include "widget/dialog_panel.h"

#include <QPainter>
#include <QPainterPath>

namespace vantrel {

DialogPanel::DialogPanel(QWidget *parent) : QWidget(parent) {}

void DialogPanel::setBackground(const QColor &colour)
{
    // An invalid colour brings back the default.
    _background = colour.isValid() ? colour : defaultBackground();
    update();
}

void DialogPanel::setBorder(bool border)
{
    _border = border;
    update();
}

void DialogPanel::setRadius(qreal radius)
{
    _radius = radius;
    update();
}

void DialogPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Children (title strips, bottom bands) stay inside the round corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), _radius, _radius);
    // A mask is made of whole pixels, without smooth edges; the smoothing comes from paintEvent().
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void DialogPanel::paintFlyoutSurface(QPainter &p, const QRectF &box)
{
    // The painter is the caller's, so its pen and render hints are restored.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, QColor::fromRgba(0xFF2C2C30));
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.drawPath(path);
    p.restore();
}

void DialogPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards, a 1-pixel pen centred on the path fills whole pixels: at width 100 the
    // line runs from 0.5 to 99.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
    p.fillPath(path, _background);
    if (_border) {
        p.setPen(QPen(QColor(0x55, 0x55, 0x5A), 1));
        p.drawPath(path);
    }
}

} // namespace vantrel
