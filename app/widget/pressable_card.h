#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

namespace vantrel {

// A rounded card that reacts to the pointer: its own colour while hovered,
// an optional white border while hovered, a press action on a left click
// and a context action on a right click (given the point in the window).
class PressableCard : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QColor background = QColor(255, 255, 255, 20);
        QColor hoverBackground; // invalid: the background, slightly dimmed
        qreal radius = 8;
        bool hoverBorder = false;
        // Paints the background in place of the colours (gradients).
        std::function<void(QPainter &painter, const QRectF &rect, bool hovered)> paint;
        std::function<void()> onPressed;
        std::function<void(const QPoint &windowPoint)> onContextMenu;
    };

    explicit PressableCard(Options options, QWidget *parent = nullptr);

    bool isHovered() const { return _hovered; }
    void setOnPressed(std::function<void()> onPressed);
    // Another colour at rest and while hovered (a card showing another record).
    void setBackgrounds(const QColor &background, const QColor &hoverBackground);

signals:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void _updateCursor();

    Options _options;
    bool _hovered = false;
    bool _pressed = false;
};

} // namespace vantrel
