/*
 * Shows lists of plans in dialogs: by status, by search, undated ones, and those of one customer.
 * PlanListBody holds the shared part; each dialog supplies fetch(), which packs its current filter
 * into a read, and buildItem(), which draws one plan. A filter change calls loadData(), the reply
 * goes into _reads, and rebuild() makes a new content widget that _buildMore() fills in batches.
 * Scrolling to the end first builds plans already held, then reads more. A dialog's controls must
 * exist before its constructor starts the first read or rebuild.
 */
#include "page/schedule/plan_list_dialogs.h"

#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_util.h"
#include "page/customer/customer_detail_pane.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_detail_item.h"
#include "page/schedule/plan_dialogs.h"
#include "service/plan_service.h"
#include "utils/clock.h"
#include "utils/common_util.h"
#include "widget/dropped_chars.h"
#include "widget/avatar/char_avatar.h"
#include "widget/common_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "utils/file/file_names.h"
#include "widget/theme.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

// The customer page's plan list is the customer's one of these lists.
const bool customerPlanListSet = [] {
    // Runs during static initialization, when customerPlanListSet gets its value. The bool itself
    // carries nothing; it only gives the assignment a place to run. The pane calls the stored
    // function and so needs no knowledge of this dialog.
    CustomerDetailPane::planListScreen() = [](QWidget *context, const Customer &customer) {
        CustomerPlanListDialog::open(context, customer);
    };
    return true;
}();

namespace {

// Widgets built per step, separate from how many plans a read brings. With 100 plans held,
// rebuild() makes 40, and two scrolls to the end make the next 40 and the last 20.
constexpr int kPlanListBatch = 40;

QComboBox *planListCombo(const QList<std::pair<QString, int>> &items, std::function<void(int)> chosen)
{
    auto *box = new QComboBox;
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    box->setFixedHeight(34);
    box->setMinimumWidth(96);
    // Connected only after the items are in, because adding the first item already moves the index
    // from -1 to 0. Connected earlier, it would call into a dialog whose constructor is still
    // running. An index of -1 is passed on as -1, which the callers turn into their default
    // choice.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box, chosen](int index) {
        chosen(index < 0 ? -1 : box->itemData(index).toInt());
    });
    return box;
}

QString planListFilterSuffix(int optionStatus)
{
    // Status 0, the unfiltered choice, and any unknown value add nothing to the empty text.
    switch (optionStatus) {
    case 1: return QStringLiteral("（我负责的）");
    case 2: return QStringLiteral("（我参与的）");
    default: return {};
    }
}

QString planListPlaceholder(int searchType)
{
    // Type 2 asks for the phone number; every other value falls back to the name.
    return QStringLiteral("输入客户") + (searchType == 2 ? QStringLiteral("电话") : QStringLiteral("姓名"))
           + QStringLiteral("搜索");
}

// The export, create and add buttons stay enabled without the right. Their handlers check
// planAllowed() on each press and end here when it says no.
void planListRefuse()
{
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText(), InfoBarSeverity::error);
}

DialogHandle planListShow(QWidget *context, QWidget *body, const QString &title, int width, int height,
                          const char *name, bool titleBar = true)
{
    // Within the window with the frame's shadow: a list taller than the
    // window would lose its last rows under the window's edge.
    if (const QWidget *window = context ? context->window() : nullptr) {
        // The given size is the upper limit and must be at least 400 by 360, or std::clamp has no
        // valid range. In a 1000 by 700 window the 1200 by 720 status list becomes 920 by 640.
        // Without a context the full size stands.
        width = std::clamp(window->width() - 80, 400, width);
        height = std::clamp(window->height() - 60, 360, height);
    }
    CommonDialogOptions options;
    options.title = title;
    options.maxWidth = width;
    options.maxHeight = height;
    options.expandBody = true;
    options.showTitleBar = titleBar;
    options.showCloseButton = titleBar;
    // The title bar takes 50 of the height, so a 640 high dialog leaves 590 for the body. The size
    // is fixed at opening and does not follow later changes of the window.
    body->setFixedSize(width, height - (titleBar ? 50 : 0));
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QString::fromLatin1(name));
    return ViewUtil::showMyDialog(context, dialog);
}

