/*
 * Shows content on a layer as large as the overlay host and closes it through a dialog handle.
 * show() sizes the layer, places the content, opens the layer as a dialog and keeps the handle
 * that requestClose() needs later. Moving the clip places the content in the layer, while moving
 * the content inside the clip makes the slide. An event filter on host and content keeps layer and
 * clip at their sizes.
 */
#include "widget/flyout/flyout.h"

#include "widget/view_util.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace vantrel {

bool Flyout::isBelow(FlyoutPlacement p)
{
    return p == FlyoutPlacement::bottomCenter || p == FlyoutPlacement::bottomLeft || p == FlyoutPlacement::bottomRight;
}

bool Flyout::isAbove(FlyoutPlacement p)
{
    return p == FlyoutPlacement::topCenter || p == FlyoutPlacement::topLeft || p == FlyoutPlacement::topRight;
}

Flyout::Flyout(QWidget *content, FlyoutOptions options)
    : _content(content), _options(std::move(options)), _placement(_options.placement)
{
    setFocusPolicy(Qt::StrongFocus);
    // The content sits in a clip of its own size, so it can slide out of
    // the edge next to the target.
    _clip = new QWidget(this);
    content->setParent(_clip);
    content->adjustSize();
    _clip->resize(content->size());
    content->move(0, 0);
    content->installEventFilter(this);
}

Flyout *Flyout::show(QWidget *target, QWidget *content, FlyoutOptions options)
{
    OverlayHost *host = ViewUtil::hostFor(target);
    if (!host || !content) {
        // The content is taken over even when nothing can be shown, so a caller must not use it
        // after a null result.
        delete content;
        return nullptr;
    }
    auto *layer = new Flyout(content, std::move(options));
    layer->_host = host;
    layer->resize(host->size());
    layer->setMinimumSize(host->size());
    host->installEventFilter(layer);
    // Needs the layer's size set above, and settles the side that _startEffects() slides from.
    layer->_place(target);
    MyDialogOptions route;
    route.barrierColor = QColor(0, 0, 0, 0);
    route.barrierDismissible = false;
    route.dismissWithEsc = false; // the layer takes Esc itself
    // The callback is copied out of the options, so calling it does not depend on the layer still
    // existing.
    route.onClosed = [onClosed = layer->_options.onClosed](const QVariant &) {
        if (onClosed)
            onClosed();
    };
    layer->_handle = ViewUtil::showMyDialog(target, layer, std::move(route));
    layer->setFocus(Qt::OtherFocusReason);
    if (layer->_options.animated)
        layer->_startEffects();
    return layer;
}

void Flyout::_place(QWidget *target)
{
    const QSize area = size();
    const QSize s = _clip->size();
    QPoint pos;
    // The point is in window coordinates and goes through global ones to the host's. This branch
    // leaves _placement as it was asked for.
    if (_options.at) {
        pos = _host ? _host->mapFromGlobal(target->window()->mapToGlobal(*_options.at)) : *_options.at;
    } else {
        const QRect r(_host ? _host->mapFromGlobal(target->mapToGlobal(QPoint(0, 0))) : QPoint(), target->size());
        const int d = _options.distance;
        // The steps of 3 below rest on the order of FlyoutPlacement: three sides below, then their
        // three counterparts above in the same order. Reordering the enum breaks the flip.
        FlyoutPlacement p = _placement;
        if (p == FlyoutPlacement::automatic)
            p = FlyoutPlacement::bottomCenter;
        // No room on the preferred side: the other one.
        if (isBelow(p) && r.bottom() + d + s.height() > area.height() && r.top() - d - s.height() >= 0)
            p = FlyoutPlacement(int(p) + 3);
        else if (isAbove(p) && r.top() - d - s.height() < 0 && r.bottom() + d + s.height() <= area.height())
            p = FlyoutPlacement(int(p) - 3);
        _placement = p;
        // In a layer 600 high, a target at y 500, 40 high, with distance 8 and content 200 high
        // gives 539 + 8 + 200 = 747 below. That is too much, and above there is room, so y becomes
        // 500 - 8 - 200 = 292.
        const int y = isBelow(p) ? r.bottom() + 1 + d : r.top() - d - s.height();
        int x = r.center().x() - s.width() / 2;
        if (p == FlyoutPlacement::bottomLeft || p == FlyoutPlacement::topLeft)
            x = r.left();
        else if (p == FlyoutPlacement::bottomRight || p == FlyoutPlacement::topRight)
            x = r.right() + 1 - s.width();
        pos = QPoint(x, y);
    }
    // Content larger than the layer starts at 0; the inner max keeps the upper bound from falling
    // below the lower one, which std::clamp does not allow.
    pos.setX(std::clamp(pos.x(), 0, std::max(0, area.width() - s.width())));
    pos.setY(std::clamp(pos.y(), 0, std::max(0, area.height() - s.height())));
    _clip->move(pos);
}

QRect Flyout::contentGeometry() const { return _clip->geometry(); }

void Flyout::_startEffects()
{
    // Only a placement still automatic, as it can be with a given point, has no side to slide from
    // and appears in place.
    if (!isBelow(_placement) && !isAbove(_placement))
        return;
    const int h = _content->height();
    auto *slide = new QPropertyAnimation(_content, "pos", this);
    slide->setDuration(167);
    slide->setEasingCurve(QEasingCurve::InOutCubic);
    slide->setStartValue(QPoint(0, isBelow(_placement) ? -h : h));
    slide->setEndValue(QPoint(0, 0));
    // Moved out at once, so the content is not painted at its end place before the animation's
    // first step.
    _content->move(slide->startValue().toPoint());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void Flyout::requestClose()
{
    // A click, Esc and the pointer leaving can each ask to close; only the first request starts a
    // fade.
    if (_closing)
        return;
    _closing = true;
    if (!_options.animated) {
        _handle.close();
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(_clip);
    _clip->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(120);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    const DialogHandle handle = _handle;
    connect(fade, &QPropertyAnimation::finished, this, [handle] { handle.close(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void Flyout::addPanel(QWidget *panel, QPoint at)
{
    // The panel becomes a child of the layer and not of the clip, which would cut it off at the
    // content's edges.
    panel->setParent(this);
    panel->adjustSize();
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - panel->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - panel->height())));
    panel->move(at);
    // A child added to a parent that is already visible stays hidden until it is shown.
    panel->show();
    panel->raise();
}

void Flyout::paintEvent(QPaintEvent *)
{
    if (_options.barrierColor.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), _options.barrierColor);
}

void Flyout::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (_options.barrierDismissible)
        requestClose();
}

void Flyout::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc is taken even when it may not close the flyout, so it does not go on to the widgets
        // behind.
        event->accept();
        if (_options.dismissWithEsc)
            requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Flyout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _host && event->type() == QEvent::Resize) {
        setMinimumSize(_host->size());
        resize(_host->size());
    } else if (watched == _content && event->type() == QEvent::Leave && _options.dismissOnPointerMoveAway) {
        requestClose();
    } else if (watched == _content && event->type() == QEvent::Resize) {
        // Content that grows after opening would otherwise be cut at the clip's old size.
        _clip->resize(_content->size());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel
