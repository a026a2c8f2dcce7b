/*
 * Holds a widget at a remembered point: pin stores it, and the event filter puts the widget back
 * after each move or resize.
 */
#include "widget/pinned_position.h"

#include <QEvent>

namespace vantrel {

PinnedPosition::PinnedPosition(QWidget *widget, Adjust adjust)
    : QObject(widget), _widget(widget), _adjust(std::move(adjust))
{
    widget->installEventFilter(this);
}

void PinnedPosition::pin(const QPoint &position)
{
    _position = position;
    _apply();
}

void PinnedPosition::_apply()
{
    if (!_widget || !_position || _applying)
        return;
    // move() sends a Move event straight back into eventFilter, and the flag ends that recursion.
    _applying = true;
    if (_adjust)
        _position = _adjust(*_position);
    if (_widget->pos() != *_position)
        _widget->move(*_position);
    _applying = false;
}

bool PinnedPosition::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _widget && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        _apply();
    return QObject::eventFilter(watched, event);
}

} // namespace vantrel
