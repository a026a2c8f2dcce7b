#pragma once

#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace vantrel {

class UploadController;

// The task-centre button over the home page that opens the upload dialog.
// It covers its parent and follows its size, but takes the pointer only
// over its tab (and the flying badge): everything else of the page stays
// reachable. It shows the queue's count of waiting and running items, a
// red mark while any item has failed, a badge that flies in when photos
// are handed to the queue, and can be slid up and down the right edge.
class UploadOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBoxWidth = 80;
    static constexpr int kBoxHeight = 106;
    static constexpr int kFlyMs = 300;

    explicit UploadOverlay(QWidget *parent = nullptr);
    ~UploadOverlay() override;

    int bottom() const { return _bottom; }
    bool isFlying() const { return _isFlying; }
    bool showsBadge() const { return _showBadge; }
    QPointF flyingPoint() const { return _flyPoint; }
    // The tab's box in this widget's coordinates.
    QRect boxRect() const;
    // The count badge's rectangle when its top-left corner is at topLeft.
    static QRect badgeRect(const QPoint &topLeft, int count);
    // The badge on the tab, or an empty rectangle when none is shown.
    QRect tabBadgeRect() const;
    bool showsErrorMark() const;

    // The fly-in of the count badge from the middle of the window.
    void playAnimation();
    // Moves the tab by dy (downward positive) when it stays inside the window.
    void dragBy(int dy);
    // Opens the upload dialog unless it is open.
    void tap();
    // Reads the queue again (its changed() does this).
    void rebuild();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _bind();
    void _followParent();
    void _updateMask();
    void _paintBadge(QPainter &painter, const QPoint &topLeft) const;

    QPointer<UploadController> _controller;
    QTimer _bindTimer;
    QVariantAnimation _animation;
    QPointF _flyPoint;
    int _bottom = 100;
    int _count = 0;
    int _errorCount = 0;
    bool _isFlying = false;
    bool _showBadge = false;
    bool _pressed = false;
    bool _dragged = false;
    QPointF _lastPress;
};

} // namespace vantrel
