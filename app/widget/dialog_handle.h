#pragma once

#include "platform/overlay_host.h"

#include <QPointer>
#include <QVariant>

namespace vantrel {

// One dialog opened in a page's OverlayHost. Closing through the handle
// closes that dialog and no other, also when something else opened above it
// since, and does nothing once it has closed.
struct DialogHandle
{
    QPointer<OverlayHost> host;
    int id = 0;

    bool isOpen() const { return host && id > 0 && host->isOpen(id); }
    bool close(const QVariant &result = {}) const { return isOpen() && host->close(id, result); }
    QWidget *dialog() const { return isOpen() ? host->dialog(id) : nullptr; }
    explicit operator bool() const { return id > 0; }
};

} // namespace vantrel
