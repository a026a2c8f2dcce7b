#pragma once

#include <QStringList>

#include <memory>

namespace vantrel {

class Clipboard;
class DeviceInfo;
class FileDialogs;
class FileDrops;
class FileOpener;
class KeyValueStore;
class PackageInfo;
class ScreenInfo;
class StandardFolders;
class UrlOpener;
class WindowControl;
class WindowSizeLimits;

// What the application reaches of the system. The runner registers each
// service, in a fixed order, before it starts the application; tests
// register fakes where they need them. Owns what is registered.
class PlatformServices
{
public:
    PlatformServices();
    ~PlatformServices();
    PlatformServices(const PlatformServices &) = delete;
    PlatformServices &operator=(const PlatformServices &) = delete;

    // The services the application was started with; nullptr before.
    static PlatformServices *shared();
    static void setShared(PlatformServices *services);

    void registerFileDrops(std::unique_ptr<FileDrops> service);
    void registerDeviceInfo(std::unique_ptr<DeviceInfo> service);
    void registerFileDialogs(std::unique_ptr<FileDialogs> service);
    void registerFileOpener(std::unique_ptr<FileOpener> service);
    void registerPackageInfo(std::unique_ptr<PackageInfo> service);
    void registerStandardFolders(std::unique_ptr<StandardFolders> service);
    void registerScreenInfo(std::unique_ptr<ScreenInfo> service);
    // The key-value store, not yet loaded: the application loads it at start.
    void registerPreferenceStore(std::unique_ptr<KeyValueStore> service);
    void registerClipboard(std::unique_ptr<Clipboard> service);
    void registerUrlOpener(std::unique_ptr<UrlOpener> service);
    void registerWindowControl(std::unique_ptr<WindowControl> service);
    void registerWindowSizeLimits(std::unique_ptr<WindowSizeLimits> service);

    FileDrops *fileDrops() const { return _fileDrops.get(); }
    DeviceInfo *deviceInfo() const { return _deviceInfo.get(); }
    FileDialogs *fileDialogs() const { return _fileDialogs.get(); }
    FileOpener *fileOpener() const { return _fileOpener.get(); }
    PackageInfo *packageInfo() const { return _packageInfo.get(); }
    StandardFolders *standardFolders() const { return _standardFolders.get(); }
    ScreenInfo *screenInfo() const { return _screenInfo.get(); }
    KeyValueStore *preferenceStore() const { return _preferenceStore.get(); }
    Clipboard *clipboard() const { return _clipboard.get(); }
    UrlOpener *urlOpener() const { return _urlOpener.get(); }
    WindowControl *windowControl() const { return _windowControl.get(); }
    WindowSizeLimits *windowSizeLimits() const { return _windowSizeLimits.get(); }

    // Names of the registered services, in the order they were registered.
    QStringList registered() const { return _registered; }
    // Names of the services not registered yet.
    QStringList missing() const;

private:
    std::unique_ptr<FileDrops> _fileDrops;
    std::unique_ptr<DeviceInfo> _deviceInfo;
    std::unique_ptr<FileDialogs> _fileDialogs;
    std::unique_ptr<FileOpener> _fileOpener;
    std::unique_ptr<PackageInfo> _packageInfo;
    std::unique_ptr<StandardFolders> _standardFolders;
    std::unique_ptr<ScreenInfo> _screenInfo;
    std::unique_ptr<KeyValueStore> _preferenceStore;
    std::unique_ptr<Clipboard> _clipboard;
    std::unique_ptr<UrlOpener> _urlOpener;
    std::unique_ptr<WindowControl> _windowControl;
    std::unique_ptr<WindowSizeLimits> _windowSizeLimits;
    QStringList _registered;
};

// Each service of the shared PlatformServices, or nullptr while there is
// none: before the runner registers them, or where a test left one out.
namespace platform {
FileDrops *fileDrops();
DeviceInfo *deviceInfo();
FileDialogs *fileDialogs();
FileOpener *fileOpener();
PackageInfo *packageInfo();
StandardFolders *standardFolders();
ScreenInfo *screenInfo();
KeyValueStore *preferenceStore();
Clipboard *clipboard();
UrlOpener *urlOpener();
WindowControl *windowControl();
WindowSizeLimits *windowSizeLimits();
} // namespace platform

} // namespace vantrel
