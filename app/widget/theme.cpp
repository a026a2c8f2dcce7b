/*
 * Holds the application's colours and turns them into fonts, labels, a palette and style-sheet
 * text. The colour functions are the base: the style builders call them and write the result
 * through rgba(), so a changed shade reaches the styles made from then on, not those already set
 * on a widget. apply() installs the application-wide style, palette, font and sheet; the smaller
 * builders return pieces for single widgets that differ from that sheet. The chosen font family is
 * the one thing remembered between calls.
 */
#include "widget/theme.h"

#include "platform/overlay_host.h"
#include "widget/control_guards.h"

#include <QApplication>
#include <QLabel>
#include <QFontDatabase>
#include <QStyleFactory>

namespace vantrel {

namespace {

// Writes the channels as 0 to 255 and the opacity as a fraction with three decimals: white at 30 %
// gives "rgba(255,255,255,0.300)". QString::number writes a point whatever the locale, as a style
// sheet needs.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

// A push button with no ground or border of its own, its text in colour;
// extra goes into the rule.
QString bareTextButton(const QColor &colour, const QString &extra)
{
    // `extra` follows the colour's semicolon directly, so it brings its own leading space and
    // closing semicolon. Both texts go in by one arg() call, so a percent sign in `extra` is not
    // taken for a marker.
    return QStringLiteral("QPushButton { border: none; background: transparent; color: %1;%2 }").arg(rgba(colour), extra);
}

// `opacity` runs from 0 to 1.
QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

// The values are written as 0xAARRGGBB. fromRgba keeps the alpha byte, which QColor's constructor
// from a QRgb ignores.
QColor Theme::accent() { return QColor::fromRgba(0xFF00E64B); }
QColor Theme::pageBackground() { return QColor::fromRgba(0xFF101012); }
QColor Theme::paneBackground() { return QColor::fromRgba(0xFF18181A); }
QColor Theme::surface() { return QColor::fromRgba(0xFF1E1E21); }
QColor Theme::surfaceRaised() { return QColor::fromRgba(0xFF2A2A2E); }
QColor Theme::barrier() { return OverlayOptions::defaultBarrier(); }
QColor Theme::text() { return white(1.0); }
QColor Theme::secondaryText() { return white(0.7); }
QColor Theme::disabledText() { return white(0.3); }
QColor Theme::faintText() { return white(0.5); }
QColor Theme::divider() { return white(0.08); }
QColor Theme::error() { return QColor::fromRgba(0xFFFF4D4F); }
QColor Theme::warning() { return QColor::fromRgba(0xFFFFB020); }

QColor Theme::lightBackground() { return QColor::fromRgba(0xFFF5F5F7); }
QColor Theme::lightCanvas() { return QColor::fromRgba(0xFFE6E6EA); }
QColor Theme::lightText() { return QColor::fromRgba(0xFF1F1F24); }
// The alpha byte 0x59 is 89, and 89 / 255 is about 0.35.
QColor Theme::lightDisabledText() { return QColor::fromRgba(0x591F1F24); }

QString Theme::fontFamily()
{
    // Looked up once, at the first call, and kept: a font installed later is not noticed. The font
    // database needs the application object, so the first call must come after that is made.
    static const QString family = [] {
        const QString preferred = QStringLiteral("Noto Sans CJK SC");
        if (QFontDatabase::families().contains(preferred))
            return preferred;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QFont Theme::font(int pixelSize)
{
    QFont font(fontFamily());
    // Pixels, not points, so the size does not follow the screen's logical DPI. It must be above
    // zero; Qt refuses other values.
    font.setPixelSize(pixelSize);
    return font;
}

QColor Theme::whiteAt(qreal opacity) { return white(opacity); }

QLabel *Theme::label(const QString &text, int pixelSize, const QColor &colour, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    styleLabel(label, pixelSize, colour, bold);
    return label;
}

// Size and weight go into the QFont and only the colours into the sheet, so linkLabel can take the
// label's font and add the underline. A null label is ignored.
void Theme::styleLabel(QLabel *label, int pixelSize, const QColor &colour, bool bold)
{
    if (!label)
        return;
    QFont font = Theme::font(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(colour)));
}

QString Theme::css(const QColor &colour) { return rgba(colour); }

// Gives bare declarations without a selector, to set on a widget or put inside a rule.
// textStyle(accent(), 14, true) gives "color: rgba(0,230,75,1.000); font-size: 14px; font-weight:
// bold;". With size 0 the widget keeps its font's size.
QString Theme::textStyle(const QColor &colour, int pixelSize, bool bold)
{
    QString style = QStringLiteral("color: %1;").arg(rgba(colour));
    if (pixelSize > 0)
        style += QStringLiteral(" font-size: %1px;").arg(pixelSize);
    if (bold)
        style += QStringLiteral(" font-weight: bold;");
    return style;
}

QString Theme::fillStyle(const QColor &fill, int radius)
{
    QString style = QStringLiteral("background: %1;").arg(rgba(fill));
    if (radius > 0)
        style += QStringLiteral(" border-radius: %1px;").arg(radius);
    return style;
}

QString Theme::transparentScrollStyle()
{
    // The viewport is the scroll area's child and the content widget the viewport's, so the second
    // selector reaches the content but not the widgets inside it, which keep their own grounds.
    return QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
}

QString Theme::accentButtonStyle(int radius)
{
    // A button that waits for its answer, or may not be pressed yet, looks so.
    return QStringLiteral("QPushButton { background: %1; color: black; border: none; border-radius: %2px; }"
                          "QPushButton:disabled { background: %3; color: %4; }")
        .arg(rgba(accent()))
        .arg(radius)
        .arg(rgba(disabledFill()), rgba(disabledText()));
}

QString Theme::linkButtonStyle(const QColor &colour, bool underline)
{
    // The zero padding undoes the 6px 16px that the application's sheet gives push buttons;
    // textButtonStyle leaves that padding standing.
    return bareTextButton(colour, underline ? QStringLiteral(" padding: 0; text-decoration: underline;")
                                            : QStringLiteral(" padding: 0;"));
}

QPalette Theme::palette()
{
    QPalette p;
    // Active and Inactive get the same colour, so nothing changes its look when the window loses
    // the focus.
    const auto both = [&p](QPalette::ColorRole role, const QColor &colour) {
        p.setColor(QPalette::Active, role, colour);
        p.setColor(QPalette::Inactive, role, colour);
    };
    both(QPalette::Window, pageBackground());
    both(QPalette::WindowText, text());
    both(QPalette::Base, surface());
    both(QPalette::AlternateBase, paneBackground());
    both(QPalette::Text, text());
    both(QPalette::PlaceholderText, white(0.4));
    both(QPalette::Button, surfaceRaised());
    both(QPalette::ButtonText, text());
    both(QPalette::BrightText, Qt::white);
    both(QPalette::Highlight, accent());
    both(QPalette::HighlightedText, Qt::black);
    both(QPalette::ToolTipBase, surfaceRaised());
    both(QPalette::ToolTipText, text());
    both(QPalette::Link, accent());
    both(QPalette::LinkVisited, accent());
    // The bevel roles run from light to dark: white at 16, 12 and 8 %, then near black and black.
    both(QPalette::Light, white(0.16));
    both(QPalette::Midlight, white(0.12));
    both(QPalette::Mid, white(0.08));
    both(QPalette::Dark, QColor::fromRgba(0xFF0A0A0B));
    both(QPalette::Shadow, Qt::black);
    // The Disabled group is not reached by `both`, so the roles that matter there are set one by
    // one.
    p.setColor(QPalette::Disabled, QPalette::Window, pageBackground());
    p.setColor(QPalette::Disabled, QPalette::Base, surface());
    p.setColor(QPalette::Disabled, QPalette::Button, surfaceRaised());
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText());
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText());
    p.setColor(QPalette::Disabled, QPalette::Highlight, white(0.2));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText());
    return p;
}

