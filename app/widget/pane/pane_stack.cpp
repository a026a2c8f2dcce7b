/*
 * Finds the window width that a pane lays out for.
 */
#include "widget/pane/pane_stack.h"

namespace vantrel {

int PaneStack::paneWindowWidth(const QWidget *pane)
{
    if (!pane)
        return 0;
    // At any depth in the stack, a 1200 wide window counts as 1176.
    for (const QWidget *w = pane->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const PaneStack *>(w))
            return pane->window()->width() - kTaskTabRoom;
    return pane->window()->width();
}

} // namespace vantrel
