#pragma once

#include "widget/pane/pane_item.h"

#include <QMargins>

#include <functional>

namespace vantrel {

// Free content inside a navigation pane on a hover background, without a
// press action of its own (the content handles its own presses). Not
// selectable.
class MyPaneItemAction : public PaneItem
{
public:
    // `content` makes the view each time the pane is built.
    MyPaneItemAction(std::function<QWidget *(bool compact)> content, QMargins margin = {}, QMargins padding = {})
        : _content(std::move(content)), _margin(margin), _padding(padding)
    {
    }

    Kind kind() const override { return Kind::action; }
    QWidget *build(const PaneItemContext &context) const override;

private:
    std::function<QWidget *(bool compact)> _content;
    QMargins _margin;
    QMargins _padding;
};

} // namespace vantrel
