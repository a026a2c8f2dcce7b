/*
 * Lays out the cells in one row and hands their clicks to WindowActions, which finds the window
 * from this widget. Each Cell tracks its own hover and repaints itself; isAnyHovered() only reads
 * those flags. The maximise cell also follows the main window's full-screen state, which picks
 * both its glyph and what a click does.
 */
#include "widget/window_buttons/window_buttons.h"

#include "iconfont/icon_font.h"
#include "widget/theme.h"
#include "widget/window_buttons/window_actions.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace vantrel {

namespace {

// One 32 x 30 cell with a 13-pixel glyph, brighter while hovered.
class Cell : public QAbstractButton
{
public:
    Cell(IconNames glyph, QWidget *parent) : QAbstractButton(parent), _glyph(glyph)
    {
        setFixedSize(32, 30);
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    void setGlyph(IconNames glyph)
    {
        _glyph = glyph;
        update();
    }
    bool hovered() const { return _hovered; }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        _hovered = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        _hovered = false;
        update();
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(_hovered ? 1.0 : 0.5);
        // Fetched on each paint, so the glyph takes the theme's text colour and the screen's pixel
        // ratio of that moment. Centred in whole pixels: (32 - 13) / 2 = 9 across and (30 - 13) /
        // 2 = 8 down.
        const QPixmap glyph = IconFont::pixmap(_glyph, 13, Theme::text().name(), devicePixelRatioF());
        p.drawPixmap((width() - 13) / 2, (height() - 13) / 2, glyph);
    }

private:
    IconNames _glyph;
    bool _hovered = false;
};

} // namespace

WindowButtons::WindowButtons(bool isDialog, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), _isDialog(isDialog), _onClose(std::move(onClose))
{
    setFixedHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    // In a dialog these two cells are not made and their pointers stay null, which isAnyHovered()
    // allows for.
    if (!isDialog) {
        auto *minimize = new Cell(IconNames::zuixiaohua_windowsbeifen, this);
        connect(minimize, &QAbstractButton::clicked, this, [this] { WindowActions::minimize(this); });
        row->addWidget(minimize);
        _minimize = minimize;

        auto *maximize = new Cell(IconNames::zuidahua_windows_2, this);
        connect(maximize, &QAbstractButton::clicked, this, &WindowButtons::_toggleMaximized);
        row->addWidget(maximize);
        _maximize = maximize;
        auto follow = [maximize] {
            maximize->setGlyph(WindowActions::isFullScreen() ? IconNames::zuidahua_windowsbeifen
                                                             : IconNames::zuidahua_windows_2);
        };
        // Sets the glyph for the present state, since the connection below reports only later
        // changes. The cell is the receiver, so the connection ends with it and the captured
        // pointer is not used after that.
        follow();
        WindowActions::onFullScreenChanged(maximize, follow);
    }
    auto *close = new Cell(IconNames::guanbi_windowsbeifen, this);
    connect(close, &QAbstractButton::clicked, this, [this] { WindowActions::close(this, _isDialog, _onClose); });
    row->addWidget(close);
    _close = close;
}

bool WindowButtons::isAnyHovered() const
{
    // The cast holds because the constructor puts nothing but Cells in these three pointers.
    for (QAbstractButton *cell : {_minimize, _maximize, _close})
        if (cell && static_cast<Cell *>(cell)->hovered())
            return true;
    return false;
}

void WindowButtons::_toggleMaximized()
{
    if (WindowActions::isFullScreen())
        WindowActions::unmaximize(this);
    else
        WindowActions::maximize(this);
}

} // namespace vantrel
