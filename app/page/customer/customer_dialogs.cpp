/*
 * Builds the bodies of three customer dialogs (an export by registration period, a birthday table
 * and a table of unregistered visitors) and the row pieces the two tables share. A static open()
 * wraps each body in a CommonDialog and sizes it. The birthday dialog reads and holds its own
 * customers, and reads them again after a detail page closes. The visitor dialog holds no list: it
 * sends clicks to its controller and redraws in _sync() when a controller signals a change. Both
 * tables keep the texts of the rows last drawn in _rowsShown and rebuild only when these differ,
 * so a tick or an unchanged reload leaves the row widgets in place.
 */
#include "page/customer/customer_dialogs.h"

#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_util.h"
#include "page/customer/customer_pane.h"
#include "page/customer/customer_widgets.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "utils/date_format_util.h"
#include "widget/avatar/char_avatar.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/picker/my_date_picker.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QPushButton *dialogAccentButton(const QString &text, QWidget *parent)
{
    return CustomerWidgets::accentButton(text, parent);
}

// A link of the row actions: accent, underlined.
QPushButton *dialogLink(const QString &text, QWidget *parent)
{
    return CustomerWidgets::link(text, parent);
}

// One row of a column table: cells with the columns' flex weights.
QWidget *dialogRow(const QList<std::pair<QWidget *, int>> &cells, QWidget *parent, int height = 52)
{
    // The head and the rows of a table are separate layouts, so columns line up only if both pass
    // the same weights in the same order. A weight of 0 takes no share of the spare width.
    auto *row = new QWidget(parent);
    row->setFixedHeight(height);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    for (const auto &[cell, flex] : cells) {
        cell->setParent(row);
        // Clears a minimum the caller set, so that no cell holds the table wider than the window.
        // A caller's setFixedWidth keeps only its maximum here: the tick fixed at 20 may get
        // narrower but not wider.
        cell->setMinimumWidth(0);
        layout->addWidget(cell, flex);
    }
    return row;
}

// The titles of a table in a dialog: a row of secondary texts, the row
// itself shaded (not each of its labels).
QWidget *dialogHead(const QList<std::pair<QWidget *, int>> &cells, QWidget *parent)
{
    QWidget *head = dialogRow(cells, parent, 40);
    // The style rule selects by this object name, so the two strings must stay equal. A rule
    // without a selector would pass on to the child labels and paint the fill on them a second
    // time.
    head->setObjectName(QStringLiteral("customerHead"));
    head->setStyleSheet(QStringLiteral("#customerHead { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.05))));
    return head;
}

QWidget *dialogDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.08)));
    return line;
}

// A row that runs an action when clicked outside its controls.
class DialogClickRow : public QWidget
{
public:
    DialogClickRow(std::function<void()> onClick, QWidget *parent) : QWidget(parent), _onClick(std::move(onClick))
    {
        // paintEvent reads underMouse() at the time of painting, so the enter and leave handlers
        // have no state to keep and just ask for a repaint.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that took the press, so the rect check drops a press
        // that was dragged off the row. Labels ignore mouse events and let them rise to the row,
        // while buttons and check boxes accept theirs, which is why a click on a link does not
        // also run _onClick.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onClick)
            _onClick();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (underMouse()) {
            QPainter painter(this);
            painter.fillRect(rect(), QColor(255, 255, 255, 10));
        }
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    std::function<void()> _onClick;
};

QWidget *dialogNameCell(const Customer &customer, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new CharAvatar(customer.avatar.value_or(QString()), customer.nickname, 28, cell));
    auto *name = Theme::label(customer.nickname, 14, Theme::text(), false, cell);
    name->setToolTip(customer.nickname);
    name->setMinimumWidth(0);
    // With the Ignored policy a long nickname neither widens its column nor holds it open; the
    // text is cut at the cell's edge and the tooltip gives it in full.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(name, 1);
    return cell;
}

