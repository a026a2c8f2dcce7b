/*
 * Shows one customer on a routed page of cards and runs the actions on that customer. The page
 * leases a controller that holds the data; the controller's change signal names the part that
 * changed, and only the cards for that part are emptied and built again from it. The cards must
 * all exist before the first drawing, since drawing the base card also writes the totals line of
 * the consume card. Actions go to dialogs or controller writes whose answers come later, so their
 * callbacks hold guarded pointers and do nothing to a page or controller that is gone.
 */
#include "page/customer/customer_detail_pane.h"


#include "controller/customer/customer_util.h"
#include "page/customer/customer_consume_edit_dialog.h"
#include "page/customer/customer_edit_dialog.h"
#include "page/customer/customer_merge_dialog.h"
#include "page/customer/customer_pane.h"
#include "page/customer/customer_widgets.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "platform/router.h"
#include "service/write.h"
#include "utils/date_format_util.h"
#include "widget/avatar/char_avatar.h"
#include "widget/common_button.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/home_btn.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/plain_scroll_area.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/elided_label.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The page's screens for the register's lists.
const bool detailScreenSet = [] {
    // Runs while the program's static objects are set up, and the bool exists only to make that
    // happen. The lists then open this page through the stored function, without naming its class.
    CustomerPane::screens().detail = [](QWidget *, const QString &tag, const Customer &customer,
                                        std::function<void()> closed) {
        // The result is dropped here: when the page can't be pushed, `closed` is never called.
        CustomerDetailPane::open(tag, customer, std::move(closed));
    };
    return true;
}();

// A card of the page: a rounded surface with its title row.
QFrame *detailCard(const QString &title, QWidget *parent, QHBoxLayout **header = nullptr)
{
    // The header row is handed out only for a card with a title; without one `*header` keeps its
    // old value, so a caller that wants the row must pass a title.
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("detailCard"));
    // The selector names the object, so the fill and the rounded corners stay on the card and
    // don't spread to the frames and labels inside it.
    card->setStyleSheet(QStringLiteral("QFrame#detailCard { %1 }").arg(Theme::fillStyle(Theme::cardBackground(), 8)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    if (!title.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->addWidget(Theme::label(title, 16, Theme::text(), true, card));
        // The stretch comes before the row is handed out, so whatever a caller adds to it, such as
        // a button, lands at the right edge.
        row->addStretch();
        column->addLayout(row);
        if (header)
            *header = row;
    }
    return card;
}

// The level, filled with the accent, or a tag, outlined.
QLabel *detailChip(const QString &text, bool filled, QWidget *parent)
{
    if (filled)
        return Theme::chip(text, 12, Qt::black, Theme::accent(), 11, QStringLiteral("2px 10px"), parent);
    auto *chip = Theme::label(text, 12, Theme::text(), false, parent);
    chip->setStyleSheet(QStringLiteral("QLabel { %1 border: 1px solid %2; border-radius: 11px; padding: 1px 10px; }")
                            .arg(Theme::textStyle(Theme::text()), Theme::css(Theme::whiteAt(0.4))));
    return chip;
}

// Both paged lists use this button. It is built enabled and visible; the builders of the lists
// decide when it shows and when it is greyed out.
QPushButton *detailMoreButton(QWidget *parent)
{
    auto *more = new QPushButton(QStringLiteral("\u25BE"), parent);
    more->setToolTip(QStringLiteral("加载更多"));
    more->setCursor(Qt::PointingHandCursor);
    more->setFixedSize(36, 28);
    more->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; background: transparent; }"
                                       " QPushButton:disabled { color: #555; }")
                            .arg(Theme::textStyle(Theme::text(), 18)));
    return more;
}

// A round mark of the customer's colour, or an outline without one.
class DetailColorDot : public QWidget
{
public:
    DetailColorDot(std::optional<quint32> color, QWidget *parent) : QWidget(parent), _color(color)
    {
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset keeps the outline inside the widget: 18 pixels less 1.5 on each side leaves a
        // circle of 15, and half of the 1.5 pen, 0.75, still fits around it.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (_color) {
            painter.setPen(Qt::NoPen);
            // fromRgba keeps the alpha in the top byte, so a colour stored with alpha 0 would draw
            // nothing.
            painter.setBrush(QColor::fromRgba(*_color));
        } else {
            painter.setPen(QPen(QColor(255, 255, 255, 110), 1.5));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(box);
    }

private:
    std::optional<quint32> _color;
};

