/*
 * Pans, zooms, turns and mirrors an image behind a centred frame and reports the part inside the
 * frame as a crop request. Edits build a new State, which _apply() bounds, drops if nothing
 * changed, and otherwise takes over after storing the old one for undo. Dragging changes the state
 * directly instead and stores one step at the release. Centres and crop rectangles are in pixels
 * of the picture after its turns and flip.
 */
#include "widget/crop/crop_editor_view.h"

#include "widget/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace vantrel {

namespace {
constexpr int kCropMargin = 40;
constexpr double kMaxZoom = 8.0;
} // namespace

CropEditorView::CropEditorView(double ratio, QWidget *parent) : QWidget(parent)
{
    _state.ratio = ratio > 0 ? ratio : 1.0;
    _initial = _state;
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(200, 200);
}

void CropEditorView::setImage(const QImage &image)
{
    _image = image;
    _state.centre = QPointF(image.width() / 2.0, image.height() / 2.0);
    _state = _bounded(_state);
    _initial = _state;
    _undo.clear();
    _redo.clear();
    update();
    emit changed();
}

QSizeF CropEditorView::_orientedSize(const State &state) const
{
    const QSizeF size = _image.size();
    return state.leftTurns % 2 ? size.transposed() : size;
}

// The largest rectangle of the ratio that fits inside the margins. A widget of 880 x 680 leaves
// 800 x 600: ratio 2 gives 800 x 400, while ratio 1 would be 800 high and is cut to 600 x 600.
QRectF CropEditorView::frameRect() const
{
    const QSizeF area(std::max(1, width() - 2 * kCropMargin), std::max(1, height() - 2 * kCropMargin));
    QSizeF frame(area.width(), area.width() / _state.ratio);
    if (frame.height() > area.height())
        frame = QSizeF(area.height() * _state.ratio, area.height());
    return QRectF(QPointF((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame);
}

// The smallest scale at which the picture covers the frame in both directions, hence the larger
// quotient: a 4000 x 3000 picture and a 600 x 600 frame give max(0.15, 0.2) = 0.2.
double CropEditorView::_coverScale(const State &state) const
{
    const QSizeF picture = _orientedSize(state);
    if (picture.isEmpty())
        return 1.0;
    const QSizeF area(std::max(1, width() - 2 * kCropMargin), std::max(1, height() - 2 * kCropMargin));
    QSizeF frame(area.width(), area.width() / state.ratio);
    if (frame.height() > area.height())
        frame = QSizeF(area.height() * state.ratio, area.height());
    return std::max(frame.width() / picture.width(), frame.height() / picture.height());
}

// Limits the centre to half a frame from each edge of the picture. At scale 0.2 a 600 wide frame
// spans 3000 pixels, so in a 4000 wide picture the centre's x stays between 1500 and 2500.
CropEditorView::State CropEditorView::_bounded(State state) const
{
    state.zoom = std::clamp(state.zoom, 1.0, kMaxZoom);
    const QSizeF picture = _orientedSize(state);
    const double scale = _scale(state);
    const QSizeF frame = frameRect().size();
    const double halfW = frame.width() / scale / 2;
    const double halfH = frame.height() / scale / 2;
    // When the frame is wider than the picture both limits fall on its middle, as std::clamp needs
    // a lower limit that does not exceed the upper. Width 100 and halfW 60 give 50 and 50, not 60
    // and 40.
    state.centre.setX(std::clamp(state.centre.x(), std::min(halfW, picture.width() / 2), std::max(picture.width() - halfW, picture.width() / 2)));
    state.centre.setY(std::clamp(state.centre.y(), std::min(halfH, picture.height() / 2), std::max(picture.height() - halfH, picture.height() / 2)));
    return state;
}

CropRequest CropEditorView::request() const
{
    const double scale = _scale(_state);
    const QSizeF frame = frameRect().size() / scale;
    CropRequest r;
    r.leftTurns = _state.leftTurns;
    r.flipped = _state.flipped;
    r.crop = QRectF(_state.centre - QPointF(frame.width() / 2, frame.height() / 2), frame);
    return r;
}

void CropEditorView::_apply(const State &next)
{
    const State bounded = _bounded(next);
    if (bounded == _state)
        return;
    _undo.push_back(_state);
    _redo.clear();
    _state = bounded;
    update();
    emit changed();
}

void CropEditorView::rotateLeft()
{
    State next = _state;
    // The width before the turn is needed: a left turn sends (x, y) to (y, width - x), so in a
    // 4000 x 3000 picture (1000, 500) lands on (500, 3000).
    const QSizeF before = _orientedSize(_state);
    next.leftTurns = (next.leftTurns + 1) % 4;
    // The same spot of the picture stays under the frame's centre.
    next.centre = QPointF(_state.centre.y(), before.width() - _state.centre.x());
    _apply(next);
}

void CropEditorView::flip()
{
    State next = _state;
    next.flipped = !next.flipped;
    next.centre.setX(_orientedSize(_state).width() - _state.centre.x());
    _apply(next);
}

void CropEditorView::setRatio(double ratio)
{
    // A new ratio starts over from the picture as it opened.
    State next = _initial;
    // _initial keeps its own ratio, so a later reset() goes back to that one.
    next.ratio = ratio > 0 ? ratio : 1.0;
    _apply(next);
}

void CropEditorView::reset() { _apply(_initial); }

// Moves states between the two stacks without _apply(), which would record the step back as a new
// edit and clear _redo.
bool CropEditorView::undo()
{
    if (_undo.empty())
        return false;
    _redo.push_back(_state);
    _state = _undo.back();
    _undo.pop_back();
    update();
    emit changed();
    return true;
}

bool CropEditorView::redo()
{
    if (_redo.empty())
        return false;
    _undo.push_back(_state);
    _state = _redo.back();
    _redo.pop_back();
    update();
    emit changed();
    return true;
}

void CropEditorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _state = _bounded(_state);
    _initial = _bounded(_initial);
}

void CropEditorView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::lightCanvas());
    if (_image.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = frameRect();
    const double scale = _scale(_state);
    // Screen = frame centre + (oriented point - centre) * scale.
    QTransform toScreen;
    // Each call acts on points before the ones above it: the centre goes to the origin first, then
    // the scale applies, then the move to the frame's centre.
    toScreen.translate(frame.center().x(), frame.center().y());
    toScreen.scale(scale, scale);
    toScreen.translate(-_state.centre.x(), -_state.centre.y());
    const QSizeF oriented = _orientedSize(_state);
    QTransform turn;
    const int t = _state.leftTurns;
    // The source's pixels into the oriented picture.
    if (t == 1)
        turn = QTransform(0, -1, 1, 0, 0, _image.width());
    else if (t == 2)
        turn = QTransform(-1, 0, 0, -1, _image.width(), _image.height());
    else if (t == 3)
        turn = QTransform(0, 1, -1, 0, _image.height(), 0);
    QTransform mirror;
    if (_state.flipped)
        mirror = QTransform(-1, 0, 0, 1, oriented.width(), 0);
    // Qt applies the left factor first. The mirror uses the turned picture's width, so it has to
    // come after the turn.
    p.setTransform(turn * mirror * toScreen);
    p.drawImage(QPointF(0, 0), _image);
    p.resetTransform();
    // Shade outside the frame, and the frame with its thirds.
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath inside;
    inside.addRect(frame);
    // The light page veils what lies outside the frame; the frame is the accent.
    QColor veil = Theme::lightBackground();
    veil.setAlpha(190);
    p.fillPath(outside.subtracted(inside), veil);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(frame.left() + frame.width() * i / 3, frame.top()), QPointF(frame.left() + frame.width() * i / 3, frame.bottom()));
        p.drawLine(QPointF(frame.left(), frame.top() + frame.height() * i / 3), QPointF(frame.right(), frame.top() + frame.height() * i / 3));
    }
    p.setPen(QPen(Theme::accent(), 2));
    p.drawRect(frame);
}

void CropEditorView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _dragging = true;
    _lastPointer = event->position();
    _dragStart = _state;
    setCursor(Qt::ClosedHandCursor);
}

void CropEditorView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragging)
        return;
    const QPointF delta = event->position() - _lastPointer;
    _lastPointer = event->position();
    // The centre moves against the pointer so that the picture follows it: 20 pixels to the right
    // at scale 0.2 take 100 picture pixels off x.
    _state.centre -= delta / _scale(_state);
    _state = _bounded(_state);
    update();
}

void CropEditorView::mouseReleaseEvent(QMouseEvent *)
{
    if (!_dragging)
        return;
    _dragging = false;
    setCursor(Qt::OpenHandCursor);
    // One undo step for the whole drag.
    if (!(_state == _dragStart)) {
        _undo.push_back(_dragStart);
        _redo.clear();
        emit changed();
    }
}

void CropEditorView::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    State next = _state;
    // Zoom grows by a tenth per notch of 120 units, two notches giving 1.21. The result may pass
    // the limits here, since _apply() clamps it.
    next.zoom *= std::pow(1.1, steps);
    _apply(next);
    event->accept();
}

} // namespace vantrel