// "复制" beside a number: two overlapping sheets drawn whole in the middle
// of the button, brighter under the pointer.
class DialogCopyButton : public QPushButton
{
public:
    explicit DialogCopyButton(QWidget *parent) : QPushButton(parent)
    {
        setFlat(true);
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("复制"));
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(underMouse() ? Theme::text() : Theme::secondaryText(), 1.2));
        painter.setBrush(Qt::NoBrush);
        // A 12 x 12 figure: the back sheet up left, the front one down right.
        const QPointF origin = QRectF(rect()).center() - QPointF(6, 6);
        // In the 22 x 22 button the centre is (11, 11) and the origin (5, 5), so the back sheet
        // runs from 5.6 to 13.6 and the front one from 8.4 to 16.4. The 0.6 inset is half the 1.2
        // pen: the strokes end exactly at 5 and 17, the edges of the 12 x 12 figure.
        const QRectF back(origin + QPointF(0.6, 0.6), QSizeF(8, 8));
        const QRectF front(origin + QPointF(3.4, 3.4), QSizeF(8, 8));
        QPainterPath backPath;
        backPath.addRoundedRect(back, 1.5, 1.5);
        QPainterPath frontPath;
        frontPath.addRoundedRect(front, 1.5, 1.5);
        // Neither sheet is filled, so the part of the back one that lies under the front one is
        // cut away first; otherwise its lines would show through.
        painter.drawPath(backPath.subtracted(frontPath));
        painter.drawPath(frontPath);
    }
};

QWidget *dialogPhoneCell(const QString &phone, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *text = Theme::label(phone, 14, Theme::text(), false, cell);
    text->setToolTip(phone);
    layout->addWidget(text);
    if (!phone.isEmpty()) {
        auto *copy = new DialogCopyButton(cell);
        // The number is captured by value because the customer it came from may be replaced by a
        // reload. With the cell as context the connection ends when the row is deleted.
        QObject::connect(copy, &QPushButton::clicked, cell, [cell, phone] {
            // The platform's clipboard service comes first and Qt's own clipboard serves when
            // there is none. The info bar follows in both cases.
            Clipboard *clipboardService = platform::clipboard();
            if (clipboardService)
                clipboardService->setText(phone);
            else
                QGuiApplication::clipboard()->setText(phone);
            ViewUtil::showInfoBar(cell, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
        });
        layout->addWidget(copy);
    }
    layout->addStretch();
    return cell;
}

QWidget *dialogBirthdayCell(const Customer &customer, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Theme::label(CustomerUtil::birthdayText(customer.birthday), 14, Theme::text(), false, cell));
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    // The mark needs a birthday, an id and a living summary controller, tested in this order
    // before the id is dereferenced. If one is missing, the date stands alone.
    if (customer.birthday && customer.id && summary && summary->isBirthday(*customer.id)) {
        auto *mark = Theme::label(QStringLiteral("寿"), 11, Theme::text(), false, cell);
        mark->setFixedSize(18, 18);
        mark->setAlignment(Qt::AlignCenter);
        mark->setStyleSheet(Theme::textStyle(Theme::text()) + Theme::fillStyle(QColor(0xFF9F1C), 4));
        layout->addWidget(mark);
    }
    layout->addStretch();
    return cell;
}

} // namespace

// ---- export ----

