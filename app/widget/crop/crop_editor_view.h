#pragma once

#include "widget/crop/crop_image_renderer.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <vector>

namespace vantrel {

// The crop editor: the picture under a frame held at an aspect ratio. A
// drag moves the picture, the wheel zooms it (it always covers the frame);
// rotation turns it left by 90 degrees, flip mirrors it. Every change can
// be undone and redone; reset goes back to how it opened.
class CropEditorView : public QWidget
{
    Q_OBJECT
public:
    struct State
    {
        int leftTurns = 0;
        bool flipped = false;
        double ratio = 1.0;   // frame width / height
        double zoom = 1.0;    // 1: the picture just covers the frame
        QPointF centre;       // of the frame, in the oriented picture's pixels
        bool operator==(const State &) const = default;
    };

    explicit CropEditorView(double ratio, QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return _image; }
    State state() const { return _state; }

    void rotateLeft();
    void flip();
    void setRatio(double ratio);
    void reset();
    bool undo();
    bool redo();
    bool canUndo() const { return !_undo.empty(); }
    bool canRedo() const { return !_redo.empty(); }

    // The frame on screen and the crop it stands for.
    QRectF frameRect() const;
    CropRequest request() const;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QSizeF _orientedSize(const State &state) const;
    double _coverScale(const State &state) const;
    double _scale(const State &state) const { return _coverScale(state) * state.zoom; }
    State _bounded(State state) const;
    void _apply(const State &next);

    QImage _image;
    State _initial;
    State _state;
    std::vector<State> _undo;
    std::vector<State> _redo;
    bool _dragging = false;
    QPointF _lastPointer;
    State _dragStart;
};

} // namespace vantrel
