#include "main/vantrel_app.h"

#include "main/my_app.h"
#include "main/store_notices.h"
#include "widget/theme.h"
#include "platform/device_info.h"
#include "platform/keychain_credential_store.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "platform/platform_services.h"
#include "platform/window_control.h"
#include "platform/window_size_limits.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QMainWindow>

namespace vantrel {

namespace {

const QSize kWindowSize(1318, 720);

// What the backend learns of this installation with every call: written in
// memory, then saved before any call is made when it differs from what the
// store holds. Most starts find it unchanged and write nothing: a save
// waits for the disk, before the first page is painted.
void storeInstallationFacts(KeyValueStore *store, const PlatformServices &services)
{
    store->setValue(StoredKeys::version, services.packageInfo()->buildNumber().toStdString());
    store->setValue(StoredKeys::versionName, services.packageInfo()->versionName().toStdString());
    store->setValue(StoredKeys::platform, "mac");
    store->setValue(StoredKeys::platformVersion, services.deviceInfo()->osVersion().toStdString());
    store->setValue(StoredKeys::arch, services.deviceInfo()->architecture().toStdString());
    if (store->hasUnsavedChanges())
        store->save();
}

// The window options, in the order the window manager is given them.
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
    // The application object is the window's first child (see MyApp).
    auto *app = new MyApp(window, services);
    PlatformServices::setShared(services);
    Theme::apply(qApp);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    KeyValueStore *store = services->preferenceStore();
    const bool loaded = store->load();
    KeyValueStore::setShared(store);
    StoreNotices::watch(store, loaded, app);
    storeInstallationFacts(store, *services);
    CredentialStore::setShared(new KeychainCredentialStore(app));

    WindowControl *windowControl = services->windowControl();
    setUpWindow(windowControl);
    windowControl->show();
    windowControl->focus();
    // The application's own title bars move the window.
    windowControl->setMovable(false);
    services->windowSizeLimits()->setMinimumSize(kWindowSize);

    app->run();
    return true;
}

} // namespace vantrel
