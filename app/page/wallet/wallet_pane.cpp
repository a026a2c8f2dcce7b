/*
 * Builds the wallet page: a row of three cards with the account's figures and states, above a
 * panel whose two tabs show paged order tables. HomeController supplies the account and the
 * merchant application, WalletController today's income and the selected tab; their changed
 * signals run _rebuildIncome and _rebuildTabs, which read both afresh. _rebuildIncome compares a
 * text key of the cards' structure with the one last built, then either sets labels in place,
 * found by object name, or replaces the whole row. The card builders dereference the account
 * unchecked, so they may run only after _rebuildIncome has found one.
 */
#include "page/wallet/wallet_pane.h"

#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "controller/wallet/wallet_controller.h"
#include "iconfont/icon_font.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/auth/auth_page.h"
#include "constants/home_links.h"
#include "page/wallet/wallet_dialogs.h"
#include "page/wallet/wallet_order_panes.h"
#include "widget/wallet_widgets.h"
#include "widget/clear_layout.h"
#include "widget/common_button.h"
#include "widget/plain_scroll_area.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/done_bar.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Shared by the three cards and the empty placeholder, so the row keeps its height when the
// account arrives. The height is fixed: content added to a card has to fit into it.
constexpr int kWalletBoxHeight = 190;

QColor walletDim()
{
    return Theme::secondaryText();
}

// A small "?" whose tooltip explains the figure beside it.
QLabel *walletHelp(const QString &tip)
{
    QLabel *mark = Theme::label(QStringLiteral("\u24D8"), 13, walletDim());
    mark->setToolTip(tip);
    mark->setObjectName(QStringLiteral("walletHelp"));
    return mark;
}

// The colour goes into the style sheet as #AARRGGBB, because the plain name() would drop the alpha
// of a translucent colour. The button has no parent until the caller puts it into a layout.
QPushButton *walletLink(const QString &text, const QColor &color)
{
    auto *link = new QPushButton(text);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(Theme::font(13));
    link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; text-decoration: underline;"
                                       " background: transparent; }")
                            .arg(color.name(QColor::HexArgb)));
    return link;
}

// The id selector confines the background and the rounded corners to the box itself; the labels
// and buttons inside do not inherit them. The style depends on the object name, so a box that is
// renamed loses its background.
QWidget *walletBox()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("walletBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#walletBox { background: %1; border-radius: 8px; }").arg(Theme::surface().name()));
    box->setFixedHeight(kWalletBoxHeight);
    return box;
}

// The row ends in a stretch, so whatever a caller adds afterwards (a state button, a link, a
// spacing) lands at the right edge. The layout has no owner until the caller adds it to a column.
QHBoxLayout *walletHead(const QString &title, const QString &tip)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(Theme::label(title, 15, Theme::text(), true));
    row->addWidget(walletHelp(tip));
    row->addStretch(1);
    return row;
}

// The grey "未开通" band across the top right corner of a box.
class WalletBand : public QWidget
{
public:
    explicit WalletBand(QWidget *parent) : QWidget(parent)
    {
        // The band is a square of 90 pixels over the corner of the card; without this it would
        // swallow the clicks and hovers meant for what lies beneath its empty parts.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(90, 90);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the origin from the centre (45, 45) to (59, 31), nearer the corner. Turned by 45
        // degrees, the middle line of the band then enters at the top edge at x = 28 and leaves at
        // the right edge at y = 62. The 120 pixel length reaches past both edges, so the widget's
        // border cuts the ends off.
        p.translate(width() / 2.0 + 14, height() / 2.0 - 14);
        p.rotate(45);
        const QRectF band(-60, -11, 120, 22);
        p.fillRect(band, QColor(0xFF9E9E9E));
        QFont font = Theme::font(12);
        p.setFont(font);
        p.setPen(QColor(0xFF232326));
        p.drawText(band, Qt::AlignCenter, QStringLiteral("未开通"));
    }
};

