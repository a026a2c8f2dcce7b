#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace vantrel {

// What a navigation pane tells an item when it asks for the item's view.
struct PaneItemContext
{
    bool compact = false;        // icons only
    bool selected = false;       // selectable items: this item is the selected one
    std::function<void()> press; // selectable items: choose this item
    bool expanded = true;        // items with children: the children are shown
};

// One item of a navigation pane: a description the pane turns into a view
// each time it is built. Separator items and action items are not
// selectable and never count for the pane's selected index; selectable
// items have an index, given by the caller or counted by the pane.
class PaneItem
{
public:
    enum class Kind { separator, action, selectable };

    virtual ~PaneItem();

    virtual Kind kind() const = 0;
    virtual QWidget *build(const PaneItemContext &context) const = 0;
    // Shows `view` (built by this item) selected or not, in place; false
    // when only a view built anew can show it.
    virtual bool showSelected(QWidget *view, bool selected) const;
    // Items shown under this one, selectable ones counting after it.
    virtual const std::vector<std::shared_ptr<PaneItem>> &children() const;

    bool isSelectable() const { return kind() == Kind::selectable; }
    // -1: the pane counts it (its place among the selectable items).
    int index() const { return _index; }
    void setIndex(int index) { _index = index; }

private:
    int _index = -1;
};

using PaneItems = std::vector<std::shared_ptr<PaneItem>>;

} // namespace vantrel
