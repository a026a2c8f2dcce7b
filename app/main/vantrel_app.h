#pragma once

class QMainWindow;

namespace vantrel {

class PlatformServices;

// Entry point of the application library: takes over the runner's main window
// and the platform services the runner registered, and builds the first screen.
// Returns false when the application could not start (the reason is on the
// debug output).
bool startApplication(QMainWindow *window, PlatformServices *services);

} // namespace vantrel