// Keeps the band in the top right corner of its box, since the band is in no layout and nothing
// else would move it. It is a child of the box, so no one needs to hold or delete it.
class WalletBandHost : public QObject
{
public:
    WalletBandHost(QWidget *box, QWidget *band) : QObject(box), _band(band) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // In a box 400 pixels wide the band goes to x = 310. It is raised as well, so that it
        // stays above its siblings.
        if (event->type() == QEvent::Resize) {
            auto *box = static_cast<QWidget *>(watched);
            _band->move(box->width() - _band->width(), 0);
            _band->raise();
        }
        // The event is only observed; returning true would keep the resize from the box.
        return false;
    }

private:
    QWidget *_band;
};

// Null while there is no home controller or no account read yet. The pointer is borrowed from the
// controller, so it is fetched anew for each use and not kept across a change.
const Photog *walletAccount()
{
    const HomeController *home = HomeController::find();
    return home && home->photog() ? home->photog().get() : nullptr;
}

// The last read of the account failed: its figures may be stale.
bool walletAccountFailed()
{
    const HomeController *home = HomeController::find();
    return home && home->accountReadFailed();
}

// The reason of the failed read, empty when the last read succeeded. It is part of the shape key,
// so a new reason replaces the failure that is shown.
QString walletAccountFailure()
{
    const HomeController *home = HomeController::find();
    return home && home->accountReadFailed() ? home->accountReadStatus().message : QString();
}

// Null when no application is held, which also happens when its read failed. Callers that must
// tell the two apart ask walletApplicationFailure as well.
const AuthApplyment *walletApplication()
{
    const HomeController *home = HomeController::find();
    return home && home->authApplyment() ? &*home->authApplyment() : nullptr;
}

// The read of the merchant application failed with none read before: the
// accounts' state is not known, never "not opened".
std::optional<CallStatus> walletApplicationFailure()
{
    // A failed read counts only while no application is held. After an earlier successful read the
    // cards go on with the application they have.
    const HomeController *home = HomeController::find();
    if (home && home->authFailure() && !home->authApplyment())
        return home->authFailure();
    return std::nullopt;
}

} // namespace

WalletPane::WalletPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("walletPane"));
    // The result can be null, so every later use of _controller checks it first.
    _controller = Registry::shared().findOrLease<WalletController>(_lease, QString());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 24, 30, 0);
    column->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->addWidget(Theme::label(QStringLiteral("账户概览"), 20, Theme::text(), true));
    head->addStretch(1);
    auto *refreshButton = new CommonButton(QStringLiteral("刷新"), Theme::label(QStringLiteral("\u21BB"), 15),
                                           [this] { refresh(); });
    refreshButton->setObjectName(QStringLiteral("walletRefresh"));
    head->addWidget(refreshButton);
    column->addLayout(head);

    QScrollArea *scroll = plainScrollArea();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("walletContent"));
    content->setStyleSheet(QStringLiteral("#walletContent { background: transparent; }"));
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 20);
    inner->setSpacing(20);
    _incomeBox = new QWidget;
    // _rebuildIncome casts this layout back to QHBoxLayout to add the cards with a stretch, so its
    // type must stay the same.
    auto *boxes = new QHBoxLayout(_incomeBox);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(16);
    inner->addWidget(_incomeBox);

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("walletOrders"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#walletOrders { background: %1; border-radius: 8px; }").arg(Theme::surface().name()));
    _tabColumn = new QVBoxLayout(panel);
    _tabColumn->setContentsMargins(20, 12, 20, 16);
    _tabColumn->setSpacing(12);
    _tabBar = new QWidget;
    // The layout installs itself on the bar; _rebuildTabs fetches it again and casts it to
    // QHBoxLayout to add the titles.
    new QHBoxLayout(_tabBar);
    _tabColumn->addWidget(_tabBar);
    inner->addWidget(panel);
    inner->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // A change in the wallet controller can touch both the cards and the selected tab. The home
    // controller below feeds only the cards, so its signal leaves the order table alone.
    if (_controller)
        connect(_controller, &WalletController::changed, this, [this] {
            _rebuildIncome();
            _rebuildTabs();
        });
    if (HomeController *home = HomeController::find())
        connect(home, &HomeController::changed, this, &WalletPane::_rebuildIncome);
    // The first fill uses whatever the controllers already hold, as no signal need follow for data
    // read earlier. Both calls need _incomeBox, _tabBar and _tabColumn, so they come after the
    // layout is built.
    _rebuildIncome();
    _rebuildTabs();
}