// The dot and the line of one footprint tile.
class DetailTimelineDot : public QWidget
{
public:
    DetailTimelineDot(bool first, bool last, QWidget *parent) : QWidget(parent), _first(first), _last(last)
    {
        // Only the width is fixed. The height comes from the tile's row, which is how the line
        // gets as long as the texts beside it.
        setFixedWidth(18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
        const int x = width() / 2;
        // The line is drawn before the dot, which covers its upper end: the dot reaches from y 4
        // to y 14 and the line starts at 12. The last tile has a dot but no line below it.
        if (!_last)
            painter.drawLine(x, 12, x, height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(_first ? QColor(Qt::white) : QColor(120, 120, 124));
        painter.drawEllipse(QPointF(x, 9), 5, 5);
    }

private:
    bool _first;
    bool _last;
};

// A card that runs an action when clicked.
class DetailClickCard : public QFrame
{
public:
    DetailClickCard(std::function<void()> onClick, QWidget *parent) : QFrame(parent), _onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // It acts on release, and only with the pointer still on the card, so dragging off the
        // card before letting go cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onClick)
            _onClick();
    }

private:
    std::function<void()> _onClick;
};

// A list that scrolls inside its card, on the card's own colour.
QScrollArea *detailCardScroll(QWidget *host)
{
    QScrollArea *scroll = plainScrollArea();
    host->setAutoFillBackground(false);
    // A sheet without a selector also reaches the widgets under the host, so rows added later are
    // see-through too unless they set their own background.
    host->setStyleSheet(QStringLiteral("background: transparent;"));
    // The scroll area takes ownership of the host, which is why callers create the host without a
    // parent.
    scroll->setWidget(host);
    return scroll;
}

// The failed state of one of the detail's lists, in its place in the rows;
// its retry reads the list again while the controller lives.
void detailAddFailed(QVBoxLayout *rows, QWidget *host, const QString &name, const CallStatus &status,
                     QPointer<CustomerDetailController> controller, void (CustomerDetailController::*reload)())
{
    // The retry keeps a guarded pointer and a member function, not the page, so one helper serves
    // lists with different load methods and a late click on a dead controller does nothing.
    auto *failed = new ReadFailedView(
        [controller, reload] {
            if (controller)
                (controller.data()->*reload)();
        },
        host, true);
    failed->setObjectName(name);
    failed->setStatus(status);
    // The same minimum height as the lists' empty texts, so a short failure doesn't collapse the
    // list.
    failed->setMinimumHeight(80);
    rows->addWidget(failed);
}

// Empties a layout (its widgets go too).
void detailClear(QVBoxLayout *layout)
{
    // Only widgets that are direct items are removed. A nested layout would be deleted while its
    // widgets stayed behind on the host, so rows must be added to these columns as widgets, with
    // their layouts inside.
    while (layout->count() > 0) {
        QLayoutItem *item = layout->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // A row may be the sender of the click that redraws it.
            widget->hide();
            // deleteLater frees the row only when control is back in the event loop. Detaching it
            // now keeps the old row out of the findChildren searches that read the page's texts in
            // the meantime.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

// Adds the non-empty label texts found below `root`. Visibility is judged relative to `root`, so
// it works before the window is shown, but it also means that a hidden parent of `root` goes
// unnoticed, and that `root` itself is not read even if it is a label.
void detailCollect(const QWidget *root, QStringList &texts)
{
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (!label->text().isEmpty() && label->isVisibleTo(root))
            texts.append(label->text());
}

} // namespace

// Returns whether the page was pushed. After a false result `closed` is not kept and will not run,
// so a caller must not wait for it.
bool CustomerDetailPane::open(const QString &tag, const Customer &customer, std::function<void()> closed)
{
    Router *router = Router::shared();
    if (!router || !router->push(routeName(), {{QStringLiteral("tag"), tag},
                                               {QStringLiteral("customer"), QVariant::fromValue(customer)}}))
        return false;
    // The router is expected to have made the new page current by the time push returns. `closed`
    // hangs on the page's destruction, so it runs however the page ends, but by then the pane part
    // of the object is gone and the callback must not touch the page.
    if (QWidget *page = router->currentPage())
        QObject::connect(page, &QObject::destroyed, page, [closed] {
            if (closed)
                closed();
        });
    return true;
}

std::function<void(QWidget *, const Customer &)> &CustomerDetailPane::planListScreen()
{
    // A local static exists from the first call on, so another file can assign the screen during
    // static setup in whatever order the files start. It is empty until then, and callers test it
    // before the call.
    static std::function<void(QWidget *, const Customer &)> screen;
    return screen;
}

CustomerDetailPane::CustomerDetailPane(QString tag, Customer customer, QWidget *parent) : QWidget(parent)
{
    // Either of these two may be null, so their uses below check first. The summary is needed only
    // for the birthday chip, the edit controller only for the edit action.
    _summary = Registry::shared().findOrLease(_summaryLease, {});
    _edit = Registry::shared().findOrLease(_editLease, {});
    // `tag` and `customer` are moved into the controller here and are spent afterwards; later code
    // has to read them back through `_controller`.
    _lease = Registry::shared().leaseTagged<CustomerDetailController>(CustomerDetailController::nextLeaseTag(),
                                                                      std::move(tag), std::move(customer));
    _controller = _lease.get();

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::pageBackground());
    setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(new MyDragToMoveArea(_buildBar(), this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *columns = new QHBoxLayout(body);
    columns->setContentsMargins(16, 8, 16, 16);
    columns->setSpacing(16);
    auto *left = new QVBoxLayout;
    left->setSpacing(16);
    auto *right = new QVBoxLayout;
    right->setSpacing(16);
    // The columns share the width 3 to 2. In a body 1048 wide, the margins take 32 and the gap 16,
    // which leaves 1000: 600 for the left and 400 for the right, as long as the contents' minimum
    // widths allow it.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    // It has no title because _buildBase empties the card's whole column each time, and a title
    // row would not survive that.
    _base = detailCard({}, body);
    left->addWidget(_base);

    left->addWidget(_buildPlanCard(body));

    left->addWidget(_buildConsumeCard(body), 1);

    _fieldsCard = detailCard(QStringLiteral("更多信息"), body);
    _fieldsHost = new QWidget;
    new QVBoxLayout(_fieldsHost);
    QScrollArea *fieldsScroll = detailCardScroll(_fieldsHost);
    _fieldsCard->layout()->addWidget(fieldsScroll);
    right->addWidget(_fieldsCard);
    // The position in this list matters: _fitHeights takes entry 0 as the consume list, added by
    // _buildConsumeCard above, and entry 1 as the custom fields. Moving either append would swap
    // their heights.
    _scrolledCards.append(fieldsScroll);

    right->addWidget(_buildFootprintCard(body), 1);

    left->addStretch(0);
    right->addStretch(0);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    if (_controller)
        connect(_controller, &CustomerDetailController::changed, this, &CustomerDetailPane::_redraw);
    // The base card shows the summary's birthday chip, so it is drawn again when the summary
    // changes, even though the customer did not.
    if (_summary)
        connect(_summary, &CustomerSummaryController::changed, this, &CustomerDetailPane::_buildBase);
    // The signals report only later changes, so the first state is drawn by hand, through the same
    // path. This has to stay below the building of all cards: the base part writes `_totals` and
    // fills the fields' host as well.
    for (const QString &name : {CustomerDetailController::baseName(), CustomerDetailController::planName(),
                                CustomerDetailController::consumeListName(), CustomerDetailController::footprintName()})
        _redraw(name);
    // Comes after the drawing because the height of the fields card is measured from its rows.
    _fitHeights();
}

CustomerDetailPane::~CustomerDetailPane() = default;

QWidget *CustomerDetailPane::_buildBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 16, 0);
    barRow->setSpacing(10);
    barRow->addWidget(new HomeBtn(bar));
    barRow->addWidget(Theme::label(QStringLiteral("客户详情"), 16, Theme::text(), true, bar));
    barRow->addStretch();
    // An entry with a null action is the reload, which belongs to the controller and not to this
    // page. A new page action needs only a new row here.
    const struct
    {
        const char *label;
        void (CustomerDetailPane::*action)();
    } actions[] = {{"编辑", &CustomerDetailPane::edit},
                   {"合并", &CustomerDetailPane::merge},
                   {"删除", &CustomerDetailPane::askDelete},
                   {"刷新", nullptr}};
    for (const auto &action : actions) {
        // The member pointer is copied out because the button's callback outlives both the loop
        // variable and the table.
        const auto run = action.action;
        barRow->addWidget(new CommonButton(QString::fromUtf8(action.label), nullptr, [this, run] {
            if (run)
                (this->*run)();
            else if (_controller)
                _controller->reload();
        }, 34, {}, bar));
    }
    return bar;
}

QWidget *CustomerDetailPane::_buildPlanCard(QWidget *body)
{
    // Both the controller and the screen are tested at the click, not at building time, so the
    // plan screen may be assigned after this page was opened.
    auto *planCard = new DetailClickCard([this] {
        if (_controller && planListScreen())
            planListScreen()(this, _controller->srcCustomer());
    }, body);
    // The card is clickable and so can't come from detailCard, but it takes the same object name
    // and style to look like its neighbours.
    planCard->setObjectName(QStringLiteral("detailCard"));
    planCard->setStyleSheet(QStringLiteral("QFrame#detailCard { %1 }").arg(Theme::fillStyle(Theme::cardBackground(), 8)));
    auto *planRow = new QHBoxLayout(planCard);
    planRow->setContentsMargins(20, 16, 20, 16);
    planRow->addWidget(Theme::label(QStringLiteral("档期计划"), 16, Theme::text(), true, planCard));
    planRow->addSpacing(16);
    _planTotal = Theme::label(QStringLiteral("0"), 22, Theme::text(), true, planCard);
    planRow->addWidget(_planTotal);
    planRow->addSpacing(12);
    // Only the first word gets the accent colour, through the span. That is why the label is set
    // to rich text explicitly below.
    _planToday = Theme::label(QStringLiteral("<span style=\"color:%1\">今天 </span>有计划").arg(Theme::accent().name()), 12,
                              Theme::text(), false, planCard);
    _planToday->setTextFormat(Qt::RichText);
    _planToday->setStyleSheet(QStringLiteral("QLabel { %1 border: 1px solid %2; border-radius: 10px; padding: 1px 8px; }")
                                  .arg(Theme::textStyle(Theme::text()), Theme::css(Theme::disabledText())));
    planRow->addWidget(_planToday);
    planRow->addStretch();
    planRow->addWidget(Theme::label(QStringLiteral("\u203A"), 20, Theme::secondaryText(), false, planCard));
    _planCard = planCard;
    // The permission is read once, here. _buildPlan later changes only the number and the today
    // mark, never the visibility of the card.
    _planCard->setVisible(CustomerDetailController::maySeePlans());
    return _planCard;
}

QWidget *CustomerDetailPane::_buildConsumeCard(QWidget *body)
{
    QHBoxLayout *consumeHeader = nullptr;
    // The title is not empty, so `consumeHeader` is set when this returns and can be used without
    // a test.
    QFrame *consumeCard = detailCard(QStringLiteral("消费记录"), body, &consumeHeader);
    auto *add = new CommonButton(QStringLiteral("添加记录"), nullptr, [this] { addRecord(); }, 30, {}, consumeCard);
    consumeHeader->addWidget(add);
    // The totals stand in this card, but their figures belong to the customer, so _buildBase fills
    // and clears them; redrawing the records leaves them alone.
    _totals = Theme::label({}, 14, Theme::secondaryText(), false, consumeCard);
    _totals->setTextFormat(Qt::RichText);
    consumeCard->layout()->addWidget(_totals);
    _consumeHost = new QWidget;
    _consumeRows = new QVBoxLayout(_consumeHost);
    _consumeRows->setContentsMargins(0, 0, 8, 0);
    _consumeRows->setSpacing(0);
    QScrollArea *consumeScroll = detailCardScroll(_consumeHost);
    consumeCard->layout()->addWidget(consumeScroll);
    // The ring and the button below are children of the card, outside the scrolled rows. They stay
    // in view while the list scrolls and outlive each clearing of the rows, so they are only shown
    // or hidden.
    _consumeRing = new ProgressRing(28, consumeCard);
    consumeCard->layout()->addWidget(_consumeRing);
    consumeCard->layout()->setAlignment(_consumeRing, Qt::AlignHCenter);
    _consumeMore = detailMoreButton(consumeCard);
    connect(_consumeMore, &QPushButton::clicked, this, [this] {
        if (_controller)
            _controller->loadMoreConsumeList();
    });
    consumeCard->layout()->addWidget(_consumeMore);
    consumeCard->layout()->setAlignment(_consumeMore, Qt::AlignHCenter);
    // Must be the first scroll area in this list, before the one of the custom fields; _fitHeights
    // goes by position.
    _scrolledCards.append(consumeScroll);
    return consumeCard;
}

QWidget *CustomerDetailPane::_buildFootprintCard(QWidget *body)
{
    QFrame *footprintCard = detailCard(QStringLiteral("客户足迹"), body);
    _footprintHost = new QWidget;
    _footprintRows = new QVBoxLayout(_footprintHost);
    _footprintRows->setContentsMargins(0, 0, 8, 0);
    _footprintRows->setSpacing(0);
    QScrollArea *footprintScroll = detailCardScroll(_footprintHost);
    // The cast is there for the stretch argument, which plain QLayout lacks; detailCard gives its
    // cards a QVBoxLayout. With stretch 1 the footprints take the height left in the card, so this
    // scroll area is not in `_scrolledCards`.
    static_cast<QVBoxLayout *>(footprintCard->layout())->addWidget(footprintScroll, 1);
    _footprintRing = new ProgressRing(28, footprintCard);
    footprintCard->layout()->addWidget(_footprintRing);
    footprintCard->layout()->setAlignment(_footprintRing, Qt::AlignHCenter);
    return footprintCard;
}

void CustomerDetailPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _fitHeights();
    // Again once the cards have their new widths: the fields' rows wrap by it.
    QTimer::singleShot(0, this, [this] { _fitHeights(); });
}

