#pragma once

// The pointer entering or leaving a view, as the window system reports it.
#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

namespace vantrel::test {

inline void hover(QWidget *widget, bool in)
{
    if (in) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

} // namespace vantrel::test