WalletPane::~WalletPane() = default;

// Reduces the application's status to what the cards distinguish: 0 offers the opening, 1 links to
// the application's state, 2 links to the merchant platform. Status 3 gives 2, while 0 and -3 give
// 0 and any other value, such as 1, gives 1. Without an application the result is 0 whatever the
// status, so a group other than 0 guarantees callers an application.
int WalletPane::merchantGroup(qint64 status, bool hasApplication)
{
    if (!hasApplication || status == 0 || status == -3)
        return 0;
    return status == 3 ? 2 : 1;
}

// Starts two independent reads. The loading dialog and the closing message follow only the wallet
// controller's read; the outcome of the application's read is not waited for here.
void WalletPane::refresh()
{
    if (!_controller)
        return;
    // The accounts' state is read again with the figures.
    if (HomeController *home = HomeController::find())
        home->loadAuthStatus();
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    // The answer may arrive after the pane has been destroyed; the guarded pointer is null then
    // and the callback touches nothing of the pane.
    QPointer<WalletPane> self(this);
    _controller->refreshData([self, loading](bool ok) {
        if (!self)
            return;
        ViewUtil::hideLoadingDialog(loading);
        if (ok)
            ViewUtil::showGlobalInfoBar(QStringLiteral("已刷新"), {}, InfoBarSeverity::success);
        else
            ViewUtil::showGlobalInfoBar(QStringLiteral("刷新失败"));
    });
}

// Kind 1 is the WeChat account, and any other value leads to the Alipay dialog. The permission is
// checked before either dialog opens, so the chips and the add link need no check of their own.
void WalletPane::pressAccount(int kind)
{
    const MainController *main = MainController::find();
    if (!main || !main->hasPermission(PermissionKeys::manageWallet)) {
        ViewUtil::showInfoBar(this, QStringLiteral("抱歉："), MainController::noRightText());
        return;
    }
    if (kind == 1) {
        BindAccountDialog::open(this);
        return;
    }
    QPointer<WalletPane> self(this);
    BindAlipayAccountDialog::open(this, [self](const QString &account, const QString &name,
                                               const BindAlipayAccountDialog::Finished &finished) {
        // The dialog waits for an answer even when the pane or its controller is gone, so it is
        // told that the binding did not succeed.
        if (!self || !self->_controller)
            return finished(false);
        // The dialog closes only when the backend holds what was typed.
        self->_controller->bindAlipayAccount(account, name, [finished](WriteEnding ending) {
            finished(DoneBar::tell(ending, QStringLiteral("绑定成功")));
        });
    });
}

// Only records the choice. The titles and the table follow when the controller reports a change
// and _rebuildTabs reads the selection back.
void WalletPane::selectTab(int tab)
{
    if (_controller)
        _controller->setSelectedTab(tab);
}

void WalletPane::_openAuthPage()
{
    AuthPage::open();
}

// Joins everything that decides which widgets the cards consist of, and the texts that are not
// updated in place. Amounts, the rate and the account names are left out because _setIncomeFigures
// sets them: a balance going from 10 to 20 keeps the key and the widgets. Anything new shown on a
// card must go either into this key or into _setIncomeFigures, or it stays stale after a refresh.
QString WalletPane::_incomeShape() const
{
    const Photog *account = walletAccount();
    // Cannot be mistaken for a real key, since that one always contains separators.
    if (!account)
        return QStringLiteral("none");
    const Wallet &wallet = account->wallet;
    const AuthApplyment *application = walletApplication();
    const int group = merchantGroup(application ? application->status : 0, application != nullptr);
    QStringList key{QString::number(walletAccountFailed()), walletAccountFailure(),
                    QString::number(!_controller || _controller->todayFailed()),
                    QString::number(group), QString::number(wallet.hasWxAccount()),
                    QString::number(wallet.hasAliAccount()), wallet.subMchid.value_or(QString())};
    if (const std::optional<CallStatus> failure = walletApplicationFailure())
        key << QStringLiteral("failed") << failure->message;
    if (application)
        key << application->statusDesc() << application->statusColor().name() << application->merchantName.value_or(QString())
            << application->merchantShortname.value_or(QString()) << application->typeDesc()
            << application->legalPerson.value_or(QString()) << application->idCardName.value_or(QString());
    // The separator is a control character that does not occur in ordinary names, so neighbouring
    // fields cannot run together: "1" and "23" give another key than "12" and "3".
    return key.join(QChar(0x1F));
}

