#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace vantrel {

// The dark rounded panel of the application's dialogs, optionally with a
// one-pixel grey outline. Its children lie inside the rounded corners.
class DialogPanel : public QWidget
{
    Q_OBJECT
public:
    explicit DialogPanel(QWidget *parent = nullptr);

    static QColor defaultBackground() { return QColor::fromRgba(0xFF272729); }
    static QColor defaultTitleBar() { return QColor::fromRgba(0xFF1E1E20); }

    void setBackground(const QColor &colour);
    QColor background() const { return _background; }
    void setBorder(bool border);
    bool hasBorder() const { return _border; }
    void setRadius(qreal radius);

    // The raised surface of flyouts and pickers: rounded, with a faint edge.
    static void paintFlyoutSurface(QPainter &painter, const QRectF &box);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor _background = defaultBackground();
    bool _border = false;
    qreal _radius = 8;
};

} // namespace vantrel
