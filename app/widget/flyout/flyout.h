#pragma once

#include "widget/dialog_handle.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPropertyAnimation;

namespace vantrel {

enum class FlyoutPlacement { bottomCenter, bottomLeft, bottomRight, topCenter, topLeft, topRight, automatic };

struct FlyoutOptions
{
    FlyoutPlacement placement = FlyoutPlacement::bottomCenter;
    int distance = 8;                       // from the target
    std::optional<QPoint> at;               // a point of the window in place of a target
    QColor barrierColor = QColor(0, 0, 0, 0);
    bool barrierDismissible = true;         // a click beside the content closes it
    bool dismissWithEsc = true;
    bool dismissOnPointerMoveAway = false;
    // The menus' effects: slide out of the edge next to the target, fade out.
    bool animated = false;
    std::function<void()> onClosed;
};

// A panel shown next to a target over the page: a layer covering the page
// (painted in the barrier colour) that holds the content and closes on a
// click beside it and on Esc, as asked. More panels (sub-menus) can be
// added to the same layer.
class Flyout : public QWidget
{
    Q_OBJECT
public:
    // Opens the content next to the target (the layer takes it over).
    static Flyout *show(QWidget *target, QWidget *content, FlyoutOptions options = {});

    QWidget *content() const { return _content; }
    // The placement used after looking for room (automatic and flips).
    FlyoutPlacement placement() const { return _placement; }
    DialogHandle handle() const { return _handle; }
    bool isOpen() const { return _handle.isOpen(); }

    // Closes the flyout (after the fade when animated).
    void requestClose();
    // Adds another panel at a point of the layer (sub-menus).
    void addPanel(QWidget *panel, QPoint at);
    // Where the content lies in the layer.
    QRect contentGeometry() const;

    static bool isBelow(FlyoutPlacement placement);
    static bool isAbove(FlyoutPlacement placement);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Flyout(QWidget *content, FlyoutOptions options);
    void _place(QWidget *target);
    void _startEffects();

    QWidget *_content;
    QWidget *_clip;
    FlyoutOptions _options;
    FlyoutPlacement _placement;
    DialogHandle _handle;
    QPointer<OverlayHost> _host;
    bool _closing = false;
};

} // namespace vantrel
