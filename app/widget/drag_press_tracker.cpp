/*
 * Remembers where the left button went down and reports the one move that gets far enough away.
 */
#include "widget/drag_press_tracker.h"

#include <QApplication>
#include <QMouseEvent>

namespace vantrel {

void DragPressTracker::press(const QMouseEvent *event)
{
    _pressed = event->button() == Qt::LeftButton;
    _dragging = false;
    _origin = event->globalPosition().toPoint();
}

bool DragPressTracker::startsDrag(const QMouseEvent *event)
{
    if (!_pressed || _dragging || !(event->buttons() & Qt::LeftButton))
        return false;
    // Both axes are added: 6 across and 5 down count as 11.
    if ((event->globalPosition().toPoint() - _origin).manhattanLength() < QApplication::startDragDistance())
        return false;
    _dragging = true;
    return true;
}

} // namespace vantrel
