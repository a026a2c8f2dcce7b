/*
 * Lays out the customer management page: a header of shortcut buttons, three figure cards, a
 * birthday strip and the register table. The constructor obtains the controllers, lets the _build
 * methods create the widgets and then calls _syncSummary(), which writes into those widgets and
 * runs again on each changed signal of the summary controller. The table gets no data from here;
 * the pane just passes on its detail and edit requests. Several other screens are reached through
 * the hooks in screens(), and a hook that is not set makes its button do nothing. Callbacks that
 * may outlive the pane hold it in a QPointer.
 */
#include "page/customer/customer_pane.h"

#include "controller/customer/customer_edit_controller.h"
#include "page/customer/customer_dialogs.h"
#include "page/customer/customer_search_pane.h"
#include "page/customer/customer_table.h"
#include "page/customer/customer_widgets.h"
#include "widget/pressable_card.h"
#include "platform/router.h"
#include "widget/avatar/char_avatar.h"
#include "widget/clear_layout.h"
#include "widget/common_button.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The fixed width gives narrow and wide glyphs the same room, so the captions beside them start at
// the same distance.
QWidget *paneGlyph(const QString &glyph, QWidget *parent)
{
    auto *label = Theme::label(glyph, 16, Theme::text(), false, parent);
    label->setFixedWidth(18);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// One set of hooks for all panes, made on the first call. It is returned by reference so that
// other code can assign the hooks.
CustomerPane::Screens &CustomerPane::screens()
{
    static Screens screens;
    return screens;
}

CustomerPane::CustomerPane(QWidget *parent) : QWidget(parent)
{
    Registry &registry = Registry::shared();
    _summary = registry.findOrLease(_summaryLease, {});
    _controller = registry.findOrLease(_lease, {});
    // The returned pointer is dropped because nothing in this pane calls the edit controller; the
    // pane holds just the lease.
    registry.findOrLease(_editLease, {});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(12);
    layout->addWidget(_buildHeader());

    _scroll = new QScrollArea(this);
    // The body follows the viewport's width, which matters here because the horizontal scroll bar
    // is switched off.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 16);
    bodyLayout->setSpacing(16);
    bodyLayout->addWidget(_buildCards());
    bodyLayout->addWidget(_buildStrip());
    bodyLayout->addWidget(_buildRegister());
    // Takes up the spare height, so the sections keep to the top when the window is taller than
    // they are.
    bodyLayout->addStretch();
    _scroll->setWidget(body);
    _scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(_scroll, 1);

    if (_summary)
        connect(_summary, &CustomerSummaryController::changed, this, &CustomerPane::_syncSummary);
    // Has to follow the builders, since it uses the labels, cards and avatar row they create. It
    // also runs without a summary controller and then shows zeros.
    _syncSummary();
}

CustomerPane::~CustomerPane() = default;

QWidget *CustomerPane::_buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(Theme::label(QStringLiteral("客资管理"), 20, Theme::text(), true, header));
    row->addStretch();
    // Makes the click handler for one dictionary type: dictionary(6) returns a function that opens
    // the dictionary screen with type 6. The hook is looked up at the click, so one assigned after
    // the pane was built still works.
    const auto dictionary = [this](int type) {
        return [this, type] {
            if (screens().dictionary)
                screens().dictionary(this, type);
        };
    };
    row->addWidget(new CommonButton(QStringLiteral("渠道管理"), paneGlyph(QStringLiteral("\u2630"), header),
                                    dictionary(1), 38, {}, header));
    row->addWidget(new CommonButton(QStringLiteral("客户等级"), paneGlyph(QStringLiteral("\u2606"), header),
                                    dictionary(6), 38, {}, header));
    row->addWidget(new CommonButton(QStringLiteral("标签管理"), paneGlyph(QStringLiteral("\u2302"), header),
                                    dictionary(3), 38, {}, header));
    row->addWidget(new CommonButton(QStringLiteral("客户字段"), paneGlyph(QStringLiteral("\u2637"), header),
                                    [this] {
                                        if (screens().fields)
                                            screens().fields(this);
                                    },
                                    38, {}, header));
    row->addWidget(new CommonButton(QStringLiteral("消费类型"), paneGlyph(QStringLiteral("\u00A5"), header),
                                    dictionary(2), 38, {}, header));
    row->addWidget(new CommonButton(QStringLiteral("刷新"), paneGlyph(QStringLiteral("\u21BB"), header),
                                    [this] { refresh(); }, 38, {}, header));
    return header;
}

