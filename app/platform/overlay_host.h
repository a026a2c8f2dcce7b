#pragma once

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

namespace vantrel {

class ClosingClickGuard;

struct OverlayOptions
{
    // A click on the barrier or Esc closes the dialog (result: invalid QVariant).
    bool barrierDismissible = true;
    // Invalid: the default barrier (black at 80 %), which the theme names too.
    QColor barrierColor;
    static QColor defaultBarrier() { return QColor(0, 0, 0, 204); }
    // Runs once when the dialog closes, with its result.
    std::function<void(const QVariant &result)> onClosed;
    // A wait sign that holds no field of its own: a field under it that was
    // given the focus while it shows (a form rebuilt under a loading sign)
    // still takes the keys typed there.
    bool keysPassBelow = false;
};

// In-window dialogs of one page: a child that covers the page and shows each
// open dialog centred over a barrier, the latest on top. Above the dialogs is
// the info-bar layer, which lets clicks through wherever it shows nothing.
// The topmost dialog alone takes the keyboard and the pointer: while one is
// open no key reaches the page underneath or a dialog below it (Esc closes
// the topmost dialog when it may be dismissed).
class OverlayHost : public QWidget
{
    Q_OBJECT
public:
    // Covers the page and follows its size. Use install() to get one per page.
    explicit OverlayHost(QWidget *page);
    ~OverlayHost() override;

    // The page's host, made when it has none.
    static OverlayHost *install(QWidget *page);
    // The host of the page that contains the widget (the widget may be a page,
    // a widget on it, or a dialog in its host); nullptr when there is none.
    static OverlayHost *of(const QWidget *widget);

    // Shows the dialog (the host takes it over); answers its handle (> 0).
    int open(QWidget *dialog, OverlayOptions options = {});
    // Closes the dialog; false when the handle is not open. The dialog is
    // deleted later.
    bool close(int handle, const QVariant &result = {});
    // Closes the dialog that is the widget or contains it.
    bool closeDialog(const QWidget *dialogOrChild, const QVariant &result = {});
    void closeAll();

    bool isOpen(int handle) const;
    int count() const { return int(_dialogs.size()); }
    // 0 when none is open.
    int topmost() const;
    QWidget *dialog(int handle) const;
    // The widget of the page that takes the focus back when the open
    // dialogs have closed (nullptr when none is open or none had it).
    QWidget *focusAfterDialogs() const;
    // A page that rebuilds its form under open dialogs hands them the field
    // that took the place of `old`: the focus goes back there instead.
    void replaceFocusTarget(const QWidget *old, QWidget *replacement);
    // What the dialog's barrier paints over what lies below it: its colour
    // less the shade of the barriers under it (transparent when those are
    // as dark); invalid when the handle is not open.
    QColor barrierShade(int handle) const;

    // Where info bars go: a widget covering the page, above every dialog.
    QWidget *infoBarLayer() const { return _infoBarLayer; }

signals:
    void closed(int handle, const QVariant &result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class KeyGuard;
    struct Open
    {
        int handle;
        QPointer<QWidget> barrier;
        QPointer<QWidget> dialog;
        OverlayOptions options;
        QPointer<QWidget> previousFocus;
        QSize requestedSize;
    };

    void _layout();
    void _dialogsMoved();
    // A key for what lies under the dialog on top: taken (true), Esc
    // closing that dialog.
    bool _keyBelowDialogs(QObject *watched, QEvent *event);
    void _updateShades();
    void _scheduleInfoBarUpdate();
    void _updateInfoBarLayer();
    bool _escape();
    const Open *_findContaining(const QWidget *widget) const;
    // Where the focus goes when the dialog `closing` has closed and no other
    // is open: its field when that can take it, else the page.
    QWidget *_focusBack(const Open &closing) const;

    QPointer<QWidget> _page;
    QWidget *_infoBarLayer = nullptr;
    std::vector<Open> _dialogs;
    int _nextHandle = 1;
    bool _infoBarUpdatePending = false;
    ClosingClickGuard *_clickGuard = nullptr;
};

} // namespace vantrel
