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
    // A push button filled with the accent and black text.
    static QString accentButtonStyle(int radius = buttonRadius());
    // A push button drawn as a bare text in colour, underlined when asked.
    static QString linkButtonStyle(const QColor &colour = Theme::accent(), bool underline = false);

    static QPalette palette();
    static QString styleSheet();
    // Installs the style, palette, style sheet and font on the application.
    static void apply(QApplication *app);

    // look-a
    // The tools' fields and small buttons (destination, inputs, "删除"), and
    // their hover.
    static QColor fieldFill();         // 0xFF383838
    static QColor fieldHover();        // 0xFF454545
    // The settings column of the tool dialogs and their title bars.
    static QColor toolPanel();         // 0xFF232326
    // Behind lists and boxes sunk into a tool panel.
    static QColor well();              // 0xFF1B1B1D
    // Grey notes and empty-state texts of the tools.
    static QColor mutedText();         // 0xFF8A8A8E
    // What failed: summaries and warnings of a run.
    static QColor failureText();       // 0xFFFF6B6B
    // A delete button's hover and a failed photo's badge.
    static QColor danger();            // 0xFFFB6157
    // Black at the given opacity: veils and buttons over photos.
    static QColor blackAt(qreal opacity);
    // The colour at the given opacity, written for a style sheet.
    static QString css(const QColor &colour, qreal opacity);
    // The accent at the given opacity, for its tints.
    static QColor accentAt(qreal opacity);
    // The accent under the pointer.
    static QColor accentHover();       // 0xFF33EB6F
    // The splitting tools' inputs and their border, the groove of their
    // progress.
    static QColor inputFill();         // 0xFF2E2E32
    static QColor inputBorder();       // 0xFF3A3A3E
    // A full-window page's close cross under the pointer.
    static QColor closeHover();        // 0xFFC42B1C
    // The ground of the tools' dialogs.
    static QColor dialogGround();      // 0xFF272729
    // A disabled slider's handle, the ring of an unchecked indicator.
    static QColor controlGrey();       // 0xFF777777
    // A one-line edit on the tools' field fill, greyed while disabled.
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
