/*
 * Draws and works the day cells of the month grid and builds the panel of the selected day.
 * ScheduleDayDelegate paints a cell and turns presses, taps and the wheel into a selection, a
 * scroll or a call to ScheduleDayActions, which checks the day and opens the plan editor or the
 * day's menu. CurrentDayPanel shows the controller's current day and lays its parts out again as
 * its width changes. The ScheduleController holds the days, plans and settings all three read; the
 * delegate adds only per-day scroll and tap state. The panel shows new data only after rebuild()
 * is called.
 */
#include "page/schedule/schedule_day_views.h"

#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_controller.h"
#include "controller/schedule/schedule_util.h"
#include "widget/dashboard_views.h"
#include "page/schedule/plan_detail_item.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/schedule_setting_dialogs.h"
#include "widget/flow_layout.h"
#include "utils/clock.h"
#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/painters/disable_bg_painter.h"
#include "widget/plain_scroll_area.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include <tuple>

namespace vantrel {

// The answer has three endings: written, failed with a text, and not written with an empty error.
// The last one shows no bar at all.
void exportSchedulePlans(QWidget *context, const QList<Plan> &plans, const QString &fileName)
{
    ScheduleUtil::exportPlanExcel(fileName, plans, context, [](bool written, const QString &error) {
        if (written)
            ViewUtil::showGlobalInfoBar(QStringLiteral("已导出"), {}, InfoBarSeverity::success);
        else if (!error.isEmpty())
            ViewUtil::showGlobalInfoBar(QStringLiteral("导出失败："), error, InfoBarSeverity::error);
    });
}

namespace {

// These three measures are shared by the painting, the hit areas and the wheel's range, so a
// change to one moves all of them together. A cell 130 high leaves 130 - 32 - 22 = 76 pixels for
// the plan lines.
constexpr int dayCellPad = 8;
constexpr int dayLinesTop = 32;
constexpr int dayBottomRow = 22;

// Opens the editor with just the day filled in. It checks nothing itself: createPlan() and
// addPlan() do that before they call it.
void dayOpenPlanCreation(QWidget *context, const DateModel &day)
{
    PlanEditDialog::Opening opening;
    opening.dateModel = day;
    PlanEditDialog::open(context, opening);
}

// Multiplies the alpha the colour already has instead of replacing it, so a half transparent
// colour at 0.18 ends at 0.09, an opaque one at 0.18.
QColor dayTinted(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

} // namespace

// --- the day's actions ---

ScheduleDayActions::ScheduleDayActions(ScheduleController *controller, QWidget *context)
    : _controller(controller), _context(context)
{
}

void ScheduleDayActions::refuse() const
{
    ViewUtil::showInfoBar(_context, QStringLiteral("抱歉："), MainController::noRightText());
}

// Checks that the day is open first and then that it has room, so a closed day is told as closed
// even when it is full too. The right "managePlan" is not asked here: tap() and the menu entry ask
// it before they call this.
void ScheduleDayActions::createPlan(const DateModel &day) const
{
    if (!_controller)
        return;
    if (!_controller->isOpen(day))
        return void(ViewUtil::showInfoBar(_context, QStringLiteral("本日档期未开放")));
    if (!_controller->isAble(day))
        return void(ViewUtil::showInfoBar(_context, QStringLiteral("本日计划已饱和")));
    dayOpenPlanCreation(_context, day);
}

// Asks for room and then for the right, but not whether the day is open. Its callers see to that:
// pressDay() tests isOpen() first and the panel's button is disabled on a closed day.
void ScheduleDayActions::addPlan(const DateModel &day) const
{
    if (!_controller)
        return;
    if (!_controller->isAble(day))
        return void(ViewUtil::showInfoBar(_context, QStringLiteral("本日计划已饱和")));
    if (!_controller->hasPermission(PermissionKeys::managePlan))
        return refuse();
    dayOpenPlanCreation(_context, day);
}

// Builds the entries from the day's state at this moment: the first one closes or opens, "添加计划" is
// there only for an open day, and deleting only for a day with a setting of its own. Without a
// controller the list is empty.
QList<MenuFlyoutItem> ScheduleDayActions::menuItems(const DateModel &day) const
{
    if (!_controller)
        return {};
    const bool open = _controller->isOpen(day);
    const bool own = _controller->hasDaySetting(day);
    // The entries run later, when the controller or the context may be gone. Guarded pointers let
    // each entry test them at the click and do nothing then.
    QPointer<ScheduleController> controller = _controller;
    QPointer<QWidget> context = _context;
    QList<MenuFlyoutItem> items;
    // The click sends the opposite of the state read when the menu was built, so it does what its
    // label said even if the day changed in the meantime.
    items << MenuFlyoutItem::entry(open ? QStringLiteral("关闭本日档期") : QStringLiteral("开放本日档期"),
                                   [controller, day, open] {
                                       if (!controller)
                                           return;
                                       // No right is asked: the backend decides.
                                       controller->setDayOpen(day, !open, [](WriteEnding ending) {
                                           DoneBar::tell(ending, QStringLiteral("设置成功"));
                                       });
                                   });
    if (open)
        items << MenuFlyoutItem::entry(QStringLiteral("添加计划"), [this, controller, day] {
            if (!controller)
                return;
            if (!controller->hasPermission(PermissionKeys::managePlan))
                return refuse();
            createPlan(day);
        });
    items << MenuFlyoutItem::entry(own ? QStringLiteral("修改本日设置") : QStringLiteral("本日设置"), [context, day] {
        if (context)
            ScheduleDaySettingDialog::open(context, day);
    });
    if (own)
        items << MenuFlyoutItem::entry(QStringLiteral("删除本日设置（跟随全局）"), [controller, day] {
            if (controller)
                controller->deleteSettingByDay(day, [](WriteEnding ending) {
                    DoneBar::tell(ending, QStringLiteral("已删除"));
                });
        });
    return items;
}

// The point is in window coordinates, not in those of the cell or the view. The result is null
// without a context, and as a guarded pointer it turns null again once the flyout is deleted.
QPointer<Flyout> ScheduleDayActions::openMenu(const DateModel &day, const QPoint &windowPoint) const
{
    if (!_context)
        return {};
    FlyoutOptions options;
    options.at = windowPoint;
    options.barrierColor = QColor(0, 0, 0, 26);
    return MenuFlyout::open(_context, menuItems(day), std::move(options));
}

// --- the day cells ---

ScheduleDayDelegate::ScheduleDayDelegate(ScheduleController *controller, QWidget *context)
    : QObject(context), _controller(controller), _actions(controller, context)
{
    resetCells();
}

// In the cell's own coordinates: a cell 130 wide gives x = 130 - 8 - 26 = 96, y = 6, 26 by 20.
// paintDay() draws the dots in this same rectangle and pressDay() tests it, so what is seen and
// what is clicked stay in step.
QRect ScheduleDayDelegate::menuButtonRect(const QSize &cell)
{
    return QRect(cell.width() - dayCellPad - 26, 6, 26, 20);
}

// The click area of "+添加", in the cell's own coordinates. For a cell 130 high it starts at y = 130
// - 22 = 108 and is 18 high, the same band paintDay() writes its bottom row in; moving one means
// moving the other.
QRect ScheduleDayDelegate::addRect(const QSize &cell)
{
    return QRect(dayCellPad - 2, cell.height() - dayBottomRow, 46, dayBottomRow - 4);
}

// Drops the scroll place and the tap count of each day. The new birth time becomes the last tap
// time of every state made from now on, see _state().
void ScheduleDayDelegate::resetCells()
{
    _cells.clear();
    _cellsBorn = Clock::now().toMSecsSinceEpoch();
}

// Finds the day's state or makes it on first use. Only tap() and wheelDay() go through here;
// painting looks the state up without making one.
ScheduleDayDelegate::CellState &ScheduleDayDelegate::_state(const DateModel &day)
{
    auto found = _cells.find(day);
    if (found == _cells.end()) {
        // A cell's state is as old as its month's cells: the first tap on
        // a day shown for a while selects it, it is no second tap.
        CellState state;
        state.lastTapTime = _cellsBorn;
        found = _cells.insert(day, state);
    }
    return found.value();
}

void ScheduleDayDelegate::paintWeekBar(QPainter &painter, const QRect &bar) const
{
    QFont font = Theme::font(12);
    painter.setFont(font);
    painter.setPen(Theme::secondaryText());
    const QStringList labels = CalendarView::weekLabels();
    // Kept as a real number so the columns do not drift: a bar 1000 wide gives 142.86 for each,
    // where whole pixels would leave 6 unused at the right end.
    const qreal width = bar.width() / 7.0;
    for (int i = 0; i < 7; ++i)
        painter.drawText(QRectF(bar.left() + i * width, bar.top() + 20, width, bar.height() - 40), Qt::AlignCenter,
                         labels.at(i));
}

// Paints in layers, each over the one before: ground, frame, hatching, top row, plan lines, bottom
// row. A day of a neighbouring month gets at most the frame of the current day and nothing else.
// The cell is in the painter's coordinates, so the cell-local rectangles have to be moved by its
// top left corner.
void ScheduleDayDelegate::paintDay(QPainter &painter, const QRect &cell, const DateModel &day, bool hovered) const
{
    if (!_controller)
        return;
    const ScheduleController &c = *_controller;
    const bool shown = c.isShownMonth(day);
    const QRect inner = cell.adjusted(1, 1, -1, -1);
    if (shown) {
        const bool past = day.date() < Clock::now().date();
        painter.fillRect(inner, past ? QColor(0xFF, 0xFF, 0xFF, 6) : QColor(0xFF, 0xFF, 0xFF, 16));
    }
    const bool current = day == c.current();
    if (current || (hovered && shown)) {
        painter.setPen(QPen(current ? QColor(Qt::white) : QColor(255, 255, 255, 60), 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inwards puts the one pixel pen on the middle of the pixels, so the frame
        // stays inside the cell and is not spread over two rows.
        painter.drawRect(QRectF(inner).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (!shown)
        return;
    const bool open = c.isOpen(day);
    // Hatched only as closed by the settings read for this month: a failed
    // read closes no day on the grid.
    if (c.openAsRead(day) == false) {
        // The pattern is given a size only, so the origin is moved to the cell and the clip set
        // before it. Restoring undoes both; otherwise everything after this would be painted
        // shifted.
        painter.save();
        painter.setClipRect(inner);
        painter.translate(inner.topLeft());
        DisableBgPainter::paint(painter, inner.size());
        painter.restore();
    }
    // Top row: the day, its lunar text, and the menu button or "今天".
    painter.setPen(Qt::white);
    painter.setFont(Theme::font(16));
    const QRect top(cell.left() + dayCellPad, cell.top() + 6, cell.width() - 2 * dayCellPad, 22);
    const QString number = QString::number(day.day);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, number);
    const int numberWidth = painter.fontMetrics().horizontalAdvance(number);
    const QRect menuRect = menuButtonRect(cell.size()).translated(cell.topLeft());
    // The pill reaches 6 pixels further left than the menu button and is 2 lower at the top and 2
    // shorter at the bottom: 32 by 16. Both share the right edge, so hovering today's cell puts
    // the dots in the pill's place.
    const QRect pill = menuRect.adjusted(-6, 2, 0, -2);
    const bool today = day.date() == Clock::now().date();
    // The lunar or festival text ends before the menu button or the pill
    // at its right: cut with an ellipsis, never drawn under them.
    painter.setFont(Theme::font(11));
    painter.setPen(QColor(255, 255, 255, 128));
    QRect lunar = top.adjusted(numberWidth + 6, 0, 0, 0);
    // In a cell 130 wide the text ends at x = 87 before the pill and at 93 before the button. The
    // button's place is kept free on other days even when not hovered, so the text does not change
    // as the pointer comes in.
    lunar.setRight((today && !hovered ? pill.left() : menuRect.left()) - 3);
    painter.drawText(lunar, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(day.lunarString(), Qt::ElideRight, std::max(0, lunar.width())));
    if (hovered) {
        painter.setPen(Qt::white);
        painter.setFont(Theme::font(14));
        painter.drawText(menuRect, Qt::AlignCenter, QStringLiteral("···"));
    } else if (today) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        painter.setPen(Qt::black);
        painter.setFont(Theme::font(10));
        painter.drawText(pill, Qt::AlignCenter, QStringLiteral("今天"));
    }
    // The day's plans, one painted line each, scrolled by the wheel.
    const QList<Plan> plans = c.plansOf(day);
    const QRect lines(cell.left() + 4, cell.top() + dayLinesTop, cell.width() - 8,
                      cell.height() - dayLinesTop - dayBottomRow);
    // Looked up without _state(), as painting must not create entries. A day never scrolled or
    // tapped has none and starts at 0.
    const auto found = _cells.constFind(day);
    const int scroll = found == _cells.constEnd() ? 0 : found->scroll;
    painter.save();
    painter.setClipRect(lines);
    painter.setFont(Theme::font(11));
    const QFontMetrics metrics = painter.fontMetrics();
    // The tops only grow with the index: lines that ended above the area are skipped, and the
    // first one below it ends the loop, so a long list costs little more than what is visible.
    for (qsizetype i = 0; i < plans.size(); ++i) {
        const QRect line(lines.left(), lines.top() + int(i) * kLineHeight - scroll, lines.width(), kLineHeight - 2);
        if (line.bottom() < lines.top())
            continue;
        if (line.top() > lines.bottom())
            break;
        const Plan &plan = plans.at(i);
        const QColor color = plan.statusColor();
        painter.fillRect(line, dayTinted(color, 0.18));
        painter.fillRect(QRect(line.left(), line.top(), 2, line.height()), color);
        painter.setPen(Qt::white);
        const QString hour = plan.hourFormat();
        const int hourWidth = metrics.horizontalAdvance(hour);
        const QRect text = line.adjusted(6, 0, -4, 0);
        // The name gives up the width of the hour plus 4 pixels and is cut with an ellipsis there,
        // so the two never overlap, however long the name is.
        painter.drawText(text.adjusted(0, 0, -hourWidth - 4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(plan.name, Qt::ElideRight, text.width() - hourWidth - 4));
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, hour);
    }
    painter.restore();
    // Bottom row: "+添加" while hovered on an open day, the count at the right.
    const QRect bottom(cell.left() + dayCellPad, cell.bottom() - dayBottomRow + 1, cell.width() - 2 * dayCellPad, dayBottomRow - 4);
    painter.setFont(Theme::font(12));
    // The text appears on the same condition under which pressDay() accepts the click: the day has
    // to be open.
    if (hovered && open) {
        painter.setPen(Theme::accent());
        painter.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("+添加"));
    }
    if (!plans.isEmpty()) {
        painter.setPen(Theme::secondaryText());
        painter.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, QString::number(plans.size()) + QStringLiteral("单"));
    }
}

// A tap at least kTapMs after the last one selects the day and starts counting at 1. A quicker one
// raises the count, and from 2 on it asks for a new plan, or tells that the right is missing. The
// time is passed in, so the result depends on no clock of its own.
void ScheduleDayDelegate::tap(const DateModel &day, qint64 nowMs)
{
    if (!_controller)
        return;
    CellState &state = _state(day);
    if (nowMs - state.lastTapTime >= kTapMs) {
        state.tapCount = 1;
        _controller->selectDay(day);
    } else {
        state.tapCount += 1;
        if (state.tapCount >= 2) {
            if (_controller->hasPermission(PermissionKeys::managePlan))
                _actions.createPlan(day);
            else
                _actions.refuse();
        }
    }
    // Set on every tap, so the span is measured from the previous tap and not from the first of
    // the series.
    state.lastTapTime = nowMs;
}

// Tries the areas in order: the menu button, "+添加", then the rest of the cell as a tap. The order
// matters because the first match ends the press, so a click on the menu button neither selects
// the day nor counts as a tap. Each path returns true, also those that do nothing, such as the
// middle button.
bool ScheduleDayDelegate::pressDay(const DateModel &day, const QPoint &at, QMouseEvent *event)
{
    // Days of the neighbouring months ignore the pointer.
    if (!_controller || !_controller->isShownMonth(day))
        return true;
    const int index = _view ? _view->days().indexOf(day) : -1;
    // Without a view, or for a day it does not hold, the hit areas are worked out for a cell of
    // 130 by 130.
    const QSize cell = index >= 0 ? _view->cellRect(index).size() : QSize(130, 130);
    if (event->button() == Qt::RightButton) {
        // Selected before the menu opens, so the current day is already the one the menu acts on.
        _controller->selectDay(day);
        _menu = _actions.openMenu(day, event->scenePosition().toPoint());
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return true;
    if (menuButtonRect(cell).contains(at)) {
        if (_view) {
            // The menu opens at the button's lower left corner, not at the pointer. That corner is
            // local to the cell, so the cell's place in the view is added before the sum is mapped
            // to the window.
            const QPoint below = _view->mapTo(_view->window(), _view->cellRect(index).topLeft()
                                                                 + menuButtonRect(cell).bottomLeft());
            _menu = _actions.openMenu(day, below);
        }
        return true;
    }
    // On a closed day the same spot is not a button: the press falls through and counts as an
    // ordinary tap.
    if (addRect(cell).contains(at) && _controller->isOpen(day)) {
        _actions.addPlan(day);
        return true;
    }
    tap(day, Clock::now().toMSecsSinceEpoch());
    return true;
}

void ScheduleDayDelegate::hoverDay(const std::optional<DateModel> &day, const QPoint &)
{
    if (_view)
        _view->setCursor(day && _controller && _controller->isShownMonth(*day) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Returns true only when the lines really moved. A day whose plans all fit, or one already at the
// end in the wheel's direction, gives false, so the caller can tell that the wheel was not used
// here.
bool ScheduleDayDelegate::wheelDay(const DateModel &day, QWheelEvent *event)
{
    if (!_controller || !_controller->isShownMonth(day))
        return false;
    const int count = int(_controller->plansOf(day).size());
    // Worked out for a cell height of 130, which leaves 76 pixels. It has to agree with the line
    // area in paintDay(), or the last plan could not be scrolled fully into sight.
    const int room = 130 - dayLinesTop - dayBottomRow;
    const int most = qMax(0, count * kLineHeight - room);
    if (most == 0)
        return false;
    CellState &state = _state(day);
    // A usual wheel notch is 120, so it moves 30 pixels; turning away from the user is positive
    // and scrolls back towards the first plan. The division drops the rest, so a delta below 4
    // moves nothing.
    const int next = qBound(0, state.scroll - event->angleDelta().y() / 4, most);
    if (next == state.scroll)
        return false;
    state.scroll = next;
    return true;
}

// --- the day panel ---

namespace {

// A text of the panel: its font here, its colour from the panel's rules by
// the property "dayText".
QLabel *dayPanelText(int pixelSize, const char *tone, bool bold = false, const QString &text = {})
{
    auto *label = new QLabel(text);
    // A size of 0 leaves the label's default font, as the "ⓘ" sign uses it.
    if (pixelSize > 0) {
        QFont font = Theme::font(pixelSize);
        font.setBold(bold);
        label->setFont(font);
    }
    // The value has to be "main" or "dim" exactly, as the selectors in dayPanelRules() compare it.
    // Any other one leaves the label without a colour from there.
    label->setProperty("dayText", QString::fromLatin1(tone));
    return label;
}

// The rules of every part of the panel and of its plan cards, given once.
QString dayPanelRules()
{
    QString addButton = Theme::accentButtonStyle();
    // Narrows the accent style to the add button by its object name; left as it was, it would
    // colour the other buttons of the panel too. The replacement needs the text "QPushButton {"
    // exactly as written here.
    addButton.replace(QStringLiteral("QPushButton {"), QStringLiteral("QPushButton#dayAddPlanButton {"));
    // All six texts go in with one arg() call, so a percent sign inside an inserted rule is not
    // taken for a place marker. %3 serves twice: for the dividing line and for the ground of the
    // disabled add button.
    return QStringLiteral("QLabel[dayText] { background: transparent; }"
                          "QLabel[dayText=\"main\"] { color: %1; }"
                          "QLabel[dayText=\"dim\"] { color: %2; }"
                          "QFrame#dayPanelLine { %3 }"
                          "#dayPanelList { background: transparent; }"
                          "QPushButton#dayExportButton { %4 border: none; background: transparent; }"
                          "%5"
                          "QPushButton#dayAddPlanButton:disabled { %3 %6 }")
               .arg(Theme::css(Theme::text()), Theme::css(Theme::whiteAt(0.6)), Theme::fillStyle(Theme::whiteAt(0.1)),
                    Theme::textStyle(Theme::accent(), 12), addButton, Theme::textStyle(Theme::disabledText()))
           + PlanDetailItem::styleRules();
}

} // namespace

// Creates every fixed part once; rebuild() only changes texts, visibility and the cards
// afterwards. The actions are held as a plain pointer and are not owned here.
CurrentDayPanel::CurrentDayPanel(ScheduleController *controller, const ScheduleDayActions *actions, QWidget *parent)
    : QWidget(parent), _controller(controller), _actions(actions)
{
    setObjectName(QStringLiteral("currentDayPanel"));
    // The panel's own style sheet is its pane's (its ground); its parts take
    // theirs from the body's, the one sheet of all of them.
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("dayPanelBody"));
    body->setProperty("planCardRules", true);
    body->setStyleSheet(dayPanelRules());
    whole->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    _dayNumber = dayPanelText(40, "main", true);
    head->addWidget(_dayNumber);
    auto *dates = new QVBoxLayout;
    dates->setSpacing(2);
    _yearMonth = dayPanelText(14, "main");
    _lunar = dayPanelText(12, "dim");
    dates->addStretch();
    dates->addWidget(_yearMonth);
    dates->addWidget(_lunar);
    dates->addStretch();
    head->addLayout(dates);
    head->addStretch();
    column->addLayout(head);
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("dayPanelLine"));
    line->setFixedHeight(1);
    column->addWidget(line);

    QScrollArea *scroll = plainScrollArea();
    _scroll = scroll;
    // The viewport is watched rather than the panel because its width also changes when a scroll
    // bar comes or goes, with the panel's own size unchanged.
    scroll->viewport()->installEventFilter(this);
    _list = new QWidget;
    _list->setObjectName(QStringLiteral("dayPanelList"));
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(10);
    scroll->setWidget(_list);
    column->addWidget(scroll, 1);

    _closed = dayPanelText(13, "dim", false, QStringLiteral("本日未开放档期"));
    _listLayout->addWidget(_closed);
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    _count = dayPanelText(13, "main");
    rowLayout->addWidget(_count);
    _limit = dayPanelText(12, "dim");
    rowLayout->addWidget(_limit);
    _info = dayPanelText(0, "dim", false, QStringLiteral("ⓘ"));
    rowLayout->addWidget(_info);
    rowLayout->addStretch();
    _excel = new QPushButton(QStringLiteral("导出EXCEL"));
    _excel->setObjectName(QStringLiteral("dayExportButton"));
    _excel->setCursor(Qt::PointingHandCursor);
    _excel->setFlat(true);
    connect(_excel, &QPushButton::clicked, this, [this] {
        if (!_controller)
            return;
        // The right is asked at the click: the button is visible to everyone as soon as the day
        // has plans.
        if (!_controller->hasPermission(PermissionKeys::exportExcel))
            return void(ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText()));
        // Reads the plans again from the controller, so the export holds the current day's plans
        // as of the click, not the copy kept for the cards.
        exportSchedulePlans(this, _controller->plansOf(_controller->current()),
                            _controller->dayExportFileName(Clock::now().toMSecsSinceEpoch()));
    });
    rowLayout->addWidget(_excel);
    _figures = rowLayout;
    _listLayout->addWidget(row);
    // Where the figures leave the button too little room (the narrow panel
    // of the smallest window), it stands whole on a line of its own.
    _exportLine = new QWidget;
    _exportLine->setObjectName(QStringLiteral("dayExportLine"));
    _exportLayout = new QHBoxLayout(_exportLine);
    _exportLayout->setContentsMargins(0, 0, 0, 0);
    _exportLayout->addStretch();
    _exportLine->hide();
    _listLayout->addWidget(_exportLine);
    // A failed read: told under the figures, with the reads to try again.
    _failed = new ReadFailedView(
        [this] {
            if (!_controller)
                return;
            // Only the reads that failed are started again; one that succeeded keeps its data.
            if (_controller->settingFailure())
                _controller->loadSetting();
            if (_controller->plansFailure())
                _controller->loadPlans();
        },
        nullptr);
    // Its lines one under the other: the panel is narrow at the smallest window.
    _failed->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    _failed->hide();
    _listLayout->addWidget(_failed);
    _cards = new QWidget;
    _cards->setObjectName(QStringLiteral("dayPlanCards"));
    _cardsLayout = new FlowLayout(10, 10, _cards);
    _cardsLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->addWidget(_cards);
    _listLayout->addStretch();

    auto *buttons = new QHBoxLayout;
    auto *settings = new QPushButton(QStringLiteral("⚙"));
    settings->setObjectName(QStringLiteral("daySettingButton"));
    settings->setFixedSize(40, 36);
    settings->setCursor(Qt::PointingHandCursor);
    connect(settings, &QPushButton::clicked, this, [this] {
        if (_controller)
            ScheduleDaySettingDialog::open(this, _controller->current());
    });
    buttons->addWidget(settings);
    _add = new QPushButton(QStringLiteral("+ 添加计划"));
    _add->setObjectName(QStringLiteral("dayAddPlanButton"));
    _add->setFixedHeight(36);
    _add->setCursor(Qt::PointingHandCursor);
    connect(_add, &QPushButton::clicked, this, [this] {
        if (_controller && _actions)
            _actions->addPlan(_controller->current());
    });
    buttons->addWidget(_add, 1);
    column->addLayout(buttons);
    // Has to come last, since it writes to nearly all the widgets made above.
    rebuild();
}

// The texts in the scrolled part, the cards included; the date at the top is not among them.
// Visibility is asked relative to the list, so the answer is right even while the panel itself is
// not on screen.
QStringList CurrentDayPanel::texts() const
{
    QStringList out;
    for (QLabel *label : _list->findChildren<QLabel *>())
        if (!label->text().isEmpty() && label->isVisibleTo(_list))
            out << label->text();
    return out;
}

ReadFailedView *CurrentDayPanel::readFailure() const
{
    return _failed->isVisibleTo(_list) ? _failed : nullptr;
}

// Brings the panel up to date with the controller. The date and the add button are set on each
// call; everything below them only if the day, the key or a plan's shown values changed since the
// last full pass.
void CurrentDayPanel::rebuild()
{
    if (!_controller)
        return;
    const DateModel day = _controller->current();
    const QList<Plan> plans = _controller->plansOf(day);
    const bool open = _controller->isOpen(day);
    _dayNumber->setText(QString::number(day.day));
    _yearMonth->setText(QStringLiteral("%1年%2月").arg(day.year).arg(day.month));
    _lunar->setText(day.lunarDayText());
    _add->setEnabled(open);

    const std::optional<qint64> limit = _controller->currentPlanLimit();
    const std::optional<CallStatus> &settingFailure = _controller->settingFailure();
    const std::optional<CallStatus> &plansFailure = _controller->plansFailure();
    // Updated only when what it lists changed (repaints come often).
    const std::optional<bool> openRead = _controller->openAsRead(day);
    // For an open day with a limit of 5, 3 plans and no failure the key is "11|5|3||". The first
    // digit is isOpen(), the second the state as read, or "?" if unknown, so a change in either
    // one alone is noticed.
    const QString key = QStringLiteral("%1%6|%2|%3|%4|%5")
                            .arg(open)
                            .arg(limit ? QString::number(*limit) : QStringLiteral("-"))
                            .arg(plans.size())
                            .arg(settingFailure ? settingFailure->code + settingFailure->message : QString())
                            .arg(plansFailure ? plansFailure->code + plansFailure->message : QString())
                            .arg(openRead ? QString::number(*openRead) : QStringLiteral("?"));
    if (_built && day == _shownDay && plans.size() == _shownPlans.size() && property("shownKey").toString() == key) {
        // Everything a card shows: a price edited or a project created
        // from the plan redraws its card.
        const auto shown = [](const Plan &p) {
            const std::optional<PlanParticipant> head = p.head();
            return std::tuple(p.id, p.name, p.mobile, p.time, p.price, p.payAmount, p.status, p.payStatus,
                              p.combo ? p.combo->title : QString(), p.project ? p.project->id : 0,
                              p.project ? p.project->status : std::nullopt, head ? head->staffId : 0,
                              head ? head->avatar : QString());
        };
        // Indexing both lists with the same i is allowed because their sizes were compared in the
        // condition above.
        bool same = true;
        for (qsizetype i = 0; same && i < plans.size(); ++i)
            same = shown(plans.at(i)) == shown(_shownPlans.at(i));
        if (same)
            return;
    }
    _built = true;
    _shownDay = day;
    _shownPlans = plans;
    setProperty("shownKey", key);

    // Compared with false on purpose: an empty optional is not equal to false, so a day whose
    // setting was not read is not called closed.
    _closed->setVisible(openRead == false);
    // A failed read of the plans with none held for the day is no day
    // without plans.
    if (plans.isEmpty())
        _count->setText(plansFailure ? QStringLiteral("本日计划 --") : QStringLiteral("本日暂无计划"));
    else
        _count->setText(QStringLiteral("本日计划 ") + QString::number(plans.size()));
    const QString limitText = limit ? QString::number(*limit) : QStringLiteral("--");
    _limit->setText(QStringLiteral("饱和数量 ") + limitText);
    _limit->setVisible(open);
    _info->setVisible(open);
    _info->setToolTip(limit ? QStringLiteral("本日最多可创建") + limitText
                                  + QStringLiteral("个计划，若需增/减饱和量，可在档期设置中调整")
                            : QStringLiteral("档期设置未能读取，饱和数量暂不可知"));
    _excel->setVisible(!plans.isEmpty());
    if (settingFailure || plansFailure) {
        _failed->setText(settingFailure && plansFailure ? QStringLiteral("档期设置与计划加载失败")
                         : settingFailure               ? QStringLiteral("档期设置加载失败")
                                                        : QStringLiteral("计划加载失败"));
        // There is room for one status only: when both reads failed it is that of the settings,
        // while the text names both.
        _failed->setStatus(settingFailure ? *settingFailure : *plansFailure);
    }
    _failed->setVisible(settingFailure || plansFailure);

    // The cards: the ones there show the plans in order, more are added or
    // the last ones taken away as the count changes.
    while (_cardItems.size() > plans.size()) {
        PlanDetailItem *card = _cardItems.takeLast();
        // A card may be the one whose click is being handled: it goes when
        // the event loop comes back.
        card->hide();
        // Taken out of the tree right away, so texts() no longer finds the labels of a card that
        // is still waiting to be deleted.
        card->setParent(nullptr);
        card->deleteLater();
    }
    // Going from 3 plans to 5, the first three cards get new plans and two are created; from 3 to
    // 1, the last two were removed above and the first is reused.
    for (qsizetype i = 0; i < plans.size(); ++i) {
        if (i < _cardItems.size()) {
            _cardItems.at(i)->setPlan(plans.at(i));
            continue;
        }
        auto *card = new PlanDetailItem(plans.at(i), _controller, false, _cards);
        _cardsLayout->addWidget(card);
        _cardItems.append(card);
        // A child created under a parent already on screen stays hidden until it is shown.
        card->show();
    }
    // Both come after the texts, the visibility and the cards are set: new cards still need their
    // width, and the export button's place depends on how wide the figures have become.
    _fitCards();
    _placeExport();
}

// Adds up the preferred widths of the button and the visible figures, with the spacing for each
// figure. A button of 70 with figures of 90, 80 and 14 and three gaps of 8 needs 278; in a
// viewport 260 wide it goes to its own line.
void CurrentDayPanel::_placeExport()
{
    if (!_excel || !_scroll)
        return;
    int needed = _excel->sizeHint().width();
    for (QWidget *part : {static_cast<QWidget *>(_count), static_cast<QWidget *>(_limit), static_cast<QWidget *>(_info)})
        if (part->isVisibleTo(_list))
            needed += part->sizeHint().width() + _figures->spacing();
    const bool ownLine = needed > _scroll->viewport()->width();
    const bool onOwnLine = _exportLayout->indexOf(_excel) >= 0;
    // The button is moved only when its line really changes, so repeated calls during a resize do
    // not take the layouts apart each time.
    if (ownLine != onOwnLine) {
        if (ownLine) {
            _figures->removeWidget(_excel);
            _exportLayout->addWidget(_excel);
        } else {
            _exportLayout->removeWidget(_excel);
            // Added at the end, behind the stretch, so it stands at the right edge again as when
            // it was built.
            _figures->addWidget(_excel);
        }
    }
    // Without the second condition an invisible button would leave an empty line. isHidden() looks
    // at the button's own state; isVisible() would be false as long as this line is hidden, and
    // the line would never appear.
    _exportLine->setVisible(ownLine && !_excel->isHidden());
}

// Only reacts to the resize and passes the event on, so the scroll area still gets to handle it.
bool CurrentDayPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (_scroll && watched == _scroll->viewport() && event->type() == QEvent::Resize) {
        _fitCards();
        _placeExport();
    }
    return QWidget::eventFilter(watched, event);
}

// Cards are kWidth wide, or as wide as the viewport if that is narrower, so none sticks out at the
// side. The width is set only where it differs, which spares a new layout pass for cards that
// already fit.
void CurrentDayPanel::_fitCards()
{
    if (!_cards || !_scroll)
        return;
    const int width = qMin(PlanDetailItem::kWidth, _scroll->viewport()->width());
    for (PlanDetailItem *card : std::as_const(_cardItems))
        if (card->width() != width)
            card->setFixedWidth(width);
}

} // namespace vantrel
