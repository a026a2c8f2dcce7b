#pragma once

#include "controller/main/main_controller.h"
#include "platform/registry.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace vantrel {

// One entry of the home page's side pane: what the navigation shows for it
// and what the body shows when it is chosen. The label, the group and the
// permission come from the navigation entry of the same key
// (MainController::menu()); the row adds the pane's place, glyph, factory
// and the controllers the pane owns. A feature fills its pane by changing
// its row only.
struct HomePane
{
    enum class Kind
    {
        entry,  // a body entry of its own
        group,  // a group's header: selects nothing
        child,  // listed under the header of its menu group
        footer, // an entry of the footer
    };
    // Builds the pane as a child of `parent` (the home page's body).
    using Factory = std::function<QWidget *(QWidget *parent)>;
    // Registers one controller of the pane for the home page to hold.
    using ControllerMaker = ControllerLease (*)(Registry &registry);

    QString key;
    Kind kind = Kind::entry;
    // The body's glyph; children draw the selection dot instead.
    QString glyph;
    // Builds the pane (group headers have none).
    Factory makePane;
    // Leased by the home page when the pane is first shown, before the pane
    // is built (the pane finds them), and let go when the page closes.
    std::vector<ControllerMaker> controllers;

    const MenuEntry &menu() const;
    QString label() const { return menu().label; }
    bool isGroupHeader() const { return kind == Kind::group; }

    // A maker of `controllers` for a controller built without arguments.
    template <typename T>
    static ControllerLease lease(Registry &registry)
    {
        return registry.leaseNew<T>();
    }
};

class HomePanes
{
public:
    // Every row, in the navigation's order.
    static const std::vector<HomePane> &all();
    // nullptr when no row has it.
    static const HomePane *forLabel(const QString &label);
    static const HomePane *forKey(const QString &key);
};

} // namespace vantrel
