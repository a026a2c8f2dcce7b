/*
 * Watches the content widget for resizes and hands its size to the owner from a zero-delay timer,
 * outside the layout pass. Showing the wrapper and resizing the content both go through _schedule,
 * and _report drops a size equal to the last one told.
 */
#include "widget/measure_size.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

MeasureSize::MeasureSize(QWidget *content, OnChange onChange, QWidget *parent)
    : QWidget(parent), _content(content), _onChange(std::move(onChange))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (_content) {
        layout->addWidget(_content);
        _content->installEventFilter(this);
    }
}

void MeasureSize::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _schedule();
}

bool MeasureSize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _content && event->type() == QEvent::Resize)
        _schedule();
    return QWidget::eventFilter(watched, event);
}

void MeasureSize::_schedule()
{
    // Reported once the current pass is over, like an end-of-frame callback.
    if (_pending)
        return;
    // Further resizes before the timer fires fold into this one report, which reads the final
    // size.
    _pending = true;
    QTimer::singleShot(0, this, [this] { _report(); });
}

void MeasureSize::_report()
{
    // Cleared before the callback, so a resize it causes can schedule a new report.
    _pending = false;
    const QSize size = _content ? _content->size() : QSize(0, 0);
    if (_reported && size == _last)
        return;
    _reported = true;
    _last = size;
    if (_onChange)
        _onChange(size);
}

} // namespace vantrel