// Puts two pages in one stack: the cards at index 0, which _syncSummary() selects by number, and
// the failure view after them. The fixed height keeps the strip and table below from moving when
// the pages change.
QWidget *CustomerPane::_buildCards()
{
    _cards = new QStackedWidget(this);
    _cards->setFixedHeight(118);
    auto *cards = new QWidget(_cards);
    _cards->addWidget(cards);
    _summaryFailed = new ReadFailedView(
        [this] {
            if (_summary)
                _summary->loadSummary();
        },
        _cards, true);
    _summaryFailed->setObjectName(QStringLiteral("customerSummaryFailed"));
    // The selector names this one object, so the background and rounded corners are not inherited
    // by the widgets inside it.
    _summaryFailed->setStyleSheet(QStringLiteral("#customerSummaryFailed { background: %1; border-radius: 8px; }")
                                      .arg(Theme::surface().name()));
    // Lets Qt paint a style sheet background on a custom widget that does not draw it itself.
    _summaryFailed->setAttribute(Qt::WA_StyledBackground);
    _cards->addWidget(_summaryFailed);
    auto *row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    const QString captions[] = {QStringLiteral("总客户数"), QStringLiteral("已登记客户"), QStringLiteral("未登记客户")};
    // The loop index ties the captions to the numbers: _syncSummary() fills _figures in the same
    // order, so a card moved here must move there too. Only the third card, for unregistered
    // customers, reacts to a press, and it alone gets the raised hover colour, the hand cursor and
    // the badge.
    for (int i = 0; i < 3; ++i) {
        PressableCard::Options options;
        options.background = Theme::surface();
        options.hoverBackground = i == 2 ? Theme::surfaceRaised() : Theme::surface();
        if (i == 2)
            options.onPressed = [this] { openVisitors(); };
        auto *card = new PressableCard(options, cards);
        card->setFixedHeight(118);
        if (i == 2) {
            card->setCursor(Qt::PointingHandCursor);
            _visitorCard = card;
        }
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(20, 14, 20, 14);
        column->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->addWidget(Theme::label(captions[i], 14, Theme::secondaryText(), false, card));
        top->addStretch();
        if (i == 2) {
            auto *badge = Theme::chip(QStringLiteral("有新的客户光临 \u203A"), 12, Qt::black, Theme::accent(), 9,
                                      QStringLiteral("1px 8px"), card);
            _badge = badge;
            top->addWidget(badge);
        }
        column->addLayout(top);
        auto *figure = Theme::label(QStringLiteral("0  人"), 28, Theme::text(), true, card);
        _figures.append(figure);
        column->addWidget(figure);
        if (i == 0) {
            _yesterday = Theme::label({}, 13, Theme::secondaryText(), false, card);
            // _syncSummary() puts a coloured span into this text, which would show as raw markup
            // in a plain label.
            _yesterday->setTextFormat(Qt::RichText);
            column->addWidget(_yesterday);
        } else if (i == 1) {
            _consumers = Theme::label({}, 13, Theme::secondaryText(), false, card);
            column->addWidget(_consumers);
        } else {
            // This card has no third line, so a stretch fills the place and keeps its caption and
            // figure at the top.
            column->addStretch();
        }
        row->addWidget(card, 1);
    }
    return _cards;
}

QWidget *CustomerPane::_buildStrip()
{
    PressableCard::Options options;
    options.background = Theme::surface();
    options.hoverBackground = Theme::surfaceRaised();
    options.onPressed = [this] { openBirthdays(); };
    auto *strip = new PressableCard(options, this);
    strip->setFixedHeight(56);
    strip->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(10);
    auto *icon = Theme::label(QStringLiteral("\u2740"), 18, QColor(0xFF, 0x9F, 0x1C), false, strip);
    row->addWidget(icon);
    row->addWidget(Theme::label(QStringLiteral("生日提醒"), 15, Theme::text(), true, strip));
    row->addSpacing(12);
    // Left empty here; _syncSummary() fills it with one avatar per reminder. The two labels after
    // it take turns: the countdown needs reminders, the other shows when there are none.
    _avatars = new QHBoxLayout;
    _avatars->setSpacing(4);
    row->addLayout(_avatars);
    _countdown = Theme::label({}, 14, Theme::accent(), false, strip);
    row->addWidget(_countdown);
    _noReminder = Theme::label({}, 14, Theme::secondaryText(), false, strip);
    row->addWidget(_noReminder);
    row->addStretch();
    row->addWidget(Theme::label(QStringLiteral("\u203A"), 20, Theme::secondaryText(), false, strip));
    _strip = strip;
    return strip;
}