void CustomerDetailPane::_fitHeights()
{
    // Does nothing until both the consume list and the fields have been registered.
    if (_scrolledCards.size() < 2)
        return;
    // The scrolling lists follow the window's height.
    const int h = qMax(240, height() - 420);
    // A page 900 high gives the records 480; at 600 the difference would be 180, so the floor of
    // 240 applies.
    _scrolledCards.value(0)->setFixedHeight(h);
    // The custom fields show all their rows up to that height (then scroll):
    // the footprints below take what is left, never the fields' rows.
    QWidget *fields = _scrolledCards.value(1);
    // Half of the record list's height, but at least 160: 480 gives 240, while 240 would give 120
    // and is raised to 160.
    const int most = qMax(160, h / 2);
    fields->setMaximumHeight(most);
    // The viewport is measured because the wrapped rows get only the width inside the scroll area.
    // The floor of 1 keeps the question valid before the first layout.
    const int width = qMax(1, static_cast<QScrollArea *>(fields)->viewport()->width());
    // Wrapped labels make the height depend on the width. A host without such rows can't answer
    // heightForWidth, so its size hint is used.
    const int rows = _fieldsHost->hasHeightForWidth() ? _fieldsHost->heightForWidth(width)
                                                      : _fieldsHost->sizeHint().height();
    // With a limit of 240, rows of 100 give a minimum of 100 and everything shows; rows of 400
    // give a minimum of 240, equal to the maximum, and the card scrolls.
    fields->setMinimumHeight(qMin(most, rows));
}