// Stretch factors of the eight status columns, used by both the header and the rows so that they
// line up. They add up to 24, so the time column has 4 of 24 shares. A new column needs an entry
// here, a title in the constructor and a cell in buildItem(), all in the same position.
const int kPlanStatusFlex[] = {2, 3, 4, 4, 2, 4, 2, 3};

// Margins and spacing belong to the column alignment too, so the header and the rows both take
// their layout from here.
QHBoxLayout *planStatusColumns(QWidget *host)
{
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(8);
    return row;
}

QLabel *planStatusLink(const QString &text, std::function<void()> pressed)
{
    auto *label = Theme::linkLabel(text, 13, Theme::text());
    label->setWordWrap(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The text is set again as an anchor because linkActivated fires only for a link within rich
    // text. Escaping keeps a title such as "A<B" readable instead of letting it be parsed as
    // markup.
    label->setText(QStringLiteral("<a href=\"#\" style=\"color: %1;\">").arg(Theme::text().name()) + text.toHtmlEscaped()
                   + QStringLiteral("</a>"));
    QObject::connect(label, &QLabel::linkActivated, label, [pressed](const QString &) { pressed(); });
    return label;
}

} // namespace

QPushButton *scheduleListButton(const QString &text, bool accent, std::function<void()> pressed)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(32);
    // The arg() call binds to the literal beside it, not to the accent style in front, so a
    // percent sign in that style is left untouched.
    button->setStyleSheet(accent ? Theme::accentButtonStyle()
                                       + QStringLiteral("QPushButton { padding: 0 14px; } QPushButton:disabled { %1 }")
                                             .arg(Theme::fillStyle(Theme::accentAt(0.4)))
                                 : QStringLiteral("QPushButton { %1 %2 border: none; padding: 0 14px; }"
                                                  "QPushButton:disabled { %3 }")
                                       .arg(Theme::fillStyle(Theme::whiteAt(0.1), Theme::buttonRadius()),
                                            Theme::textStyle(Theme::text()), Theme::textStyle(Theme::disabledText())));
    QObject::connect(button, &QPushButton::clicked, button, [pressed] { pressed(); });
    return button;
}

// The callback may be empty: a row whose actions need the row itself is built first and gets its
// callback through setPressed().
ScheduleRow::ScheduleRow(std::function<void()> pressed, const QString &look) : _pressed(std::move(pressed))
{
    // The look strings select by this object name. Without it they would not match, and a plain
    // QFrame selector would also draw the border around child labels, since QLabel is a QFrame.
    setObjectName(QStringLiteral("scheduleRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setStyleSheet(look);
}

QString ScheduleRow::tableRowLook()
{
    return QStringLiteral("QFrame#scheduleRow { border-bottom: 1px solid %1; }"
                          "QFrame#scheduleRow:hover { %2 }")
        .arg(Theme::css(Theme::whiteAt(0.08)), Theme::fillStyle(Theme::whiteAt(0.05)));
}

QString ScheduleRow::tileLook(const QColor &fill, int radius, const QColor &hover)
{
    QString look = QStringLiteral("QFrame#scheduleRow { %1 }").arg(Theme::fillStyle(fill, radius));
    // An invalid colour means no hover rule, so the tile keeps its fill under the mouse.
    if (hover.isValid())
        look += QStringLiteral("QFrame#scheduleRow:hover { %1 }").arg(Theme::fillStyle(hover));
    return look;
}

void ScheduleRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release, and only while the pointer is still inside, so a press can be called off by
    // dragging away. The callback comes last because it may lead to the row being dropped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _pressed)
        _pressed();
}

// --- the shared list ---

PlanListBody::PlanListBody(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _top = new QVBoxLayout;
    _top->setContentsMargins(30, 14, 30, 14);
    outer->addLayout(_top);
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setStyleSheet(Theme::transparentScrollStyle());
    outer->addWidget(_scroll, 1);
    // The layout below moves the ring into the idle widget, which rebuild() later reaches through
    // the ring's parentWidget().
    _ring = new ProgressRing(36, this);
    _empty = Theme::label({}, 14, Theme::faintText());
    _empty->setAlignment(Qt::AlignCenter);
    // The ring and the empty text take the list's place, the head stays on top.
    auto *idle = new QWidget;
    auto *center = new QHBoxLayout(idle);
    center->addStretch();
    center->addWidget(_ring);
    center->addWidget(_empty);
    // The retry callback is a full loadData(), so it uses the filter in force when it is pressed,
    // not the one that failed.
    _failed = new ReadFailedView([this] { loadData(); });
    _failed->hide();
    center->addWidget(_failed, 1);
    center->addStretch();
    outer->addWidget(idle, 1);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PlanListBody::_scrolled);
    // On the next turn: the card whose action announced the change is
    // still running when the list would drop it.
    bus().on(Events::planUpdated, [this](const QVariant &) { QTimer::singleShot(0, this, [this] { loadData(); }); }, this);
}

