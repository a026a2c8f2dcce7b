#pragma once

class QApplication;
class QWidget;
class QStyle;

namespace vantrel {

// Behaviour every control of the application shares, installed once with
// the look (Theme::apply):
// - the mouse wheel changes a combo box, a spin box or a slider only while
//   it has the focus; over one without the focus the wheel scrolls what
//   holds it, as over any other part of a form;
// - texts on buttons, check boxes, tabs and menus are shown as they stand:
//   an "&" from a user's or the backend's text is no keyboard mnemonic;
// - a key pressed with Ctrl on a combo box goes on to the screen that holds
//   it (Ctrl+N after a filter was chosen), not into the box's search.
class ControlGuards
{
public:
    // The application's style over `base`: item texts without mnemonics.
    static QStyle *literalStyle(QStyle *base);
    // The wheel rule and the mnemonic shortcuts off; once per application.
    static void install(QApplication *app);
    // The widgets of `viewport` hear that a still pointer left them or came
    // in, after they moved under it (a scroll, a rebuilt list): what a move
    // of the pointer would have told them. Over a view that covers
    // `viewport` (a dialog, a menu) none of them is under the pointer.
    static void followPointer(QWidget *viewport);
};

} // namespace vantrel
