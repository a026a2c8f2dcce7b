#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QLabel;
class QWidget;

namespace vantrel {

// The one look of the application: dark, but for the picture crop page,
// which is light with the accent. Custom-painted controls take their colours
// from here; everything else follows the palette and the style sheet that
// apply() installs.
class Theme
{
public:
    static QColor accent();            // 0xFF00E64B
    static QColor pageBackground();    // 0xFF101012
    static QColor paneBackground();    // 0xFF18181A, the navigation pane
    static QColor surface();           // cards and dialogs
    static QColor surfaceRaised();     // buttons, inputs
    static QColor barrier();           // black at 80 %, behind dialogs
    static QColor text();              // body text, white
    static QColor secondaryText();     // white at 70 %
    static QColor disabledText();      // white at 30 %
    static QColor faintText();         // white at 50 %, hints and counts
    static QColor divider();
    static QColor error();
    static QColor warning();

    // The crop page's light look.
    static QColor lightBackground();   // 0xFFF5F5F7, the page and its bars
    static QColor lightCanvas();       // 0xFFE6E6EA, behind the picture
    static QColor lightText();         // 0xFF1F1F24
    static QColor lightDisabledText(); // the text at 35 %

    static int buttonRadius() { return 4; }
    static int scrollBarWidth() { return 6; }
    // Body text size in pixels; navigation items use navigationFontSize().
    static int bodyFontSize() { return 14; }
    static int navigationFontSize() { return 13; }

    // "Noto Sans CJK SC" when it is installed, else the system's font.
    static QString fontFamily();
    static QFont font(int pixelSize = bodyFontSize());

    // White at the given opacity, for the tints of fills and lines over
    // the dark ground.
    static QColor whiteAt(qreal opacity);

    // A label in the look: the application's font at pixelSize, in colour,
    // bold when asked, on no ground of its own.
    static QLabel *label(const QString &text, int pixelSize = bodyFontSize(),
                         const QColor &colour = Theme::text(), bool bold = false,
                         QWidget *parent = nullptr);
    // Gives a label made elsewhere that look.
    static void styleLabel(QLabel *label, int pixelSize, const QColor &colour,
                           bool bold = false);

    // Style-sheet pieces for the controls whose look differs from the sheet
    // apply() installs. Colours come from here, written with their opacity.
    static QString css(const QColor &colour); // "rgba(r,g,b,a)"
    // "color: …;" and, when given, the size in pixels and the bold weight.
    static QString textStyle(const QColor &colour, int pixelSize = 0, bool bold = false);
    // "background: …;" with rounded corners when radius > 0.
    static QString fillStyle(const QColor &fill, int radius = 0);
    // A scroll area and its viewport that show the ground beneath them.
    static QString transparentScrollStyle();
    // A push button filled with the accent and black text, grey while disabled.
    static QString accentButtonStyle(int radius = buttonRadius());
    // A push button drawn as a bare text in colour, underlined when asked.
    static QString linkButtonStyle(const QColor &colour = Theme::accent(), bool underline = false);

    static QPalette palette();
    static QString styleSheet();
    // Installs the style, palette, style sheet and font on the application.
    static void apply(QApplication *app);

    // The shades of the screens beside the main ones above, each for what
    // it is drawn on or says.
    static QColor cardBackground();    // 0xFF1C1C1F, the cards of a detail page
    static QColor panelGround();       // 0xFF1E1E22, behind covers not yet loaded and beside them
    static QColor sidePanel();         // 0xFF232326, a dialog's settings column and its title bar
    static QColor rowGround();         // 0xFF26262A, a list row or table on a dialog
    static QColor dialogGround();      // 0xFF272729, the ground of the tools' dialogs
    static QColor popupBackground();   // 0xFF2A2A2D, pickers and menus over a pane
    static QColor fieldGround();       // 0xFF2C2C2E, the home editor's fields and tool strips
    static QColor inputFill();         // 0xFF2E2E32, the splitting tools' inputs, a progress groove
    static QColor fieldFill();         // 0xFF383838, the tools' fields and small buttons
    static QColor fieldHover();        // 0xFF454545, those under the pointer
    static QColor raisedHover();       // 0xFF34343A, a raised control under the pointer
    static QColor inputBorder();       // 0xFF3A3A3E, the edge of an input or a form's box
    static QColor chipGround();        // 0xFF3A3A40, a tag chip and the rule beside it
    static QColor disabledFill();      // 0xFF3B3B3B, a filled button that is off, an empty tile
    static QColor well();              // 0xFF1B1B1D, lists and boxes sunk into a panel
    static QColor canvasBackground();  // 0xFF141416, behind photos being arranged, the phone preview
    static QColor mutedText();         // 0xFF8A8A8E, grey notes, empty states, unset values
    static QColor controlGrey();       // 0xFF777777, a disabled handle, an unchecked ring, signs on dark grounds
    static QColor accentHover();       // 0xFF33EB6F, the accent under the pointer
    static QColor alert();             // 0xFFFF5050, required marks, removal and "off"
    static QColor failureText();       // 0xFFFF6B6B, what failed in a run's summary
    static QColor danger();            // 0xFFFB6157, a delete button's hover, a failed photo's badge
    static QColor closeHover();        // 0xFFC42B1C, a full-window page's close cross under the pointer
    // The accent and black at the given opacity, for tints and veils.
    static QColor accentAt(qreal opacity);
    static QColor blackAt(qreal opacity);
    // The colour at the given opacity, written for a style sheet.
    static QString css(const QColor &colour, qreal opacity);

    // More style-sheet pieces and labels.
    // A chip: a label in colour on a rounded fill, padded by padding
    // ("1px 6px").
    static QLabel *chip(const QString &text, int pixelSize, const QColor &colour, const QColor &fill, int radius,
                        const QString &padding, QWidget *parent = nullptr);
    // Rich text in colour, for a part of a label's text; text is markup
    // already (escape what comes from outside).
    static QString span(const QString &text, const QColor &colour);
    // An underlined label, for the texts that open something.
    static QLabel *linkLabel(const QString &text, int pixelSize = bodyFontSize(), const QColor &colour = Theme::accent(),
                             QWidget *parent = nullptr);
    // A push button drawn as a bare text in colour, with the usual padding,
    // at pixelSize when given, turning to hover (when valid) under the pointer.
    static QString textButtonStyle(const QColor &colour, const QColor &hover = QColor(), int pixelSize = 0);
    // A one-line edit on the field fill, greyed while disabled.
    static QString fieldEditStyle();
    // A thin progress bar: the groove in groove, the done part in the accent.
    static QString progressStyle(const QColor &groove, int radius = 3);
    // The local tools' buttons: the accent with black text when primary,
    // else white at 10 % with white text; each a shade lighter under the
    // pointer. extra goes into the button's rule (padding, font).
    static QString toolButtonStyle(bool primary, int radius = 4, const QString &extra = {});
    // A push button with no ground of its own but hover under the pointer;
    // radius 0 keeps the buttons' own corners.
    static QString hoverFillStyle(const QColor &hover, int radius = 0);
    // A label in colour that turns disabledColour while it is disabled.
    static QString labelStyle(const QColor &colour, const QColor &disabledColour);
};

} // namespace vantrel
