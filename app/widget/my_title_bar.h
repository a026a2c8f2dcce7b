#pragma once

#include <QWidget>

#include <functional>

namespace vantrel {

class MacButtons;
class MyMoveWindow;
class WindowButtons;

// The application's own title bar: a row of window buttons and, when asked,
// an area that drags the window. In the macOS style the three circles sit at
// the left; in the Windows style three cells sit at the right. In dialog
// mode only the close button remains, and it closes the dialog (or the page)
// that holds the bar instead of the window.
class MyTitleBar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool isDialog = true;
        bool isWindowsStyle = false;
        bool showMoveArea = false;
        // Replaces the default close action.
        std::function<void()> onClose;
    };

    explicit MyTitleBar(Options options, QWidget *parent = nullptr);

    QWidget *closeButton() const;
    // Whether the buttons show their glyphs (the pointer is over them).
    bool isHovered() const;
    MacButtons *macButtons() const { return _mac; }
    WindowButtons *windowButtons() const { return _windows; }
    // nullptr without a drag area.
    MyMoveWindow *moveArea() const { return _moveArea; }

    // What the close button does.
    void close();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Options _options;
    MacButtons *_mac = nullptr;
    WindowButtons *_windows = nullptr;
    MyMoveWindow *_moveArea = nullptr;
};

} // namespace vantrel
