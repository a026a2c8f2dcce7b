/*
 * Passes resize limits straight to a widget held by a QPointer; no limit is cached, and once the
 * widget is gone setters do nothing.
 */
#include "platform/window_size_limits.h"

#include <QWidget>

namespace vantrel {

WindowSizeLimits::WindowSizeLimits(QWidget *window) : _window(window) {}

WindowSizeLimits::~WindowSizeLimits() = default;

void WindowSizeLimits::setMinimumSize(const QSize &size)
{
    if (_window)
        _window->setMinimumSize(size);
}

QSize WindowSizeLimits::minimumSize() const { return _window ? _window->minimumSize() : QSize(); }

void WindowSizeLimits::setMaximumSize(const QSize &size)
{
    // isEmpty() is true when either side is zero or less, so 800x0 lifts both limits.
    if (_window)
        _window->setMaximumSize(size.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : size);
}

QSize WindowSizeLimits::maximumSize() const { return _window ? _window->maximumSize() : QSize(); }

} // namespace vantrel
