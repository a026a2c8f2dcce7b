/*
 * Holds one optional service per slot and hands them out through a process-wide pointer. The
 * register methods pass through take(), which stores the service and keeps the list of registered
 * names in step with it; missing() works from the stored pointers instead. The functions in the
 * platform namespace go through shared(), so they answer nullptr until setShared() has been given
 * an instance and that instance holds the service. Slot, kSlotNames and the array in missing() are
 * tied together by position and have to change together.
 */
#include "platform/platform_services.h"

#include "platform/clipboard.h"
#include "platform/device_info.h"
#include "platform/file_dialogs.h"
#include "platform/file_drops.h"
#include "platform/file_opener.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "platform/screen_info.h"
#include "platform/standard_folders.h"
#include "platform/url_opener.h"
#include "platform/window_control.h"
#include "platform/window_size_limits.h"

namespace vantrel {

namespace {

// Not owned: whoever calls setShared() keeps the object alive, and its destructor clears this
// pointer.
PlatformServices *g_sharedServices = nullptr;

// The services by name, in the order the runner registers them.
enum Slot {
    // The values index kSlotNames and the array in missing(). SlotCount stays last, since it sizes
    // both.
    FileDropsSlot, DeviceInfoSlot, FileDialogsSlot, FileOpenerSlot, PackageInfoSlot,
    StandardFoldersSlot, ScreenInfoSlot, PreferenceStoreSlot, ClipboardSlot, UrlOpenerSlot,
    WindowControlSlot, WindowSizeLimitsSlot, SlotCount
};
// Same order as Slot: PreferenceStoreSlot is 7, and entry 7 here is "preferenceStore". The
// compiler does not notice two swapped names, and a name left out becomes a null pointer.
const char *const kSlotNames[SlotCount] = {
    "fileDrops", "deviceInfo", "fileDialogs", "fileOpener", "packageInfo", "standardFolders",
    "screenInfo", "preferenceStore", "clipboard", "urlOpener", "windowControl", "windowSizeLimits",
};

// Puts a service into its slot and updates the order list. Registering again replaces the service
// and moves its name to the end: with clipboard, urlOpener registered, a second clipboard gives
// urlOpener, clipboard. A null service empties the slot and takes the name off the list.
template <typename T>
void take(std::unique_ptr<T> &slot, std::unique_ptr<T> service, Slot which, QStringList &order)
{
    // The service held before is destroyed here, so raw pointers fetched from the getters earlier
    // no longer hold.
    slot = std::move(service);
    const QString name = QString::fromLatin1(kSlotNames[which]);
    // Removing the name first keeps it from being listed twice.
    order.removeAll(name);
    if (slot)
        order << name;
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares the
// services, and unique_ptr needs their full types to destroy them.
PlatformServices::PlatformServices() = default;

PlatformServices::~PlatformServices()
{
    // Only the shared instance clears the pointer; destroying another one leaves it alone. This
    // runs before the members are destroyed, so a service that calls a platform function from its
    // destructor gets nullptr.
    if (g_sharedServices == this)
        g_sharedServices = nullptr;
}

PlatformServices *PlatformServices::shared() { return g_sharedServices; }

// Takes no ownership and does not destroy the instance set before.
void PlatformServices::setShared(PlatformServices *services) { g_sharedServices = services; }

void PlatformServices::registerFileDrops(std::unique_ptr<FileDrops> s) { take(_fileDrops, std::move(s), FileDropsSlot, _registered); }
void PlatformServices::registerDeviceInfo(std::unique_ptr<DeviceInfo> s) { take(_deviceInfo, std::move(s), DeviceInfoSlot, _registered); }
void PlatformServices::registerFileDialogs(std::unique_ptr<FileDialogs> s) { take(_fileDialogs, std::move(s), FileDialogsSlot, _registered); }
void PlatformServices::registerFileOpener(std::unique_ptr<FileOpener> s) { take(_fileOpener, std::move(s), FileOpenerSlot, _registered); }
void PlatformServices::registerPackageInfo(std::unique_ptr<PackageInfo> s) { take(_packageInfo, std::move(s), PackageInfoSlot, _registered); }
void PlatformServices::registerStandardFolders(std::unique_ptr<StandardFolders> s) { take(_standardFolders, std::move(s), StandardFoldersSlot, _registered); }
void PlatformServices::registerScreenInfo(std::unique_ptr<ScreenInfo> s) { take(_screenInfo, std::move(s), ScreenInfoSlot, _registered); }
void PlatformServices::registerPreferenceStore(std::unique_ptr<KeyValueStore> s) { take(_preferenceStore, std::move(s), PreferenceStoreSlot, _registered); }
void PlatformServices::registerClipboard(std::unique_ptr<Clipboard> s) { take(_clipboard, std::move(s), ClipboardSlot, _registered); }
void PlatformServices::registerUrlOpener(std::unique_ptr<UrlOpener> s) { take(_urlOpener, std::move(s), UrlOpenerSlot, _registered); }
void PlatformServices::registerWindowControl(std::unique_ptr<WindowControl> s) { take(_windowControl, std::move(s), WindowControlSlot, _registered); }
void PlatformServices::registerWindowSizeLimits(std::unique_ptr<WindowSizeLimits> s) { take(_windowSizeLimits, std::move(s), WindowSizeLimitsSlot, _registered); }

QStringList PlatformServices::missing() const
{
    // Cast to plain pointers so that one loop can test services of unrelated types. The order has
    // to be that of Slot, or the wrong name is reported.
    const void *const services[SlotCount] = {
        _fileDrops.get(), _deviceInfo.get(), _fileDialogs.get(), _fileOpener.get(),
        _packageInfo.get(), _standardFolders.get(), _screenInfo.get(), _preferenceStore.get(),
        _clipboard.get(), _urlOpener.get(), _windowControl.get(), _windowSizeLimits.get(),
    };
    QStringList names;
    // Names come out in Slot order, whatever the order of registration.
    for (int i = 0; i < SlotCount; ++i) {
        if (!services[i])
            names << QString::fromLatin1(kSlotNames[i]);
    }
    return names;
}


namespace platform {

// Looks the instance up anew on each call, as do the functions below, so a later setShared() takes
// effect at once.
FileDrops *fileDrops()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->fileDrops() : nullptr;
}

DeviceInfo *deviceInfo()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->deviceInfo() : nullptr;
}

FileDialogs *fileDialogs()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->fileDialogs() : nullptr;
}

FileOpener *fileOpener()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->fileOpener() : nullptr;
}

PackageInfo *packageInfo()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->packageInfo() : nullptr;
}

StandardFolders *standardFolders()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->standardFolders() : nullptr;
}

ScreenInfo *screenInfo()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->screenInfo() : nullptr;
}

KeyValueStore *preferenceStore()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->preferenceStore() : nullptr;
}

Clipboard *clipboard()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->clipboard() : nullptr;
}

UrlOpener *urlOpener()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->urlOpener() : nullptr;
}

WindowControl *windowControl()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->windowControl() : nullptr;
}

WindowSizeLimits *windowSizeLimits()
{
    const PlatformServices *services = PlatformServices::shared();
    return services ? services->windowSizeLimits() : nullptr;
}

} // namespace platform

} // namespace vantrel
