#include "page/dashboard/scale_box.h"

#include "widget/clear_layout.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace vantrel {

ScaleBox::ScaleBox(const std::function<QWidget *(QWidget *box)> &make, double scale, QWidget *parent)
    : QWidget(parent), _content(make(this)), _scale(scale), _animation(new QPropertyAnimation(this, "scale", this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_content);
    QSizePolicy policy = _content->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    _content->setSizePolicy(policy);
    _animation->setDuration(200);
    _animation->setEasingCurve(QEasingCurve::InCubic);
    setScaleNow(scale);
}

void ScaleBox::animateTo(double scale)
{
    _animation->stop();
    _animation->setStartValue(_scale);
    _animation->setEndValue(scale);
    _animation->start();
}

void ScaleBox::setScaleNow(double scale)
{
    // At full size the content is live; otherwise a picture of it, taken
    // while it was last shown, is drawn.
    const bool whole = scale >= 0.999;
    if (!whole && _content->isVisible()) {
        _picture = _content->grab();
        // The close button pressed for the shrink holds the focus.
        dropFocusWithin(_content);
    }
    _scale = scale;
    _content->setVisible(whole);
    update();
}

void ScaleBox::paintEvent(QPaintEvent *)
{
    if (_scale >= 0.999 || _scale <= 0.001)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(_scale, _scale);
    painter.translate(-width() / 2.0, -height() / 2.0);
    painter.drawPixmap(_content->pos(), _picture);
}

} // namespace vantrel