void CustomerDetailPane::_redraw(const QString &name)
{
    // Both cards are drawn from the same customer, so they are renewed together. A name that
    // matches no branch is ignored, so a new part of the controller needs a branch here to appear.
    if (name == CustomerDetailController::baseName()) {
        _buildBase();
        _buildFields();
    } else if (name == CustomerDetailController::planName()) {
        _buildPlan();
    } else if (name == CustomerDetailController::consumeListName()) {
        _buildConsumeList();
    } else if (name == CustomerDetailController::footprintName()) {
        _buildFootprints();
    }
}

void CustomerDetailPane::_buildBase()
{
    if (!_controller)
        return;
    const Customer &customer = _controller->srcCustomer();
    // The cast relies on detailCard having made the card's layout.
    auto *column = static_cast<QVBoxLayout *>(_base->layout());
    detailClear(column);
    if (_controller->detailFailed()) {
        // The list's row is no record: the failure, and the read again.
        QPointer<CustomerDetailController> controller = _controller;
        auto *failed = new ReadFailedView(
            [controller] {
                if (controller)
                    controller->loadCustomerDetail();
            },
            _base, true);
        failed->setObjectName(QStringLiteral("detailBaseFailed"));
        failed->setText(QStringLiteral("客户信息加载失败"));
        failed->setStatus(_controller->detailStatus());
        failed->setMinimumHeight(80);
        column->addWidget(failed);
        // The totals sit in another card, which clearing this one does not reach. Without this
        // line they would keep the figures drawn before the failure.
        _totals->clear();
        return;
    }
    // Everything goes under this one widget, so the next detailClear removes the whole card
    // content as a single item, nested layouts included.
    auto *content = new QWidget(_base);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(new CharAvatar(customer.avatar.value_or(QString()), customer.nickname, 80, content), 0, Qt::AlignTop);
    auto *info = new QVBoxLayout;
    info->setSpacing(10);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    auto *name = Theme::label(customer.nickname, 22, Theme::text(), true, content);
    nameRow->addWidget(name);
    nameRow->addWidget(new DetailColorDot(CustomerUtil::markColor(customer.colorMarkColor), content));
    nameRow->addStretch();
    info->addLayout(nameRow);

    auto *chips = new QWidget(content);
    auto *flow = new FlowLayout(8, 6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    if (customer.vipLevelName)
        flow->addWidget(detailChip(*customer.vipLevelName, true, chips));
    for (const CustomerDataDic &tag : customer.tags.value_or(QList<CustomerDataDic>()))
        flow->addWidget(detailChip(tag.name.value_or(QString()), false, chips));
    // An empty row would still cost the column its spacing of 10, so it is hidden when there is
    // neither a level nor a tag.
    chips->setVisible(flow->count() > 0);
    info->addWidget(chips);

    // Adds one label and value row and returns it without a stretch. The caller first appends what
    // belongs right behind the value, such as the copy link or the birthday chip, and then the
    // stretch that pushes it all to the left.
    const auto line = [&](const QString &label, const QString &value) {
        auto *lineRow = new QHBoxLayout;
        lineRow->setSpacing(6);
        lineRow->addWidget(Theme::label(label, 14, Theme::secondaryText(), false, content));
        auto *text = Theme::label(value, 14, Theme::text(), false, content);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lineRow->addWidget(text);
        info->addLayout(lineRow);
        return lineRow;
    };
    const QString mobile = customer.mobileNum.value_or(QString());
    // A missing number reads 未填写, while one that is present but empty leaves the value blank.
    // Neither gets a copy link.
    QHBoxLayout *phone = line(QStringLiteral("电话："), customer.mobileNum ? mobile : QStringLiteral("未填写"));
    if (!mobile.isEmpty()) {
        auto *copy = CustomerWidgets::link(QStringLiteral("复制"), content);
        // The number is captured by value, so the link copies what is shown on the page and
        // doesn't depend on the controller's customer staying the same.
        connect(copy, &QPushButton::clicked, this, [this, mobile] {
            // The platform's clipboard goes first; Qt's own is the fallback when the platform
            // offers none.
            Clipboard *clipboardService = platform::clipboard();
            if (clipboardService)
                clipboardService->setText(mobile);
            else
                QGuiApplication::clipboard()->setText(mobile);
            ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
        });
        phone->addWidget(copy);
    }
    phone->addStretch();
    QHBoxLayout *birthday = line(QStringLiteral("生日："), CustomerUtil::birthdayText(customer.birthday));
    if (_summary && customer.id && _summary->isBirthday(*customer.id))
        // The orange marker of a birthday in the coming days.
        birthday->addWidget(Theme::chip(QStringLiteral("生日"), 12, Qt::black, QColor(0xFF9500), 9, QStringLiteral("1px 8px"), content));
    birthday->addStretch();
    line(QStringLiteral("性别："), CustomerUtil::genderText(customer.gender))->addStretch();
    line(QStringLiteral("渠道："), customer.sourceChannelName.value_or(QString()))->addStretch();
    row->addLayout(info, 1);
    column->addWidget(content);

    // Both values are put in by one arg call, so a percent sign in the first can't be taken for a
    // placeholder. A count of 12 reads 累计消费：12单, with the amount in the accent colour after 合计.
    _totals->setText(QStringLiteral("累计消费：%1&nbsp;&nbsp;&nbsp;&nbsp;合计：%2")
                         .arg(Theme::span(QString::number(customer.countSummary) + QStringLiteral("单"), Theme::text()),
                              Theme::span(QStringLiteral("￥ ") + CustomerUtil::amountText(customer.amountSummary),
                                          Theme::accent())));
}

void CustomerDetailPane::_buildFields()
{
    if (!_controller)
        return;
    const QList<CustomerDataDic> fields = _controller->srcCustomer().extFields.value_or(QList<CustomerDataDic>());
    // After a failed read the rows below are still built from the customer at hand, but the card
    // is hidden, so they don't show.
    _fieldsCard->setVisible(!fields.isEmpty() && !_controller->detailFailed());
    auto *column = static_cast<QVBoxLayout *>(_fieldsHost->layout());
    detailClear(column);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(10);
    for (const CustomerDataDic &field : fields) {
        auto *text = Theme::label(field.name.value_or(QString()) + QStringLiteral("：") + CustomerUtil::fieldValueText(field), 14, Theme::text(), false, _fieldsHost);
        // Wrapping also makes the host's height depend on its width, which _fitHeights uses to
        // measure the rows.
        text->setWordWrap(true);
        column->addWidget(text);
    }
    // Keeps the rows together at the top when the card is taller than they are.
    column->addStretch();
    // Once the new rows are shown: the layout counts only shown rows.
    QTimer::singleShot(0, this, [this] { _fitHeights(); });
}

void CustomerDetailPane::_buildPlan()
{
    if (!_controller)
        return;
    _planTotal->setText(QString::number(_controller->total()));
    // The mark depends on today's count alone: 0 hides it, and 1 or more shows it without saying
    // how many.
    _planToday->setVisible(_controller->totalToday() >= 1);
}

void CustomerDetailPane::_buildConsumeList()
{
    if (!_controller)
        return;
    // The rows are rebuilt in full on each change, also after a further page was loaded, so
    // nothing outside may keep a pointer to a row.
    detailClear(_consumeRows);
    const auto &list = _controller->consumeList();
    // A failure takes the place of the rows even if a list is held. A list that has not been read
    // yet matches no branch: the space stays blank, which differs from an empty list with its own
    // text.
    if (_controller->consumeFailed()) {
        detailAddFailed(_consumeRows, _consumeHost, QStringLiteral("consumeFailed"), _controller->consumeStatus(),
                        _controller, &CustomerDetailController::loadConsumeList);
    } else if (list && list->isEmpty()) {
        auto *empty = Theme::label(QStringLiteral("暂无付费记录"), 14, Theme::secondaryText(), false, _consumeHost);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(80);
        _consumeRows->addWidget(empty);
    } else if (list) {
        for (const CustomerConsumeRecord &record : *list) {
            auto *row = new QWidget(_consumeHost);
            row->setFixedHeight(64);
            auto *cells = new QHBoxLayout(row);
            cells->setContentsMargins(0, 0, 0, 0);
            cells->setSpacing(12);
            auto *left = new QVBoxLayout;
            left->setSpacing(4);
            // A long title is cut at the row's width: the type, the amount
            // and 删除 stay in view.
            auto *title = new ElidedLabel(Qt::ElideRight, row);
            Theme::styleLabel(title, 14, Theme::text());
            title->setFullText(record.title.value_or(QString()));
            left->addWidget(title);
            left->addWidget(Theme::label(record.consumeTime ? CustomerDetailController::consumeTimeText(*record.consumeTime)
                                                           : QString(), 12, Theme::secondaryText(), false, row));
            cells->addLayout(left, 1);
            cells->addWidget(Theme::label(record.consumeTypeName.value_or(QString()), 14, Theme::secondaryText(), false, row));
            // A record without an amount is shown as an amount of 0.
            auto *amount = Theme::label(QStringLiteral("￥ ") + CustomerUtil::amountText(record.amount.value_or(0)), 14, Theme::text(), true, row);
            // Equal minimum widths with right alignment put the ends of the amounts under each
            // other across the rows.
            amount->setMinimumWidth(96);
            amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cells->addWidget(amount);
            // Only records with this value can be deleted here. The others get a gap of 40 in
            // place of the link, so their amounts don't slide to the right edge.
            if (record.consumeWay == 2) {
                auto *remove = CustomerWidgets::link(QStringLiteral("删除"), row);
                // The record is copied into the click handler, because the list it came from can
                // be replaced while the row is still on screen.
                connect(remove, &QPushButton::clicked, this, [this, record] { askDeleteRecord(record); });
                cells->addWidget(remove);
            } else {
                cells->addSpacing(40);
            }
            _consumeRows->addWidget(row);
            auto *divider = new QFrame(_consumeHost);
            divider->setFixedHeight(1);
            divider->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.06)));
            _consumeRows->addWidget(divider);
        }
        // The closing text and the button for more exclude each other, since both follow
        // consumeHasMore.
        if (!_controller->consumeHasMore()) {
            auto *end = Theme::label(QStringLiteral("我来组成底部~"), 12, Theme::disabledText(), false, _consumeHost);
            end->setAlignment(Qt::AlignCenter);
            end->setMinimumHeight(40);
            _consumeRows->addWidget(end);
        }
    }
    _consumeRows->addStretch();
    // The ring also turns while a further page loads, below the rows already shown.
    _consumeRing->setVisible(_controller->consumeLoading());
    _consumeMore->setVisible(_controller->consumeHasMore());
    // Greyed out during a load, so a second click can't ask again before the answer is in.
    _consumeMore->setEnabled(!_controller->consumeLoading());
}

