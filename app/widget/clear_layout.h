#pragma once

class QLayout;

namespace vantrel {

// How the widgets of an emptied layout go.
enum class WidgetLifetime {
    // Deleted at once: nothing that is running refers to them.
    endsNow,
    // Hidden at once and deleted when the event loop comes back: one of them
    // may be the control whose click or signal is being handled.
    endsLater,
};

// Takes the items out of `layout`, from the first, until `keep` are left
// (the last ones, a trailing stretch or "add" tile, say); nested layouts are
// emptied the same way. Each widget taken goes as `lifetime` says.
void clearLayout(QLayout *layout, WidgetLifetime lifetime, int keep = 0);

} // namespace vantrel
