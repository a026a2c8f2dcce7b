#pragma once

#include "widget/drag_press_tracker.h"

#include <QWidget>

namespace vantrel {

// Makes its content a handle of the application window: a drag that starts
// on it (where no child takes the press) moves the window, as the hidden
// system title bar would. Clicks still reach the content.
class MyDragToMoveArea : public QWidget
{
    Q_OBJECT
public:
    explicit MyDragToMoveArea(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return _content; }

signals:
    // A window drag was asked of the system (tests and the window's owner).
    void windowDragStarted();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *_content;
    DragPressTracker _tracker;
};

} // namespace vantrel