void CustomerDetailPane::_buildFootprints()
{
    if (!_controller)
        return;
    detailClear(_footprintRows);
    const auto status = _controller->footprintStatus();
    const QList<UserFootprint> &list = _controller->footprintList();
    if (_controller->footprintFailed()) {
        detailAddFailed(_footprintRows, _footprintHost, QStringLiteral("footprintFailed"), _controller->footprintCall(),
                        _controller, &CustomerDetailController::loadUserFootPrintList);
    } else if (status == CustomerDetailController::FootprintStatus::empty) {
        auto *empty = Theme::label(QStringLiteral("暂无足迹"), 14, Theme::secondaryText(), false, _footprintHost);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(80);
        _footprintRows->addWidget(empty);
    } else if (status == CustomerDetailController::FootprintStatus::success) {
        const bool more = _controller->footprintHasMore();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const UserFootprint &footprint = list.at(i);
            auto *tile = new QWidget(_footprintHost);
            auto *row = new QHBoxLayout(tile);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            // No footprint is drawn as the last one, not even the final entry: its line runs on to
            // the closing tile or the button for more that follows.
            row->addWidget(new DetailTimelineDot(i == 0, false, tile));
            auto *texts = new QVBoxLayout;
            // The lower margin separates the entries as part of the tile, not as layout spacing,
            // so the line beside the texts runs through it.
            texts->setContentsMargins(0, 0, 0, 14);
            texts->setSpacing(4);
            texts->addWidget(Theme::label(CustomerDetailController::footprintTimeText(footprint.createTime), 12, Theme::secondaryText(), false, tile));
            auto *action = new QHBoxLayout;
            action->setSpacing(0);
            const QString prefix = CustomerDetailController::footprintPrefix(footprint);
            if (!prefix.isEmpty())
                action->addWidget(Theme::label(prefix, 14, Theme::text(), false, tile));
            // The avatar and name go between the prefix and the action, and only when the user is
            // really there; the source value alone is not enough to read it.
            if (footprint.source == 3 && footprint.sourceUser) {
                action->addWidget(new CharAvatar(footprint.sourceUser->avatar, footprint.sourceUser->nickname, 18, tile));
                action->addWidget(Theme::label(QLatin1Char(' ') + footprint.sourceUser->nickname + QStringLiteral("  分享"), 14, Theme::text(), false, tile));
            }
            auto *what = Theme::label(CustomerDetailController::footprintAction(footprint), 14, Theme::text(), false, tile);
            what->setMinimumWidth(0);
            // Ignoring the size hint lets a long action be cut at the tile's edge instead of
            // widening the card. The tooltip set below carries the full line.
            what->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            action->addWidget(what, 1);
            texts->addLayout(action);
            row->addLayout(texts, 1);
            tile->setToolTip(CustomerDetailController::footprintLine(footprint));
            _footprintRows->addWidget(tile);
        }
        // The closing tile ends the line: its dot has nothing below it. It appears only after at
        // least one footprint and with nothing left to load.
        if (!list.isEmpty() && !more) {
            auto *tile = new QWidget(_footprintHost);
            auto *row = new QHBoxLayout(tile);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(new DetailTimelineDot(false, true, tile));
            row->addWidget(Theme::label(QStringLiteral("我来组成底部~"), 12, Theme::disabledText(), false, tile), 1);
            tile->setFixedHeight(24);
            _footprintRows->addWidget(tile);
        }
    }
    // detailClear has already given the old button up for deletion, since it lay among the rows.
    // Without this reset the member would point to a dead button whenever no new one is made.
    _footprintMore = nullptr;
    if (status != CustomerDetailController::FootprintStatus::loading && _controller->footprintHasMore()) {
        _footprintMore = detailMoreButton(_footprintHost);
        _footprintMore->setEnabled(!_controller->footprintLoading());
        // The same load method serves this button and the retry of the failed state.
        connect(_footprintMore, &QPushButton::clicked, this, [this] {
            if (_controller)
                _controller->loadUserFootPrintList();
        });
        _footprintRows->addWidget(_footprintMore, 0, Qt::AlignHCenter);
    }
    _footprintRows->addStretch();
    _footprintRing->setVisible(_controller->footprintLoading()
                               || status == CustomerDetailController::FootprintStatus::loading);
}

