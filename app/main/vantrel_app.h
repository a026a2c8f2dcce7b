#pragma once

class QMainWindow;

namespace vantrel {

class PlatformServices;

// Entry point of the application library: takes over the runner's main window
// and the platform services the runner registered (every one of them must be
// there), installs the look, opens the stores, sets up the window and shows
// the first screen. Returns false when the application could not start (the
// reason is on the debug output). The application ends with the window: its
// controllers are closed and unsaved store entries saved when the window is
// destroyed, so the services must outlive the window.
bool startApplication(QMainWindow *window, PlatformServices *services);

} // namespace vantrel
