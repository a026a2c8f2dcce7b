/*
 * Draws a row of round window buttons, one in a dialog and three otherwise, and passes their
 * clicks to WindowActions. The glyphs appear together when the pointer enters the row, since the
 * row's enter and leave events go through setHovered to its buttons. The full-screen state is not
 * kept here: a callback given to WindowActions reads it and swaps the glyph.
 */
#include "widget/window_buttons/mac_buttons.h"

#include "iconfont/icon_font.h"
#include "widget/window_buttons/window_actions.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace vantrel {

namespace {

// Alpha 0: paintEvent passes this in place of the glyph's own colour, so the shown and hidden
// states share one drawing path.
const QString kHiddenGlyph = QStringLiteral("rgba(0,0,0,0.0)");

// A 12 x 12 circle with its glyph; the glyph is drawn only while the row
// that holds it is hovered.
class CircleButton : public QAbstractButton
{
public:
    CircleButton(QColor circle, IconNames glyph, QString glyphColour, QWidget *parent)
        : QAbstractButton(parent), _circle(circle), _glyph(glyph), _glyphColour(std::move(glyphColour))
    {
        setFixedSize(12, 12);
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }
    void setGlyph(IconNames glyph)
    {
        _glyph = glyph;
        update();
    }
    IconNames glyph() const { return _glyph; }
    void setGlyphShown(bool shown)
    {
        _shown = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_circle);
        p.drawEllipse(rect());
        p.drawPixmap(0, 0, IconFont::pixmap(_glyph, 12, _shown ? _glyphColour : kHiddenGlyph, devicePixelRatioF()));
    }

private:
    QColor _circle;
    IconNames _glyph;
    QString _glyphColour;
    bool _shown = false;
};

} // namespace

MacButtons::MacButtons(bool isDialog, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), _isDialog(isDialog), _onClose(std::move(onClose))
{
    setFixedHeight(44);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    // Three buttons need 15 + 3 x 12 + 2 x 8 + 15 = 82 across, a dialog's single one 15 + 12 + 15
    // = 42.
    row->setContentsMargins(15, 0, 15, 0);
    row->setSpacing(8);

    auto *close = new CircleButton(QColor::fromRgba(0xFFFF5F57), IconNames::guanbi, QStringLiteral("#88221C"), this);
    connect(close, &QAbstractButton::clicked, this, [this] { WindowActions::close(this, _isDialog, _onClose); });
    row->addWidget(close);
    _close = close;

    if (!isDialog) {
        auto *minimize = new CircleButton(QColor::fromRgba(0xFFFEBC2E), IconNames::zuixiaohua,
                                          QStringLiteral("#765100"), this);
        connect(minimize, &QAbstractButton::clicked, this, [this] { WindowActions::minimize(this); });
        row->addWidget(minimize);
        _minimize = minimize;

        auto *fullScreen = new CircleButton(QColor::fromRgba(0xFF28C840), IconNames::zuidahua,
                                            QStringLiteral("#035C10"), this);
        connect(fullScreen, &QAbstractButton::clicked, this, &MacButtons::_toggleFullScreen);
        row->addWidget(fullScreen);
        _fullScreen = fullScreen;
        auto follow = [fullScreen] {
            fullScreen->setGlyph(WindowActions::isFullScreen() ? IconNames::huisuo : IconNames::zuidahua);
        };
        // Sets the starting glyph, as the window may already be full screen when the row is made.
        follow();
        WindowActions::onFullScreenChanged(fullScreen, follow);
    }
}

void MacButtons::setHovered(bool hovered)
{
    _hovered = hovered;
    // The constructor puts only CircleButtons in these fields, which the static_cast relies on. A
    // dialog sets just the first, hence the null check.
    for (QAbstractButton *button : {_close, _minimize, _fullScreen})
        if (button)
            static_cast<CircleButton *>(button)->setGlyphShown(hovered);
}

// Answers from the glyph on the button, not from the window, so it tells what the user is shown.
bool MacButtons::showsLeaveFullScreen() const
{
    return _fullScreen && static_cast<CircleButton *>(_fullScreen)->glyph() == IconNames::huisuo;
}

void MacButtons::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void MacButtons::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void MacButtons::_toggleFullScreen()
{
    // Only asks for the opposite state; the glyph is left to the callback set up in the
    // constructor.
    WindowActions::setFullScreen(this, !WindowActions::isFullScreen());
}

} // namespace vantrel