QString PlanListBody::emptyText() const
{
    // isVisibleTo() asks whether the label would show once this widget does, so the answer holds
    // even before the dialog is on screen; isVisible() would be false until then.
    return _empty->isVisibleTo(this) ? _empty->text() : QString();
}

bool PlanListBody::showsFailed() const
{
    return _failed->isVisibleTo(this);
}

void PlanListBody::clear()
{
    _reads.clear(filterKey());
    rebuild();
}

// Draws twice: at once after startFirst(), and again when takeFirst() accepts the reply. An empty
// Fetch means there is nothing to ask for, and the list is cleared instead.
void PlanListBody::loadData()
{
    const Fetch read = fetch();
    if (!read)
        return clear();
    const int generation = _reads.startFirst();
    rebuild();
    const QString filter = filterKey();
    // The generation and filter key from the time of asking travel with the reply, so that
    // takeFirst() can hold them against the present state. When it returns false the screen stays
    // as it is.
    read(0, this, [this, generation, filter](QList<Plan> plans, const CallStatus &status) {
        if (_reads.takeFirst(generation, filter, std::move(plans), status))
            rebuild();
    });
}

void PlanListBody::loadMore()
{
    // A list that is not paged gets an empty Fetch and stops here. startMore() comes second
    // because it may only be called when a read will really follow.
    const Fetch read = paged() ? fetch() : Fetch();
    if (!read || !_reads.startMore())
        return;
    const int generation = _reads.generation;
    // The offset is the number of plans held, so with 60 loaded the next read starts at 60.
    // Accepted plans are added below the present ones through _buildMore(), without a rebuild that
    // would lose the scroll position.
    read(_reads.items.size(), this, [this, generation](QList<Plan> plans, const CallStatus &status) {
        if (_reads.takeMore(generation, plans, status))
            _buildMore(kPlanListBatch);
    });
}

// Draws the whole body from _reads. The ring, the failed view, the empty text and the list exclude
// one another. Calling it destroys every present card, so it must not run from within a card's own
// handler.
void PlanListBody::rebuild()
{
    _ring->setVisible(_reads.loading);
    // Failure takes the place of the list only when there are no plans to show; a bad status with
    // plans still held leaves them visible.
    const bool failed = !_reads.loading && _reads.items.isEmpty() && !_reads.status.ok();
    _empty->setText(emptyWhenNone());
    // A blank text from emptyWhenNone() hides the label, which is how a search without a keyword
    // shows nothing at all.
    _empty->setVisible(!_reads.loading && !failed && _reads.items.isEmpty() && !_empty->text().isEmpty());
    _failed->setStatus(_reads.status);
    _failed->setVisible(failed);
    _content = new QWidget;
    _content->setStyleSheet(QStringLiteral("background: transparent;"));
    // These counters describe the new content widget and must be reset with it; otherwise
    // _buildMore() would skip plans or balance the columns by cards that are gone.
    _built = 0;
    _heights[0] = _heights[1] = 0;
    auto *row = new QHBoxLayout(_content);
    // A table's rows line up under its head, 20 in from the sides like it.
    row->setContentsMargins(twoColumns() ? 30 : 20, 0, twoColumns() ? 30 : 20, 30);
    row->setSpacing(20);
    for (int i = 0; i < (twoColumns() ? 2 : 1); ++i) {
        _columns[i] = new QVBoxLayout;
        _columns[i]->setSpacing(twoColumns() ? 20 : 0);
        _columns[i]->setAlignment(Qt::AlignTop);
        row->addLayout(_columns[i], 1);
    }
    if (!twoColumns())
        _columns[1] = nullptr;
    // QScrollArea owns its widget and deletes the previous one here, along with its cards. The
    // layout must already be set on the new widget at this point.
    _scroll->setWidget(_content);
    _scroll->setVisible(!_reads.loading && !_reads.items.isEmpty());
    // The idle widget and the scroll area share the same stretch, so exactly one of them is shown
    // and gets the space below the head.
    _ring->parentWidget()->setVisible(_reads.loading || _reads.items.isEmpty());
    _buildMore(kPlanListBatch);
}