ExportCustomerDialog::ExportCustomerDialog(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(18);
    const auto line = [this, layout](const QString &caption, MyDatePicker *picker) {
        auto *row = new QHBoxLayout;
        row->addWidget(Theme::label(caption, 14, Theme::text(), false, this));
        row->addWidget(picker, 1);
        layout->addLayout(row);
    };
    MyDatePicker::Options startOptions;
    // The callback passes just the date on, and setStart() turns it into a moment. It uses
    // _startPicker, which is assigned only after the picker's constructor returns, so it relies on
    // being called later, by a choice of the user.
    startOptions.onChanged = [this](const QDateTime &picked) { setStart(picked.date()); };
    _startPicker = new MyDatePicker(startOptions, this);
    MyDatePicker::Options endOptions;
    endOptions.onChanged = [this](const QDateTime &picked) { setEnd(picked.date()); };
    _endPicker = new MyDatePicker(endOptions, this);
    line(QStringLiteral("登记开始时间："), _startPicker);
    line(QStringLiteral("登记结束时间："), _endPicker);
    auto *button = dialogAccentButton(QStringLiteral("导出"), this);
    connect(button, &QPushButton::clicked, this, &ExportCustomerDialog::exportNow);
    layout->addSpacing(6);
    layout->addWidget(button, 0, Qt::AlignHCenter);
}

void ExportCustomerDialog::open(QWidget *context)
{
    CommonDialogOptions options;
    options.title = QStringLiteral("导出Excel");
    options.maxWidth = 420;
    options.showCloseButton = true;
    ViewUtil::showMyDialog(context, new CommonDialog(new ExportCustomerDialog, options));
}

void ExportCustomerDialog::setStart(const QDate &day)
{
    // startOfDay() gives the first moment the day has in local time, which is not 00:00 where a
    // clock change skips midnight. The picker is set to the same value, so what it shows and what
    // is exported agree.
    _start = day.startOfDay();
    _startPicker->setSelected(_start);
}

void ExportCustomerDialog::setEnd(const QDate &day)
{
    // The end is the last second of the chosen day, so that day counts in full. Picking 3 March
    // for both ends gives 00:00:00 to 23:59:59 of that day, not an empty period.
    _end = QDateTime(day, QTime(23, 59, 59));
    _endPicker->setSelected(_end);
}

void ExportCustomerDialog::exportNow()
{
    // Both ends are unset until picked, and the export call below dereferences them without a
    // test. It relies on this check having refused a missing end, so the check must stay ahead of
    // it.
    if (const auto refusal = CustomerUtil::checkExportPeriod(_start, _end, QDateTime::currentDateTime())) {
        ViewUtil::showGlobalInfoBar(*refusal);
        return;
    }
    CustomerUtil::exportEnterPeriod(_start->toMSecsSinceEpoch(), _end->toMSecsSinceEpoch(), this);
}

// ---- birthdays ----