// Needs an account, which _rebuildIncome checks before the call. A label that the present cards do
// not have is skipped, so the names here must match those given by the card builders.
void WalletPane::_setIncomeFigures()
{
    const Wallet &wallet = walletAccount()->wallet;
    const bool accountFailed = walletAccountFailed();
    const auto set = [this](const char *name, const QString &text) {
        if (auto *label = _incomeBox->findChild<QLabel *>(QString::fromLatin1(name)))
            label->setText(text);
    };
    // (A failed account read shows its failed state: another shape.)
    if (!accountFailed)
        set("walletIncome", WalletController::yuanText(wallet.income));
    // After a failed read the label keeps its failure text; the shape key makes sure that the text
    // and this condition agree.
    if (_controller && !_controller->todayFailed())
        set("walletToday", QStringLiteral("今日收益  + ") + WalletController::yuanText(_controller->todayIncome()));
    if (!accountFailed) {
        set("walletBalance", QStringLiteral("￥") + WalletController::yuanText(wallet.balance));
        set("walletRate", WalletController::feeText(wallet.rate.value_or(0)));
    }
    // Both account chips carry the same object name, so the accountKind property set in
    // _accountButton tells which of the two names belongs in each.
    for (QWidget *chip : _incomeBox->findChildren<QWidget *>(QStringLiteral("walletChip")))
        if (auto *name = chip->findChild<QLabel *>(QStringLiteral("walletChipName")))
            name->setText(WalletController::maskedName(chip->property("accountKind").toInt() == 1
                                                           ? wallet.name.value_or(QString())
                                                           : wallet.nameAlipay.value_or(QString())));
    // The button disabled itself when it was clicked. If the new read fails in the same way the
    // shape is unchanged and the button survives, so it has to be made usable again here.
    if (auto *again = _incomeBox->findChild<QPushButton *>(QStringLiteral("walletFiguresReload"))) {
        again->setEnabled(true);
        again->setText(QStringLiteral("重新加载"));
    }
}

void WalletPane::_rebuildIncome()
{
    QLayout *boxes = _incomeBox->layout();
    // The cards stay while what they hold keeps its shape (the same failed
    // reads, accounts and merchant state): a refresh sets their figures.
    const QString shape = _incomeShape();
    // With no account before and after, both keys are "none" and the empty box simply stays.
    if (shape == _incomeShown) {
        if (walletAccount())
            _setIncomeFigures();
        return;
    }
    _incomeShown = shape;
    // Rebuilt on the controllers' signals, never from inside a box's own
    // event: the old boxes go at once.
    clearLayout(boxes, WidgetLifetime::endsNow);
    if (!walletAccount()) {
        // Until the home page has read the account: an empty box.
        auto *empty = walletBox();
        boxes->addWidget(empty);
        return;
    }
    // Equal stretches give the three cards the same width. The cast is needed because QLayout
    // itself offers no addWidget with a stretch.
    static_cast<QHBoxLayout *>(boxes)->addWidget(_incomeCard(), 1);
    static_cast<QHBoxLayout *>(boxes)->addWidget(_temporaryCard(), 1);
    static_cast<QHBoxLayout *>(boxes)->addWidget(_independentCard(), 1);
}

QWidget *WalletPane::_incomeCard()
{
    const Wallet &wallet = walletAccount()->wallet;
    QWidget *box = walletBox();
    box->setObjectName(QStringLiteral("walletBox"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(20, 18, 20, 18);
    column->addLayout(walletHead(QStringLiteral("累计收益（元）"), QStringLiteral("历史总收益，包含已提现和待提现的金额")));
    column->addStretch(1);
    // After a money write the figures are read again; a read that failed
    // leaves figures that may be stale: in their place the failure, its
    // reason and "重新加载".
    const bool accountFailed = walletAccountFailed();
    if (accountFailed) {
        column->addWidget(_figuresFailed(QStringLiteral("walletIncomeFailed")));
    } else {
        QLabel *income = Theme::label(WalletController::yuanText(wallet.income), 34, Theme::text(), true);
        income->setObjectName(QStringLiteral("walletIncome"));
        column->addWidget(income);
    }
    column->addStretch(1);
    // A missing controller counts as a failed read. That also protects the todayIncome() call
    // below, which is reached only when this is false.
    const bool todayFailed = !_controller || _controller->todayFailed();
    auto *todayRow = new QHBoxLayout;
    QLabel *today = Theme::label(todayFailed ? QStringLiteral("今日收益  读取失败")
                                             : QStringLiteral("今日收益  + ") + WalletController::yuanText(_controller->todayIncome()),
                                 13, todayFailed ? Theme::secondaryText() : Theme::accent());
    today->setObjectName(QStringLiteral("walletToday"));
    todayRow->addWidget(today);
    // When the account read failed too, the failure view above already offers the reload, so a
    // second link would be redundant.
    if (todayFailed && !accountFailed) {
        QPushButton *again = walletLink(QStringLiteral("重新加载"), Theme::accent());
        again->setObjectName(QStringLiteral("walletFiguresReload"));
        connect(again, &QPushButton::clicked, this, [this, again] {
            // The button is changed before refresh() and not touched afterwards, because a new
            // shape replaces the card and the button with it.
            again->setEnabled(false);
            again->setText(QStringLiteral("加载中…"));
            refresh();
        });
        todayRow->addWidget(again);
    }
    todayRow->addStretch(1);
    column->addLayout(todayRow);
    return box;
}

// Stands in for figures that must not be shown from a failed read. Its retry runs the whole
// refresh(), so either of the two cards that use it brings both back.
ReadFailedView *WalletPane::_figuresFailed(const QString &name)
{
    auto *failed = new ReadFailedView([this] { refresh(); }, nullptr, true);
    failed->setObjectName(name);
    CallStatus status;
    if (const HomeController *home = HomeController::find())
        status = home->accountReadStatus();
    failed->setStatus(status);
    return failed;
}

QWidget *WalletPane::_temporaryCard()
{
    const Photog &account = *walletAccount();
    const Wallet &wallet = account.wallet;
    const AuthApplyment *application = walletApplication();
    const int group = merchantGroup(application ? application->status : 0, application != nullptr);
    QWidget *box = walletBox();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    const QString tip = QStringLiteral(
                            "<b>临时账户（支付宝）：</b><br>·客户仅能通过「支付宝」支付相关费用，如：加片费等；<br>"
                            "·客户支付完成后，摄影师所得收入也仅能提现到已绑定的「支付宝」账户中；<br>"
                            "·临时账户提现时间不限制；<br>·临时账户的订单，一旦提现，则不再支持退款。<br>"
                            "<span style=\"color:%1\">独立账户开通后，将自动关闭临时账户（不可继续收款，但不影响已有订单提现）</span>")
        .arg(Theme::accent().name());
    QHBoxLayout *head = walletHead(QStringLiteral("临时账户（支付宝）"), tip);
    // Whether it is still in use follows the application, when it is known.
    const bool unknown = walletApplicationFailure().has_value();
    // Failure has to be tested apart from the group: when the read failed there is no application,
    // so the group is 0, and that alone would claim the account is in use.
    const bool inUse = !unknown && group == 0;
    auto *state = new QPushButton(unknown ? QStringLiteral("状态未知") : inUse ? QStringLiteral("使用中") : QStringLiteral("已关闭"));
    state->setObjectName(QStringLiteral("walletTemporaryState"));
    state->setFlat(true);
    state->setFont(Theme::font(12));
    state->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 8px; %1 %2 }")
                             .arg(Theme::textStyle(inUse ? Theme::accent() : walletDim()),
                                  Theme::fillStyle(inUse ? Theme::accentAt(40 / 255.0) : Theme::whiteAt(20 / 255.0), Theme::buttonRadius())));
    // Only the closed state explains itself on a click. The message says that the independent
    // account is open, which cannot be said while the state is unknown.
    if (!inUse && !unknown)
        connect(state, &QPushButton::clicked, this, [] {
            ViewUtil::showGlobalInfoBar(QStringLiteral("你当前已开通独立账户，临时账户已自动关闭"), {},
                                        InfoBarSeverity::warning);
        });
    head->addWidget(state);
    column->addLayout(head);

    auto *figures = new QHBoxLayout;
    const auto figure = [&](const QString &title, const QString &help, const QString &value, const QString &name) {
        auto *part = new QVBoxLayout;
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(Theme::label(title, 13, walletDim()));
        row->addWidget(walletHelp(help));
        row->addStretch(1);
        part->addLayout(row);
        QLabel *number = Theme::label(value, 22, Theme::text(), true);
        // _setIncomeFigures finds the number by this name, so a refresh can change the value
        // without building the card again.
        number->setObjectName(name);
        part->addWidget(number);
        figures->addLayout(part, 1);
    };
    if (walletAccountFailed()) {
        // The balance and the rate come with the account: neither is shown
        // from a read that failed.
        column->addWidget(_figuresFailed(QStringLiteral("walletBalanceFailed")));
    } else {
        figure(QStringLiteral("待提现"), QStringLiteral("尚未提现的金额（包含手续费）"),
               QStringLiteral("￥") + WalletController::yuanText(wallet.balance), QStringLiteral("walletBalance"));
        // An account without a rate is shown with rate 0, here and in _setIncomeFigures alike.
        figure(QStringLiteral("手续费"), QStringLiteral("提现时需要扣除的手续费比例（不包含微信/支付宝官方收取0.6%）"),
               WalletController::feeText(wallet.rate.value_or(0)), QStringLiteral("walletRate"));
        column->addLayout(figures);
    }
    column->addStretch(1);

    auto *accounts = new QHBoxLayout;
    accounts->setSpacing(8);
    accounts->addWidget(Theme::label(QStringLiteral("提现账号："), 13, walletDim()));
    // A WeChat account appears only when it is bound, with no link to add one. For Alipay there is
    // always an entry, the chip or the add link, and both lead to pressAccount(2).
    if (wallet.hasWxAccount())
        accounts->addWidget(_accountButton(1));
    if (wallet.hasAliAccount()) {
        accounts->addWidget(_accountButton(2));
    } else {
        QPushButton *add = walletLink(QStringLiteral("+添加"), Theme::accent());
        add->setObjectName(QStringLiteral("walletAddAlipay"));
        connect(add, &QPushButton::clicked, this, [this] { pressAccount(2); });
        accounts->addWidget(add);
    }
    accounts->addStretch(1);
    column->addLayout(accounts);
    return box;
}

