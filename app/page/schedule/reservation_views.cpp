#include "page/schedule/reservation_views.h"

#include "controller/main/main_controller.h"
#include "controller/schedule/reservation_writes.h"
#include "controller/schedule/schedule_util.h"
#include "controller/wallet/order_money_actions.h"
#include "page/wallet/wallet_order_panes.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/setting/msg_close_tips.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/plan_list_dialogs.h"
#include "page/wallet/wallet_dialogs.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "service/plan_service.h"
#include "service/reservation_service.h"
#include "service/write_outcome.h"
#include "utils/clock.h"
#include "utils/common_util.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/picker/my_date_picker.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace vantrel {

// The wallet's reservation orders show their detail here.
const bool walletReservationDetailSet = [] {
    WalletReservationPane::detailScreen() = [](QWidget *context, const Reservation &reservation) {
        ReservationDetailDialog::open(context, reservation);
    };
    return true;
}();

namespace {

// The labels and the texts that are not given.
QColor resvDim()
{
    return Theme::whiteAt(0.45);
}

void resvRefuse()
{
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText(), InfoBarSeverity::error);
}

void resvCopy(const QString &text)
{
    Clipboard *clipboardService = platform::clipboard();
    if (clipboardService)
        clipboardService->setText(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

QLabel *resvChip(const Reservation &r)
{
    return Theme::chip(r.statusDesc(), 12, Qt::black, QColor(r.statusColor().rgb()), 9, QStringLiteral("1px 8px"));
}

QString resvDateTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QHBoxLayout *resvLabelRow(QVBoxLayout *column, const QString &label, QWidget *value)
{
    auto *row = new QHBoxLayout;
    row->addWidget(Theme::label(label, 13, resvDim()));
    row->addStretch();
    row->addWidget(value);
    column->addLayout(row);
    return row;
}

QLabel *resvPayLabel(const Reservation &r)
{
    const QString text = ScheduleUtil::reservationPayTextWithAmount(r);
    return Theme::label(text, 13, r.payStatus >= 1 && r.payStatus <= 3 ? Theme::text() : resvDim());
}

} // namespace

// --- handling ---

bool ReservationHandling::isBusy(qint64 id)
{
    return ReservationWrites::isBusy(id);
}

std::pair<QString, QString> ReservationHandling::rejectQuestion(qint64 payStatus)
{
    if (payStatus == 2)
        return {QStringLiteral("客户已支付全款，确定拒绝该预约吗？"), QStringLiteral("拒绝后，款项将原路退还")};
    if (payStatus == 1)
        return {QStringLiteral("客户已支付定金，确定拒绝该预约吗？"), QStringLiteral("拒绝后，定金将原路退还")};
    return {QStringLiteral("确定拒绝该预约吗？"), QStringLiteral("你是否确定不接受该预约")};
}

QString ReservationHandling::copyText(const Reservation &r)
{
    return QStringList{QStringLiteral("客户姓名：") + r.name, QStringLiteral("联系电话：") + r.mobile,
                       QStringLiteral("套系：") + (r.combo ? r.combo->title : QString()),
                       QStringLiteral("服务时间：") + r.timeFormat(),
                       QStringLiteral("备注：") + r.remark.value_or(QString())}
        .join(QLatin1Char('\n'));
}

void ReservationHandling::send(qint64 id, qint64 status, bool loading, std::function<QWidget *()> editorContext,
                               std::function<void(bool)> done)
{
    if (ReservationWrites::isBusy(id))
        return;
    const DialogHandle shown = loading ? ViewUtil::showLoading() : DialogHandle{};
    ReservationWrites::handle(id, status, [id, status, shown, editorContext, done](bool ok, const CallStatus &) {
        ViewUtil::hideLoading(shown);
        if (!ok) {
            // Refused, or of unknown outcome: the lists have read the row
            // again (ReservationWrites) where the backend may have done it.
            if (done)
                done(false);
            return;
        }
        const auto finish = [id, status, done] {
            bus().emitEvent(Events::reservationHandled, id);
            ViewUtil::showGlobalInfoBar(status == 1 ? QStringLiteral("已接受") : QStringLiteral("已拒绝"), {},
                                        InfoBarSeverity::success);
            if (done)
                done(true);
        };
        QWidget *where = status == 1 && editorContext && planAllowed(PermissionKeys::managePlan) ? editorContext() : nullptr;
        if (!where)
            return finish();
        PlanEditDialog::Opening opening;
        opening.reservationId = id;
        const DialogHandle editor = PlanEditDialog::open(where, opening);
        if (!editor.isOpen())
            return finish();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(editor.host, &OverlayHost::closed, editor.host,
                                       [editor, connection, finish](int handle, const QVariant &) {
            if (handle != editor.id)
                return;
            QObject::disconnect(*connection);
            finish();
        });
    });
}

void ReservationHandling::accept(QWidget *context, const Reservation &reservation, bool loading,
                                 std::function<void()> confirmed, std::function<QWidget *()> editorContext,
                                 std::function<void(bool)> done)
{
    if (!planAllowed(PermissionKeys::viewReservation))
        return resvRefuse();
    if (isBusy(reservation.id))
        return;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("你是否确定接受该预约");
    options.confirmText = planAllowed(PermissionKeys::managePlan) ? QStringLiteral("确定并创建计划") : QStringLiteral("确定");
    const qint64 id = reservation.id;
    options.callback = [id, loading, confirmed, editorContext, done] {
        send(id, 1, loading, editorContext, done);
        if (confirmed)
            confirmed();
    };
    ViewUtil::showConfirmDialog(context, QStringLiteral("确定接受该预约吗？"), std::move(options));
}

void ReservationHandling::reject(QWidget *context, const Reservation &reservation, bool loading,
                                 std::function<void()> confirmed, std::function<void(bool)> done)
{
    if (!planAllowed(PermissionKeys::viewReservation))
        return resvRefuse();
    if (isBusy(reservation.id))
        return;
    const auto [title, content] = rejectQuestion(reservation.payStatus);
    ConfirmDialogOptions options;
    options.content = content;
    const qint64 id = reservation.id;
    options.callback = [id, loading, confirmed, done] {
        send(id, 2, loading, {}, done);
        if (confirmed)
            confirmed();
    };
    ViewUtil::showConfirmDialog(context, title, std::move(options));
}

// --- the list ---

ReservationListView::ReservationListView(std::optional<qint64> status, bool isPane, QWidget *parent)
    : QWidget(parent), _status(status.value_or(99)), _isPane(isPane)
{
    // Loading from the start: the first page is asked for at once.
    _reads.loading = true;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MsgCloseTips(QStringLiteral("您未绑定微信通知，无法及时收到客户预约提醒！")));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(20, 12, 20, 12);
    bar->setSpacing(10);
    auto *statusBox = new QComboBox;
    statusBox->setObjectName(QStringLiteral("reservationStatusBox"));
    const std::pair<const char *, qint64> statuses[] = {
        {"全部预约", 99}, {"待处理", 0}, {"已接受", 1}, {"已拒绝", 2}, {"已取消", -1}};
    for (const auto &[text, value] : statuses) {
        statusBox->addItem(QString::fromUtf8(text), value);
        if (value == _status)
            statusBox->setCurrentIndex(statusBox->count() - 1);
    }
    statusBox->setFixedHeight(34);
    connect(statusBox, &QComboBox::activated, this,
            [this, statusBox](int index) { setStatus(index < 0 ? 99 : statusBox->itemData(index).toLongLong()); });
    bar->addWidget(statusBox);
    auto *typeBox = new QComboBox;
    typeBox->addItem(QStringLiteral("姓名"), 1);
    typeBox->addItem(QStringLiteral("电话"), 2);
    typeBox->setFixedHeight(34);
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("reservationSearch"));
    search->setFixedSize(240, 34);
    search->setPlaceholderText(QStringLiteral("输入客户姓名搜索"));
    connect(typeBox, &QComboBox::activated, this, [this, typeBox, search](int index) {
        const int type = index < 0 ? 1 : typeBox->itemData(index).toInt();
        search->setPlaceholderText(QStringLiteral("输入客户") + (type == 2 ? QStringLiteral("电话") : QStringLiteral("姓名"))
                                   + QStringLiteral("搜索"));
        setSearchType(type);
    });
    connect(search, &QLineEdit::textChanged, this, &ReservationListView::setKeyword);
    bar->addWidget(typeBox);
    bar->addWidget(search);
    bar->addWidget(scheduleListButton(QStringLiteral("▦ Excel"), false, [this] { openExport(); }));
    bar->addStretch();
    if (isPane) {
        bar->addWidget(scheduleListButton(QStringLiteral("⟳ 刷新"), false, [this] { reload(); }));
    } else {
        _modeButton = new QPushButton;
        _modeButton->setCursor(Qt::PointingHandCursor);
        _modeButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; %1 border: none; }")
                                       .arg(Theme::textStyle(Theme::text())));
        connect(_modeButton, &QPushButton::pressed, this, &ReservationListView::toggleMode);
        bar->addWidget(_modeButton);
    }
    column->addLayout(bar);
    _toolRow = bar;
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(_scroll, 1);
    // The ring floats over the list's place (placed in _placeRing), so a
    // reload keeps the rows where they are instead of laying the pane out
    // around the ring.
    _ring = new ProgressRing(36, this);
    // The empty-list line and the failed read share the list's room; their
    // area is shown only when one of them is, so rows get all the room.
    _emptyArea = new QWidget;
    auto *center = new QHBoxLayout(_emptyArea);
    center->setContentsMargins(0, 0, 0, 0);
    _empty = Theme::label({}, 14, resvDim());
    center->addStretch();
    center->addWidget(_empty);
    _failed = new ReadFailedView([this] { loadData(); }, this);
    _failed->hide();
    center->addWidget(_failed);
    center->addStretch();
    _emptyArea->hide();
    column->addWidget(_emptyArea, 1);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > 0 && value >= _scroll->verticalScrollBar()->maximum())
            loadMore();
    });
    bus().on(Events::reservationHandled, [this](const QVariant &argument) {
        bool numeric = false;
        const qint64 id = argument.toLongLong(&numeric);
        if (argument.isValid() && numeric && id > 0)
            refreshItem(id);
    }, this);
    loadData();
}

