#pragma once

#include <QPoint>

class QMouseEvent;

namespace vantrel {

// Tells a press that became a drag from a click: the pointer moved at least
// the system's drag distance with the left button held.
class DragPressTracker
{
public:
    void press(const QMouseEvent *event);
    // True once, on the move that starts the drag.
    bool startsDrag(const QMouseEvent *event);
    void release() { _pressed = false; _dragging = false; }
    bool isDragging() const { return _dragging; }

private:
    bool _pressed = false;
    bool _dragging = false;
    QPoint _origin;
};

} // namespace vantrel