// A chip for one bound account: its icon, the masked name and an arrow. Whether the chip exists
// follows the shape key, while its name is refreshed in place.
QWidget *WalletPane::_accountButton(int kind)
{
    const Wallet &wallet = walletAccount()->wallet;
    auto *chip = new WalletClickArea([this, kind] { pressAccount(kind); });
    chip->setObjectName(QStringLiteral("walletChip"));
    chip->setStyleSheet(QStringLiteral("#walletChip { %1 } #walletChip:hover { %2 }")
                            .arg(Theme::fillStyle(Theme::whiteAt(26 / 255.0), 12), Theme::fillStyle(Theme::whiteAt(20 / 255.0))));
    chip->setProperty("accountKind", kind);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(4, 3, 8, 3);
    row->setSpacing(6);
    auto *icon = new QLabel;
    // Rendered for the screen's pixel ratio, so the icon stays sharp on scaled displays. At 16
    // pixels inside the 22 pixel circle it has 3 pixels of colour on each side.
    icon->setPixmap(IconFont::pixmap(kind == 1 ? IconNames::weixin : IconNames::zhifubao, 16, Theme::text().name(),
                                     devicePixelRatioF()));
    icon->setFixedSize(22, 22);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 11px;")
                            .arg(kind == 1 ? QStringLiteral("#09BB07") : QStringLiteral("#1677FF")));
    row->addWidget(icon);
    QLabel *name = Theme::label(WalletController::maskedName(kind == 1 ? wallet.name.value_or(QString())
                                                                      : wallet.nameAlipay.value_or(QString())), 12);
    name->setObjectName(QStringLiteral("walletChipName"));
    row->addWidget(name);
    row->addWidget(Theme::label(QStringLiteral("\u203A"), 14, walletDim()));
    return chip;
}

