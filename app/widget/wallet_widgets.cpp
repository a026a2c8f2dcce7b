/*
 * Runs a stored callback when the left button is released inside the widget; other releases go on
 * to QWidget.
 */
#include "widget/wallet_widgets.h"

#include <QMouseEvent>

namespace vantrel {

WalletClickArea::WalletClickArea(std::function<void()> onClick, QWidget *parent)
    : QWidget(parent), _onClick(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
    // Without this a QWidget subclass paints no style sheet background.
    setAttribute(Qt::WA_StyledBackground);
}

void WalletClickArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _onClick();
    else
        QWidget::mouseReleaseEvent(event);
}

} // namespace vantrel
