#pragma once

#include "calendar/model/date_model.h"
#include "model/plan.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class CalendarView;
class CurrentDayPanel;
class Flyout;
class MyScheduleDatePicker;
class ScheduleController;
class ScheduleDayDelegate;

// The schedule page of the home page: a header with month paging, the
// filter and the entries of the schedule's other screens, the strip of plan
// states, the month calendar with each day's plans, and the selected day's
// panel with its plan cards. Everything it shows comes from the
// ScheduleController the home page leased for it.
class SchedulePane : public QWidget
{
    Q_OBJECT
public:
    explicit SchedulePane(QWidget *parent = nullptr);
    ~SchedulePane() override;

    // The day panel's width in a window of the width.
    static int panelWidth(int windowWidth);
    // The strip of plan states: label and colour, by index.
    static QList<QPair<QString, QColor>> stateStrip();

    ScheduleController *controller() const;
    CalendarView *calendarView() const { return _calendar; }
    ScheduleDayDelegate *dayDelegate() const { return _delegate; }
    CurrentDayPanel *dayPanel() const { return _panel; }
    QWidget *header() const { return _header; }

    // The header's actions.
    void refresh();
    void openReservations();
    void exportMonth();


protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _build();
    void _rebuild();
    QWidget *_buildHeader();
    QWidget *_buildStrip();

    QPointer<ScheduleController> _controller;
    QWidget *_header = nullptr;
    QWidget *_body = nullptr;
    QWidget *_spinner = nullptr;
    CalendarView *_calendar = nullptr;
    ScheduleDayDelegate *_delegate = nullptr;
    CurrentDayPanel *_panel = nullptr;
    MyScheduleDatePicker *_picker = nullptr;
    QComboBox *_filter = nullptr;
    QPushButton *_pendingButton = nullptr;
    QPushButton *_reservationButton = nullptr;
    QLabel *_pendingDot = nullptr;
    QLabel *_reservationBadge = nullptr;
};

} // namespace vantrel
