/*
 * Centres a widget in its parent and lets the pointer drag it about. showEvent() defers to
 * _afterFirstFrame(), which measures, places and reveals the dialog; until then _placed holds
 * drags off. Each drag step goes through _bounded() into _left and _top and on to the pin, which
 * is given the same bounding function. _setOpacity() puts the opacity effect in place or drops it
 * as the wanted opacity requires.
 */
#include "widget/my_floating_dialog.h"

#include "widget/pinned_position.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

MyFloatingDialog::MyFloatingDialog(QWidget *content, bool fadeWhileDragging, QWidget *parent)
    : QWidget(parent), _content(content), _fade(fadeWhileDragging)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
    _effect = new QGraphicsOpacityEffect(this);
    // Transparent and not hidden: the widget has to be shown to get its size from the layout and
    // to pass the isVisible() test in _afterFirstFrame().
    _effect->setOpacity(0.0);
    setGraphicsEffect(_effect);
    _fadeBack = new QPropertyAnimation(this);
    _fadeBack->setPropertyName("opacity");
    connect(_fadeBack, &QPropertyAnimation::finished, this, [this] {
        if (_effect && _effect->opacity() >= 1.0)
            _dropEffect();
    });
    _pin = new PinnedPosition(this, [this](const QPoint &wanted) { return _bounded(wanted); });
}

qreal MyFloatingDialog::opacity() const { return _effect ? _effect->opacity() : 1.0; }

void MyFloatingDialog::_dropEffect()
{
    // Fully opaque: no effect at all, so the dialog draws (and renders
    // into pictures) like any other widget.
    _fadeBack->setTargetObject(nullptr);
    // This deletes the installed effect, so the pointer must be cleared with it; opacity() then
    // answers 1.0.
    setGraphicsEffect(nullptr);
    _effect = nullptr;
}

QSize MyFloatingDialog::areaSize() const
{
    if (parentWidget())
        return parentWidget()->size();
    return window()->size();
}

void MyFloatingDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_placed)
        return;
    // Measured after the first frame, when the layout has given the size.
    QTimer::singleShot(0, this, [this] { _afterFirstFrame(); });
}

void MyFloatingDialog::_afterFirstFrame()
{
    // Two shows before the timer fires queue two calls, and the second finds _placed set. A dialog
    // hidden by then stays unplaced until its next show.
    if (_placed || !isVisible())
        return;
    _measured = size();
    const QSize area = areaSize();
    _left = (area.width() - _measured.width()) / 2;
    _top = (area.height() - _measured.height()) / 2;
    _placed = true;
    _pin->pin(QPoint(_left, _top));
    _setOpacity(1.0, 0);
}

QPoint MyFloatingDialog::_bounded(const QPoint &wanted) const
{
    const QSize area = areaSize();
    const int w = width();
    const int h = height();
    // A width of 300 in an area of 800 allows x from -260 to 760, so 40 pixels stay inside at
    // either edge. The min and max with 0 keep the lower bound from passing the upper one in a
    // small area, which std::clamp requires.
    const int x = std::clamp(wanted.x(), std::min(0, kMinimumVisible - w), std::max(0, area.width() - kMinimumVisible));
    const int y = std::clamp(wanted.y(), std::min(0, kMinimumVisible - h), std::max(0, area.height() - kMinimumVisible));
    return {x, y};
}

void MyFloatingDialog::_setOpacity(qreal opacity, int milliseconds)
{
    // A fade still running from the last drag would otherwise overwrite the opacity set here.
    _fadeBack->stop();
    if (milliseconds <= 0 && opacity >= 1.0) {
        if (_effect)
            _dropEffect();
        return;
    }
    // Starts at 1.0, which is what the dialog shows without an effect, so a fade begins from what
    // is on screen.
    if (!_effect) {
        _effect = new QGraphicsOpacityEffect(this);
        _effect->setOpacity(1.0);
        setGraphicsEffect(_effect);
    }
    if (milliseconds <= 0) {
        _effect->setOpacity(opacity);
        return;
    }
    _fadeBack->setTargetObject(_effect);
    _fadeBack->setDuration(milliseconds);
    _fadeBack->setStartValue(_effect->opacity());
    _fadeBack->setEndValue(opacity);
    _fadeBack->start();
}

void MyFloatingDialog::mousePressEvent(QMouseEvent *event)
{
    _tracker.press(event);
    // Global coordinates, because the dialog moves under the pointer and local ones would shift
    // with it.
    _lastPointer = event->globalPosition().toPoint();
    event->accept();
}

void MyFloatingDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (!_placed)
        return;
    if (_tracker.startsDrag(event)) {
        _dragging = true;
        if (_fade)
            _setOpacity(0.8, 0);
    }
    if (!_dragging)
        return;
    const QPoint pointer = event->globalPosition().toPoint();
    // Counts from the bounded position, so movement past an edge is dropped and the dialog follows
    // at once when the pointer turns back.
    const QPoint moved = _bounded(QPoint(_left, _top) + (pointer - _lastPointer));
    _lastPointer = pointer;
    _left = moved.x();
    _top = moved.y();
    _pin->pin(moved);
}

void MyFloatingDialog::mouseReleaseEvent(QMouseEvent *event)
{
    _tracker.release();
    if (_dragging) {
        _dragging = false;
        if (_fade)
            _setOpacity(1.0, 500);
    }
    event->accept();
}

} // namespace vantrel
