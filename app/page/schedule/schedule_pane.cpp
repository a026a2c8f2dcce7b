/*
 * Builds the month schedule page and keeps it in step with the ScheduleController. The constructor
 * finds the controller, builds the widgets once and then lets the controller's changed signal
 * drive _rebuild(), which writes the current state into the widgets already there. Paging and the
 * month picker go to the calendar controller, the filter goes to the schedule controller, and
 * neither updates the page by itself. The calendar's delegate and the day panel share one set of
 * day actions, so the delegate is made first. Without a controller there is only the spinner.
 */
#include "page/schedule/schedule_pane.h"

#include "calendar/calendar_controller.h"
#include "calendar/calendar_view.h"
#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_controller.h"
#include "page/schedule/schedule_day_views.h"
#include "page/schedule/plan_list_dialogs.h"
#include "page/schedule/schedule_setting_dialogs.h"
#include "page/schedule/reservation_views.h"
#include "page/schedule/my_schedule_date_picker.h"
#include "utils/clock.h"
#include "widget/flow_layout.h"
#include "widget/progress_ring.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The red of the dot and the count over the header buttons.
const QColor kScheduleBadgeRed(0xFF3B30);

// The button comes without a parent; the row it is added to takes it over. The three style parts
// are text, fill and hover fill, in the order of the placeholders.
QPushButton *paneHeaderButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(32);
    button->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; padding: 0 12px; }"
                                         "QPushButton:hover { %3 }")
                              .arg(Theme::textStyle(Theme::text()), Theme::fillStyle(Theme::whiteAt(0.08), Theme::buttonRadius()),
                                   Theme::fillStyle(Theme::whiteAt(0.14))));
    return button;
}

// The answer of openReservations() and exportMonth() to a missing right. It returns void so that
// both can return it directly.
void paneRefuseGlobally()
{
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
}

} // namespace

// Null once the controller is gone, since the pane only holds a QPointer to it and does not own
// it.
ScheduleController *SchedulePane::controller() const
{
    return _controller;
}

SchedulePane::SchedulePane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("schedulePane"));
    _controller = ScheduleController::find();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _spinner = new ProgressRing;
    column->addWidget(_spinner, 0, Qt::AlignCenter);
    if (!_controller)
        return;
    // The widgets have to exist before the first _rebuild(), which writes to them. That call is
    // made by hand because the controller may already hold its data and send no further change.
    _build();
    connect(_controller, &ScheduleController::changed, this, &SchedulePane::_rebuild);
    _rebuild();
}

SchedulePane::~SchedulePane() = default;

// All that is left beside 1200 pixels, but at least 280. A window 1920 wide gives 720; one 1400
// wide would leave 200 and gets 280. The panel starts to grow above 1480.
int SchedulePane::panelWidth(int windowWidth)
{
    return qMax(windowWidth - 1200, 280);
}

// The position in this list is the state number handed to StatusPlanListDialog, so entries must
// not be reordered for looks. QColor ignores the alpha byte of these values and makes each colour
// opaque.
QList<QPair<QString, QColor>> SchedulePane::stateStrip()
{
    return {{QStringLiteral("待拍摄"), QColor(0xFFFF9676)},    {QStringLiteral("已拍摄"), QColor(0xFFFFE976)},
            {QStringLiteral("待发送选片"), QColor(0xFF89FAB2)}, {QStringLiteral("待选片"), QColor(0xFF06E54C)},
            {QStringLiteral("已选片"), QColor(0xFF51BEFF)},    {QStringLiteral("已分片"), QColor(0xFFD69AFF)},
            {QStringLiteral("已精修"), QColor(0xFF778899)},    {QStringLiteral("已交片"), QColor(153, 153, 153)}};
}

