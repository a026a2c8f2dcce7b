#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace vantrel {

// The three coloured circles at the left of a title bar: close, minimise and
// full screen (close alone in a dialog). Their glyphs show, all together,
// only while the pointer is over the row.
class MacButtons : public QWidget
{
    Q_OBJECT
public:
    MacButtons(bool isDialog, std::function<void()> onClose, QWidget *parent = nullptr);

    QAbstractButton *closeButton() const { return _close; }
    // nullptr in a dialog.
    QAbstractButton *minimizeButton() const { return _minimize; }
    QAbstractButton *fullScreenButton() const { return _fullScreen; }

    bool isHovered() const { return _hovered; }
    void setHovered(bool hovered);
    // The glyph the full-screen circle shows: leave or enter full screen.
    bool showsLeaveFullScreen() const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _toggleFullScreen();

    bool _isDialog;
    std::function<void()> _onClose;
    bool _hovered = false;
    QAbstractButton *_close = nullptr;
    QAbstractButton *_minimize = nullptr;
    QAbstractButton *_fullScreen = nullptr;
};

} // namespace vantrel
