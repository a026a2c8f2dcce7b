/*
 * Wraps a target widget and opens a flyout when it is clicked. Clicks reach open() by two ways:
 * the event filter sees those on the target, and mouseReleaseEvent() those that arrive at the
 * wrapper itself.
 */
#include "widget/my_flyout_dialog_target.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace vantrel {

MyFlyoutDialogTarget::MyFlyoutDialogTarget(QWidget *target, Options options, QWidget *parent)
    : QWidget(parent), _target(target), _options(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(target);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, moves arrive only while a button is held, and onHover would miss plain
    // hovering.
    setMouseTracking(true);
    target->setMouseTracking(true);
    // The target keeps its own click handling; the click also opens.
    target->installEventFilter(this);
}

void MyFlyoutDialogTarget::open()
{
    // A release the target ignores comes a second time through the wrapper; the flyout opened by
    // the first call stops it here.
    if (_flyout || !_options.content)
        return;
    // Runs before content() builds the widget, so the content can use what this prepares.
    if (_options.beforeOpen)
        _options.beforeOpen();
    FlyoutOptions options;
    options.placement = _options.placement;
    options.distance = 8;
    QPointer<MyFlyoutDialogTarget> self = this;
    // afterClose is copied into the callback, so it can run without reading this object.
    options.onClosed = [self, after = _options.afterClose] {
        if (after)
            after();
    };
    _flyout = Flyout::show(this, _options.content(), std::move(options));
}

bool MyFlyoutDialogTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _target) {
        if (event->type() == QEvent::MouseMove && _options.onHover)
            _options.onHover();
        else if (event->type() == QEvent::MouseButtonRelease
                 && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                 && _target->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            open();
    }
    return QWidget::eventFilter(watched, event);
}

void MyFlyoutDialogTarget::mouseMoveEvent(QMouseEvent *event)
{
    if (_options.onHover)
        _options.onHover();
    QWidget::mouseMoveEvent(event);
}

void MyFlyoutDialogTarget::leaveEvent(QEvent *event)
{
    if (_options.onLeave)
        _options.onLeave();
    QWidget::leaveEvent(event);
}

// An ignored press would pass to the parent, and the release that opens the flyout would go there
// too.
void MyFlyoutDialogTarget::mousePressEvent(QMouseEvent *event) { event->accept(); }

void MyFlyoutDialogTarget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

} // namespace vantrel