// Continues from _built, so it serves both the first batch and later ones. The end is capped at
// the plans held, and with none left the loop does nothing.
void PlanListBody::_buildMore(int count)
{
    const int end = std::min<int>(_reads.items.size(), _built + count);
    // _built rises only after the card is placed, so it still excludes the plan that buildItem()
    // is working on.
    for (; _built < end; ++_built) {
        QWidget *item = buildItem(_reads.items[_built]);
        // Cards keep their height: a long list scrolls instead of squeezing.
        item->setMinimumHeight(item->sizeHint().height());
        // The next card goes to the shorter column, and a tie goes left. With heights of 100, 150
        // and 100, the first makes the left column 120, the second the right 170, the third goes
        // left again for 240, and a fourth would go right. The heights are size hints plus the 20
        // of spacing, as nothing is laid out yet.
        const int column = _columns[1] && _heights[1] < _heights[0] ? 1 : 0;
        _columns[column]->addWidget(item);
        _heights[column] += item->sizeHint().height() + 20;
    }
    _scroll->setVisible(!_reads.loading && !_reads.items.isEmpty());
}

void PlanListBody::_scrolled(int value)
{
    QScrollBar *bar = _scroll->verticalScrollBar();
    // A list that fits has a maximum of 0, so a value of 0 would count as the end; the first test
    // keeps a return to the top from loading anything.
    if (value <= 0 || value < bar->maximum())
        return;
    // Plans already held are built before more are read, so loadMore() always continues from a
    // list that is fully on screen.
    if (_built < _reads.items.size())
        return _buildMore(kPlanListBatch);
    loadMore();
}

// --- "计划列表（…）" ---