QStringList CustomerDetailPane::baseTexts() const
{
    QStringList texts;
    detailCollect(_base, texts);
    // detailCollect judges visibility only up to the host it is given, so it would not notice that
    // the card around it is hidden. This test leaves out fields that are not on display.
    if (_fieldsCard->isVisibleTo(this))
        detailCollect(_fieldsHost, texts);
    return texts;
}

QStringList CustomerDetailPane::consumeTexts() const
{
    // The first entry is the totals line as raw rich text, with its markup, and it is there even
    // when the line is empty. Label texts from the list follow.
    QStringList texts{_totals->text()};
    detailCollect(_consumeHost, texts);
    return texts;
}

QStringList CustomerDetailPane::footprintTexts() const
{
    QStringList texts;
    // One entry per direct child, which keeps the texts of a footprint together: time, prefix and
    // action are joined by a bar. Children without label texts, such as the button for more, add
    // nothing.
    for (const QWidget *tile : _footprintHost->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QStringList parts;
        // The text for an empty list is a label itself, and detailCollect looks only below its
        // root, so it is read here.
        if (const auto *label = qobject_cast<const QLabel *>(tile))
            parts.append(label->text());
        detailCollect(tile, parts);
        if (!parts.isEmpty())
            texts.append(parts.join(QLatin1Char('|')));
    }
    return texts;
}