QString ReservationListView::emptyTextFor(qint64 status)
{
    switch (status) {
    case 0: return QStringLiteral("暂无需要处理的预约");
    case 1: return QStringLiteral("暂无已接受的预约");
    case 2: return QStringLiteral("暂无已拒绝的预约");
    default: return QStringLiteral("暂无预约");
    }
}

QString ReservationListView::emptyText() const
{
    return !_reads.loading && _reads.items.isEmpty() && _reads.status.ok() ? emptyTextFor(_status) : QString();
}

bool ReservationListView::showsFailed() const
{
    return !_reads.loading && _reads.items.isEmpty() && !_reads.status.ok();
}

int ReservationListView::tileColumns(int windowWidth)
{
    return std::max(1, (windowWidth - 100) / 370);
}

QStringList ReservationListView::actionsOf(const Reservation &r)
{
    QStringList out{QStringLiteral("查看详情")};
    if (r.status == 0)
        out << QStringLiteral("拒绝") << QStringLiteral("接受");
    if (r.status == 1 && (r.payStatus == 1 || r.payStatus == 2))
        out << QStringLiteral("退款");
    if (r.status == 1 && !r.plan)
        out << QStringLiteral("创建计划");
    return out;
}

void ReservationListView::loadData()
{
    _loadFirst(kPageSize);
}

