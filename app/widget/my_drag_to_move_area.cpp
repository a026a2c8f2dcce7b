/*
 * Turns a press on the widget into a move of its top-level window: the press goes to the tracker,
 * each move is tested against it, and once that reports a drag the system is asked to carry the
 * window.
 */
#include "widget/my_drag_to_move_area.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace vantrel {

MyDragToMoveArea::MyDragToMoveArea(QWidget *content, QWidget *parent) : QWidget(parent), _content(content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void MyDragToMoveArea::mousePressEvent(QMouseEvent *event)
{
    _tracker.press(event);
    event->accept();
}

void MyDragToMoveArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!_tracker.startsDrag(event))
        return;
    emit windowDragStarted();
    // windowHandle() is null while the window has no native handle; then just the signal goes out.
    if (QWindow *handle = window()->windowHandle())
        handle->startSystemMove();
    // The system takes the pointer over; no release may reach us.
    _tracker.release();
}

void MyDragToMoveArea::mouseReleaseEvent(QMouseEvent *event)
{
    _tracker.release();
    QWidget::mouseReleaseEvent(event);
}

} // namespace vantrel