// Shows one of four contents: the failed read, the offer to open the account, a link to the
// pending application, or a link to the merchant platform. The last two also list the merchant's
// details.
QWidget *WalletPane::_independentCard()
{
    const Wallet &wallet = walletAccount()->wallet;
    const AuthApplyment *application = walletApplication();
    const int group = merchantGroup(application ? application->status : 0, application != nullptr);
    QWidget *box = walletBox();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    const QString tip = QStringLiteral(
        "<b>独立账户（微信）：</b><br>·完成商户认证，即可开通独立账户；<br>"
        "·只有开通独立账户，客户才可以通过「微信」支付相关费用，如：加片费等；<br>"
        "·客户支付完成后，款项将自动提现到已认证的「微信」账户中；<br>"
        "·独立账户提现的订单支持退款，但需保证独立账户的余额充足；<br>"
        "<span style=\"color:%1\">·开通独立账户后，将会自动关闭临时账户；<br>·独立账户提现免手续费。</span>")
        .arg(Theme::accent().name());
    QHBoxLayout *head = walletHead(QStringLiteral("独立账户（微信）"), tip);
    // Comes before the tests of the group, which would be 0 here and show the offer. The early
    // return also leaves out the note and the band, as both depend on a known state.
    if (const std::optional<CallStatus> failure = walletApplicationFailure()) {
        // Not known: the failure and the read again, never "免费开通".
        head->addSpacing(40);
        column->addLayout(head);
        column->addStretch(1);
        // Reads only the application again, not the figures. The controller is looked up at the
        // click, so the view holds no pointer to it.
        auto *failed = new ReadFailedView(
            [] {
                if (HomeController *home = HomeController::find())
                    home->loadAuthStatus();
            },
            box, true);
        failed->setObjectName(QStringLiteral("walletMerchantFailed"));
        failed->setText(QStringLiteral("账户状态加载失败"));
        failed->setStatus(*failure);
        column->addWidget(failed);
        column->addStretch(1);
        return box;
    }
    if (group == 2) {
        QPushButton *go = walletLink(QStringLiteral("前往"), Theme::accent());
        go->setObjectName(QStringLiteral("walletMerchantSite"));
        connect(go, &QPushButton::clicked, this, [] { HomeLinks::openHttps(HomeLinks::shared().merchantPlatform()); });
        head->addWidget(go);
    } else if (group == 1) {
        // The application is not null here or in the detail lines below, because merchantGroup
        // gives 0 without one.
        QPushButton *state = walletLink(application->statusDesc(), application->statusColor());
        state->setObjectName(QStringLiteral("walletMerchantState"));
        connect(state, &QPushButton::clicked, this, [this] { _openAuthPage(); });
        head->addWidget(state);
    } else {
        // There is no link in this state; the 40 pixels keep the right end of the title row free,
        // where the band crosses the corner.
        head->addSpacing(40);
    }
    column->addLayout(head);
    if (group == 0) {
        column->addStretch(1);
        auto *open = new QPushButton(QStringLiteral("免费开通"));
        open->setObjectName(QStringLiteral("walletOpenMerchant"));
        open->setCursor(Qt::PointingHandCursor);
        open->setFixedSize(120, 34);
        open->setStyleSheet(Theme::accentButtonStyle());
        connect(open, &QPushButton::clicked, this, [this] { _openAuthPage(); });
        column->addWidget(open, 0, Qt::AlignLeft);
        column->addStretch(1);
    } else {
        const auto line = [&](const QString &label, const QString &value) {
            auto *row = new QHBoxLayout;
            row->addWidget(Theme::label(label, 13, walletDim()));
            QLabel *text = Theme::label(value, 13);
            // Lets the layout shrink the label below the width of its text, so a long name cannot
            // push the card wider than its share.
            text->setMinimumWidth(10);
            // The text is cut once to 220 pixels and not again when the card is resized; the
            // tooltip holds the full value.
            text->setText(text->fontMetrics().elidedText(value, Qt::ElideRight, 220));
            text->setToolTip(value);
            row->addWidget(text, 1);
            column->addLayout(row);
        };
        // An empty first value counts as missing. With "" and "AB" the result is "AB"; with
        // neither set it is an empty text.
        const auto firstOf = [](const std::optional<QString> &a, const std::optional<QString> &b) {
            return a && !a->isEmpty() ? *a : b.value_or(QString());
        };
        line(QStringLiteral("商户名称："), firstOf(application->merchantName, application->merchantShortname));
        if (wallet.subMchid && !wallet.subMchid->isEmpty())
            line(QStringLiteral("微信商户号："), *wallet.subMchid);
        else
            line(QStringLiteral("主体类型："), application->typeDesc());
        line(QStringLiteral("管理员："), firstOf(application->legalPerson, application->idCardName));
        column->addStretch(1);
    }
    auto *note = new QHBoxLayout;
    note->setSpacing(4);
    note->addWidget(Theme::label(QStringLiteral("\u24D8"), 13, Theme::accent()));
    note->addWidget(Theme::label(group == 0 ? QStringLiteral("独立账户提现免手续费")
                                           : QStringLiteral("客户支付后，款项将会自动提现至该账户中"), 12, Theme::accent()));
    note->addStretch(1);
    column->addLayout(note);
    // Made last, so the band lies above the widgets of the card. Both objects are children of the
    // box and go with it when the cards are rebuilt.
    if (group == 0)
        new WalletBandHost(box, new WalletBand(box));
    return box;
}

