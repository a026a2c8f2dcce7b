#pragma once

class QApplication;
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
};

} // namespace vantrel
