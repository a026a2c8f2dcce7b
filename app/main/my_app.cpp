#include "main/my_app.h"

#include "controller/home/home_controller.h"
#include "controller/login/login_controller.h"
#include "controller/main/main_controller.h"
#include "main/routes.h"
#include "platform/heap_trim.h"
#include "platform/key_value_store.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "platform/window_control.h"
#include "service/error_bar.h"
#include "service/write_runner.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTimer>

namespace vantrel {

namespace {

MyApp *g_instance = nullptr;

} // namespace

MyApp::MyApp(QMainWindow *window, PlatformServices *services)
    : QObject(window), _window(window), _services(services), _windowControl(services->windowControl())
{
    g_instance = this;
    // Prevent-close: a close request comes here first.
    _windowControl->setCloseHandler([this] { return onWindowClose(); });
    connect(_windowControl, &WindowControl::fullScreenChanged, this, [](bool fullScreen) {
        if (MainController *main = MainController::find())
            main->setFullScreen(fullScreen);
    });
    qApp->installEventFilter(this);
    // The services report failed calls (and calls with nothing to do) on
    // the global info bar of the page that is shown.
    ErrorBar::setHook([](const QString &title, const QString &content) {
        ViewUtil::showGlobalInfoBar(title, content, InfoBarSeverity::error);
    });
    ErrorBar::setWarningHook(
        [](const QString &content) { ViewUtil::showGlobalInfoBar({}, content, InfoBarSeverity::warning); });
    // Every declared write waits behind the loading dialog of the page in
    // view, unless it shows a busy sign of its own.
    WriteRunner::setWaitHook([](const QString &text) -> std::function<void()> {
        const DialogHandle loading = ViewUtil::showLoading(text);
        return [loading] { ViewUtil::hideLoading(loading); };
    });
}

MyApp::~MyApp()
{
    qApp->removeEventFilter(this);
    Registry::shared().removeAll();
    ErrorBar::setHook({});
    ErrorBar::setWarningHook({});
    WriteRunner::setWaitHook({});
    if (_windowControl)
        _windowControl->setCloseHandler({});
    if (KeyValueStore *store = _services->preferenceStore()) {
        if (store->hasUnsavedChanges())
            store->save();
        if (KeyValueStore::shared() == store)
            KeyValueStore::setShared(nullptr);
    }
    if (PlatformServices::shared() == _services)
        PlatformServices::setShared(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
    // The router and the credential store are children: they reset their
    // shared pointers themselves.
}

MyApp *MyApp::instance() { return g_instance; }

QWidget *MyApp::loginContext()
{
    // The login form registers its controller with the page's context.
    LoginController *login = LoginController::find();
    return login ? login->context() : nullptr;
}

void MyApp::run()
{
    // Registered once for the whole run; a second run keeps the first one.
    Registry::shared().emplace<MainController>();

    auto *stack = new QStackedWidget(_window);
    _window->setCentralWidget(stack);
    auto *router = new Router(stack, this);
    Router::setShared(router);
    Routes::install(router);
    // What a page leaves free goes back to the system once the next one is up.
    auto *heapTrim = new HeapTrim(this);
    connect(router, &Router::currentChanged, heapTrim, &HeapTrim::settled);
    router->push(QStringLiteral("/"));
    // The window is already shown: show the first page now, not on the next turn.
    stack->show();
}

bool MyApp::onWindowClose()
{
    QWidget *context = nullptr;
    if (HomeController *home = HomeController::find())
        context = home->context();
    else
        context = loginContext();
    if (!context || !context->isVisible())
        return false;
    if (_closeConfirmation.isOpen())
        return false;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("期待下次再见~");
    options.cancelText = QStringLiteral("点错了");
    options.confirmText = QStringLiteral("确定");
    QPointer<WindowControl> window(_windowControl);
    options.callback = [window] {
        if (window)
            window->closeWithoutAsking();
    };
    _closeConfirmation = ViewUtil::showConfirmDialog(context, QStringLiteral("确定要退出Vantrel吗？"), options);
    return false;
}

bool MyApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *widget = static_cast<QWidget *>(watched);
    if (key->isAutoRepeat() || widget->window() != _window.data())
        return false;
    // Qt can't tell the left modifier from the right one portably: either
    // side's Control (Command on macOS) or Meta (Control on macOS) counts.
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    return _onShortcut(key->key());
}

bool MyApp::_onShortcut(int key)
{
    if (key == Qt::Key_Q) {
        _windowControl->requestClose();
        return true;
    }
    if (key == Qt::Key_W) {
        QPointer<WindowControl> window(_windowControl);
        QTimer::singleShot(_minimizeDelayMs, this, [window] {
            if (window)
                window->minimize();
        });
        return true;
    }
    return false;
}

} // namespace vantrel
