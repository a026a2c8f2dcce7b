#pragma once

#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QPushButton;

namespace vantrel {

class InfoBar;
class UploadController;

// The task-centre button that opens the upload dialog, over the page on
// which uploads start or run (the home page moves it to the page on top).
// It covers its parent and follows its size, but takes the pointer only
// over its tab (and the flying badge): everything else of the page stays
// reachable. Each page it goes on keeps a strip of kGutter free at its right
// edge below its title bar (reserveRoom), so the tab covers no content. It shows the queue's count of waiting and running items, a
// red mark while any item has failed, a badge that flies in when photos
// are handed to the queue, and can be slid up and down the right edge.
// The flying badge is a widget of its own over the page, moved frame by
// frame, so every place it leaves is painted again by what lies under it.
// When uploads fail, a failure bar on the page says how many and leads to
// the list of the failed ones; it is the page's ordinary bar (beside the
// buttons of an open dialog, gone after a failure's time), and none comes
// while the task centre itself is open.
class UploadOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBoxWidth = 80;
    static constexpr int kBoxHeight = 106;
    static constexpr int kFlyMs = 300;
    // The tab (40), its 2 from the window's edge, and 2 of air.
    static constexpr int kGutter = 44;

    // Keeps the strip of the tab free at the right edge of the page's body.
    static void reserveRoom(QWidget *body);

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
    // The bar telling of failed uploads ("N张照片上传失败"), raised when
    // more have failed than were told; null once it went.
    InfoBar *failedBar() const;
    QString failedBarText() const;
    QPushButton *failedBarButton() const;
    QWidget *failedBarClose() const;
    // The flying badge (hidden while nothing flies).
    QWidget *flyingBadge() const { return _flyingBadge.data(); }

    // The fly-in of the count badge from the middle of the window.
    void playAnimation();
    // Moves the tab by dy (downward positive) when it stays inside the window.
    void dragBy(int dy);
    // Opens the upload dialog unless it is open.
    void tap();
    // Opens the upload dialog on its list of failed uploads.
    void openFailedList();
    // Moves the overlay onto the page (it follows that page's size).
    void moveTo(QWidget *page);
    // The tab as drawn, in this widget's coordinates.
    QRect tabRect() const;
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
    void _placeFlyingBadge();
    void _updateFailedBar();
    void _openDialog(int tab);

    QPointer<UploadController> _controller;
    QTimer _bindTimer;
    QVariantAnimation _animation;
    QPointF _flyPoint;
    int _bottom = 100;
    int _count = 0;
    int _errorCount = 0;
    // The failures told so far (by a bar, or seen in the open task centre).
    int _toldErrors = 0;
    QPointer<InfoBar> _failedBar;
    QPointer<QWidget> _flyingBadge;
    bool _isFlying = false;
    bool _showBadge = false;
    bool _pressed = false;
    bool _dragged = false;
    QPointF _lastPress;
};

} // namespace vantrel