void ReservationListView::reload()
{
    // Every page read so far, so the rows the user scrolled to stay.
    const qsizetype held = _reads.items.size();
    _loadFirst(int(std::max<qsizetype>(kPageSize, (held + kPageSize - 1) / kPageSize * kPageSize)));
}

void ReservationListView::_loadFirst(int limit)
{
    const int generation = _reads.startFirst();
    _rebuild();
    const QString filter = _filterKey();
    ReservationService().getList(_status, 0, limit, this, [this, generation, filter](QList<Reservation> list,
                                                                                    const CallStatus &status) {
        if (_reads.takeFirst(generation, filter, std::move(list), status))
            _rebuild();
    }, _keyword, _searchType);
}

void ReservationListView::loadMore()
{
    if (!_reads.startMore())
        return;
    const int generation = _reads.generation;
    ReservationService().getList(_status, _reads.items.size(), kPageSize, this,
                                 [this, generation](QList<Reservation> list, const CallStatus &status) {
        if (_reads.takeMore(generation, list, status))
            _rebuild();
    }, _keyword, _searchType);
}

void ReservationListView::refreshItem(qint64 id)
{
    ReservationService().getInfo(id, this, [this, id](std::optional<Reservation> fresh, const CallStatus &) {
        // The row may be stale (a write touched it): the rows are read again.
        if (!fresh)
            return reload();
        bool found = false;
        for (Reservation &r : _reads.items)
            if (r.id == id) {
                r = *fresh;
                found = true;
            }
        if (found)
            _rebuild();
    });
}

void ReservationListView::setStatus(qint64 status)
{
    _status = status;
    loadData();
}

void ReservationListView::setSearchType(int type)
{
    _searchType = type;
    if (!_keyword.isEmpty())
        loadData();
}

void ReservationListView::setKeyword(const QString &text)
{
    _keyword = text;
    if (!text.contains(QLatin1Char('\'')))
        loadData();
}

void ReservationListView::toggleMode()
{
    _viewMode = _viewMode == 1 ? 2 : 1;
    _rebuild();
}

void ReservationListView::openExport()
{
    if (!planAllowed(PermissionKeys::exportExcel))
        return resvRefuse();
    ExportReservationDialog::open(this);
}

void ReservationListView::accept(const Reservation &reservation)
{
    QPointer<ReservationListView> self(this);
    const auto redraw = [self] {
        if (self)
            self->_rebuild();
    };
    ReservationHandling::accept(this, reservation, true, redraw, [self]() -> QWidget * {
        return self && self->isVisible() ? self.data() : nullptr;
    }, [redraw](bool) { redraw(); });
}

void ReservationListView::reject(const Reservation &reservation)
{
    QPointer<ReservationListView> self(this);
    ReservationHandling::reject(this, reservation, true, [self] {
        if (self)
            self->_rebuild();
    }, [self](bool ok) {
        if (!self)
            return;
        // A refusal leaves every button of the row usable again.
        self->_rebuild();
        if (ok)
            self->reload();
    });
}

