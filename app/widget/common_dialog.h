#pragma once

#include "widget/my_floating_dialog.h"

#include <QColor>

#include <functional>

class QLabel;

namespace vantrel {

class DialogPanel;
class MyTitleBar;

struct CommonDialogOptions
{
    qreal maxWidth = 480;
    qreal maxHeight = 600;
    QString title;
    QColor titleBarColor;        // invalid: a darker grey than the panel
    bool expandBody = false;     // the body takes the height left, up to the maximum
    bool showTitleBar = true;
    std::function<void()> onClose; // none: the close buttons close the dialog
    QColor backgroundColor;      // invalid: the dialogs' dark grey
    QWidget *below = nullptr;    // shown under the panel, outside it
    bool border = false;         // a one-pixel grey outline
    bool showCloseButton = false; // the cross in the top right corner (frames without a title strip)
};

// The frame of most dialogs: a dark rounded panel with a title strip (the
// dialog form of the title bar, the title centred over it), the body, an
// optional close cross at the top right and an optional piece below the
// panel. The whole frame can be dragged inside the window.
class CommonDialog : public MyFloatingDialog
{
    Q_OBJECT
public:
    CommonDialog(QWidget *body, CommonDialogOptions options, QWidget *parent = nullptr);

    DialogPanel *panel() const { return _panel; }
    MyTitleBar *titleBar() const { return _titleBar; }
    QWidget *cornerCloseButton() const { return _cornerClose; }
    QString title() const;

    // The close action, or closing the dialog's route.
    void close();

private:
    CommonDialogOptions _options;
    DialogPanel *_panel = nullptr;
    MyTitleBar *_titleBar = nullptr;
    QLabel *_title = nullptr;
    QWidget *_cornerClose = nullptr;
};

} // namespace vantrel
