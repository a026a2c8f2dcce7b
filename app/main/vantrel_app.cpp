#include "main/vantrel_app.h"

#include "controller/main/main_controller.h"
#include "main/start_page.h"
#include "page/home/home_page.h"
#include "page/login/login_page.h"
#include "main/theme.h"
#include "platform/device_info.h"
#include "platform/keychain_credential_store.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "platform/window_control.h"
#include "platform/window_size_limits.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QMainWindow>
#include <QStackedWidget>

namespace vantrel {

namespace {

const QSize kWindowSize(1318, 720);

// What the application holds for as long as its window lives. The first
// child of the window, so it goes before the pages do: controllers are closed
// while their screens still exist.
class AppSession : public QObject
{
public:
    AppSession(QMainWindow *window, PlatformServices *services)
        : QObject(window), _services(services)
    {
    }

    ~AppSession() override
    {
        Registry::shared().removeAll();
        if (KeyValueStore *store = _services->preferenceStore()) {
            if (store->hasUnsavedChanges())
                store->save();
            if (KeyValueStore::shared() == store)
                KeyValueStore::setShared(nullptr);
        }
        if (PlatformServices::shared() == _services)
            PlatformServices::setShared(nullptr);
        // The router and the credential store are children: they reset their
        // shared pointers themselves.
    }

private:
    PlatformServices *_services;
};

// What the backend learns of this installation with every call: written at
// every start, before any call is made.
void storeInstallationFacts(KeyValueStore *store, const PlatformServices &services)
{
    store->setValue(QStringLiteral("version"), services.packageInfo()->buildNumber().toStdString());
    store->setValue(QStringLiteral("versionName"), services.packageInfo()->versionName().toStdString());
    store->setValue(QStringLiteral("platform"), "mac");
    store->setValue(QStringLiteral("platformVersion"), services.deviceInfo()->osVersion().toStdString());
    store->setValue(QStringLiteral("arch"), services.deviceInfo()->architecture().toStdString());
    store->save();
}

void setUpWindow(WindowControl *window)
{
    window->setFrameless(true);
    window->setFullScreen(false);
    window->unmaximize();
    window->restore();
    window->setSize(kWindowSize);
    window->center();
    window->setMinimumSize(kWindowSize);
    window->setTitle(QStringLiteral("Vantrel"));
}

} // namespace

bool startApplication(QMainWindow *window, PlatformServices *services)
{
    if (!window || !services) {
        qDebug() << "start: no window or no platform services";
        return false;
    }
    const QStringList missing = services->missing();
    if (!missing.isEmpty()) {
        qDebug().noquote() << "start: platform services not registered:" << missing.join(QStringLiteral(", "));
        return false;
    }
    auto *session = new AppSession(window, services);
    PlatformServices::setShared(services);

    Theme::apply(qApp);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    KeyValueStore *store = services->preferenceStore();
    store->load();
    KeyValueStore::setShared(store);
    storeInstallationFacts(store, *services);
    CredentialStore::setShared(new KeychainCredentialStore(session));

    WindowControl *windowControl = services->windowControl();
    setUpWindow(windowControl);

    auto *stack = new QStackedWidget(window);
    window->setCentralWidget(stack);
    auto *router = new Router(stack, session);
    Router::setShared(router);
    router->addRoute(QStringLiteral("splash"), QStringLiteral("/"),
                     [](const QVariantMap &) { return new StartPage; });
    router->addRoute(QStringLiteral("home"), QStringLiteral("/home"),
                     [](const QVariantMap &) { return new HomePage; });
    router->addRoute(QStringLiteral("login"), QStringLiteral("/login"),
                     [](const QVariantMap &) { return new LoginPage; });
    Registry::shared().emplace<MainController>();
    router->push(QStringLiteral("/"));

    windowControl->show();
    windowControl->focus();
    // The application's own title bars move the window.
    windowControl->setMovable(false);
    services->windowSizeLimits()->setMinimumSize(kWindowSize);
    return true;
}

} // namespace vantrel