StatusPlanListDialog::StatusPlanListDialog(int status, const QString &name, QWidget *parent)
    : PlanListBody(parent), _status(status), _name(name)
{
    auto *bar = new QHBoxLayout;
    bar->addWidget(planListCombo({{QStringLiteral("全部"), 0}, {QStringLiteral("我负责的"), 1}, {QStringLiteral("我参与的"), 2}},
                                 [this](int v) { setOptionStatus(v < 0 ? 0 : v); }));
    bar->addWidget(scheduleListButton(QStringLiteral("Excel"), false, [this] { exportExcel(); }));
    bar->addStretch();
    top()->addLayout(bar);
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("planListHeader"));
    header->setFixedHeight(40);
    header->setStyleSheet(QStringLiteral("QFrame#planListHeader { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.06))));
    QHBoxLayout *columns = planStatusColumns(header);
    const char *titles[] = {"客户姓名", "联系电话", "服务时间", "套系", "付款情况", "选片项目", "当前状态", "操作"};
    for (int i = 0; i < 8; ++i)
        columns->addWidget(Theme::label(QString::fromUtf8(titles[i]), 13, Theme::whiteAt(0.6)),
                           kPlanStatusFlex[i]);
    top()->addSpacing(10);
    top()->addWidget(header);
    top()->setContentsMargins(20, 14, 20, 0);
    top()->setAlignment(Qt::AlignTop);
    // The first read starts here and not in the PlanListBody constructor, because a virtual call
    // made there would not reach this class's fetch() and buildItem().
    loadData();
}

DialogHandle StatusPlanListDialog::open(QWidget *context, int status, const QString &name)
{
    return planListShow(context, new StatusPlanListDialog(status, name), QStringLiteral("计划列表（") + name + QStringLiteral("）"),
                        1200, 720, "statusPlanListDialog");
}

QString StatusPlanListDialog::timeText(const Plan &plan)
{
    // No time means the date is still open. Midnight stands for a date without a time of day, so
    // 00:00 on 1 May prints the date alone, while 09:30 prints both. The text is in local time.
    if (!plan.time)
        return QStringLiteral("待定");
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(*plan.time);
    return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("yyyy-MM-dd")) : at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void StatusPlanListDialog::setOptionStatus(int optionStatus)
{
    _optionStatus = optionStatus;
    loadData();
}

PlanListBody::Fetch StatusPlanListDialog::fetch() const
{
    // Copied so that the returned function does not depend on the dialog and keeps the filter of
    // the moment it was made.
    const int status = _status;
    const int option = _optionStatus;
    return [status, option](qint64 offset, QObject *context, Done<QList<Plan>> done) {
        PlanService().getPlanListByStatus(status, option, offset, kPageSize, context, std::move(done));
    };
}

void StatusPlanListDialog::exportExcel()
{
    if (!planAllowed(PermissionKeys::exportExcel))
        return planListRefuse();
    const DialogHandle loading = ViewUtil::showLoading();
    const QString fileName = FileNames::fit(QStringLiteral("计划列表（") + _name, QStringLiteral("）.xlsx"));
    // Reads afresh from offset 0 up to kExportLimit instead of using the rows on screen, which may
    // be only the first pages. The status and the chosen option still apply.
    PlanService().getPlanListByStatus(_status, _optionStatus, 0, kExportLimit, this,
                                      [this, loading, fileName](QList<Plan> plans, const CallStatus &status) {
        // Comes before the status check so that the loading display goes away on failure too.
        ViewUtil::hideLoading(loading);
        if (!status.ok())
            return; // the service has shown "失败："
        ScheduleUtil::exportPlanExcel(fileName, plans, this, [](bool written, const QString &error) {
            // Three outcomes: written, failed with a reason, and not written without an error,
            // which stays silent.
            if (written)
                ViewUtil::showGlobalInfoBar(QStringLiteral("已导出"), {}, InfoBarSeverity::success);
            else if (!error.isEmpty())
                ViewUtil::showGlobalInfoBar(QStringLiteral("导出失败："), error, InfoBarSeverity::error);
        });
    });
}

QWidget *StatusPlanListDialog::buildItem(const Plan &plan)
{
    auto *row = new ScheduleRow({}, ScheduleRow::tableRowLook());
    // One object serves the row's click, the project link and both buttons. Each handler holds a
    // share, so it lives as long as the last of them. It needs the row, which is why the row
    // starts with an empty callback.
    auto actions = std::make_shared<PlanActions>(row, plan, this, planAllowed, PlanActions::CreateProject{},
                                                 std::function<QString(const Plan &)>{});
    row->setPressed([actions] { actions->openDetail(); });
    QHBoxLayout *cells = planStatusColumns(row);
    const auto cell = [](const QString &text, bool dim) { return Theme::label(text, 13, dim ? Theme::whiteAt(0.4) : Theme::text()); };
    auto *name = cell(plan.name, false);
    name->setWordWrap(true);
    // Room for two wrapped lines: with a line spacing of 18 the limit is 38. A longer name is cut
    // off instead of making the row taller.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    cells->addWidget(name, kPlanStatusFlex[0]);
    cells->addWidget(cell(plan.mobile, false), kPlanStatusFlex[1]);
    cells->addWidget(cell(timeText(plan), !plan.time), kPlanStatusFlex[2]);
    QPointer<QWidget> self(row);
    if (plan.combo) {
        // The handler keeps a copy of the id, not the plan: the reference points into the held
        // list, which the next read may replace.
        const qint64 comboId = plan.combo->id;
        cells->addWidget(planStatusLink(plan.combo->title, [self, comboId] {
                             if (self)
                                 openPlanCombo(self, comboId);
                         }), kPlanStatusFlex[3]);
    } else {
        cells->addWidget(cell(QStringLiteral("一"), true), kPlanStatusFlex[3]);
    }
    cells->addWidget(cell(ScheduleUtil::payText(plan.payStatus), plan.payStatus == 0),
                     kPlanStatusFlex[4]);
    if (plan.project) {
        cells->addWidget(planStatusLink(plan.project->title, [actions] {
                             if (!planAllowed(PermissionKeys::viewProject))
                                 return planListRefuse();
                             actions->openProject();
                         }), kPlanStatusFlex[5]);
    } else {
        cells->addWidget(cell(QStringLiteral("一"), true), kPlanStatusFlex[5]);
    }
    // Going through rgb() drops any alpha, so the chip is opaque behind its black text.
    auto *chip = Theme::chip(plan.statusDesc(), 12, Qt::black, QColor(plan.statusColor().rgb()), 10, QStringLiteral("2px 8px"));
    auto *chipBox = new QHBoxLayout;
    chipBox->addWidget(chip);
    chipBox->addStretch();
    cells->addLayout(chipBox, kPlanStatusFlex[6]);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(scheduleListButton(QStringLiteral("详情"), false, [actions] { actions->openDetail(); }));
    buttons->addWidget(scheduleListButton(QStringLiteral("编辑"), true, [actions] { actions->edit(); }));
    buttons->addStretch();
    cells->addLayout(buttons, kPlanStatusFlex[7]);
    return row;
}

// --- "搜索档期" ---

SearchPlanListDialog::SearchPlanListDialog(QWidget *parent) : PlanListBody(parent)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(10);
    bar->addWidget(planListCombo({{QStringLiteral("全部档期"), 0}, {QStringLiteral("我负责的"), 1}, {QStringLiteral("我参与的"), 2}},
                                 [this](int v) { setOptionStatus(v < 0 ? 0 : v); }));
    bar->addWidget(planListCombo({{QStringLiteral("姓名"), 1}, {QStringLiteral("电话"), 2}},
                                 [this](int v) { setSearchType(v < 0 ? 1 : v); }));
    _box = new QLineEdit;
    _box->setObjectName(QStringLiteral("planSearchBox"));
    DroppedChars::apply(_box);
    _box->setFixedHeight(34);
    _box->setPlaceholderText(planListPlaceholder(1));
    // textChanged also fires for text set by code, so the list follows the box however it changes,
    // without waiting for Enter or the button.
    connect(_box, &QLineEdit::textChanged, this, &SearchPlanListDialog::setKeyword);
    connect(_box, &QLineEdit::returnPressed, this, [this] { search(); });
    bar->addWidget(_box, 1);
    bar->addWidget(scheduleListButton(QStringLiteral("搜索"), true, [this] { search(); }));
    top()->addLayout(bar);
    // There is no keyword yet, so this only puts the body into its blank state and starts no read.
    rebuild();
}

DialogHandle SearchPlanListDialog::open(QWidget *context)
{
    return planListShow(context, new SearchPlanListDialog, QStringLiteral("搜索档期"), 600, 720, "searchPlanListDialog");
}

void SearchPlanListDialog::setKeyword(const QString &text)
{
    _keyword = text;
    // Blank text empties the list at once. fetch() makes the same test, so a filter change or a
    // planUpdated event without a keyword ends in clear() as well.
    if (text.trimmed().isEmpty())
        return clear();
    // Text with a single quote is remembered but starts no read by itself; the present list stays.
    if (!text.contains(QLatin1Char('\'')))
        loadData();
}

void SearchPlanListDialog::setSearchType(int type)
{
    _searchType = type;
    _box->setPlaceholderText(planListPlaceholder(type));
    if (!_keyword.isEmpty())
        loadData();
}

void SearchPlanListDialog::setOptionStatus(int optionStatus)
{
    _optionStatus = optionStatus;
    loadData();
}

PlanListBody::Fetch SearchPlanListDialog::fetch() const
{
    if (_keyword.trimmed().isEmpty())
        return {};
    const int option = _optionStatus;
    const int type = _searchType;
    const QString keyword = _keyword;
    return [option, type, keyword](qint64 offset, QObject *context, Done<QList<Plan>> done) {
        PlanService().getPlanListBySearch(option, offset, keyword, type, context, std::move(done));
    };
}

