/*
 * Shows one month of day cells under a week bar and passes painting and pointer events to a
 * delegate. When the controller changes month, the view drops its days, takes the new grid from
 * the cache if it is held, and otherwise waits for the cache's signal. The same cell geometry
 * serves painting, hit testing and partial repaints. A press goes to the delegate first and
 * reaches the controller only if the delegate declines it.
 */
#include "calendar/calendar_view.h"

#include "calendar/cache_data.h"
#include "calendar/calendar_controller.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace vantrel {

void CalendarDayDelegate::paintWeekBar(QPainter &painter, const QRect &bar) const
{
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QStringList labels = CalendarView::weekLabels();
    // The width stays fractional so that rounding does not add up across the seven labels.
    const qreal width = bar.width() / 7.0;
    for (int i = 0; i < 7; ++i)
        painter.drawText(QRectF(bar.left() + i * width, bar.top(), width, bar.height()), Qt::AlignCenter, labels.at(i));
}

CalendarView::CalendarView(CalendarController *controller, CalendarDayDelegate *delegate, QWidget *parent)
    : QWidget(parent), _controller(controller), _delegate(delegate)
{
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    _heightAnimation = new QVariantAnimation(this);
    _heightAnimation->setDuration(500);
    // Each animation step changes the fixed height, so the surrounding layout follows the month
    // area as it grows or shrinks.
    connect(_heightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _areaHeight = value.toInt();
        setFixedHeight(_delegate->weekBarHeight() + _areaHeight);
        update();
    });
    // The cells are as wide as the item size while the host has the room,
    // narrower (never below the least width) where it has not: the whole
    // week stays in sight beside what the host shows next to it.
    const int size = _controller->calendarConfiguration().itemSize;
    // With the item size of 130 the width ranges from 96 * 7 = 672 to 130 * 7 = 910. An item size
    // under 96 makes both limits equal.
    setMinimumWidth(std::min(size, kLeastCellWidth) * 7);
    setMaximumWidth(size * 7);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(_controller, &CalendarController::monthChanged, this, [this] { _showMonth(true); });
    connect(_controller, &CalendarController::redraw, this, qOverload<>(&QWidget::update));
    // The cache announces every month it computes, including the neighbours requested ahead, so
    // other months are filtered out. The cache outlives the view; passing this as context ends the
    // connection with the view.
    connect(&CacheData::getInstance(), &CacheData::gridReady, this, [this](int year, int month) {
        if (year == _year && month == _month)
            _takeGrid();
    });
    _showMonth(false);
}

QStringList CalendarView::weekLabels()
{
    return {QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"),
            QStringLiteral("周五"), QStringLiteral("周六"), QStringLiteral("周日")};
}

QSize CalendarView::sizeHint() const
{
    return {_controller->calendarConfiguration().itemSize * 7, _delegate->weekBarHeight() + _areaHeight};
}

int CalendarView::cellWidth() const
{
    const int size = _controller->calendarConfiguration().itemSize;
    // A width of 800 gives cells of 114, and 1000 is held to 130. The lower bound is itself capped
    // by the item size, because std::clamp needs its low bound not to exceed the high one.
    return std::clamp(width() / 7, std::min(size, kLeastCellWidth), size);
}

void CalendarView::_showMonth(bool animate)
{
    const CalendarConfiguration &config = _controller->calendarConfiguration();
    _year = _controller->currentYear();
    _month = _controller->currentMonth();
    // The old index would point at a different day in the new month, so nothing is hovered until
    // the pointer moves again.
    _hover = -1;
    const int target = _controller->totalHeight(_year, _month);
    if (animate && target != _areaHeight) {
        _heightAnimation->stop();
        // Starting from the current height rather than the old month's full height avoids a jump
        // when the user pages during an animation.
        _heightAnimation->setStartValue(_areaHeight);
        _heightAnimation->setEndValue(target);
        _heightAnimation->start();
    } else if (!animate) {
        _areaHeight = target;
        setFixedHeight(_delegate->weekBarHeight() + _areaHeight);
    }
    // Clearing first keeps the previous month's days from showing under the new month. The grid
    // must be fetched here as well as on the signal, because a request for a month already held
    // returns without emitting anything.
    _days.clear();
    _takeGrid();
    // The neighbours are computed ahead, so paging shows a full month.
    CacheData &cache = CacheData::getInstance();
    cache.request(_year, _month, config.minSelectDate, config.maxSelectDate, config.offset);
    const QDate first(_year, _month, 1);
    // A neighbour outside the month list is skipped, such as January 2056 when December 2055 is
    // shown.
    for (const QDate &near : {first.addMonths(-1), first.addMonths(1)})
        if (_controller->indexOf(near.year(), near.month()) >= 0)
            cache.request(near.year(), near.month(), config.minSelectDate, config.maxSelectDate, config.offset);
    update();
}