void ReservationListView::refund(const Reservation &reservation)
{
    if (!planAllowed(PermissionKeys::manageWallet))
        return resvRefuse();
    QPointer<ReservationListView> self(this);
    RefundReservationDialog::open(this, reservation, [self, reservation](bool force) {
        if (!self)
            return;
        const qint64 id = reservation.id;
        OrderMoneyActions::shared().refund(reservation, force, self, [self, id](bool ok) {
            if (!self)
                return;
            if (!ok) {
                // Refused, failed or of unknown outcome: the list shows what
                // the backend holds, on the page and at the place it was.
                self->reload();
                return;
            }
            for (Reservation &r : self->_reads.items)
                if (r.id == id) {
                    r.status = -1;
                    r.payStatus = 3;
                    break;
                }
            self->_rebuild();
        }, [] { return planAllowed(PermissionKeys::manageWallet); });
    });
}

void ReservationListView::createPlan(const Reservation &reservation)
{
    if (!planAllowed(PermissionKeys::managePlan))
        return resvRefuse();
    PlanEditDialog::Opening opening;
    opening.reservationId = reservation.id;
    const DialogHandle editor = PlanEditDialog::open(this, opening);
    const qint64 id = reservation.id;
    if (!editor.isOpen())
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(editor.host, &OverlayHost::closed, this, [editor, connection, id](int handle, const QVariant &) {
        if (handle != editor.id)
            return;
        QObject::disconnect(*connection);
        bus().emitEvent(Events::reservationHandled, id);
    });
}

void ReservationListView::openDetail(const Reservation &reservation)
{
    ReservationDetailDialog::open(this, reservation);
}

QList<QPushButton *> ReservationListView::_actions(const Reservation &r)
{
    QList<QPushButton *> out;
    const bool busy = ReservationHandling::isBusy(r.id);
    for (const QString &action : actionsOf(r)) {
        const bool accent = action == QStringLiteral("接受") || action == QStringLiteral("创建计划");
        auto *button = scheduleListButton(action, accent, [this, r, action] {
            if (action == QStringLiteral("查看详情"))
                openDetail(r);
            else if (action == QStringLiteral("拒绝"))
                reject(r);
            else if (action == QStringLiteral("接受"))
                accept(r);
            else if (action == QStringLiteral("退款"))
                refund(r);
            else
                createPlan(r);
        });
        button->setObjectName(QStringLiteral("resvAction"));
        if (busy && action != QStringLiteral("查看详情"))
            button->setEnabled(false);
        out << button;
    }
    return out;
}

QWidget *ReservationListView::_tile(const Reservation &r)
{
    auto *tile = new ScheduleRow([this, r] { openDetail(r); },
                                 ScheduleRow::tileLook(Theme::whiteAt(0.05), 8, Theme::whiteAt(0.09)));
    tile->setFixedWidth(350);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(Theme::label(resvDateTime(r.createTime) + QStringLiteral(" 提交预约"), 12, resvDim()));
    head->addStretch();
    head->addWidget(resvChip(r));
    column->addLayout(head);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    column->addWidget(line);
    auto *who = new QHBoxLayout;
    who->addWidget(Theme::label(r.name, 16));
    who->addStretch();
    who->addWidget(Theme::label(CommonUtil::formatMobile(r.mobile), 14));
    auto *copy = scheduleListButton(QStringLiteral("复制"), false, [this, r] {
        resvCopy(r.name + QStringLiteral("  ") + r.mobile);
        ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
    });
    who->addWidget(copy);
    column->addLayout(who);
    resvLabelRow(column, QStringLiteral("服务时间："),
                 Theme::label(r.time ? QStringLiteral("（") + ScheduleUtil::weekdayName(*r.time) + QStringLiteral("）")
                                       + ScheduleUtil::reservationTimeText(r)
                                 : ScheduleUtil::reservationTimeText(r), 13, r.time ? Theme::text() : resvDim()));
    resvLabelRow(column, QStringLiteral("套系："),
                 r.combo ? Theme::label(r.combo->title, 13) : Theme::label(QStringLiteral("未选择套系"), 13, resvDim()));
    resvLabelRow(column, QStringLiteral("付款情况："), resvPayLabel(r));
    auto *remark = r.remark && !r.remark->isEmpty() ? Theme::label(*r.remark, 13) : Theme::label(QStringLiteral("未填写"), 13, resvDim());
    remark->setMaximumWidth(220);
    remark->setText(remark->fontMetrics().elidedText(remark->text(), Qt::ElideRight, 220));
    resvLabelRow(column, QStringLiteral("备注："), remark);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    for (QPushButton *button : _actions(r))
        actions->addWidget(button);
    column->addLayout(actions);
    return tile;
}