QString Theme::styleSheet()
{
    const QString radius = QString::number(buttonRadius());
    const QString bar = QString::number(scrollBarWidth());
    // The first arg() call fills %1 to %9 in one pass and the second %10 to %12; a marker added in
    // between shifts the numbers after it, and the arguments must move along. Rules of equal
    // weight are settled by their order: :pressed stands after :hover because a button being
    // pressed is usually under the pointer too, and the primary rules stand after the plain ones.
    return QStringLiteral(
               // Buttons: 4-point corners; property "primary" for the accent button.
               "QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
               " padding: 6px 16px; }"
               "QPushButton:hover { background: %4; }"
               "QPushButton:pressed { background: %5; }"
               "QPushButton:disabled { color: %6; }"
               "QPushButton[primary=\"true\"] { background: %7; color: #000000; }"
               "QPushButton[primary=\"true\"]:hover { background: %8; }"
               "QPushButton[primary=\"true\"]:disabled { background: %9; color: %6; }"
               // Thin scrollbars with square ends and no arrows.
               "QScrollBar:vertical { width: %10px; background: transparent; margin: 0; }"
               "QScrollBar:horizontal { height: %10px; background: transparent; margin: 0; }"
               "QScrollBar::handle { background: %11; border-radius: 0; }"
               "QScrollBar::handle:hover { background: %12; }"
               "QScrollBar::handle:vertical { min-height: 24px; }"
               "QScrollBar::handle:horizontal { min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"
               "QToolTip { background: %1; color: %2; border: none; padding: 4px 8px; }")
        .arg(rgba(surfaceRaised()), rgba(text()), radius, rgba(QColor::fromRgba(0xFF36363B)),
             rgba(QColor::fromRgba(0xFF222225)), rgba(disabledText()), rgba(accent()),
             rgba(accent().lighter(115)), rgba(white(0.12)))
        .arg(bar, rgba(white(0.25)), rgba(white(0.4)));
}

