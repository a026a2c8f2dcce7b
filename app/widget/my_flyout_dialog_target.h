#pragma once

#include "widget/flyout/flyout.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vantrel {

// A clickable area that opens a flyout next to itself: the hand cursor, a
// hover action on every move over it and a leave action, and around the
// flyout an action before it opens and one after it closed. The flyout
// closes on a click beside it and on Esc, not when the pointer moves away,
// and keeps 8 pixels from the target.
class MyFlyoutDialogTarget : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // Builds the flyout's content each time it opens.
        std::function<QWidget *()> content;
        std::function<void()> onHover;
        std::function<void()> onLeave;
        std::function<void()> beforeOpen;
        std::function<void()> afterClose;
        FlyoutPlacement placement = FlyoutPlacement::bottomCenter;
    };

    MyFlyoutDialogTarget(QWidget *target, Options options, QWidget *parent = nullptr);

    void open();
    Flyout *flyout() const { return _flyout; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *_target;
    Options _options;
    QPointer<Flyout> _flyout;
};

} // namespace vantrel