namespace {

// The table's columns, as shares of the row: 客户姓名, 联系电话, 服务时间,
// 预约套系, 付款情况, 提交时间, 当前状态, 操作. The time column holds the day
// and its slot on one line.
const int kResvFlex[] = {3, 5, 11, 6, 4, 6, 4, 12};

// Every cell, in the header and in the rows, takes exactly its share of
// the row whatever its text asks for, so the columns line up.
QWidget *resvCell(QHBoxLayout *cells, QWidget *cell, int column)
{
    QSizePolicy policy = cell->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    cell->setSizePolicy(policy);
    cells->addWidget(cell, kResvFlex[column]);
    return cell;
}

QWidget *resvCellOf(QLayout *inner)
{
    auto *host = new QWidget;
    inner->setContentsMargins(0, 0, 0, 0);
    host->setLayout(inner);
    return host;
}

QHBoxLayout *resvColumns(QWidget *row)
{
    auto *cells = new QHBoxLayout(row);
    cells->setContentsMargins(20, 10, 20, 10);
    cells->setSpacing(8);
    return cells;
}

// "2024-05-01（周三）" or "2024-05-01 10:00（周三）", and the slot beside the
// day of a booking by slot.
QWidget *resvTimeCell(const Reservation &r)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    if (!r.time) {
        line->addWidget(Theme::label(ScheduleUtil::reservationTimeText(r), 13, resvDim()));
    } else {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(*r.time);
        const bool midnight = at.time() == QTime(0, 0);
        auto *day = Theme::label((midnight ? at.toString(QStringLiteral("yyyy-MM-dd")) : resvDateTime(*r.time))
                                     + QStringLiteral("（") + ScheduleUtil::weekdayName(*r.time) + QStringLiteral("）"),
                                 13);
        day->setObjectName(QStringLiteral("resvDay"));
        line->addWidget(day);
        if (midnight && r.openTime) {
            QLabel *slot = Theme::label(QDateTime::fromMSecsSinceEpoch(r.openTime->startTime).toString(QStringLiteral("HH:mm"))
                                            + QStringLiteral(" - ")
                                            + QDateTime::fromMSecsSinceEpoch(r.openTime->endTime).toString(QStringLiteral("HH:mm")),
                                        12, resvDim());
            slot->setObjectName(QStringLiteral("resvSlot"));
            line->addWidget(slot);
        }
    }
    line->addStretch();
    return resvCellOf(line);
}

} // namespace

QWidget *ReservationListView::_row(const Reservation &r)
{
    auto *row = new ScheduleRow([this, r] { openDetail(r); },
                                ScheduleRow::tableRowLook());
    QHBoxLayout *cells = resvColumns(row);
    auto *name = Theme::label(r.name, 13);
    name->setWordWrap(true);
    resvCell(cells, name, 0);
    resvCell(cells, Theme::label(r.mobile, 13), 1);
    resvCell(cells, resvTimeCell(r), 2);
    auto *combo = new QVBoxLayout;
    if (r.combo) {
        auto *title = Theme::label(r.combo->title, 13);
        title->setWordWrap(true);
        combo->addWidget(title);
        if (r.comboSku)
            combo->addWidget(Theme::label(r.skuDetails(), 11, resvDim()));
    } else {
        combo->addWidget(Theme::label(QStringLiteral("未选择套系"), 13, resvDim()));
    }
    resvCell(cells, resvCellOf(combo), 3);
    resvCell(cells,
             Theme::label(ScheduleUtil::reservationPayText(r.payStatus), 13,
                          r.payStatus >= 1 && r.payStatus <= 3 ? Theme::text() : resvDim()),
             4);
    auto *created = Theme::label(resvDateTime(r.createTime), 12);
    created->setWordWrap(true);
    resvCell(cells, created, 5);
    resvCell(cells, Theme::label(r.statusDesc(), 13, QColor(r.statusColor().rgb())), 6);
    auto *actions = new QWidget;
    auto *flow = new FlowLayout(6, 6, actions);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : _actions(r))
        flow->addWidget(button);
    resvCell(cells, actions, 7);
    return row;
}