void Theme::apply(QApplication *app)
{
    if (!app)
        return;
    // Fusion draws from the palette alone, so the look is the same everywhere.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(ControlGuards::literalStyle(fusion));
    // Comes after the style, since setStyle puts the palette back to default colours. If Fusion
    // cannot be created, the current style stays and the rest is still installed.
    QApplication::setPalette(palette());
    QApplication::setFont(font());
    app->setStyleSheet(styleSheet());
    ControlGuards::install(app);
}

// The further shades.
QColor Theme::cardBackground() { return QColor::fromRgba(0xFF1C1C1F); }
QColor Theme::panelGround() { return QColor::fromRgba(0xFF1E1E22); }
QColor Theme::sidePanel() { return QColor::fromRgba(0xFF232326); }
QColor Theme::rowGround() { return QColor::fromRgba(0xFF26262A); }
QColor Theme::dialogGround() { return QColor::fromRgba(0xFF272729); }
QColor Theme::popupBackground() { return QColor::fromRgba(0xFF2A2A2D); }
QColor Theme::fieldGround() { return QColor::fromRgba(0xFF2C2C2E); }
QColor Theme::inputFill() { return QColor::fromRgba(0xFF2E2E32); }
QColor Theme::fieldFill() { return QColor::fromRgba(0xFF383838); }
QColor Theme::fieldHover() { return QColor::fromRgba(0xFF454545); }
QColor Theme::raisedHover() { return QColor::fromRgba(0xFF34343A); }
QColor Theme::inputBorder() { return QColor::fromRgba(0xFF3A3A3E); }
QColor Theme::chipGround() { return QColor::fromRgba(0xFF3A3A40); }
// Also the ground of a disabled button in accentButtonStyle.
QColor Theme::disabledFill() { return QColor::fromRgba(0xFF3B3B3B); }
QColor Theme::well() { return QColor::fromRgba(0xFF1B1B1D); }
QColor Theme::canvasBackground() { return QColor::fromRgba(0xFF141416); }
QColor Theme::mutedText() { return QColor::fromRgba(0xFF8A8A8E); }
QColor Theme::controlGrey() { return QColor::fromRgba(0xFF777777); }
// toolButtonStyle uses this shade, while the application's sheet works out its own from
// accent().lighter(115); changing one does not move the other.
QColor Theme::accentHover() { return QColor::fromRgba(0xFF33EB6F); }
QColor Theme::alert() { return QColor::fromRgba(0xFFFF5050); }
QColor Theme::failureText() { return QColor::fromRgba(0xFFFF6B6B); }
QColor Theme::danger() { return QColor::fromRgba(0xFFFB6157); }
QColor Theme::closeHover() { return QColor::fromRgba(0xFFC42B1C); }

QColor Theme::blackAt(qreal opacity)
{
    QColor c(Qt::black);
    c.setAlphaF(float(opacity));
    return c;
}