QString SearchPlanListDialog::emptyWhenNone() const
{
    if (_keyword.trimmed().isEmpty())
        return {};
    return QStringLiteral("暂无相关计划") + planListFilterSuffix(_optionStatus);
}

QWidget *SearchPlanListDialog::buildItem(const Plan &plan)
{
    return new PlanDetailItem(plan, this);
}

// --- "待定档期" ---

PendingPlanListDialog::PendingPlanListDialog(QWidget *parent) : PlanListBody(parent)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(10);
    // Narrow choice boxes: the row holds the 260-pixel search box, the link
    // and the button without overlapping in the 740-pixel dialog.
    for (QComboBox *box : {planListCombo({{QStringLiteral("全部待定"), 0}, {QStringLiteral("我负责的"), 1},
                                          {QStringLiteral("我参与的"), 2}},
                                         [this](int v) { setOptionStatus(v < 0 ? 0 : v); }),
                           planListCombo({{QStringLiteral("姓名"), 1}, {QStringLiteral("电话"), 2}},
                                         [this](int v) { setSearchType(v < 0 ? 1 : v); })}) {
        box->setFixedWidth(84);
        bar->addWidget(box);
    }
    _box = new QLineEdit;
    _box->setObjectName(QStringLiteral("pendingSearchBox"));
    DroppedChars::apply(_box);
    _box->setFixedSize(260, 34);
    _box->setClearButtonEnabled(true);
    _box->setPlaceholderText(planListPlaceholder(1));
    _suggestions = new QStringListModel(this);
    auto *completer = new QCompleter(_suggestions, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    _box->setCompleter(completer);
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this, &PendingPlanListDialog::chooseSuggestion);
    // textEdited reports only the user's edits, so the setText() in chooseSuggestion() does not
    // come back through setKeyword().
    connect(_box, &QLineEdit::textEdited, this, &PendingPlanListDialog::setKeyword);
    bar->addWidget(_box);
    bar->addStretch();
    auto *help = Theme::linkLabel(QStringLiteral("待定档期说明"));
    help->setToolTip(QStringLiteral("<div style=\"line-height: 200%; font-size: 14pt;\">·待定档期用于管理尚未确定拍摄时间的计划<br>"
                                    "·待定档期的计划可以通过编辑转档转为确定时间的计划<br>·计划时间一旦确定，则不再支持修改为待定档期<br>"
                                    "·待定档期的计划不支持修改为已拍摄状态<br>·待定档期的计划不支持关联项目</div>"));
    bar->addWidget(help);
    bar->addWidget(scheduleListButton(QStringLiteral("+ 新建待定计划"), true, [this] { createPlan(); }));
    top()->addLayout(bar);
    loadData();
}

DialogHandle PendingPlanListDialog::open(QWidget *context)
{
    return planListShow(context, new PendingPlanListDialog, QStringLiteral("待定档期"), 740, 720, "pendingPlanListDialog");
}

// Typing only stores the keyword and lets the completer offer matches; the read waits for a chosen
// suggestion. Emptying the box reads the full list again. Any other reload, such as a filter
// change, uses the text typed so far.
void PendingPlanListDialog::setKeyword(const QString &text)
{
    _keyword = text;
    if (text.isEmpty())
        loadData();
}

void PendingPlanListDialog::chooseSuggestion(const QString &text)
{
    _keyword = text;
    if (_box->text() != text)
        _box->setText(text);
    loadData();
}

void PendingPlanListDialog::setSearchType(int type)
{
    _searchType = type;
    _box->setPlaceholderText(planListPlaceholder(type));
    // The suggestions switch between names and phone numbers with the type, so they are remade
    // from the plans held even when no read follows.
    _updateSuggestions();
    if (!_keyword.isEmpty())
        loadData();
}

void PendingPlanListDialog::setOptionStatus(int optionStatus)
{
    _optionStatus = optionStatus;
    loadData();
}

QStringList PendingPlanListDialog::suggestions() const
{
    return _suggestions->stringList();
}

