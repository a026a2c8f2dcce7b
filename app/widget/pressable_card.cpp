/*
 * Makes a card out of a plain widget, with its press, context menu and painting supplied as
 * functions in the options. Entering and leaving set _hovered, which paintEvent reads to pick the
 * look. A press counts when the left button goes down on the card and comes up inside it; presses
 * the card has no function for go on to QWidget, so that the parent can handle them.
 */
#include "widget/pressable_card.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

PressableCard::PressableCard(Options options, QWidget *parent)
    : QWidget(parent), _options(std::move(options))
{
    setAttribute(Qt::WA_Hover);
    _updateCursor();
}

void PressableCard::setOnPressed(std::function<void()> onPressed)
{
    // The cursor depends on whether there is an action, so it is updated with it; an empty
    // function turns the hand off again.
    _options.onPressed = std::move(onPressed);
    _updateCursor();
}

void PressableCard::setBackgrounds(const QColor &background, const QColor &hoverBackground)
{
    // Setting the same colours again costs no repaint.
    if (_options.background == background && _options.hoverBackground == hoverBackground)
        return;
    _options.background = background;
    _options.hoverBackground = hoverBackground;
    update();
}

void PressableCard::_updateCursor()
{
    if (_options.onPressed)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void PressableCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(area, _options.radius, _options.radius);
    // The clip keeps a custom paint function inside the rounded corners. It is lifted before the
    // hover border, whose outer half would otherwise be cut off.
    painter.setClipPath(path);
    if (_options.paint) {
        _options.paint(painter, area, _hovered);
    } else {
        QColor color = _options.background;
        // Without a valid hover colour, the background is darkened a little instead.
        if (_hovered)
            color = _options.hoverBackground.isValid() ? _options.hoverBackground : color.darker(115);
        painter.fillPath(path, color);
    }
    painter.setClipping(false);
    if (_hovered && _options.hoverBorder) {
        painter.setPen(QPen(Qt::white, 1));
        painter.drawPath(path);
    }
}

void PressableCard::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    emit hoverChanged(true);
    QWidget::enterEvent(event);
}

void PressableCard::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    emit hoverChanged(false);
    QWidget::leaveEvent(event);
}

void PressableCard::contextMenuEvent(QContextMenuEvent *event)
{
    // A card with its own menu keeps the pane's menu away.
    if (_options.onContextMenu)
        event->accept();
    else
        QWidget::contextMenuEvent(event);
}

void PressableCard::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button clears the flag, so a left press started before it no longer counts.
    _pressed = event->button() == Qt::LeftButton;
    // Accepting the right press makes this card receive the release too, and the menu opens only
    // then.
    if (event->button() == Qt::RightButton && _options.onContextMenu) {
        event->accept();
        return;
    }
    if (_options.onPressed || _options.onContextMenu)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void PressableCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::RightButton && _options.onContextMenu) {
        // The position is handed over in the coordinates of the window, not of the card.
        if (inside)
            _options.onContextMenu(mapTo(window(), event->position().toPoint()));
        event->accept();
        return;
    }
    const bool press = event->button() == Qt::LeftButton && _pressed && inside;
    // Cleared before the action runs, as no member may be touched after it.
    _pressed = false;
    if (press && _options.onPressed) {
        event->accept();
        // The action may delete this card (a rebuild): call a copy.
        auto action = _options.onPressed;
        action();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace vantrel
