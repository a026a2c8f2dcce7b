/*
 * Gives pane items their defaults: no children, and a view that must be rebuilt to change its
 * selection.
 */
#include "widget/pane/pane_item.h"

namespace vantrel {

PaneItem::~PaneItem() = default;

bool PaneItem::showSelected(QWidget *, bool) const
{
    return false;
}

const std::vector<std::shared_ptr<PaneItem>> &PaneItem::children() const
{
    static const std::vector<std::shared_ptr<PaneItem>> none;
    return none;
}

} // namespace vantrel
