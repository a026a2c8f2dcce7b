#pragma once

#include "widget/drag_press_tracker.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace vantrel {

class PinnedPosition;

// A dialog body that places itself in the middle of its page once its size
// is known (invisible until then) and follows the pointer when dragged. It
// never goes wholly out of the page: at least 40 pixels of it stay visible.
// With fade while dragging it shows at 80 % during a drag and comes back to
// full opacity over half a second.
class MyFloatingDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinimumVisible = 40;

    explicit MyFloatingDialog(QWidget *content, bool fadeWhileDragging = true, QWidget *parent = nullptr);

    QWidget *content() const { return _content; }
    bool isPlaced() const { return _left >= 0 || _top >= 0 || _placed; }
    bool isDragging() const { return _dragging; }
    QPoint position() const { return {_left, _top}; }
    QSize measuredSize() const { return _measured; }
    qreal opacity() const;
    bool fadesWhileDragging() const { return _fade; }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // The area the dialog is placed and kept in: its parent's rectangle.
    QSize areaSize() const;

private:
    void _afterFirstFrame();
    QPoint _bounded(const QPoint &wanted) const;
    void _setOpacity(qreal opacity, int milliseconds);
    void _dropEffect();

    QWidget *_content;
    bool _fade;
    bool _dragging = false;
    bool _placed = false;
    int _left = -1;
    int _top = -1;
    QSize _measured;
    QPoint _lastPointer;
    DragPressTracker _tracker;
    QGraphicsOpacityEffect *_effect;
    QPropertyAnimation *_fadeBack;
    PinnedPosition *_pin;
};

} // namespace vantrel