void SchedulePane::_build()
{
    // The cast holds because the constructor installed a QVBoxLayout on the pane before calling
    // here.
    auto *column = static_cast<QVBoxLayout *>(layout());
    _body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(20, 16, 20, 0);
    bodyColumn->setSpacing(12);
    _header = _buildHeader();
    bodyColumn->addWidget(_header);

    auto *scroll = new QScrollArea;
    // The content follows the width of the scroll area, which is what lets the state strip notice
    // a narrow page and wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("scheduleContent"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 20);
    row->setSpacing(20);
    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(_buildStrip());
    // Delegate and calendar need each other: the calendar takes the delegate when it is made, so
    // the delegate learns of its view only afterwards.
    _delegate = new ScheduleDayDelegate(_controller, this);
    _calendar = new CalendarView(_controller->calendarController(), _delegate);
    _delegate->setView(_calendar);
    // The cells' painter goes with the calendar that calls it.
    _delegate->setParent(_calendar);
    left->addWidget(_calendar);
    left->addStretch();
    row->addLayout(left);
    // The panel gets a pointer to the actions held inside the delegate, not a copy, so the
    // delegate has to exist first and stay for as long as the panel uses them.
    _panel = new CurrentDayPanel(_controller, &_delegate->actions());
    _panel->setStyleSheet(QStringLiteral("#currentDayPanel { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.04), 8)));
    // A subclass of QWidget does not paint a style sheet background by itself; without this
    // attribute the fill set above would not show.
    _panel->setAttribute(Qt::WA_StyledBackground);
    row->addWidget(_panel, 0, Qt::AlignTop);
    row->addStretch();
    scroll->setWidget(content);
    bodyColumn->addWidget(scroll, 1);
    column->addWidget(_body, 1);
    // Tap counts and scroll offsets belong to the cells of the month just left and must not carry
    // over to the new one.
    connect(_controller->calendarController(), &CalendarController::monthChanged, this, [this] {
        _delegate->resetCells();
    });
}

// Also sets the picker, filter, dot and badge members that _rebuild() writes to, so it has to run
// before the first of those calls.
QWidget *SchedulePane::_buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    CalendarController *calendar = _controller->calendarController();
    auto *previous = paneHeaderButton(QStringLiteral("‹"), QStringLiteral("previousMonthButton"));
    connect(previous, &QPushButton::clicked, calendar, &CalendarController::moveToPreviousMonth);
    row->addWidget(previous);
    MyScheduleDatePicker::Options options;
    options.startDate = QDate(2020, 1, 1).startOfDay();
    options.endDate = QDate(2030, 1, 1).startOfDay();
    options.selected = QDate(_controller->currentYear(), _controller->currentMonth(), 1).startOfDay();
    // The picker's callback is a plain function and not a connection, so nothing cuts it off when
    // the calendar controller goes; the guarded pointer does that job.
    QPointer<CalendarController> target = calendar;
    options.onChanged = [target](const QDateTime &date) {
        if (target)
            target->moveToCalendar(date.date().year(), date.date().month());
    };
    _picker = new MyScheduleDatePicker(std::move(options));
    _picker->setFixedWidth(180);
    row->addWidget(_picker);
    auto *next = paneHeaderButton(QStringLiteral("›"), QStringLiteral("nextMonthButton"));
    connect(next, &QPushButton::clicked, calendar, &CalendarController::moveToNextMonth);
    row->addWidget(next);
    _filter = new QComboBox;
    _filter->setObjectName(QStringLiteral("scheduleFilter"));
    // The data of each item equals its index. _rebuild() selects by index from optionStatus(), so
    // a new entry has to keep the two equal.
    _filter->addItem(QStringLiteral("全部计划"), 0);
    _filter->addItem(QStringLiteral("我负责的"), 1);
    _filter->addItem(QStringLiteral("我参与的"), 2);
    _filter->setFixedHeight(32);
    // Sent for a choice by the user only, so the index set in _rebuild() does not come back as a
    // change of the filter.
    connect(_filter, &QComboBox::activated, this, [this](int index) {
        if (_controller)
            _controller->changeOptions(_filter->itemData(index).toInt());
    });
    row->addWidget(_filter);
    auto *search = paneHeaderButton(QStringLiteral("⌕ 搜索"), QStringLiteral("searchButton"));
    connect(search, &QPushButton::clicked, this, [this] { SearchPlanListDialog::open(this); });
    row->addWidget(search);
    row->addStretch();
    auto *refreshButton = paneHeaderButton(QStringLiteral("⟳ 刷新"), QStringLiteral("refreshButton"));
    connect(refreshButton, &QPushButton::clicked, this, &SchedulePane::refresh);
    row->addWidget(refreshButton);
    _pendingButton = paneHeaderButton(QStringLiteral("待定档期"), QStringLiteral("pendingButton"));
    connect(_pendingButton, &QPushButton::clicked, this, [this] { PendingPlanListDialog::open(this); });
    // A child of the button but in no layout: _rebuild() places it by hand. Half of its 8 pixels
    // as radius makes it round.
    _pendingDot = new QLabel(_pendingButton);
    _pendingDot->setFixedSize(8, 8);
    _pendingDot->setStyleSheet(Theme::fillStyle(kScheduleBadgeRed, 4));
    row->addWidget(_pendingButton);
    _reservationButton = paneHeaderButton(QStringLiteral("预约"), QStringLiteral("reservationButton"));
    connect(_reservationButton, &QPushButton::clicked, this, &SchedulePane::openReservations);
    // Sits over its button like the dot; the "0" only holds the place until _rebuild() sets the
    // count, and a count of 0 hides the badge.
    _reservationBadge = Theme::chip({}, 10, Theme::text(), kScheduleBadgeRed, 8, QStringLiteral("0"), _reservationButton);
    _reservationBadge->setAlignment(Qt::AlignCenter);
    row->addWidget(_reservationButton);
    auto *excel = paneHeaderButton(QStringLiteral("Excel"), QStringLiteral("excelButton"));
    connect(excel, &QPushButton::clicked, this, &SchedulePane::exportMonth);
    row->addWidget(excel);
    auto *settings = paneHeaderButton(QStringLiteral("档期设置"), QStringLiteral("scheduleSettingButton"));
    connect(settings, &QPushButton::clicked, this, [this] { ScheduleSettingDialog::open(this); });
    row->addWidget(settings);
    return header;
}

QWidget *SchedulePane::_buildStrip()
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("stateStrip"));
    // The states wrap onto a second line where the calendar beside the day
    // panel is narrower than all of them.
    auto *row = new FlowLayout(14, 6, strip);
    row->setContentsMargins(0, 0, 0, 0);
    const auto states = stateStrip();
    for (int i = 0; i < states.size(); ++i) {
        auto *button = new QPushButton(QStringLiteral("■ ") + states.at(i).first);
        button->setObjectName(QStringLiteral("stateButton%1").arg(i));
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; background: transparent; }")
                                  .arg(Theme::textStyle(Theme::text(), 12)));
        // The square takes the state's colour.
        button->setText(states.at(i).first);
        button->setIcon([color = states.at(i).second] {
            QPixmap square(10, 10);
            square.fill(color);
            return QIcon(square);
        }());
        // Name and index are captured by value, because the click comes long after the loop has
        // ended.
        const QString name = states.at(i).first;
        connect(button, &QPushButton::clicked, this, [this, i, name] { StatusPlanListDialog::open(this, i, name); });
        row->addWidget(button);
    }
    return strip;
}