void PendingPlanListDialog::_updateSuggestions()
{
    QStringList out;
    for (const Plan &plan : plans()) {
        // Empty values and repeats are left out, so two plans of one customer give a single
        // suggestion.
        const QString text = _searchType == 2 ? plan.mobile : plan.name;
        if (!text.isEmpty() && !out.contains(text))
            out << text;
    }
    _suggestions->setStringList(out);
}

void PendingPlanListDialog::createPlan()
{
    if (!planAllowed(PermissionKeys::managePlan))
        return planListRefuse();
    // An empty Opening presets neither date nor customer, unlike addPlan() in the customer's list.
    // The list is not reloaded here; that is left to the planUpdated event.
    PlanEditDialog::open(this, PlanEditDialog::Opening{});
}

PlanListBody::Fetch PendingPlanListDialog::fetch() const
{
    // Unlike the search dialog, an empty keyword is a valid request here, so a read is always
    // returned.
    const int option = _optionStatus;
    const int type = _searchType;
    const QString keyword = _keyword;
    return [option, type, keyword](qint64 offset, QObject *context, Done<QList<Plan>> done) {
        PlanService().getPlanListByPending(option, offset, keyword, type, context, std::move(done));
    };
}

QString PendingPlanListDialog::emptyWhenNone() const
{
    return QStringLiteral("暂无待定的计划") + planListFilterSuffix(_optionStatus);
}

QWidget *PendingPlanListDialog::buildItem(const Plan &plan)
{
    // Refreshes with the first card of a rebuild, or while there are no suggestions yet. A result
    // without plans builds no card, so the earlier suggestions remain available.
    if (_suggestions->rowCount() == 0 || builtCount() == 0)
        _updateSuggestions();
    auto *card = new PlanDetailItem(plan, this);
    card->setFixedWidth(300);
    return card;
}

// --- a customer's plans ---

CustomerPlanListDialog::CustomerPlanListDialog(const Customer &customer, QWidget *parent)
    : PlanListBody(parent), _customer(customer)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(10);
    bar->addWidget(new CharAvatar(customer.avatar.value_or(QString()), customer.nickname, 28));
    bar->addWidget(Theme::label(customer.nickname + QStringLiteral(" 的计划"), 16));
    bar->addStretch();
    bar->addWidget(scheduleListButton(QStringLiteral("添加计划"), true, [this] { addPlan(); }));
    // This dialog is shown without a title bar and its close button, so the body brings its own.
    // It climbs the parents to the enclosing CommonDialog and does nothing if there is none.
    auto *close = scheduleListButton(QStringLiteral("✕"), false, [this] {
        for (QWidget *w = this; w; w = w->parentWidget())
            if (auto *dialog = qobject_cast<CommonDialog *>(w))
                return void(dialog->close());
    });
    close->setObjectName(QStringLiteral("customerPlanClose"));
    bar->addWidget(close);
    top()->addLayout(bar);
    loadData();
}

DialogHandle CustomerPlanListDialog::open(QWidget *context, const Customer &customer)
{
    return planListShow(context, new CustomerPlanListDialog(customer), {}, 600, 660, "customerPlanListDialog", false);
}

void CustomerPlanListDialog::addPlan()
{
    if (!planAllowed(PermissionKeys::managePlan))
        return planListRefuse();
    PlanEditDialog::Opening opening;
    // Presets today and this customer, so the new plan starts out dated.
    opening.dateModel = DateModel::fromDate(Clock::now().date());
    opening.customer = _customer;
    PlanEditDialog::open(this, opening);
}

PlanListBody::Fetch CustomerPlanListDialog::fetch() const
{
    const qint64 id = _customer.id.value_or(0);
    // The offset is ignored because the service returns the customer's plans in one read. Paging
    // must stay off for this list, or reaching the end would ask for the same plans again.
    return [id](qint64, QObject *context, Done<QList<Plan>> done) {
        PlanService().getPlanListByCustomer(id, context, std::move(done));
    };
}

QWidget *CustomerPlanListDialog::buildItem(const Plan &plan)
{
    return new PlanDetailItem(plan, this, true);
}

} // namespace vantrel