CustomerBirthdayDialog::CustomerBirthdayDialog(QList<qint64> ids, QWidget *parent) : QWidget(parent), _ids(std::move(ids))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(0);
    // The weights 3, 1, 3, 2, 2, 2, 1 add up to 14 shares and must match those given to
    // dialogRow() in _rebuildRows(). In a body 960 wide, the margins (32 and 24) and six gaps of 8
    // leave 856, so a share is about 61 and the name column about 183.
    const std::pair<const char *, int> heads[] = {{"客户名称", 3}, {"性别", 1},         {"电话", 3}, {"生日", 2},
                                                  {"累计消费次数", 2}, {"累计消费金额", 2}, {"操作", 1}};
    QList<std::pair<QWidget *, int>> cells;
    for (const auto &[title, flex] : heads)
        cells.append({Theme::label(QString::fromUtf8(title), 14, Theme::secondaryText()), flex});
    layout->addWidget(dialogHead(cells, this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget;
    _rows = new QVBoxLayout(host);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    // This stretch is added once and has to stay the last item: it takes the spare height, so that
    // a few rows sit at the top instead of spreading out.
    _rows->addStretch();
    scroll->setWidget(host);
    layout->addWidget(scroll, 1);
    _failed = new ReadFailedView([this] { loadAll(); }, this);
    _failed->setText(QStringLiteral("生日提醒加载失败"));
    _failed->hide();
    layout->addWidget(_failed, 1);
    // Comes last because the answer touches _rows and _failed, which must exist even if it arrives
    // at once.
    loadAll();
}

bool CustomerBirthdayDialog::showsFailed() const
{
    // An answer without customers is not a failure: the table then just stays empty. A failed
    // reload with rows on screen shows only the error bar.
    return _loadFailed && _customers.isEmpty();
}

void CustomerBirthdayDialog::open(QWidget *context, QList<qint64> ids, std::function<void()> closed)
{
    CommonDialogOptions options;
    options.title = QStringLiteral("生日提醒");
    options.maxWidth = 960;
    options.maxHeight = 620;
    options.expandBody = true;
    options.showCloseButton = true;
    auto *body = new CustomerBirthdayDialog(std::move(ids));
    // Its table is as wide as the dialog may be, within the window: the
    // rows' cells shrink to nothing and would not widen it.
    const QWidget *window = context ? context->window() : nullptr;
    // The window's width less 80 caps the dialog's 960: a window of 1000 gives 920, one of 1400
    // gives 960, and without a context it is 960.
    body->setMinimumWidth(int(std::min<qreal>(options.maxWidth, window ? window->width() - 80 : options.maxWidth)));
    QPointer<QWidget> guard(context);
    connect(body, &CustomerBirthdayDialog::detailRequested, body, [guard, body](const Customer &customer) {
        // The detail page is a hook that other code sets, so with none set a click does nothing.
        // The guard covers a context widget that was destroyed while the dialog stood open.
        if (!CustomerPane::screens().detail || !guard)
            return;
        // Back from the detail page the rows are read again.
        QPointer<CustomerBirthdayDialog> self(body);
        CustomerPane::screens().detail(guard, {}, customer, [self] {
            // The detail page may close after this dialog is gone, so the reload goes through a
            // QPointer instead of the raw body.
            if (self)
                self->loadAll();
        });
    });
    MyDialogOptions dialogOptions;
    dialogOptions.onClosed = [closed](const QVariant &) {
        if (closed)
            closed();
    };
    ViewUtil::showMyDialog(context, new CommonDialog(body, options), dialogOptions);
}

void CustomerBirthdayDialog::loadAll(std::function<void()> done)
{
    CustomerUtil::loadCustomersByIds(_ids, this, [this, done](QList<Customer> customers, const CallStatus &status) {
        // A failed read keeps the rows shown; with none, the failed state.
        _loadFailed = !status.ok();
        if (_loadFailed) {
            ReadFailedView::showErrorBar(status);
            _failed->setStatus(status);
        } else {
            _customers = std::move(customers);
        }
        // Runs after _customers is replaced and before showsFailed() reads it. It runs after a
        // failure too, where the customers are the old ones and the rows are redrawn only if a
        // birthday mark has changed.
        _rebuildRows();
        _failed->setVisible(showsFailed());
        // Runs after success and failure alike, once the view is up to date, so a caller must not
        // take it as a sign of success.
        if (done)
            done();
    });
}

void CustomerBirthdayDialog::_rebuildRows()
{
    // Read again (back from a detail page) with nothing changed, the rows
    // stay as they are.
    QStringList shown;
    // The birthday flag comes from the summary controller and is not part of the customer's own
    // text. Without it in the comparison, a mark would stay on or off after the summary had
    // changed.
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    for (const Customer &customer : std::as_const(_customers))
        shown << customer.toString()
              << QString::number(customer.id && summary && summary->isBirthday(*customer.id));
    if (shown == _rowsShown)
        return;
    _rowsShown = shown;
    clearLayout(_rows, WidgetLifetime::endsNow, 1);
    QWidget *host = _rows->parentWidget();
    int index = 0;
    for (const Customer &customer : std::as_const(_customers)) {
        auto *link = dialogLink(QStringLiteral("详情"), nullptr);
        // The link and the rest of the row emit the same signal. The customer is copied into both
        // lambdas because the next load replaces _customers.
        connect(link, &QPushButton::clicked, this, [this, customer] { emit detailRequested(customer); });
        QWidget *row = dialogRow({{dialogNameCell(customer, nullptr), 3},
                                  {Theme::label(CustomerUtil::genderText(customer.gender)), 1},
                                  {dialogPhoneCell(customer.mobileNum.value_or(QString()), nullptr), 3},
                                  {dialogBirthdayCell(customer, nullptr), 2},
                                  {Theme::label(QString::number(customer.countSummary)), 2},
                                  {Theme::label(CustomerUtil::amountText(customer.amountSummary)), 2},
                                  {link, 1}},
                                 host);
        auto *clickable = new DialogClickRow([this, customer] { emit detailRequested(customer); }, host);
        auto *wrap = new QVBoxLayout(clickable);
        wrap->setContentsMargins(0, 0, 0, 0);
        wrap->setSpacing(0);
        wrap->addWidget(row);
        // Puts a divider between rows but not under the last one: with 3 rows, index 0 and 1 get
        // one and index 2 does not. The index moves on only at the insert below, so here it still
        // means this row.
        if (index + 1 < _customers.size())
            wrap->addWidget(dialogDivider(clickable));
        // Rows go in from position 0 upwards, which keeps the order of _customers and leaves the
        // constructor's stretch below them.
        _rows->insertWidget(index++, clickable);
    }
}

// ---- visitors ----

CustomerSourceCustomerDialog::CustomerSourceCustomerDialog(QWidget *parent) : QWidget(parent)
{
    // _lease is a member, so a controller it holds lives as long as the dialog. The result may be
    // null, hence the tests before its use in the handlers below.
    _controller = Registry::shared().findOrLease(_lease, {});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    _heading = Theme::label({}, 18, Theme::text(), true, this);
    layout->addWidget(_heading);
    QList<std::pair<QWidget *, int>> heads;
    heads.append({Theme::label({}), 0});
    heads.last().first->setFixedWidth(20);
    // The shares 2, 1, 2, 1 follow the tick column's 0 and must match the row cells in
    // _rebuildVisitorRows().
    const std::pair<const char *, int> titles[] = {{"客户名称", 2}, {"更新时间", 1}, {"来源", 2}, {"操作", 1}};
    for (const auto &[title, flex] : titles)
        heads.append({Theme::label(QString::fromUtf8(title), 14, Theme::secondaryText()), flex});
    layout->addWidget(dialogHead(heads, this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _rowsHost = new QWidget;
    _rows = new QVBoxLayout(_rowsHost);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    scroll->setWidget(_rowsHost);
    layout->addWidget(scroll, 1);
    _emptyText = Theme::label(QStringLiteral("暂无未登记客户"), 14, Theme::secondaryText(), false, this);
    _emptyText->setAlignment(Qt::AlignCenter);
    layout->addWidget(_emptyText, 1);
    _failed = new ReadFailedView(
        [this] {
            // Nothing is awaited here: the outcome of the retry reaches the screen through the
            // controller's changed signal and _sync().
            if (_controller)
                _controller->loadSourceCustomerList();
        },
        this);
    _failed->setText(QStringLiteral("未登记客户加载失败"));
    _failed->hide();
    layout->addWidget(_failed, 1);
    _more = new QPushButton(QStringLiteral("\u2304"), this);
    _more->setToolTip(QStringLiteral("加载更多"));
    _more->setFixedSize(48, 30);
    connect(_more, &QPushButton::clicked, this, [this] {
        if (_controller)
            _controller->loadMoreSourceCustomerList();
    });
    layout->addWidget(_more, 0, Qt::AlignHCenter);

    _bottom = new QWidget(this);
    auto *bottom = new QHBoxLayout(_bottom);
    bottom->setContentsMargins(12, 0, 0, 0);
    _all = new QCheckBox(QStringLiteral("全选"), _bottom);
    // The third state lets the box show that only some visitors are selected. A click makes Qt
    // step the box through its states by itself, and _sync() then sets it to what the controller
    // reports.
    _all->setTristate(true);
    // Connected to clicked, which only a user's click emits. _sync() sets the box from code, and
    // with a state-change signal that would call toggleAll() again.
    connect(_all, &QCheckBox::clicked, this, [this] {
        if (_controller)
            _controller->toggleAll();
    });
    bottom->addWidget(_all);
    bottom->addStretch();
    _batchDelete = new QPushButton(QStringLiteral("批量删除"), _bottom);
    _batchDelete->setFixedHeight(32);
    connect(_batchDelete, &QPushButton::clicked, this, &CustomerSourceCustomerDialog::confirmBatchDelete);
    bottom->addWidget(_batchDelete);
    layout->addWidget(_bottom);

    if (_controller)
        connect(_controller, &CustomerSourceCustomerController::changed, this, &CustomerSourceCustomerDialog::_sync);
    // The count in the heading comes from the summary controller and the rows from the other one,
    // so a change in either has to redraw.
    if (CustomerSummaryController *summary = CustomerSummaryController::to())
        connect(summary, &CustomerSummaryController::changed, this, &CustomerSourceCustomerDialog::_sync);
    // The constructor asks for no read itself; this first call shows whatever the controller holds
    // already.
    _sync();
}

CustomerSourceCustomerDialog::~CustomerSourceCustomerDialog() = default;

void CustomerSourceCustomerDialog::open(QWidget *context)
{
    CommonDialogOptions options;
    options.showTitleBar = false;
    options.showCloseButton = true;
    options.expandBody = true;
    QWidget *window = context ? context->window() : nullptr;
    // A window of 1280 x 800 gives a dialog of up to 1200 x 720. Without a context the limits are
    // 1200 x 700.
    options.maxWidth = window ? window->width() - 80 : 1200;
    options.maxHeight = window ? window->height() - 80 : 700;
    auto *body = new CustomerSourceCustomerDialog;
    // Sized to the window: the table's cells shrink to nothing and would not widen it.
    body->setMinimumWidth(int(options.maxWidth));
    ViewUtil::showMyDialog(context, new CommonDialog(body, options));
}

QString CustomerSourceCustomerDialog::timeText(qint64 lastActionTimeMs)
{
    return CustomerUtil::secondsTimeText(lastActionTimeMs);
}

QString CustomerSourceCustomerDialog::headingText() const
{
    return _heading->text();
}

void CustomerSourceCustomerDialog::_sync()
{
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    // The count only once the figures were read: a failed read says none.
    _heading->setText(summary && summary->summaryRead()
                          ? QStringLiteral("未登记客户（%1）").arg(summary->summary().unenterCount)
                          : QStringLiteral("未登记客户"));
    // The heading is set before this test because it needs only the summary; all that follows
    // needs the visitor controller.
    if (!_controller)
        return;
    const QList<SourceCustomer> &visitors = _controller->sourceCustomers();
    // The rows stay while they show the same visitors: a tick, or a
    // selection of all, only sets the boxes.
    QStringList shown{QString::number(_controller->hasMore())};
    // Each visitor adds four texts after the hasMore flag, so two visitors make nine. The flag is
    // included because it decides whether the closing note is drawn. The selection is left out on
    // purpose, or every tick would rebuild the table.
    for (const SourceCustomer &visitor : visitors)
        shown << QString::number(visitor.id.value_or(-1)) << visitor.nickname << timeText(visitor.lastActionTime)
              << CustomerSourceCustomerController::actionText(visitor);
    if (shown == _rowsShown) {
        // _ticks runs parallel to the visitors, one box per row in the same order. setChecked()
        // does not emit clicked, so this cannot call back into toggleSelected().
        for (qsizetype i = 0; i < visitors.size() && i < _ticks.size(); ++i)
            _ticks.at(i)->setChecked(visitors.at(i).id && _controller->selectedIds().contains(*visitors.at(i).id));
    } else {
        _rowsShown = shown;
        _rebuildVisitorRows(visitors);
    }
    // "暂无" only from an answer; a failed read with nothing held shows
    // its failure in the rows' place.
    const bool failed = _controller->hasFailed();
    if (failed)
        _failed->setStatus(_controller->lastLoadStatus());
    // During a retry the failure is hidden, and the empty text stays away as well since it needs a
    // finished read without failure. The two are therefore never shown together.
    _failed->setVisible(failed && !_controller->isLoading());
    _emptyText->setVisible(visitors.isEmpty() && !failed && _controller->hasRead());
    // QScrollArea puts its widget inside a viewport, so the grandparent of _rowsHost is the scroll
    // area itself. Hiding all of it gives its space to the empty text or the failure view.
    _rowsHost->parentWidget()->parentWidget()->setVisible(!visitors.isEmpty());
    _more->setVisible(_controller->hasMore());
    // Disabled while a read is running, so that repeated clicks do not ask for more pages at the
    // same time.
    _more->setEnabled(!_controller->isLoading());
    _bottom->setVisible(!visitors.isEmpty());
    _all->setCheckState(_controller->allState());
    _batchDelete->setEnabled(!_controller->selectedIds().isEmpty());
}

void CustomerSourceCustomerDialog::_rebuildVisitorRows(const QList<SourceCustomer> &visitors)
{
    clearLayout(_rows, WidgetLifetime::endsNow);
    // The boxes belong to the rows just cleared, so their pointers must go with them. _controller
    // is used below without a test because _sync() has made it before calling.
    _ticks.clear();
    for (qsizetype i = 0; i < visitors.size(); ++i) {
        // A copy, because `visitors` refers to the controller's own list, which can change while
        // the lambdas below still wait for a click.
        const SourceCustomer visitor = visitors.at(i);
        const bool actionable = visitor.id.has_value();
        auto *tick = new QCheckBox;
        tick->setFixedWidth(20);
        tick->setEnabled(actionable);
        tick->setVisible(actionable);
        tick->setChecked(actionable && _controller->selectedIds().contains(*visitor.id));
        // Added for a visitor without an id too, though its box is hidden and disabled; skipping
        // it would shift the later boxes against the visitors in _sync().
        _ticks.append(tick);
        connect(tick, &QCheckBox::clicked, this, [this, visitor] {
            if (_controller)
                _controller->toggleSelected(visitor);
        });
        auto *actions = new QWidget;
        auto *actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(0, 0, 0, 0);
        if (actionable) {
            auto *enter = dialogLink(QStringLiteral("登记"), actions);
            auto *remove = dialogLink(QStringLiteral("删除"), actions);
            connect(enter, &QPushButton::clicked, this, [this, visitor] { confirmEnter(visitor); });
            connect(remove, &QPushButton::clicked, this, [this, visitor] { confirmDelete(visitor); });
            actionRow->addWidget(enter);
            actionRow->addWidget(remove);
        }
        actionRow->addStretch();
        auto *name = Theme::label(visitor.nickname);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *source = Theme::label(CustomerSourceCustomerController::actionText(visitor));
        source->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QWidget *row = dialogRow({{tick, 0},
                                  {name, 2},
                                  {Theme::label(timeText(visitor.lastActionTime), 14, Theme::secondaryText()), 1},
                                  {source, 2},
                                  {actions, 1}},
                                 nullptr);
        auto *clickable = new DialogClickRow(
            [this, visitor] {
                if (_controller)
                    _controller->toggleSelected(visitor);
            },
            _rowsHost);
        // Only the cursor changes for a visitor without an id. A click on the row still calls
        // toggleSelected(), which therefore has to cope with a missing id.
        if (!actionable)
            clickable->setCursor(Qt::ArrowCursor);
        auto *wrap = new QVBoxLayout(clickable);
        wrap->setContentsMargins(0, 0, 0, 0);
        wrap->setSpacing(0);
        row->setParent(clickable);
        wrap->addWidget(row);
        wrap->addWidget(dialogDivider(clickable));
        _rows->addWidget(clickable);
    }
    // The closing note appears once the last page is in, and not under an empty list.
    if (!_controller->hasMore() && !visitors.isEmpty()) {
        _endNote = Theme::label(QStringLiteral("我来组成底部~"), 12, Theme::disabledText(), false, _rowsHost);
        _endNote->setAlignment(Qt::AlignCenter);
        _endNote->setFixedHeight(40);
        _rows->addWidget(_endNote);
    }
    // Added anew on each rebuild, after the rows and the note, unlike the birthday table, whose
    // stretch is made once in the constructor.
    _rows->addStretch();
}

namespace {

using VisitorReport = std::function<void(WriteEnding ending)>;

// The confirmation of a visitor action; on "确认" the action runs, waiting
// behind the loading dialog, and "成功" shows while the dialog is still open
// when the backend answered that it did it (the write tells every failure).
void visitorConfirm(CustomerSourceCustomerDialog *dialog, const QString &title, const QString &content, int titleSize,
                    std::function<void(CustomerSourceCustomerController *, VisitorReport)> action)
{
    ConfirmDialogOptions options;
    options.content = content;
    options.confirmText = QStringLiteral("确认");
    options.titleSize = titleSize;
    QPointer<CustomerSourceCustomerDialog> self(dialog);
    options.callback = [self, action] {
        // Tested when the user confirms, not when the question opens, since the dialog or its
        // controller may have gone in between. The report below tests the dialog once more because
        // the backend answers later still.
        if (!self || !self->controller())
            return;
        action(self->controller(), [self](WriteEnding ending) {
            if (self && ending == WriteEnding::Done)
                ViewUtil::showInfoBar(self, QStringLiteral("成功"), {}, InfoBarSeverity::success);
        });
    };
    ViewUtil::showConfirmDialog(dialog, title, options);
}

} // namespace

void CustomerSourceCustomerDialog::confirmEnter(const SourceCustomer &visitor)
{
    if (!visitor.id)
        return;
    // The id is copied out so that the action does not depend on the visitor reference, which may
    // no longer be valid when the user confirms.
    const qint64 id = *visitor.id;
    visitorConfirm(this, QStringLiteral("确认登记客户【") + visitor.nickname + QStringLiteral("】吗？"),
                   QStringLiteral("将客户添加客户登记表中"), 20,
                   [id](CustomerSourceCustomerController *controller, VisitorReport report) {
                       controller->enter(id, std::move(report));
                   });
}

void CustomerSourceCustomerDialog::confirmDelete(const SourceCustomer &visitor)
{
    if (!visitor.id)
        return;
    const qint64 id = *visitor.id;
    visitorConfirm(this, QStringLiteral("确认删除未登记客户【") + visitor.nickname + QStringLiteral("】吗？"),
                   QStringLiteral("该操作不可撤销"), 20,
                   [id](CustomerSourceCustomerController *controller, VisitorReport report) {
                       controller->deleteSourceCustomer(id, std::move(report));
                   });
}

void CustomerSourceCustomerDialog::confirmBatchDelete()
{
    // With nothing selected no question is asked. The button is disabled then as well, but this
    // function can also be called directly.
    if (!_controller || _controller->selectedIds().isEmpty())
        return;
    visitorConfirm(this, QStringLiteral("确认批量删除未登记客户吗？"), QStringLiteral("该操作不可撤销"), 24,
                   [](CustomerSourceCustomerController *controller, VisitorReport report) {
                       // The selection is read when the user confirms, so the ids deleted are
                       // those selected at that moment.
                       controller->batchDeleteSourceCustomer(controller->selectedIds(), std::move(report));
                   });
}

} // namespace vantrel
