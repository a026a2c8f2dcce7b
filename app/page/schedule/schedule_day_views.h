#pragma once

#include "calendar/calendar_view.h"
#include "calendar/model/date_model.h"
#include "model/plan.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class Flyout;
class FlowLayout;
class PlanDetailItem;
class ReadFailedView;
struct MenuFlyoutItem;
class ScheduleController;

// Writes the plans to a spreadsheet saved under the suggested name, and
// says "已导出" (or why not) on the page.
void exportSchedulePlans(QWidget *context, const QList<Plan> &plans, const QString &fileName);

// What the schedule's day cells and day panel start: refusals, plan
// creation and the day's menu. The pane gives the context the info bars
// and dialogs open on.
class ScheduleDayActions
{
public:
    ScheduleDayActions(ScheduleController *controller, QWidget *context);

    // "抱歉：" / the sentence on the context.
    void refuse() const;
    // The plan creation on a day: closed days and full days refuse.
    void createPlan(const DateModel &day) const;
    // "+添加" and "添加计划": full days refuse, then the permission.
    void addPlan(const DateModel &day) const;
    // The day menu's entries for the day as it is now.
    QList<MenuFlyoutItem> menuItems(const DateModel &day) const;
    QPointer<Flyout> openMenu(const DateModel &day, const QPoint &windowPoint) const;

private:
    QPointer<ScheduleController> _controller;
    QPointer<QWidget> _context;
};

// The calendar's week bar and day cells as the schedule paints them, with
// each cell's pointer state (hover, quick taps, the plans' scroll offset)
// and its day menu. Cells are painted, one calendar view for all months.
class ScheduleDayDelegate : public QObject, public CalendarDayDelegate
{
    Q_OBJECT
public:
    ScheduleDayDelegate(ScheduleController *controller, QWidget *context);

    static constexpr int kTapMs = 300;
    static constexpr int kLineHeight = 20;

    void setView(CalendarView *view) { _view = view; }
    const ScheduleDayActions &actions() const { return _actions; }

    void paintDay(QPainter &painter, const QRect &cell, const DateModel &day, bool hovered) const override;
    void paintWeekBar(QPainter &painter, const QRect &bar) const override;
    int weekBarHeight() const override { return 57; }
    bool pressDay(const DateModel &day, const QPoint &at, QMouseEvent *event) override;
    void hoverDay(const std::optional<DateModel> &day, const QPoint &at) override;
    bool wheelDay(const DateModel &day, QWheelEvent *event) override;

    // A left tap on a day of the shown month at `nowMs` (the clock's time).
    void tap(const DateModel &day, qint64 nowMs);
    // Where in a cell the menu button and "+添加" are.
    static QRect menuButtonRect(const QSize &cell);
    static QRect addRect(const QSize &cell);
    // A new month: every cell starts afresh.
    void resetCells();
    QPointer<Flyout> menu() const { return _menu; }

private:
    struct CellState
    {
        qint64 lastTapTime = 0;
        int tapCount = 1;
        int scroll = 0;
    };
    CellState &_state(const DateModel &day);

    QPointer<ScheduleController> _controller;
    QPointer<CalendarView> _view;
    ScheduleDayActions _actions;
    QHash<DateModel, CellState> _cells;
    qint64 _cellsBorn = 0;
    QPointer<Flyout> _menu;
};

// The selected day's panel: the date and its lunar date, the day's plans
// and limit, its plan cards, and the day's buttons. An update sets the texts
// and colours of the widgets it has (cards are added or taken away only as
// the number of plans changes); the parts take their looks from the one
// style sheet of the panel. A failed read of the settings shows "饱和数量 --"
// (the rules keep the last good settings) and a failed read of the plans
// never reads as a day without plans: both are told, with "重新加载".
class CurrentDayPanel : public QWidget
{
    Q_OBJECT
public:
    CurrentDayPanel(ScheduleController *controller, const ScheduleDayActions *actions, QWidget *parent = nullptr);

    void rebuild();
    QLabel *lunarLabel() const { return _lunar; }
    QPushButton *addButton() const { return _add; }
    QPushButton *exportButton() const { return _excel; }
    QWidget *cards() const { return _cards; }
    // The line telling a failed read, nullptr while none is shown.
    ReadFailedView *readFailure() const;
    // The texts shown in the panel's list part, in order.
    QStringList texts() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Cards as wide as the list leaves them, up to their own width.
    void _fitCards();
    // "导出EXCEL" beside the figures, or under them where they leave it too
    // little room.
    void _placeExport();

    QPointer<ScheduleController> _controller;
    const ScheduleDayActions *_actions;
    QScrollArea *_scroll = nullptr;
    QLabel *_dayNumber = nullptr;
    QLabel *_yearMonth = nullptr;
    QLabel *_lunar = nullptr;
    QWidget *_list = nullptr;
    QVBoxLayout *_listLayout = nullptr;
    QWidget *_cards = nullptr;
    FlowLayout *_cardsLayout = nullptr;
    QList<PlanDetailItem *> _cardItems;
    QLabel *_closed = nullptr;
    QLabel *_count = nullptr;
    QLabel *_limit = nullptr;
    QLabel *_info = nullptr;
    QPushButton *_excel = nullptr;
    QHBoxLayout *_figures = nullptr;
    QWidget *_exportLine = nullptr;
    QHBoxLayout *_exportLayout = nullptr;
    ReadFailedView *_failed = nullptr;
    QPushButton *_add = nullptr;
    QList<Plan> _shownPlans;
    DateModel _shownDay;
    bool _built = false;
};

} // namespace vantrel