QWidget *CustomerPane::_buildRegister()
{
    auto *panel = new QWidget(this);
    // A plain widget paints the Window colour of its palette only when this is on.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Theme::surface());
    panel->setPalette(palette);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 8);
    column->setSpacing(12);
    auto *title = new QHBoxLayout;
    title->addWidget(Theme::label(QStringLiteral("客户登记表"), 16, Theme::text(), true, panel));
    title->addStretch();
    auto *search = customerButton(QStringLiteral("搜索客户"), false, panel);
    auto *exportButton = customerButton(QStringLiteral("导出Excel"), false, panel);
    auto *batch = customerButton(QStringLiteral("批量登记"), false, panel);
    auto *create = customerButton(QStringLiteral("登记"), true, panel);
    for (QPushButton *button : {search, exportButton, batch, create})
        title->addWidget(button);
    column->addLayout(title);
    connect(search, &QPushButton::clicked, this, &CustomerPane::openSearch);
    connect(exportButton, &QPushButton::clicked, this, &CustomerPane::openExport);
    // Batch entry and registration go through the hooks, whereas search and export open their
    // screens directly.
    connect(batch, &QPushButton::clicked, this, [this] {
        if (screens().batchEnter)
            screens().batchEnter(this);
    });
    connect(create, &QPushButton::clicked, this, [this] {
        if (screens().create)
            screens().create(this);
    });
    _table = new CustomerTableWidget({}, panel);
    // The table reports what was asked for and the pane decides which screen answers, so the table
    // need not know about the hooks.
    connect(_table, &CustomerTableWidget::detailRequested, this, [this](const Customer &customer) {
        if (screens().detail)
            screens().detail(this, {}, customer, {});
    });
    connect(_table, &CustomerTableWidget::editRequested, this, [this](const Customer &customer) {
        if (screens().edit)
            screens().edit(this, {}, customer);
    });
    column->addWidget(_table);
    return panel;
}

// Nickname "Ann" with mobile "123" gives "Ann(123)"; an empty or absent mobile leaves the nickname
// without brackets.
QString CustomerPane::reminderTooltip(const Customer &customer)
{
    const QString mobile = customer.mobileNum.value_or(QString());
    return mobile.isEmpty() ? customer.nickname : customer.nickname + QLatin1Char('(') + mobile + QLatin1Char(')');
}

// 3 gives "3天后生日"; 0 gets no wording of its own and gives "0天后生日".
QString CustomerPane::countdownFor(qint64 days)
{
    return QString::number(days) + QStringLiteral("天后生日");
}

// isHidden() looks at the label's own state, so the text is also returned while the whole page is
// not on screen; isVisible() would be false then.
QString CustomerPane::countdownText() const
{
    return _countdown->isHidden() ? QString() : _countdown->text();
}

bool CustomerPane::showsSummaryFailed() const
{
    return _cards->currentWidget() == _summaryFailed;
}