// The opacity replaces the colour's own and is not multiplied with it: disabledText(), white at
// 0.3, written at 0.5 gives 0.500.
QString Theme::css(const QColor &colour, qreal opacity)
{
    QColor c = colour;
    c.setAlphaF(float(opacity));
    return rgba(c);
}

QColor Theme::accentAt(qreal opacity)
{
    QColor c = accent();
    c.setAlphaF(float(opacity));
    return c;
}

QLabel *Theme::chip(const QString &text, int pixelSize, const QColor &colour, const QColor &fill, int radius,
                    const QString &padding, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    chip->setFont(font(pixelSize));
    // fillStyle ends with a semicolon, so the padding can follow it; `padding` is the bare value,
    // as the semicolon is added here.
    chip->setStyleSheet(QStringLiteral("color: %1; %2 padding: %3;").arg(rgba(colour), fillStyle(fill, radius), padding));
    return chip;
}

// An opaque accent gives "#00e64b", lightDisabledText() gives "#591f1f24". Name and text go in
// together, so a "%1" within the text stays as it is.
QString Theme::span(const QString &text, const QColor &colour)
{
    // Rich text reads "#rrggbb", or "#aarrggbb" for a tint.
    const QString name = colour.alpha() == 255 ? colour.name() : colour.name(QColor::HexArgb);
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(name, text);
}

// Only the look of a link: the label has no click of its own, so the caller must handle the press.
QLabel *Theme::linkLabel(const QString &text, int pixelSize, const QColor &colour, QWidget *parent)
{
    auto *link = label(text, pixelSize, colour, false, parent);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    return link;
}

QString Theme::textButtonStyle(const QColor &colour, const QColor &hover, int pixelSize)
{
    QString style = bareTextButton(colour, pixelSize > 0 ? QStringLiteral(" font-size: %1px;").arg(pixelSize) : QString());
    // A default QColor is invalid, which is how a caller asks for no hover rule; the text then
    // keeps its colour under the pointer.
    if (hover.isValid())
        style += QStringLiteral(" QPushButton:hover { color: %1; }").arg(rgba(hover));
    return style;
}

QString Theme::fieldEditStyle()
{
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 6px; padding: 0 8px; }"
                          "QLineEdit:disabled { color: %3; }")
        .arg(rgba(fieldFill()), rgba(text()), rgba(white(0.35)));
}

QString Theme::progressStyle(const QColor &groove, int radius)
{
    // %3 stands twice and one arg() fills both, so the done part is rounded like the groove.
    return QStringLiteral("QProgressBar { background: %1; border: none; border-radius: %3px; }"
                          "QProgressBar::chunk { background: %2; border-radius: %3px; }")
        .arg(rgba(groove), rgba(accent()))
        .arg(radius);
}

QString Theme::toolButtonStyle(bool primary, int radius, const QString &extra)
{
    // Markers are filled by number, not by place: %3 is the hover fill in the second rule, though
    // %4 and %5 stand before it. `extra` goes in last, so nothing in it is read as a marker, and
    // it gets its leading space here.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %4px;%5 }"
                          "QPushButton:hover { background: %3; }")
        .arg(rgba(primary ? accent() : white(0.1)), rgba(primary ? QColor(Qt::black) : text()),
             rgba(primary ? accentHover() : white(0.16)))
        .arg(radius)
        .arg(extra.isEmpty() ? QString() : QLatin1Char(' ') + extra);
}

QString Theme::hoverFillStyle(const QColor &hover, int radius)
{
    // Without a radius the corners are the buttons' own.
    return QStringLiteral("QPushButton { background: transparent; border: none;%2 } QPushButton:hover { background: %1; }")
        .arg(rgba(hover), radius > 0 ? QStringLiteral(" border-radius: %1px;").arg(radius) : QString());
}

QString Theme::labelStyle(const QColor &colour, const QColor &disabledColour)
{
    // Two states need full rules with selectors; bare declarations could not tell a disabled label
    // apart. A label also counts as disabled when a parent is.
    return QStringLiteral("QLabel { color: %1; background: transparent; } QLabel:disabled { color: %2; }")
        .arg(rgba(colour), rgba(disabledColour));
}

} // namespace vantrel