void CustomerDetailPane::edit()
{
    // Without an id there is nothing to read again, so the action is dropped silently.
    if (!_edit || !_controller || !_controller->srcCustomer().id)
        return;
    QPointer<CustomerDetailPane> self(this);
    QPointer<CustomerEditController> edit(_edit);
    // The customer is read anew before the dialog opens, so that one deleted or merged elsewhere
    // is noticed first. The page may close during the read; hence the guarded pointers.
    _edit->loadCustomerDetail(*_controller->srcCustomer().id, [self, edit] {
        if (!self || !edit)
            return;
        if (edit->isCustomerNone()) {
            ViewUtil::showInfoBar(self, QStringLiteral("失败"), QStringLiteral("请确认客户是否被删除或合并"));
            return;
        }
        CustomerEditDialog::open(self, [self](const std::optional<Customer> &saved) {
            // The saved customer is not copied into the page. It is read again, and the change
            // signal then redraws the cards. A cancelled dialog passes nothing and causes no read.
            if (self && saved && self->_controller)
                self->_controller->loadCustomerDetail();
        });
    });
}

void CustomerDetailPane::merge()
{
    if (!_controller)
        return;
    QPointer<CustomerDetailPane> self(this);
    // An empty result means that no merge took place, and the page stays open.
    CustomerMergeDialog::open(this, _controller->tag(), _controller->srcCustomer(),
                              [self](std::optional<Customer> mainCustomer) {
                                  // The customer shown no longer exists.
                                  if (self && mainCustomer)
                                      self->_closePage();
                              });
}