void ReservationListView::_rebuild()
{
    _ring->setVisible(_reads.loading);
    _empty->setText(emptyText());
    _empty->setVisible(!emptyText().isEmpty());
    _failed->setStatus(_reads.status);
    _failed->setVisible(showsFailed());
    _emptyArea->setVisible(_empty->isVisibleTo(_emptyArea) || _failed->isVisibleTo(_emptyArea));
    if (_modeButton)
        _modeButton->setText(_viewMode == 1 ? QStringLiteral("☰ 列表") : QStringLiteral("▦ 平铺"));
    const int scrolled = _scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(_viewMode == 1 ? 20 : 0, 0, _viewMode == 1 ? 20 : 0, 20);
    column->setSpacing(0);
    if (_viewMode == 2) {
        auto *header = new QFrame;
        header->setObjectName(QStringLiteral("reservationHeader"));
        header->setStyleSheet(QStringLiteral("QFrame#reservationHeader { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.06))));
        QHBoxLayout *cells = resvColumns(header);
        const char *titles[] = {"客户姓名", "联系电话", "服务时间", "预约套系", "付款情况", "提交时间", "当前状态", "操作"};
        for (int i = 0; i < 8; ++i)
            resvCell(cells, Theme::label(QString::fromUtf8(titles[i]), 13, resvDim()), i);
        column->addWidget(header);
        for (const Reservation &r : std::as_const(_reads.items))
            column->addWidget(_row(r));
    } else {
        const int columns = tileColumns(window() ? window()->width() : width());
        QVBoxLayout *stacks[8] = {};
        int heights[8] = {};
        auto *row = new QHBoxLayout;
        row->setSpacing(20);
        for (int i = 0; i < std::min(columns, 8); ++i) {
            stacks[i] = new QVBoxLayout;
            stacks[i]->setSpacing(20);
            stacks[i]->setAlignment(Qt::AlignTop);
            row->addLayout(stacks[i]);
        }
        row->addStretch();
        for (const Reservation &r : std::as_const(_reads.items)) {
            int best = 0;
            for (int i = 1; i < std::min(columns, 8); ++i)
                if (heights[i] < heights[best])
                    best = i;
            QWidget *tile = _tile(r);
            stacks[best]->addWidget(tile);
            heights[best] += tile->sizeHint().height();
        }
        column->addLayout(row);
    }
    column->addStretch();
    _scroll->setWidget(content);
    // A reload of the same filters keeps the rows on screen until its
    // answer replaces them; other filters' rows go at once.
    _scroll->setVisible(!_reads.items.isEmpty() && (!_reads.loading || _reads.shownFilter == _filterKey()));
    _scroll->verticalScrollBar()->setValue(scrolled);
    _placeRing();
}

QString ReservationListView::_filterKey() const
{
    return QStringLiteral("%1|%2|").arg(_status).arg(_searchType) + _keyword;
}

void ReservationListView::_placeRing()
{
    // In the middle of the room below the tool row (the list's place).
    const int top = _toolRow->geometry().bottom() + 1;
    const QRect room(0, top, width(), std::max(0, height() - top));
    _ring->move(room.center() - QPoint(_ring->width() / 2, _ring->height() / 2));
    _ring->raise();
}

void ReservationListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeRing();
}

// --- pane and dialog ---

ReservationPane::ReservationPane(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    // The list's scroll bar keeps off the window's edge.
    column->setContentsMargins(0, 0, 20, 0);
    _view = new ReservationListView(std::nullopt, true);
    column->addWidget(_view);
}

DialogHandle ReservationListDialog::open(QWidget *context, std::optional<qint64> status)
{
    QWidget *window = context ? context->window() : nullptr;
    const QSize size = window ? window->size() - QSize(80, 60) : QSize(1200, 680);
    CommonDialogOptions options;
    options.title = QStringLiteral("预约订单");
    options.maxWidth = size.width();
    options.maxHeight = size.height();
    options.expandBody = true;
    options.showCloseButton = true;
    auto *view = new ReservationListView(status, false);
    view->setFixedSize(size.width(), size.height() - 50);
    auto *dialog = new CommonDialog(view, options);
    dialog->setObjectName(QStringLiteral("reservationListDialog"));
    return ViewUtil::showMyDialog(context, dialog);
}

// --- "预约详情" ---

ReservationDetailDialog::ReservationDetailDialog(const Reservation &reservation, QWidget *parent)
    : QWidget(parent), _reservation(reservation)
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(30, 16, 30, 24);
    _column->setSpacing(12);
    _rebuild();
    ReservationService().getInfo(reservation.id, this, [this](std::optional<Reservation> fresh, const CallStatus &) {
        if (fresh) {
            _reservation = *fresh;
            _rebuild();
        }
    });
}

DialogHandle ReservationDetailDialog::open(QWidget *context, const Reservation &reservation)
{
    return openScheduleDetail(context, new ReservationDetailDialog(reservation), QStringLiteral("预约详情"), 460,
                              QStringLiteral("reservationDetailDialog"), false);
}

QString ReservationDetailDialog::priceText(const Reservation &r)
{
    if (r.comboSku)
        return ScheduleUtil::yuan(r.comboSku->price);
    if (!r.combo)
        return {};
    if (r.combo->priceDiscuss == 1)
        return QStringLiteral("价格面议");
    return ScheduleUtil::yuan(r.combo->price);
}

QString ReservationDetailDialog::serviceText(const Reservation &r)
{
    if (!r.time)
        return ScheduleUtil::reservationTimeText(r);
    return QStringLiteral("（") + ScheduleUtil::weekdayName(*r.time) + QStringLiteral("）") + ScheduleUtil::reservationTimeText(r);
}

QStringList ReservationDetailDialog::rows() const
{
    const Reservation &r = _reservation;
    QStringList out{QStringLiteral("预约套系：|") + (r.combo ? r.combo->title + QStringLiteral(" ") + priceText(r)
                                                              : QStringLiteral("未选择套系")),
                    QStringLiteral("付款情况：|") + ScheduleUtil::reservationPayTextWithAmount(r),
                    QStringLiteral("服务时间：|") + serviceText(r),
                    QStringLiteral("备注：|") + (r.remark && !r.remark->isEmpty() ? *r.remark : QStringLiteral("未填写"))};
    if (r.plan)
        out << QStringLiteral("关联计划：|") + r.plan->name + QStringLiteral(" | ") + r.plan->mobile;
    return out;
}

