#pragma once

#include "widget/dialog_handle.h"

#include <QObject>
#include <QPointer>

class QMainWindow;
class QWidget;

namespace vantrel {

class PlatformServices;
class WindowControl;

// The application object for as long as the window lives: registers the
// run's MainController, the routes, the error and warning bars of the
// services (on the global info bar), the close confirmation, the window
// shortcuts (Ctrl or Cmd with Q closes through the confirmation, with W
// minimises 200 ms later) and the window's full-screen flag. The first
// child of the window, so it goes before the pages do: controllers are
// closed while their screens still exist.
class MyApp : public QObject
{
    Q_OBJECT
public:
    MyApp(QMainWindow *window, PlatformServices *services);
    ~MyApp() override;

    // The running one, or nullptr.
    static MyApp *instance();

    // The login page's context for the close confirmation while no home page
    // is registered: the context of the login form's controller, if any.
    static QWidget *loginContext();

    // Builds the route table and shows the first route.
    void run();

    // The close request of the window: asks "确定要退出Vantrel吗？" on the
    // home or login page; elsewhere the request is ignored.
    bool onWindowClose();
    // The confirmation when it is open.
    const DialogHandle &closeConfirmation() const { return _closeConfirmation; }

    // How long Ctrl/Cmd+W waits before minimising (tests shorten it).
    void setMinimizeDelay(int milliseconds) { _minimizeDelayMs = milliseconds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _onShortcut(int key);

    QPointer<QMainWindow> _window;
    PlatformServices *_services;
    WindowControl *_windowControl;
    DialogHandle _closeConfirmation;
    int _minimizeDelayMs = 200;
};

} // namespace vantrel