void CustomerDetailPane::askDelete()
{
    if (!_controller)
        return;
    const Customer &customer = _controller->srcCustomer();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    auto *question = Theme::label(QStringLiteral("确定要删除该客户吗？"), 16, Theme::text(), true, body);
    column->addWidget(question, 0, Qt::AlignHCenter);
    column->addWidget(new CharAvatar(customer.avatar.value_or(QString()), customer.nickname, 56, body), 0,
                      Qt::AlignHCenter);
    QString who = customer.nickname + QStringLiteral("  ");
    // The number follows in brackets only if there is one, so a customer without it doesn't get an
    // empty pair.
    if (customer.mobileNum && !customer.mobileNum->isEmpty())
        who += QLatin1Char('(') + *customer.mobileNum + QLatin1Char(')');
    column->addWidget(Theme::label(who, 14, Theme::secondaryText(), false, body), 0, Qt::AlignHCenter);
    QPushButton *cancel = nullptr;
    QPushButton *confirm = nullptr;
    auto *buttons = CustomerWidgets::dialogButtons(QStringLiteral("确定"), body, &cancel, &confirm);
    column->addLayout(buttons);
    CommonDialogOptions options;
    options.maxWidth = 380;
    options.maxHeight = 320;
    options.showTitleBar = false;
    auto *dialog = new CommonDialog(body, options);
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->close(); });
    connect(confirm, &QPushButton::clicked, dialog, [this, dialog] {
        // The question is closed before the delete starts, because the write puts up a loading
        // dialog of its own.
        dialog->close();
        deleteNow();
    });
    MyDialogOptions dialogOptions;
    // A click beside the dialog closes it without deleting, just like the cancel button.
    dialogOptions.barrierDismissible = true;
    ViewUtil::showMyDialog(this, dialog, dialogOptions);
}

void CustomerDetailPane::deleteNow()
{
    if (!_controller)
        return;
    QPointer<CustomerDetailPane> self(this);
    // The write waits behind the loading dialog (with "停止等待") and tells
    // what went wrong; a delete whose answer was lost is settled by reading
    // the customer again.
    _controller->deleteCustomer([self](WriteEnding ending) {
        // If the delete was not carried out, the page stays open with the customer still in the
        // list.
        if (!self || !self->_controller || !carriedOut(ending))
            return;
        // Told on the page the user comes back to.
        if (ending == WriteEnding::Done)
            ViewUtil::showGlobalInfoBar(QStringLiteral("成功"), {}, InfoBarSeverity::success);
        // The list is updated before the page closes, because closing may end the page's lease and
        // the controller with it. This also happens for an ending other than Done that counts as
        // carried out, only without the success message.
        self->_controller->removeFromList();
        self->_closePage();
    });
}

void CustomerDetailPane::addRecord()
{
    if (!_controller)
        return;
    QPointer<CustomerDetailPane> self(this);
    CustomerConsumeEditDialog::open(this, _controller, [self](const std::optional<CustomerConsumeRecord> &record) {
        // The created record goes straight into the shown list without a new read. Closing the
        // dialog without saving passes nothing and leaves the list alone.
        if (self && record && self->_controller)
            self->_controller->insertConsumeRecordIntoList(*record);
    });
}

void CustomerDetailPane::askDeleteRecord(const CustomerConsumeRecord &record)
{
    ConfirmDialogOptions options;
    options.confirmText = QStringLiteral("确认");
    QPointer<CustomerDetailPane> self(this);
    // The record is captured by value: the argument may belong to a row that is rebuilt while the
    // question is open.
    options.callback = [self, record] {
        if (self)
            self->deleteRecordNow(record);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确认删除消费记录吗？"), options);
}

void CustomerDetailPane::deleteRecordNow(const CustomerConsumeRecord &record)
{
    // A record without an id can't be named to the write, so nothing is sent.
    if (!_controller || !record.id)
        return;
    // The callback holds the controller and not the page, as it touches no widget of it. The
    // success message is global and appears even if the page was closed before the answer came.
    QPointer<CustomerDetailController> controller(_controller);
    _controller->deleteConsumeRecord(_controller->srcCustomer().id.value_or(0), *record.id,
                                     [controller, record](WriteEnding ending) {
                                         // Otherwise told by the write; the records are read again.
                                         if (!carriedOut(ending))
                                             return;
                                         if (ending == WriteEnding::Done)
                                             ViewUtil::showGlobalInfoBar(QStringLiteral("删除消费记录成功"), {},
                                                                         InfoBarSeverity::success);
                                         // Taken out of the list for each ending that counts as
                                         // carried out, not just Done.
                                         if (controller)
                                             controller->removeConsumeRecordFromList(record);
                                     });
}

void CustomerDetailPane::_closePage()
{
    Router *router = Router::shared();
    // Popped only when this page is the current one; otherwise the pop would take away a page
    // opened on top of it.
    if (router && router->currentPage() == this)
        router->pop();
    // Sent with or without a pop, so an owner that shows the pane outside the router can react as
    // well. The pane must still be alive here, so pop must not delete it at once.
    emit closeRequested();
}

} // namespace vantrel
