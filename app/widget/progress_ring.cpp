/*
 * Draws a turning arc over a faint full ring, both angle and length worked out from one animation
 * value that runs from 0 to 1 without end. The animation runs between the show and hide events, so
 * a hidden ring asks for no repaints.
 */
#include "widget/progress_ring.h"

#include "widget/theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace vantrel {

ProgressRing::ProgressRing(int diameter, QWidget *parent) : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    _spin = new QVariantAnimation(this);
    _spin->setStartValue(0.0);
    _spin->setEndValue(1.0);
    _spin->setDuration(1400);
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _phase = v.toDouble();
        update();
    });
}

void ProgressRing::setStrokeWidth(qreal width)
{
    _strokeWidth = width;
    update();
}

void ProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _spin->start();
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    _spin->stop();
    QWidget::hideEvent(event);
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = _strokeWidth > 0 ? _strokeWidth : std::max(2.0, width() / 10.0);
    // The pen is centred on the outline, so half its width is taken off each side to keep the
    // stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    p.setPen(QPen(QColor(255, 255, 255, 30), pen));
    p.drawEllipse(box);
    // The arc grows and shrinks while it turns.
    const qreal span = 40 + 200 * (0.5 - 0.5 * std::cos(_phase * 2 * M_PI));
    // Two whole turns per loop, so the step from 1 back to 0 does not show.
    const qreal start = -_phase * 720;
    p.setPen(QPen(Theme::accent(), pen, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(box, int(start * 16), int(-span * 16));
}

} // namespace vantrel
