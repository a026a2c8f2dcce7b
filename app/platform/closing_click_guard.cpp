#include "platform/closing_click_guard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vantrel {

ClosingClickGuard::ClosingClickGuard(QWidget *layer) : QObject(layer), _layer(layer) {}

ClosingClickGuard::~ClosingClickGuard()
{
    if (_filtering && qApp)
        qApp->removeEventFilter(this);
}

void ClosingClickGuard::watch()
{
    if (_filtering || !qApp)
        return;
    qApp->installEventFilter(this);
    _filtering = true;
}

void ClosingClickGuard::dialogClosed(const QWidget *barrier)
{
    if (!barrier || _pressedIn != barrier || !_layer) {
        _stopWhenIdle();
        return;
    }
    // The closing click is the press just seen in that dialog: a second
    // press soon after it, at the same place, makes it a double-click.
    _armed = true;
    _armedUntil = _pressTime + quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    _window = _layer->window();
    _pressedIn = nullptr;
}

void ClosingClickGuard::_stopWhenIdle()
{
    const bool dialogsOpen = _layer && _layer->isVisible();
    if (_armed || _swallowRelease || dialogsOpen || !_filtering)
        return;
    qApp->removeEventFilter(this);
    _filtering = false;
}

bool ClosingClickGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonRelease) {
        if (!_swallowRelease)
            return false;
        _swallowRelease = false;
        _stopWhenIdle();
        return true;
    }
    if (_armed) {
        // The second press of a double-click comes as a double-click event
        // (and, on some platforms, as a press before it): near the first
        // one, in its window, within the double-click time.
        const QPointF moved = mouse->globalPosition() - _pressAt;
        const int reach = std::max(QGuiApplication::styleHints()->mouseDoubleClickDistance(), 1);
        const bool second = widget->window() == _window && mouse->timestamp() <= _armedUntil
                            && std::abs(moved.x()) <= reach && std::abs(moved.y()) <= reach;
        _armed = second && type == QEvent::MouseButtonPress;
        if (second) {
            _swallowRelease = true;
            return true;
        }
    }
    // Presses propagate from the child to its parents: the deepest one
    // tells where it went.
    if (type == QEvent::MouseButtonPress && _layer && widget != _layer && _layer->isAncestorOf(widget)) {
        const QWidget *barrier = widget;
        while (barrier->parentWidget() && barrier->parentWidget() != _layer)
            barrier = barrier->parentWidget();
        _pressedIn = barrier;
        _pressTime = mouse->timestamp();
        _pressAt = mouse->globalPosition();
    }
    if (!_armed)
        _stopWhenIdle();
    return false;
}

} // namespace vantrel
