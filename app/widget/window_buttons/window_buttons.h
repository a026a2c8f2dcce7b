#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace vantrel {

// Three square cells at the right of a title bar: minimise, maximise and
// close (close alone in a dialog). A cell's glyph is at full strength while
// the pointer is over that cell and at half strength otherwise.
class WindowButtons : public QWidget
{
    Q_OBJECT
public:
    WindowButtons(bool isDialog, std::function<void()> onClose, QWidget *parent = nullptr);

    QAbstractButton *closeButton() const { return _close; }
    // nullptr in a dialog.
    QAbstractButton *minimizeButton() const { return _minimize; }
    QAbstractButton *maximizeButton() const { return _maximize; }
    bool isAnyHovered() const;

private:
    void _toggleMaximized();

    bool _isDialog;
    std::function<void()> _onClose;
    QAbstractButton *_minimize = nullptr;
    QAbstractButton *_maximize = nullptr;
    QAbstractButton *_close = nullptr;
};

} // namespace vantrel