// Redraws everything that depends on the summary. It can run at any time after construction, and a
// missing controller counts as an empty summary.
void CustomerPane::_syncSummary()
{
    if (_summary && _summary->summaryFailed()) {
        // The status is set before the page is switched, so the view does not appear with an old
        // one.
        _summaryFailed->setStatus(_summary->summaryStatus());
        _cards->setCurrentWidget(_summaryFailed);
    } else {
        _cards->setCurrentIndex(0);
    }
    const CustomerSummary summary = _summary ? _summary->summary() : CustomerSummary();
    // Same order as the captions in _buildCards(): total, registered, unregistered. The figures
    // are written even while the failure page covers them.
    const qint64 figures[] = {summary.customerCount, summary.enterCount, summary.unenterCount};
    for (int i = 0; i < 3; ++i)
        _figures.at(i)->setText(QString::number(figures[i]) + QStringLiteral("  人"));
    _yesterday->setText(QStringLiteral("昨日：")
                        + Theme::span(QStringLiteral("+ %1").arg(summary.newCustomerCountYesterday), Theme::accent()));
    _consumers->setText(QStringLiteral("消费人数：%1").arg(summary.consumeCustomerCount));
    _badge->setVisible(summary.newUnenterCount > 0);

    // An absent list and an empty one are treated alike: both mean that there are no reminders to
    // show.
    const bool any = summary.remind && !summary.remind->isEmpty();
    // The avatars stay while the same customers show in them: a summary
    // read again for its figures keeps the strip as it is.
    QStringList shown;
    // Each customer adds three strings, so two customers make six. A change of avatar, nickname,
    // mobile or order therefore alters the list and leads to a rebuild.
    for (const Customer &customer : summary.remind.value_or(QList<Customer>()))
        shown << customer.avatar.value_or(QString()) << customer.nickname << reminderTooltip(customer);
    if (shown != _avatarsShown) {
        // Stored together with the rebuild, so that the next call compares with what the strip
        // really shows.
        _avatarsShown = shown;
        clearLayout(_avatars, WidgetLifetime::endsNow);
        for (const Customer &customer : summary.remind.value_or(QList<Customer>())) {
            auto *avatar = new CharAvatar(customer.avatar.value_or(QString()), customer.nickname, 28, _strip);
            avatar->setToolTip(reminderTooltip(customer));
            _avatars->addWidget(avatar);
        }
    }
    const std::optional<qint64> days = CustomerSummaryController::birthdayCountdown(summary, QDate::currentDate());
    _countdown->setText(days ? countdownFor(*days) : QString());
    // Needs both a reminder and a computed number of days. With reminders but no countdown, the
    // avatars stand alone.
    _countdown->setVisible(any && days);
    // A summary never read has no reminders to tell of: the strip does not
    // say that none are due.
    _noReminder->setText(_summary && _summary->summaryFailed() ? QStringLiteral("生日提醒加载失败")
                                                               : QStringLiteral("暂无已登记客户的生日记录～"));
    _noReminder->setVisible(!any);
}

// Reloads the summary and the customer controller independently; either one may be missing without
// stopping the other.
void CustomerPane::refresh()
{
    if (_summary)
        _summary->reload();
    if (_controller)
        _controller->reload();
}

void CustomerPane::openVisitors()
{
    QPointer<CustomerPane> self(this);
    // Holds the pane weakly, since the answer to the write below may come after the pane has been
    // destroyed.
    const auto open = [self] {
        if (self)
            CustomerSourceCustomerDialog::open(self);
    };
    // With new visitors waiting, their count is cleared first and the dialog opens when that write
    // ends. The ending is ignored, so a failed write still opens it. Without new visitors there is
    // nothing to write and the dialog opens at once.
    if (_summary && _summary->summary().newUnenterCount > 0)
        _summary->clearNewUnenter([open](WriteEnding) { open(); });
    else
        open();
}

// Does nothing without reminders, so a press on the strip has no effect while it says that none
// are due or that loading failed without any.
void CustomerPane::openBirthdays()
{
    if (!_summary || !_summary->summary().remind || _summary->summary().remind->isEmpty())
        return;
    QList<qint64> ids;
    // Customers without an id are left out, so the dialog may get fewer ids than the strip has
    // avatars.
    for (const Customer &customer : *_summary->summary().remind)
        if (customer.id)
            ids.append(*customer.id);
    QPointer<CustomerPane> self(this);
    CustomerBirthdayDialog::open(this, ids, [self] {
        if (self)
            self->refresh();
    });
}

// When the search pane calls back, the figures and the customer controller are both loaded again,
// as a customer may have been changed there. The summary is read with loadSummary() here, while
// refresh() uses reload().
void CustomerPane::openSearch()
{
    QPointer<CustomerPane> self(this);
    CustomerSearchPane::open([self] {
        if (!self)
            return;
        if (self->_summary)
            self->_summary->loadSummary();
        if (self->_controller)
            self->_controller->reload();
    });
}

// Passes no callback, so the pane reloads nothing after an export.
void CustomerPane::openExport()
{
    ExportCustomerDialog::open(this);
}

} // namespace vantrel
