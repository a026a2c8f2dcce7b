/*
 * Sends a warning text to the hook plugged in, or to the debug log while there is none.
 */
#include "service/warning_bar.h"

#include <QDebug>

namespace vantrel {

namespace {

WarningBar::Hook &currentHook()
{
    static WarningBar::Hook hook;
    return hook;
}

} // namespace

void WarningBar::setHook(Hook hook)
{
    currentHook() = std::move(hook);
}

void WarningBar::show(const QString &content)
{
    // An empty std::function tests false, so setting an empty hook brings the debug line back.
    if (const Hook &hook = currentHook()) {
        hook(content);
        return;
    }
    qDebug().noquote() << "warning bar:" << content;
}

} // namespace vantrel
