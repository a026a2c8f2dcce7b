/*
 * Draws and turns a column of texts around a fixed middle place. Two values describe the picture:
 * _current, the chosen row, and _offset, the shift from it counted in rows. Scrolling, dragging,
 * clicking and the arrows all choose a row through _settle, which sets _current at once, lets the
 * animation run _offset to 0 and emits currentChanged. jumpTo and setRows change the row without
 * that signal, so their callers must read current() themselves.
 */
#include "widget/picker/picker_wheel.h"

#include "widget/theme.h"
#include "widget/chevron.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace vantrel {

PickerWheel::PickerWheel(bool looping, QWidget *parent) : QWidget(parent), _looping(looping)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    _animation = new QVariantAnimation(this);
    _animation->setDuration(167);
    _animation->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation drives nothing but _offset; _current already holds the new row while it runs.
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _offset = v.toReal();
        update();
    });
}

void PickerWheel::setRows(const QStringList &rows)
{
    _rows = rows;
    // A shorter list pulls the choice back to its last row: row 30 of a list cut to 28 rows
    // becomes 27. An empty list gives 0.
    _current = std::clamp(_current, 0, std::max(0, rowCount() - 1));
    update();
}

int PickerWheel::_wrap(int row) const
{
    const int n = rowCount();
    if (n == 0)
        return 0;
    // The remainder of a negative number is negative in C++, hence the added n: with 60 rows, -1
    // becomes -1 + 60 = 59.
    if (_looping)
        return ((row % n) + n) % n;
    return std::clamp(row, 0, n - 1);
}

void PickerWheel::jumpTo(int row)
{
    // A running animation would go on writing _offset after the jump, so it is stopped first.
    _animation->stop();
    _offset = 0;
    _current = _wrap(row);
    update();
}

void PickerWheel::_settle(int row, bool animated)
{
    const int target = _wrap(row);
    const bool changed = target != _current;
    // Keep the picture where it is and animate the rest of the way.
    if (animated) {
        int distance = target - _current;
        if (_looping && rowCount() > 0) {
            // The short way round, or the way the pointer went.
            const int n = rowCount();
            // With 60 rows, going from 58 to 1 gives -57, which is below -30 and becomes 3, so the
            // animation covers 3 rows rather than 57.
            if (distance > n / 2)
                distance -= n;
            if (distance < -n / 2)
                distance += n;
        }
        const qreal from = _offset - distance;
        _current = target;
        _animation->stop();
        _animation->setStartValue(from);
        _animation->setEndValue(0.0);
        _offset = from;
        _animation->start();
    } else {
        _current = target;
        _offset = 0;
        update();
    }
    // The signal comes while the turn is still running, and a handler already reads the new row
    // from current(). Settling back on the same row emits nothing.
    if (changed)
        emit currentChanged(_current);
}

void PickerWheel::animateTo(int row) { _settle(row, true); }

void PickerWheel::stepForward()
{
    const int n = rowCount();
    if (n == 0)
        return;
    // The wrap is done here because _wrap would hold a column that does not loop at its last row:
    // from 23 of 24 rows this goes to 0.
    _settle(_current + 1 >= n ? 0 : _current + 1, true);
}

void PickerWheel::stepBack()
{
    const int n = rowCount();
    if (n == 0)
        return;
    _settle(_current - 1 < 0 ? n - 1 : _current - 1, true);
}

void PickerWheel::setEmphasised(int row)
{
    _emphasised = row;
    update();
}

int PickerWheel::rowAt(const QPoint &point) const
{
    const qreal centreTop = (height() - kRowHeight) / 2.0;
    // At a height of 360 the middle row starts at 160, so y 245 gives 2, two rows below the
    // current one. Above the middle, floor matters: y 150 gives -0.25 and so -1, where plain
    // truncation would give 0. _offset is not counted, so the result fits a wheel at rest.
    const int delta = int(std::floor((point.y() - centreTop) / kRowHeight));
    const int row = _current + delta;
    if (!_looping && (row < 0 || row >= rowCount()))
        return -1;
    return rowCount() ? _wrap(row) : -1;
}

QRect PickerWheel::_arrowRect(bool up) const
{
    return up ? QRect(0, 0, width(), 24) : QRect(0, height() - 24, width(), 24);
}

void PickerWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int n = rowCount();
    const qreal centreTop = (height() - kRowHeight) / 2.0;
    // Half the visible rows plus two to spare, so that partly shifted rows at the edges are drawn
    // too: a height of 360 gives 4 + 2 = 6 on each side.
    const int reach = height() / kRowHeight / 2 + 2;
    for (int d = -reach; d <= reach; ++d) {
        // A looping column repeats its rows when it has fewer than the height can show; otherwise
        // the places beyond the ends stay empty.
        int row = _current + d;
        if (_looping && n > 0)
            row = ((row % n) + n) % n;
        else if (row < 0 || row >= n)
            continue;
        const qreal top = centreTop + (d + _offset) * kRowHeight;
        const QRectF box(0, top, width(), kRowHeight);
        const bool emphasised = row == _emphasised;
        QFont font = Theme::font(14);
        font.setWeight(emphasised ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        // This goes by the place on screen, not by _current, so during a turn the dark text stays
        // with the row that is over the highlight band.
        const bool atCentre = std::abs(top - centreTop) < kRowHeight / 2.0;
        p.setPen(atCentre ? QColor(Qt::black) : Theme::text());
        p.drawText(box, Qt::AlignCenter, _rows.at(row));
    }
    if (_hovered) {
        for (const bool up : {true, false}) {
            const QRect r = _arrowRect(up);
            p.fillRect(r, QColor(0x2B, 0x2B, 0x2E));
            Chevron::paint(p, QRectF(r.center().x() - 5, r.center().y() - 5, 10, 10),
                           up ? Qt::UpArrow : Qt::DownArrow, Theme::secondaryText());
        }
    }
}

void PickerWheel::wheelEvent(QWheelEvent *event)
{
    // One notch of a usual mouse wheel is 120. A delta of 240 turns two rows towards the start,
    // and anything under 120 turns none.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        _settle(_current - steps, true);
    // Accepted even when nothing turned, so a scroll area around the picker does not scroll
    // instead.
    event->accept();
}

void PickerWheel::mousePressEvent(QMouseEvent *event)
{
    _pressed = event->button() == Qt::LeftButton;
    _dragged = false;
    _pressPos = event->position().toPoint();
    _pressOffset = _offset;
    // Otherwise the animation would overwrite the _offset that a drag sets, starting from
    // _pressOffset.
    _animation->stop();
    event->accept();
}

void PickerWheel::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressed)
        return;
    const int dy = event->position().toPoint().y() - _pressPos.y();
    // Movements under 4 pixels still count as a click; once past that, the drag goes on even when
    // the pointer comes back.
    if (!_dragged && std::abs(dy) < 4)
        return;
    _dragged = true;
    _offset = _pressOffset + qreal(dy) / kRowHeight;
    if (!_looping) {
        // At row 5 of 24 the shift may run from -18.4 to 5.4. The extra 0.4 lets the end rows give
        // a little, yet is under a half, so rounding at release cannot go past them.
        const qreal minOffset = -(rowCount() - 1 - _current) - 0.4;
        const qreal maxOffset = _current + 0.4;
        _offset = std::clamp(_offset, minOffset, maxOffset);
    }
    update();
}

void PickerWheel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_pressed)
        return;
    _pressed = false;
    const QPoint pos = event->position().toPoint();
    if (_dragged) {
        // Snap to the whole row nearest to where it was let go.
        const int moved = int(std::round(_offset));
        const qreal rest = _offset - moved;
        _offset = rest;
        // Pulling the rows down brings earlier ones to the middle, hence the minus: 70 pixels down
        // from row 5 is 1.75 rows, rounded to 2, and row 3 is chosen.
        int target = _current - moved;
        if (!_looping)
            target = std::clamp(target, 0, rowCount() - 1);
        _settle(target, true);
        return;
    }
    // The arrows are painted over the outermost rows, so they are tested before the row under the
    // pointer.
    if (_hovered && _arrowRect(true).contains(pos)) {
        stepBack();
        return;
    }
    if (_hovered && _arrowRect(false).contains(pos)) {
        stepForward();
        return;
    }
    const int row = rowAt(pos);
    if (row < 0 || row == _emphasised || row == _current)
        return;
    _settle(_current + int(std::floor((pos.y() - (height() - kRowHeight) / 2.0) / kRowHeight)), true);
}

void PickerWheel::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void PickerWheel::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace vantrel
