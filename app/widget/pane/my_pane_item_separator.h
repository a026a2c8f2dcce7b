#pragma once

#include "widget/pane/pane_item.h"

namespace vantrel {

// A divider across a navigation pane.
class MyPaneItemSeparator : public PaneItem
{
public:
    Kind kind() const override { return Kind::separator; }
    QWidget *build(const PaneItemContext &context) const override;
};

} // namespace vantrel
