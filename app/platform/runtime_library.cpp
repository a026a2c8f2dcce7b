/*
 * Opens a shared library with dlopen and looks its functions up by name. The first failure is kept
 * as the error text, and that text being empty is what ok() reports.
 */
#include "platform/runtime_library.h"

#include <QLoggingCategory>

#include <dlfcn.h>

namespace vantrel {

namespace {
Q_LOGGING_CATEGORY(lcRuntimeLibrary, "vantrel.library", QtWarningMsg)
}

RuntimeLibrary::RuntimeLibrary(const char *soname)
{
    // Bound whole now, and kept to itself: its names serve no other library.
    _handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!_handle) {
        const char *why = ::dlerror();
        _error = QString::fromLocal8Bit(why ? why : soname);
    }
}

void *RuntimeLibrary::_symbol(const char *name)
{
    if (!_handle)
        return nullptr;
    ::dlerror();
    void *found = ::dlsym(_handle, name);
    // Later failures do not overwrite the first. The message was cleared before the lookup, so
    // dlerror speaks of this name only.
    if (!found && _error.isEmpty()) {
        const char *why = ::dlerror();
        _error = why ? QString::fromLocal8Bit(why) : QString::fromLatin1(name) + QStringLiteral(": not found");
    }
    return found;
}

void RuntimeLibrary::_tell(const QString &error)
{
    qCWarning(lcRuntimeLibrary).noquote() << "library not loaded:" << error;
}

} // namespace vantrel
