/*
 * Sends each action on a widget's window down one of two paths, chosen anew on every call by
 * controlFor(): the platform's control when it drives that window, else plain QWidget calls. A
 * null widget gets no control, so sizing calls do nothing and queries answer false. The two
 * functions that take no widget to look up go to the platform's control directly.
 */
#include "widget/window_buttons/window_actions.h"

#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "platform/router.h"
#include "platform/window_control.h"

#include <QWidget>

namespace vantrel {

WindowControl *WindowActions::controlFor(const QWidget *widget)
{
    WindowControl *control = widget ? platform::windowControl() : nullptr;
    // Compares top-level windows, so a button in a second window does not act on the one the
    // platform drives.
    return control && control->window() == widget->window() ? control : nullptr;
}

void WindowActions::close(QWidget *widget, bool isDialog, const std::function<void()> &onClose)
{
    // The callback replaces the default closing wholly, so it has to do any closing itself.
    if (onClose) {
        onClose();
        return;
    }
    if (isDialog) {
        // The overlay host goes first; the router pops a page only when no host closed a dialog
        // for this widget. If neither applies, nothing happens: this branch does not fall through
        // to closing the window.
        if (OverlayHost *host = OverlayHost::of(widget); host && host->closeDialog(widget))
            return;
        if (Router *router = Router::shared(); router && router->canPop())
            router->pop();
        return;
    }
    if (WindowControl *control = controlFor(widget))
        control->requestClose();
    else if (widget)
        widget->window()->close();
}

void WindowActions::minimize(QWidget *widget)
{
    if (WindowControl *control = controlFor(widget))
        control->minimize();
    else if (widget)
        widget->window()->showMinimized();
}

void WindowActions::setFullScreen(QWidget *widget, bool fullScreen)
{
    if (WindowControl *control = controlFor(widget)) {
        control->setFullScreen(fullScreen);
        return;
    }
    if (!widget)
        return;
    if (fullScreen)
        widget->window()->showFullScreen();
    else
        widget->window()->showNormal();
}

void WindowActions::maximize(QWidget *widget)
{
    if (WindowControl *control = controlFor(widget))
        control->maximize();
    else if (widget)
        widget->window()->showMaximized();
}

void WindowActions::unmaximize(QWidget *widget)
{
    if (WindowControl *control = controlFor(widget))
        control->unmaximize();
    else if (widget)
        widget->window()->showNormal();
}

bool WindowActions::isMaximized(const QWidget *widget)
{
    if (WindowControl *control = controlFor(widget))
        return control->isMaximized();
    return widget && widget->window()->isMaximized();
}

bool WindowActions::isWindowFullScreen(const QWidget *widget)
{
    if (WindowControl *control = controlFor(widget))
        return control->isFullScreen();
    return widget && widget->window()->isFullScreen();
}

bool WindowActions::isFullScreen()
{
    const WindowControl *control = platform::windowControl();
    return control && control->isFullScreen();
}

// Without a platform control nothing is connected. follow is not run for the current state, so a
// caller that needs it calls it once itself.
void WindowActions::onFullScreenChanged(QObject *receiver, std::function<void()> follow)
{
    if (WindowControl *control = platform::windowControl())
        QObject::connect(control, &WindowControl::fullScreenChanged, receiver, [follow = std::move(follow)] { follow(); });
}

} // namespace vantrel