// Marks the selected title and swaps the order table only if the tab really changed, so a refresh
// of the figures does not throw away the user's page and filters.
void WalletPane::_rebuildTabs()
{
    const int tab = _controller ? _controller->selectedTab() : 0;
    // The two titles are made once; a refresh marks the selected one.
    auto *bar = static_cast<QHBoxLayout *>(_tabBar->layout());
    // The first title serves as the sign that the bar is filled; without the check every change
    // signal would add another pair.
    if (!_tabTitles[0]) {
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setSpacing(28);
        const QString titles[] = {QStringLiteral("选片订单"), QStringLiteral("预约订单")};
        for (int i = 0; i < 2; ++i) {
            auto *title = new QPushButton(titles[i]);
            title->setObjectName(QStringLiteral("walletTab%1").arg(i));
            title->setFlat(true);
            title->setCursor(Qt::PointingHandCursor);
            connect(title, &QPushButton::clicked, this, [this, i] { selectTab(i); });
            bar->addWidget(title);
            _tabTitles[i] = title;
        }
        bar->addStretch(1);
    }
    for (int i = 0; i < 2; ++i) {
        const bool selected = i == tab;
        QPushButton *title = _tabTitles[i];
        // A new title has no such property, and an invalid value reads as false. Without isValid()
        // a title that starts unselected would match at once and never get its font and style.
        if (title->property("walletTabSelected").isValid() && title->property("walletTabSelected").toBool() == selected)
            continue;
        title->setProperty("walletTabSelected", selected);
        QFont font = Theme::font(15);
        font.setBold(selected);
        title->setFont(font);
        // An unselected title keeps a transparent line of the same 3 pixels, so its text does not
        // move when the selection changes.
        title->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 4px 0;"
                                            " color: %1; border-bottom: 3px solid %2; }")
                                 .arg(selected ? Theme::text().name() : walletDim().name(QColor::HexArgb),
                                      selected ? Theme::accent().name() : QStringLiteral("transparent")));
    }
    if (tab == _shownTab)
        return;
    // Each showing of a tab starts afresh on page 1.
    _shownTab = tab;
    // deleteLater acts only once control is back in the event loop; hiding the old table first
    // keeps it from standing beside the new one until then.
    if (_orders) {
        _orders->hide();
        _orders->deleteLater();
    }
    // The conditional needs one common pointer type, which two sibling classes do not give by
    // themselves, so one side is cast to QWidget. Any tab other than 0 shows the reservations.
    _orders = tab == 0 ? static_cast<QWidget *>(new WalletProjectPane) : new WalletReservationPane;
    // Adding the table to the layout makes the panel its parent, and thereby its owner.
    _tabColumn->addWidget(_orders);
}

} // namespace vantrel