QStringList ReservationDetailDialog::buttons() const
{
    QStringList out{QStringLiteral("复制信息")};
    if (_reservation.status == 0)
        out << QStringLiteral("拒绝") << QStringLiteral("接受");
    return out;
}

void ReservationDetailDialog::copyInfo()
{
    resvCopy(ReservationHandling::copyText(_reservation));
    ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
}

void ReservationDetailDialog::_close()
{
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this);
}

void ReservationDetailDialog::accept()
{
    QPointer<ReservationDetailDialog> self(this);
    ReservationHandling::accept(this, _reservation, false, [self] {
        if (self)
            self->_close();
    }, [] { return ViewUtil::globalContext(); });
}

void ReservationDetailDialog::reject()
{
    QPointer<ReservationDetailDialog> self(this);
    ReservationHandling::reject(this, _reservation, false, [self] {
        if (self)
            self->_close();
    });
}

void ReservationDetailDialog::openCombo()
{
    if (_reservation.combo)
        openPlanCombo(this, _reservation.combo->id);
}

void ReservationDetailDialog::openPlan()
{
    if (!_reservation.plan)
        return;
    if (!planAllowed(PermissionKeys::viewSchedule))
        return resvRefuse();
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    QPointer<ReservationDetailDialog> self(this);
    PlanService().getInfo(_reservation.plan->id, this, [self, loading](std::optional<Plan> plan, const CallStatus &) {
        if (!self)
            return;
        ViewUtil::hideLoadingDialog(loading);
        if (!plan)
            return void(ViewUtil::showGlobalInfoBar(QStringLiteral("计划未找到")));
        PlanInfoDialog::open(self, *plan);
    });
}

