/*
 * Finds the overlay host for a widget and returns its topmost dialog, or null without a host.
 */
#include "support/top_dialog.h"

#include "platform/overlay_host.h"

namespace vantrel::test {

QWidget *topDialog(const QWidget *inside)
{
    OverlayHost *host = inside ? OverlayHost::of(inside) : nullptr;
    return host && host->topmost() > 0 ? host->dialog(host->topmost()) : nullptr;
}

} // namespace vantrel::test
