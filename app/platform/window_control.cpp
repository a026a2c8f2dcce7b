/*
 * Drives one top-level widget and reports what happens to it. Commands go straight to the widget,
 * while an event filter installed on it watches the outcome: state changes become signals by
 * comparison with _lastStates, and close events are put to the close handler through allowClose().
 * As the signals come from events and not from the commands, changes made by the user or the
 * system are reported in the same way. The widget is held by a QPointer, so once it is destroyed
 * commands do nothing and queries answer false or an empty value.
 */
#include "platform/window_control.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vantrel {

WindowControl::WindowControl(QWidget *window, QObject *parent) : QObject(parent), _window(window)
{
    if (_window) {
        _window->installEventFilter(this);
        // The starting point for the comparison in eventFilter(): a window that is already
        // maximised here is reported only when it leaves that state.
        _lastStates = _window->windowState();
    }
}

WindowControl::~WindowControl() = default;

void WindowControl::setSize(const QSize &size)
{
    // Each dimension is raised on its own: 300x900 with a minimum of 400x600 becomes 400x900.
    if (_window)
        _window->resize(size.expandedTo(_window->minimumSize()));
}

QSize WindowControl::size() const { return _window ? _window->size() : QSize(); }

void WindowControl::setMinimumSize(const QSize &size)
{
    if (_window)
        _window->setMinimumSize(size);
}

QSize WindowControl::minimumSize() const { return _window ? _window->minimumSize() : QSize(); }

void WindowControl::center()
{
    if (!_window)
        return;
    QScreen *screen = _window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out task bars and docks. The frame is centred, not the client
    // area, because the title bar takes up room too and move() below places the frame's corner.
    const QRect available = screen->availableGeometry();
    QRect frame = _window->frameGeometry();
    // A frame wider than the screen gets a left edge outside it: 1200 wide on 1000 starts at about
    // -100, which the next step raises to the screen's own edge.
    frame.moveCenter(available.center());
    // Keep the top-left corner (and with it the window's own title bar) on screen.
    frame.moveTopLeft(QPoint(qMax(frame.left(), available.left()), qMax(frame.top(), available.top())));
    _window->move(frame.topLeft());
}

void WindowControl::setTitle(const QString &title)
{
    if (_window)
        _window->setWindowTitle(title);
}

QString WindowControl::title() const { return _window ? _window->windowTitle() : QString(); }

void WindowControl::setFrameless(bool frameless)
{
    if (!_window || isFrameless() == frameless)
        return;
    // Must be read before the flag changes, as the window is hidden afterwards. A window that was
    // not shown stays hidden.
    const bool wasVisible = _window->isVisible();
    _window->setWindowFlag(Qt::FramelessWindowHint, frameless);
    // Changing the flags hides a shown window.
    if (wasVisible)
        _window->show();
}

bool WindowControl::isFrameless() const
{
    return _window && _window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

void WindowControl::show()
{
    if (_window)
        _window->show();
}

void WindowControl::focus()
{
    if (!_window)
        return;
    _window->raise();
    _window->activateWindow();
}

bool WindowControl::isFocused() const { return _window && _window->isActiveWindow(); }

void WindowControl::maximize()
{
    // Minimised is cleared in the same step, because a window with both states set stays
    // minimised.
    if (_window)
        _window->setWindowState((_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void WindowControl::unmaximize()
{
    if (_window)
        _window->setWindowState(_window->windowState() & ~Qt::WindowMaximized);
}

bool WindowControl::isMaximized() const { return _window && _window->isMaximized(); }

void WindowControl::minimize()
{
    // The other states are kept, so a maximised window can come back maximised.
    if (_window)
        _window->setWindowState(_window->windowState() | Qt::WindowMinimized);
}

bool WindowControl::isMinimized() const { return _window && _window->isMinimized(); }

void WindowControl::restore()
{
    if (!_window)
        return;
    // Full screen is not cleared here; setFullScreen(false) is the way out of it.
    _window->setWindowState(_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    _window->show();
}

void WindowControl::setFullScreen(bool fullScreen)
{
    if (!_window || isFullScreen() == fullScreen)
        return;
    if (fullScreen) {
        // The early return above keeps a repeated call from overwriting this while the window is
        // already full screen.
        _wasMaximizedBeforeFullScreen = _window->isMaximized();
        _window->setWindowState((_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    } else {
        Qt::WindowStates states = _window->windowState() & ~Qt::WindowFullScreen;
        if (_wasMaximizedBeforeFullScreen)
            states |= Qt::WindowMaximized;
        _window->setWindowState(states);
    }
}

bool WindowControl::isFullScreen() const { return _window && _window->isFullScreen(); }

void WindowControl::setMovable(bool movable) { _movable = movable; }

bool WindowControl::startDragging()
{
    if (!_window || isFullScreen())
        return false;
    // Null until the native window has been created, so a window that was never shown can't be
    // dragged.
    QWindow *handle = _window->windowHandle();
    return handle && handle->startSystemMove();
}

void WindowControl::setCloseHandler(CloseHandler handler) { _closeHandler = std::move(handler); }

void WindowControl::requestClose()
{
    if (_window)
        _window->close();
}

void WindowControl::closeWithoutAsking()
{
    if (!_window)
        return;
    // close() delivers its event before it returns, so the flag is set just while eventFilter()
    // asks allowClose(). It is reset whatever the outcome, so the next request goes to the handler
    // again. The widget's own closeEvent() can still refuse.
    _bypassHandler = true;
    const bool closed = _window->close();
    _bypassHandler = false;
    if (!closed)
        qDebug() << "window: the window did not close";
}

bool WindowControl::allowClose()
{
    // A bypass or a missing handler counts as consent, and the handler is not called;
    // closeRefused() follows only a refusal by the handler itself.
    if (_bypassHandler || !_closeHandler)
        return true;
    if (_closeHandler())
        return true;
    emit closeRefused();
    return false;
}

bool WindowControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        if (!allowClose()) {
            // An ignored event makes QWidget::close() answer false, and returning true keeps it
            // from the widget's own closeEvent(). An allowed close goes on to the widget.
            event->ignore();
            return true;
        }
        break;
    case QEvent::WindowActivate:
        emit focused();
        break;
    case QEvent::WindowStateChange: {
        const Qt::WindowStates now = _window->windowState();
        const Qt::WindowStates before = _lastStates;
        // Updated before any signal goes out: a slot that changes the state again causes a new
        // event, which must be compared with this state and not with the older one.
        _lastStates = now;
        // One event can flip several states: from maximised alone to full screen alone gives
        // fullScreenChanged(true), then maximizedChanged(false).
        const auto flipped = [&](Qt::WindowState state) {
            return now.testFlag(state) != before.testFlag(state);
        };
        if (flipped(Qt::WindowFullScreen))
            emit fullScreenChanged(now.testFlag(Qt::WindowFullScreen));
        if (flipped(Qt::WindowMaximized))
            emit maximizedChanged(now.testFlag(Qt::WindowMaximized));
        if (flipped(Qt::WindowMinimized))
            emit minimizedChanged(now.testFlag(Qt::WindowMinimized));
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantrel
