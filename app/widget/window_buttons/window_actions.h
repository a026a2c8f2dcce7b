#pragma once

#include <functional>

class QObject;
class QWidget;

namespace vantrel {

class WindowControl;

// What the application's own window buttons do to the window that holds
// them. They go through the platform's window control when it drives that
// window, and straight to the widget's window otherwise (windows of tests
// and tools).
class WindowActions
{
public:
    // The platform's control when it drives the widget's window, else nullptr.
    static WindowControl *controlFor(const QWidget *widget);

    // The close button's action. In a dialog: `onClose` when given, else the
    // dialog (or the page) that holds the widget closes. Otherwise: `onClose`
    // when given, else the window is asked to close (its close confirmation
    // follows).
    static void close(QWidget *widget, bool isDialog, const std::function<void()> &onClose);

    static void minimize(QWidget *widget);
    static void setFullScreen(QWidget *widget, bool fullScreen);
    static void maximize(QWidget *widget);
    static void unmaximize(QWidget *widget);
    static bool isMaximized(const QWidget *widget);
    // Whether the window itself is in full screen now.
    static bool isWindowFullScreen(const QWidget *widget);
    // Whether the application's main window is in full screen now (false
    // without the platform's window control).
    static bool isFullScreen();
    // Runs follow whenever the main window enters or leaves full screen,
    // for as long as receiver lives.
    static void onFullScreenChanged(QObject *receiver, std::function<void()> follow);
};

} // namespace vantrel
