/*
 * Draws an on/off switch that never flips itself: a click emits requested with the opposite of the
 * present state, and the switch moves only when the owner calls setOn. A refused change therefore
 * needs no undoing.
 */
#include "widget/toggle_switch.h"

#include "widget/theme.h"

#include <QPainter>

namespace vantrel {

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { emit requested(!_on); });
}

void ToggleSwitch::setOn(bool on)
{
    if (_on == on)
        return;
    _on = on;
    setAccessibleDescription(on ? QStringLiteral("开") : QStringLiteral("关"));
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A switch that may not be changed (a locked project) is drawn faded.
    if (!isEnabled())
        p.setOpacity(0.35);
    // Half a pixel in on each side, so the one-pixel outline falls within the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    p.setPen(_on ? Qt::NoPen : QPen(QColor(255, 255, 255, 110), 1));
    p.setBrush(_on ? Theme::accent() : QColor(255, 255, 255, 25));
    p.drawRoundedRect(track, radius, radius);
    // The knob keeps 4 pixels from the track's edge: in a widget 24 high the track is 23 and the
    // knob 15.
    const qreal knob = track.height() - 8;
    const qreal x = _on ? track.right() - 4 - knob : track.left() + 4;
    p.setPen(Qt::NoPen);
    p.setBrush(_on ? QColor::fromRgba(0xFF101012) : QColor(255, 255, 255, 200));
    p.drawEllipse(QRectF(x, track.top() + 4, knob, knob));
}

} // namespace vantrel
