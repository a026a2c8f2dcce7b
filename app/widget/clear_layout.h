#pragma once

class QLayout;
class QWidget;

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

// Hides a widget on its way out and deletes it when the event loop comes
// back. A focus inside it is dropped, not handed on: Qt would give it to the
// next control, and a scroll area around them would scroll that control into
// view (the dashboard jumping down when its notice is closed).
void retireWidget(QWidget *widget);

// Drops a focus inside `widget` (itself included) before it is hidden, for
// the same reason.
void dropFocusWithin(QWidget *widget);

} // namespace vantrel
