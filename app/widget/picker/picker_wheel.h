#pragma once

#include <QStringList>
#include <QWidget>

class QVariantAnimation;

namespace vantrel {

// One scrolling column of a picker: rows 40 high that snap to whole rows,
// the chosen one in the middle. The wheel, a drag, a click on a row or the
// arrows shown while the pointer is over it turn it; the arrows wrap around
// at the ends, a looping column also wraps when scrolled.
class PickerWheel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    explicit PickerWheel(bool looping, QWidget *parent = nullptr);

    void setRows(const QStringList &rows);
    QStringList rows() const { return _rows; }
    int rowCount() const { return int(_rows.size()); }
    int current() const { return _current; }
    // Moves to the row at once, without reporting it.
    void jumpTo(int row);
    // Turns to the row, animated, and reports it.
    void animateTo(int row);
    // The arrows: one row forward or back, wrapping at the ends.
    void stepForward();
    void stepBack();
    // The row drawn emphasised (-1: none); a click on it does nothing.
    void setEmphasised(int row);
    bool isLooping() const { return _looping; }
    bool arrowsShown() const { return _hovered; }
    // The row under a point of the widget, or -1.
    int rowAt(const QPoint &point) const;

signals:
    void currentChanged(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int _wrap(int row) const;
    void _settle(int row, bool animated);
    QRect _arrowRect(bool up) const;

    QStringList _rows;
    bool _looping;
    int _current = 0;
    int _emphasised = -1;
    qreal _offset = 0; // rows scrolled past _current while dragging or animating
    bool _hovered = false;
    bool _pressed = false;
    bool _dragged = false;
    QPoint _pressPos;
    qreal _pressOffset = 0;
    QVariantAnimation *_animation;
};

} // namespace vantrel