// Runs on each change of the controller. While it loads, only the spinner shows and the widgets
// keep their old values until the next call.
void SchedulePane::_rebuild()
{
    if (!_controller || !_body)
        return;
    const bool loading = _controller->isLoading();
    _spinner->setVisible(loading);
    _body->setVisible(!loading);
    if (loading)
        return;
    _picker->setSelected(QDate(_controller->currentYear(), _controller->currentMonth(), 1).startOfDay());
    // A status outside the three entries goes to the nearest one, so -1 selects 0 and 5 selects 2;
    // an index without an item would leave the box blank.
    _filter->setCurrentIndex(qBound(0, _controller->optionStatus(), 2));
    _pendingDot->setVisible(_controller->pendingCount() > 0);
    // The dot is 8 wide, so 10 back from the right edge leaves a gap of 2.
    _pendingDot->move(_pendingButton->width() - 10, 2);
    const qint64 reservations = _controller->reservationCount();
    _reservationBadge->setVisible(reservations > 0);
    _reservationBadge->setText(QString::number(reservations));
    // Text width plus 8, but never narrower than the height of 16, so one digit stays round and a
    // text 20 wide gives 28. The size comes before the move, which needs the new width.
    _reservationBadge->setFixedSize(qMax(16, _reservationBadge->fontMetrics().horizontalAdvance(_reservationBadge->text()) + 8), 16);
    _reservationBadge->move(_reservationButton->width() - _reservationBadge->width(), 0);
    // Measured on the whole window and not on the pane, as panelWidth() expects.
    _panel->setFixedWidth(panelWidth(window() ? window()->width() : width()));
    _panel->setMinimumHeight(_calendar->height());
    _panel->rebuild();
}

void SchedulePane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resizes can come before the panel is built, or with no controller to build it for.
    if (_panel)
        _panel->setFixedWidth(panelWidth(window() ? window()->width() : width()));
}

void SchedulePane::refresh()
{
    if (!_controller)
        return;
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    // The answer may arrive after the page was left. The result is then still told, as those info
    // bars are global; only the page's loading dialog needs the pane.
    QPointer<SchedulePane> self(this);
    _controller->refreshData([self, loading](const CallStatus &status) {
        if (self)
            ViewUtil::hideLoadingDialog(loading);
        if (!status.ok())
            return void(ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), status.message));
        ViewUtil::showGlobalInfoBar(QStringLiteral("已刷新"), {}, InfoBarSeverity::success);
        // The home page's own data is loaded again only after a refresh that succeeded, and only
        // while a home controller exists.
        if (HomeController *home = HomeController::find())
            home->loadPhotog();
    });
}

void SchedulePane::openReservations()
{
    // A controller that is gone counts as a missing right, so the click still gets an answer.
    if (!_controller || !_controller->hasPermission(PermissionKeys::viewReservation))
        return paneRefuseGlobally();
    ReservationListDialog::open(this);
}

void SchedulePane::exportMonth()
{
    if (!_controller || !_controller->hasPermission(PermissionKeys::exportExcel))
        return paneRefuseGlobally();
    // Exports the plans the controller gives for the month; the time in the file name is taken
    // from Clock, not from the system directly.
    exportSchedulePlans(this, _controller->monthPlans(), _controller->exportFileName(Clock::now().toMSecsSinceEpoch()));
}

} // namespace vantrel