void CalendarView::_takeGrid()
{
    if (const QList<DateModel> *grid = CacheData::getInstance().grid(_year, _month)) {
        // The view keeps its own copy: cache entries may move on a later insertion, and painting
        // writes the selected flag into these days.
        _days = *grid;
        update();
    }
}

QRect CalendarView::cellRect(int index) const
{
    const CalendarConfiguration &config = _controller->calendarConfiguration();
    const int size = config.itemSize;
    const int across = cellWidth();
    // With cells 130 wide, no spacing and a 40 px bar, index 8 is row 1, column 1, at x 130 and y
    // 170.
    return QRect((index % 7) * across, _delegate->weekBarHeight() + (index / 7) * (size + config.verticalSpacing),
                 across, size);
}

int CalendarView::indexAt(const QPoint &pos) const
{
    const int size = _controller->calendarConfiguration().itemSize;
    const int across = cellWidth();
    const int y = pos.y() - _delegate->weekBarHeight();
    // Negative positions must be caught before dividing, since -5 / 130 is 0 in C++ and would
    // count as the first column. The height check keeps grid rows below the month area from being
    // hit.
    if (pos.x() < 0 || y < 0 || y >= _areaHeight || pos.x() >= across * 7)
        return -1;
    const int index = (y / size) * 7 + pos.x() / across;
    return index < _days.size() ? index : -1;
}

std::optional<DateModel> CalendarView::hovered() const
{
    if (_hover < 0 || _hover >= _days.size())
        return std::nullopt;
    return _days.at(_hover);
}

void CalendarView::updateDay(const DateModel &day)
{
    // Days compare by year, month and day alone, so any model of the same date finds its cell. A
    // day not shown gives -1 and no repaint.
    const int index = _days.indexOf(day);
    if (index >= 0)
        update(cellRect(index));
}

void CalendarView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect bar(0, 0, cellWidth() * 7, _delegate->weekBarHeight());
    if (event->rect().intersects(bar))
        _delegate->paintWeekBar(painter, bar);
    // The grid has six rows even when the month needs fewer; the clip hides the surplus rows, and
    // part of a row while the height is animated.
    painter.setClipRect(QRect(0, bar.bottom() + 1, width(), _areaHeight));
    const DateModel &selected = _controller->selectDateModel();
    for (int i = 0; i < _days.size(); ++i) {
        const QRect cell = cellRect(i);
        // Cells run from top to bottom, so the first one below the area ends the loop.
        if (cell.top() >= bar.height() + _areaHeight)
            break;
        if (!event->rect().intersects(cell))
            continue;
        DateModel &day = _days[i];
        // The flag starts out true in a new DateModel, so it has to be set for each cell before
        // the delegate sees it.
        day.isSelected = day == selected;
        // Saving and restoring keeps a pen, font or clip set by the delegate from reaching the
        // next cell.
        painter.save();
        _delegate->paintDay(painter, cell, day, i == _hover);
        painter.restore();
    }
}

void CalendarView::mousePressEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    if (index < 0)
        return QWidget::mousePressEvent(event);
    // This is a copy because the delegate may page the calendar during the press, which clears the
    // list the day came from.
    const DateModel day = _days.at(index);
    if (_delegate->pressDay(day, event->position().toPoint() - cellRect(index).topLeft(), event))
        return;
    if (event->button() == Qt::LeftButton)
        _controller->tapDay(day);
}

void CalendarView::_setHover(int index, const QPoint &pos)
{
    if (index != _hover) {
        if (_hover >= 0)
            update(cellRect(_hover));
        _hover = index;
        if (_hover >= 0)
            update(cellRect(_hover));
    }
    // The delegate hears of every move, even within one cell, because the position inside the cell
    // changes; only a change of cell triggers repaints here.
    if (index >= 0)
        _delegate->hoverDay(_days.at(index), pos - cellRect(index).topLeft());
    else
        _delegate->hoverDay(std::nullopt, {});
}

void CalendarView::mouseMoveEvent(QMouseEvent *event)
{
    _setHover(indexAt(event->position().toPoint()), event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CalendarView::leaveEvent(QEvent *event)
{
    _setHover(-1, {});
    QWidget::leaveEvent(event);
}

void CalendarView::wheelEvent(QWheelEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    if (index >= 0 && _delegate->wheelDay(_days.at(index), event)) {
        update(cellRect(index));
        return event->accept();
    }
    // An unused wheel event goes to the base class, which ignores it so that a parent such as a
    // scroll area can use it.
    QWidget::wheelEvent(event);
}

} // namespace vantrel