void ReservationDetailDialog::_rebuild()
{
    clearLayout(_column, WidgetLifetime::endsLater);
    const Reservation &r = _reservation;
    auto *head = new QHBoxLayout;
    head->addWidget(Theme::label(r.name, 22));
    head->addWidget(resvChip(r));
    head->addStretch();
    _column->addLayout(head);
    auto *phone = new QHBoxLayout;
    phone->addWidget(Theme::label(CommonUtil::formatMobile(r.mobile), 20));
    auto *copy = scheduleListButton(QStringLiteral("复制"), false, [this] {
        resvCopy(_reservation.name + QStringLiteral("  ") + _reservation.mobile);
        ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
    });
    phone->addWidget(copy);
    phone->addStretch();
    _column->addLayout(phone);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    _column->addWidget(line);
    if (!r.combo) {
        resvLabelRow(_column, QStringLiteral("预约套系："), Theme::label(QStringLiteral("未选择套系"), 13, resvDim()));
    } else {
        _column->addWidget(Theme::label(QStringLiteral("预约套系："), 13, resvDim()));
        auto *card = new ScheduleRow([this] { openCombo(); }, ScheduleRow::tileLook(Theme::whiteAt(0.06), 6));
        auto *face = new QHBoxLayout(card);
        face->setContentsMargins(10, 10, 12, 10);
        face->setSpacing(12);
        // The package's cover (the first of its pictures), 80 by 80, cropped.
        CachedImageOptions image;
        image.url = CommonUtil::scaleImage(r.combo->cover.section(QLatin1Char(','), 0, 0), 300);
        image.width = 80;
        image.height = 80;
        image.fit = BoxFit::cover;
        image.radius = 4;
        auto *cover = new CustomCachedNetworkImage(image);
        cover->setObjectName(QStringLiteral("reservationComboCover"));
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        face->addWidget(cover, 0, Qt::AlignTop);
        auto *inner = new QVBoxLayout;
        inner->setSpacing(4);
        auto *title = Theme::label(r.combo->title, 14);
        title->setWordWrap(true);
        inner->addWidget(title);
        if (r.comboSku)
            inner->addWidget(Theme::label(r.skuDetails(), 12, resvDim()));
        inner->addStretch(1);
        inner->addWidget(Theme::label(priceText(r), 14, Theme::accent()));
        face->addLayout(inner, 1);
        _column->addWidget(card);
    }
    resvLabelRow(_column, QStringLiteral("付款情况："), resvPayLabel(r));
    resvLabelRow(_column, QStringLiteral("服务时间："), Theme::label(serviceText(r), 13, r.time ? Theme::text() : resvDim()));
    resvLabelRow(_column, QStringLiteral("备注："),
                 r.remark && !r.remark->isEmpty() ? Theme::label(*r.remark, 13) : Theme::label(QStringLiteral("未填写"), 13, resvDim()));
    if (r.plan) {
        auto *planLine = new QFrame;
        planLine->setFixedHeight(1);
        planLine->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
        _column->addWidget(planLine);
        _column->addWidget(Theme::label(QStringLiteral("关联计划："), 13, resvDim()));
        auto *card = new ScheduleRow([this] { openPlan(); }, ScheduleRow::tileLook(Theme::whiteAt(0.06), 6));
        auto *inner = new QHBoxLayout(card);
        inner->setContentsMargins(12, 10, 12, 10);
        inner->addWidget(Theme::label(r.plan->name + QStringLiteral(" | ") + r.plan->mobile, 14), 1);
        auto *link = Theme::linkLabel(QStringLiteral("详情"), 13);
        inner->addWidget(link);
        _column->addWidget(card);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(scheduleListButton(QStringLiteral("复制信息"), false, [this] { copyInfo(); }), 1);
    if (r.status == 0) {
        auto *no = scheduleListButton(QStringLiteral("拒绝"), false, [this] { reject(); });
        auto *yes = scheduleListButton(QStringLiteral("接受"), true, [this] { accept(); });
        no->setEnabled(!ReservationHandling::isBusy(r.id));
        yes->setEnabled(!ReservationHandling::isBusy(r.id));
        buttons->addWidget(no);
        buttons->addWidget(yes);
    }
    _column->addSpacing(8);
    _column->addLayout(buttons);
}

// --- "导出Excel" ---

ExportReservationDialog::ExportReservationDialog(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(30, 20, 30, 24);
    grid->setVerticalSpacing(14);
    grid->addWidget(Theme::label(QStringLiteral("状态：        ")), 0, 0);
    auto *box = new QComboBox;
    const std::pair<const char *, qint64> statuses[] = {{"全部预约", 99}, {"待处理", 0}, {"已接受", 1}, {"已拒绝", 2}};
    for (const auto &[text, value] : statuses)
        box->addItem(QString::fromUtf8(text), value);
    connect(box, &QComboBox::activated, this,
            [this, box](int index) { setStatus(index < 0 ? 99 : box->itemData(index).toLongLong()); });
    grid->addWidget(box, 0, 1);
    QPointer<ExportReservationDialog> self(this);
    for (int which = 0; which < 2; ++which) {
        grid->addWidget(Theme::label(which ? QStringLiteral("结束时间：") : QStringLiteral("开始时间：")), which + 1, 0);
        MyDatePicker::Options options;
        auto picker = std::make_shared<QPointer<MyDatePicker>>();
        options.onChanged = [self, which, picker](const QDateTime &day) {
            if (!self)
                return;
            which ? self->pickEnd(day.date()) : self->pickStart(day.date());
            // The field shows the day chosen.
            if (*picker)
                (*picker)->setSelected(day);
        };
        *picker = new MyDatePicker(options);
        grid->addWidget(*picker, which + 1, 1);
    }
    grid->addWidget(scheduleListButton(QStringLiteral("导出"), true, [this] { exportNow(); }), 3, 1, Qt::AlignRight);
}

DialogHandle ExportReservationDialog::open(QWidget *context)
{
    CommonDialogOptions options;
    options.title = QStringLiteral("导出Excel");
    options.maxWidth = 420;
    options.maxHeight = 320;
    options.showCloseButton = true;
    auto *body = new ExportReservationDialog;
    body->setFixedWidth(420);
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("exportReservationDialog"));
    return ViewUtil::showMyDialog(context, dialog);
}

void ExportReservationDialog::pickStart(const QDate &day)
{
    _start = day.startOfDay();
}

void ExportReservationDialog::pickEnd(const QDate &day)
{
    _end = QDateTime(day, QTime(23, 59, 59));
}

QString ExportReservationDialog::check(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end,
                                       const QDateTime &now)
{
    if (!start)
        return QStringLiteral("请选择开始时间");
    if (*start > now)
        return QStringLiteral("开始时间不能大于当前时间");
    if (!end)
        return QStringLiteral("请选择结束时间");
    if (*start >= *end)
        return QStringLiteral("开始时间不能大于或等于结束时间");
    if (start->msecsTo(*end) / 86400000 >= 366)
        return QStringLiteral("时间范围不能超过一年");
    return {};
}

void ExportReservationDialog::exportNow()
{
    const QString error = check(_start, _end, Clock::now());
    if (!error.isEmpty())
        return void(ViewUtil::showGlobalInfoBar(error));
    const DialogHandle loading = ViewUtil::showLoading();
    ReservationService().getListByTime(_status, _start->toMSecsSinceEpoch(), _end->toMSecsSinceEpoch(), this,
                                       [this, loading](QList<Reservation> list, const CallStatus &status) {
        ViewUtil::hideLoading(loading);
        if (!status.ok())
            return; // the service has shown "失败："
        ScheduleUtil::exportReservations(list, this, [](bool, const QString &error) {
            if (!error.isEmpty())
                ViewUtil::showGlobalInfoBar(QStringLiteral("导出失败："), error);
        });
    });
}

} // namespace vantrel
