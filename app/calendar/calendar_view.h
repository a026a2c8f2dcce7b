#pragma once

#include "calendar/model/date_model.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QMouseEvent;
class QPainter;
class QVariantAnimation;
class QWheelEvent;

namespace vantrel {

class CalendarController;

// The host's part of the calendar: it paints each day cell and the week
// bar, and may take the pointer over a cell before the calendar does.
class CalendarDayDelegate
{
public:
    virtual ~CalendarDayDelegate() = default;
    virtual void paintDay(QPainter &painter, const QRect &cell, const DateModel &day, bool hovered) const = 0;
    // The week bar: by default "周一" ... "周日" centred in 12 px type.
    virtual void paintWeekBar(QPainter &painter, const QRect &bar) const;
    virtual int weekBarHeight() const { return 40; }
    // A press inside the cell (`at` relative to the cell); true when the
    // host took it and the calendar does nothing.
    virtual bool pressDay(const DateModel &, const QPoint &, QMouseEvent *) { return false; }
    // The pointer moved over the cell (none: it left the grid).
    virtual void hoverDay(const std::optional<DateModel> &, const QPoint &) {}
    virtual bool wheelDay(const DateModel &, QWheelEvent *) { return false; }
};

// The month calendar: a week bar over one month of day cells. One view is
// reused for every month (the grid comes from CacheData; the neighbouring
// months are asked for ahead), and the month area's height follows the
// month's rows over 500 ms.
class CalendarView : public QWidget
{
    Q_OBJECT
public:
    CalendarView(CalendarController *controller, CalendarDayDelegate *delegate, QWidget *parent = nullptr);

    static QStringList weekLabels();
    // The 42 days shown (empty while the month is being computed).
    const QList<DateModel> &days() const { return _days; }
    int monthAreaHeight() const { return _areaHeight; }
    // The cell's rectangle in this widget's coordinates.
    QRect cellRect(int index) const;
    int indexAt(const QPoint &pos) const;
    std::optional<DateModel> hovered() const;
    // Repaints one day's cell only.
    void updateDay(const DateModel &day);

    // The cells' width: the item size, or less while the calendar is
    // narrower than seven of them (kLeastCellWidth at the least); their
    // height is always the item size.
    int cellWidth() const;
    static constexpr int kLeastCellWidth = 96;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void _showMonth(bool animate);
    void _takeGrid();
    void _setHover(int index, const QPoint &pos);

    QPointer<CalendarController> _controller;
    CalendarDayDelegate *_delegate = nullptr;
    QList<DateModel> _days;
    int _year = 0;
    int _month = 0;
    int _hover = -1;
    int _areaHeight = 0;
    QVariantAnimation *_heightAnimation = nullptr;
};

} // namespace vantrel
