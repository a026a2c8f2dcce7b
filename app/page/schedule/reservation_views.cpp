#include "page/schedule/reservation_views.h"

#include "page/schedule/reservation_parts.h"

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
#include "service/reservation_service.h"
#include "widget/dropped_chars.h"
#include "widget/common_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantrel {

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
    DroppedChars::apply(search);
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
    ReservationHandling::accept(this, reservation, redraw, [self]() -> QWidget * {
        return self && self->isVisible() ? self.data() : nullptr;
    }, [redraw](bool) { redraw(); });
}

void ReservationListView::reject(const Reservation &reservation)
{
    QPointer<ReservationListView> self(this);
    ReservationHandling::reject(this, reservation, [self] {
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

} // namespace vantrel
