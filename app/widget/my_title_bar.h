#pragma once

#include <QWidget>

#include <functional>

namespace vantrel {

// The application's title bar. This form serves dialogs: one round red
// close button at the left (12 across), its cross shown only while the
// pointer is over the row, running the close action or, without one,
// closing the dialog (or page) that holds the bar.
class MyTitleBar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool isDialog = true;
        bool isWindowsStyle = false;
        bool showMoveArea = false;
        std::function<void()> onClose;
    };

    explicit MyTitleBar(Options options, QWidget *parent = nullptr);

    QWidget *closeButton() const { return _close; }
    bool isHovered() const { return _hovered; }

    // What the close button does.
    void close();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Options _options;
    QWidget *_close;
    bool _hovered = false;
};

} // namespace vantrel
