/*
 * Connects the main window to the platform layer: it creates the Qt-based implementation of each
 * service and hands it to the PlatformServices object the caller provides.
 */
#include "main_window.h"

#include "platform/key_value_store.h"
#include "platform/platform_services.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_device_info.h"
#include "platform/qt_file_dialogs.h"
#include "platform/qt_file_drops.h"
#include "platform/qt_file_opener.h"
#include "platform/qt_package_info.h"
#include "platform/qt_screen_info.h"
#include "platform/qt_standard_folders.h"
#include "platform/qt_url_opener.h"
#include "platform/window_control.h"
#include "platform/window_size_limits.h"

namespace vantrel {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {}

// Must run before startApplication, which receives the same services. Each object is moved in as a
// unique_ptr, so the window keeps none of them.
void MainWindow::registerPlatformServices(PlatformServices &services)
{
    services.registerFileDrops(std::make_unique<QtFileDrops>());
    services.registerDeviceInfo(std::make_unique<QtDeviceInfo>());
    services.registerFileDialogs(std::make_unique<QtFileDialogs>());
    services.registerFileOpener(std::make_unique<QtFileOpener>());
    services.registerPackageInfo(std::make_unique<QtPackageInfo>());
    services.registerStandardFolders(std::make_unique<QtStandardFolders>());
    services.registerScreenInfo(std::make_unique<QtScreenInfo>());
    // The store is given its file path here, taken from its own default.
    services.registerPreferenceStore(std::make_unique<KeyValueStore>(KeyValueStore::defaultFilePath()));
    services.registerClipboard(std::make_unique<QtClipboard>());
    services.registerUrlOpener(std::make_unique<QtUrlOpener>());
    // This service and the next are built on the window itself, so they need it constructed first.
    services.registerWindowControl(std::make_unique<WindowControl>(this));
    services.registerWindowSizeLimits(std::make_unique<WindowSizeLimits>(this));
}

} // namespace vantrel
