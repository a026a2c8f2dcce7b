// The wallet against the stand-in's seeded studio: the pane and its lists,
// withdrawals and refunds sent once however often they are pressed, a lost
// answer that reloads the page, the events of a refund, the exports read
// back, the Alipay binding, and the ledger balancing after each of them.

#include "wallet_fixture.h"

#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "controller/wallet/order_money_actions.h"
#include "controller/wallet/wallet_controller.h"
#include "controller/wallet/wallet_export.h"
#include "database.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "platform/app_settings.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "routes/auth_routes.h"
#include "routes/wallet_ledger.h"
#include "support/fake_file_dialogs.h"
#include "support/read_failures.h"
#include "support/shown_bars.h"
#include "utils/xlsx/xlsx_reader.h"
#include "page/wallet/wallet_dialogs.h"
#include "page/wallet/wallet_order_panes.h"
#include "page/wallet/wallet_pane.h"
#include "page/setting/msg_close_tips.h"
#include "support/read_failures.h"
#include "widget/read_failed_view.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"
#include "widget/my_title_bar.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace vantrel::standin {
namespace {

// The room between a dialog's title strip and its first line of text.
int gapUnderTitle(QWidget *dialog)
{
    // The argument may contain a CommonDialog or be one itself. findChild searches descendants
    // only, so the cast covers the second case.
    auto *frame = dialog->findChild<CommonDialog *>();
    if (!frame && qobject_cast<CommonDialog *>(dialog))
        frame = static_cast<CommonDialog *>(dialog);
    // -1 stands for "nothing to measure", here and when no label qualifies below. Callers ask for
    // at least 12, so it fails their check instead of passing as a gap.
    if (!frame || !frame->titleBar())
        return -1;
    // Both edges are mapped into the frame's coordinates, so they can be subtracted although the
    // strip and the labels have different parents. A strip ending at 40 and a first label at 56
    // give 16.
    QWidget *strip = frame->titleBar()->parentWidget();
    const int stripBottom = strip->mapTo(frame, QPoint(0, strip->height())).y();
    int first = INT_MAX;
    for (QLabel *label : frame->panel()->findChildren<QLabel *>()) {
        // Hidden and empty labels show no text, and a label inside the strip would give a top
        // above the strip's lower edge, so none of these may set the minimum.
        if (!label->isVisible() || label->text().isEmpty() || strip->isAncestorOf(label))
            continue;
        first = std::min(first, label->mapTo(frame, QPoint(0, 0)).y());
    }
    return first == INT_MAX ? -1 : first - stripBottom;
}

// The brightest grey of a part of a dialog as the window draws it.
int brightestOf(QWidget *part)
{
    // The window is grabbed rather than the part alone, so that what its ancestors draw behind or
    // over it counts too.
    QWidget *window = part->window();
    const QImage shot = window->grab().toImage();
    const QRect area(part->mapTo(window, QPoint(0, 0)), part->size());
    int brightest = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence `<=`. A
    // part 10 high at y 5 covers rows 5 to 14.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            brightest = std::max(brightest, qGray(shot.pixel(x, y)));
    return brightest;
}

// Counts the emissions of one bus event while it lives. The listener captures `this`, so the
// object has to stay where it was built, and the destructor unsubscribes before `count` goes away.
// A copy would share the id and remove the original's listener.
struct WalletEvents
{
    explicit WalletEvents(EventName name) : id(bus().on(name, [this](const QVariant &) { ++count; })) {}
    ~WalletEvents() { bus().off(id); }
    EventBus::ListenerId id;
    int count = 0;
};

// Every debug, warning and error line written while it lives.
struct WalletLogCatcher
{
    // qInstallMessageHandler returns the handler it replaces, and the destructor puts that one
    // back. In between, messages are stored and not passed on.
    WalletLogCatcher() { previous = qInstallMessageHandler(&WalletLogCatcher::handle); }
    ~WalletLogCatcher() { qInstallMessageHandler(previous); }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { lines().append(message); }
    // A message handler is a plain function pointer and can't reach an instance, so the lines live
    // in a function static. They outlast the catcher, and a test has to clear them before relying
    // on them.
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    QtMessageHandler previous;
};

class WalletFlowTest : public WalletScreenFixture
{
protected:
    // The main account signed in, its home controller holding the account,
    // and the wallet pane shown on the page with its first page loaded.
    WalletPane *openPane(const DemoSession &session)
    {
        // ASSERT macros need a void function, so a failed sign-in is handed on as null and the
        // caller's ASSERT_TRUE stops the test.
        if (!openHome(session))
            return nullptr;
        // The lease is kept in the fixture and not in a local, so it lasts beyond this function.
        // Tests then reach the controller through WalletController::find().
        lease = Registry::shared().leaseNew<WalletController>();
        auto *pane = new WalletPane(page);
        pane->setGeometry(page->rect());
        pane->show();
        // A current list that isn't the project list ends the wait at once. A timeout is recorded
        // as a failure, yet the pane is still returned.
        EXPECT_TRUE(waitFor([&] { return !projectList(pane) || !projectList(pane)->isLoading(); }));
        return pane;
    }

    // orderPane() depends on the selected tab, and the cast gives null for the other kind of list.
    // Ask for a list after selectTab(), not before.
    static WalletProjectPane *projectList(WalletPane *pane) { return qobject_cast<WalletProjectPane *>(pane->orderPane()); }
    static WalletReservationPane *reservationList(WalletPane *pane)
    {
        return qobject_cast<WalletReservationPane *>(pane->orderPane());
    }

    // Looks through the query first and the form body second, so it serves both ways of sending.
    // The "<absent>" text keeps a missing key apart from one sent with an empty value.
    static QString walletField(const LoggedRequest &request, const QString &key)
    {
        for (const FormItems &items : {request.queryItems(), request.formItems()})
            for (const auto &[name, value] : items)
                if (name == key)
                    return value;
        return QStringLiteral("<absent>");
    }
    QString ledgerCheck() { return WalletLedger::check(standIn().database(), mainSession().gid); }
    // Counts by order key and kind, so a payout booked twice shows as 2. A query without a result
    // counts as 0, which fails the callers' checks for 1.
    qint64 ledgerRows(const QString &key, const QString &kind)
    {
        return standIn()
            .database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM wallet_ledger WHERE order_key = ? AND kind = ?"), {key, kind})
            .value_or(0)
            .toLongLong();
    }
    // The first row of the list for which `pick` holds, or -1.
    template <class Pick> static int rowWhere(WalletProjectPane *list, Pick pick)
    {
        // The index refers to orders() as loaded now. After a change of filter or page it has to
        // be searched again.
        for (int i = 0; i < list->orders().size(); ++i)
            if (pick(list->orders()[i]))
                return i;
        return -1;
    }
    // A row of the temporary account that may be withdrawn, once the list
    // (read again after a refresh) has answered; -1 when there is none.
    int withdrawableRow(WalletProjectPane *list)
    {
        // A filter change just before the call leaves a load under way, and an index picked from
        // the old rows could point at another order once the answer arrives.
        if (!waitFor([&] { return !list->isLoading(); }))
            return -1;
        return rowWhere(list, [&](const ProjectOrder &o) {
            return OrderMoneyActions::canWithdraw(o) && !o.subMchid
                   && WalletLedger::withdrawBlock(standIn().database(), o.id).isEmpty();
        });
    }
    DialogHandle topHandle() const { return DialogHandle{OverlayHost::of(page), OverlayHost::of(page)->topmost()}; }
    // Used before requests are counted: a count read right after the first answer could miss a
    // late duplicate.
    void settle(int quietMs = 300) { settleRequests(quietMs); }

    ControllerLease lease;
};

// Compares the pane with the account the home controller holds, then goes through merchant states,
// filters, a late answer, a refresh and the reservations tab. Later steps start from the filters
// and page that earlier ones left, so their order matters.
TEST_F(WalletFlowTest, PaneShowsTheLedgerAndPagesTheLists)
{
    EXPECT_EQ(ledgerCheck(), QString()) << "the seed balances";
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    WalletProjectPane *list = projectList(pane);
    ASSERT_TRUE(list);
    const Photog &account = *HomeController::find()->photog();
    // A positive income gives the label comparison below a real figure to match; zero could be a
    // mere default.
    EXPECT_GT(account.wallet.income, 0);
    EXPECT_EQ(pane->incomeBox()->findChild<QLabel *>(QStringLiteral("walletIncome"))->text(),
              WalletController::yuanText(account.wallet.income));
    EXPECT_EQ(pane->incomeBox()->findChild<QLabel *>(QStringLiteral("walletBalance"))->text(),
              QStringLiteral("￥") + WalletController::yuanText(account.wallet.balance));
    EXPECT_EQ(pane->incomeBox()->findChild<QLabel *>(QStringLiteral("walletRate"))->text(), QStringLiteral("0.6%"));
    EXPECT_TRUE(pane->incomeBox()->findChild<QAbstractButton *>(QStringLiteral("walletAddAlipay"))) << "no Alipay account yet";
    // The demo studio's application was approved: the independent account is open.
    EXPECT_TRUE(pane->incomeBox()->findChild<QAbstractButton *>(QStringLiteral("walletMerchantSite")));
    EXPECT_EQ(pane->incomeBox()->findChild<QAbstractButton *>(QStringLiteral("walletTemporaryState"))->text(),
              QStringLiteral("已关闭"));
    ASSERT_TRUE(waitFor([&] { return WalletController::find()->todayIncome() > 0; }));

    // "total" is a page count; 20 orders a page.
    EXPECT_EQ(list->rowCount(), WalletOrderPane::kPageSize);
    // At 20 orders a page, three pages take at least 41 orders, so the step to page 2 further down
    // has somewhere to go.
    EXPECT_GE(list->pageCount(), 3);
    EXPECT_EQ(list->pageNum(), 1);
    EXPECT_FALSE(list->preButton()->isEnabled());
    EXPECT_TRUE(list->nextButton()->isEnabled());
    const LoggedRequest first = requestLog().forPath(QStringLiteral("/project/order/list")).last();
    // The whole text is compared, so a filter that isn't set may not be sent, not even as an empty
    // field.
    EXPECT_EQ(wire(first), QByteArray("pageNum=1&size=20"));
    shoot(QStringLiteral("pane-open"));
    // The other merchant states: under way, and revoked (as never applied).
    const struct
    {
        qint64 status;
        const char *wx;
        const char *shot;
        const char *object;
    } states[] = {{1, "", "pane-in-review", "walletMerchantState"},
                  {-3, "", "pane-not-open", "walletOpenMerchant"}};
    for (const auto &state : states) {
        ASSERT_TRUE(AuthRoutes::setState(standIn().context(), mainSession().gid, state.status, QString::fromUtf8(state.wx)));
        HomeController::find()->loadAuthStatus();
        ASSERT_TRUE(waitFor([&] {
            return pane->incomeBox()->findChild<QAbstractButton *>(QString::fromLatin1(state.object)) != nullptr;
        })) << state.shot;
        shoot(QString::fromLatin1(state.shot));
    }
    // The loop ended on -3, where the independent account isn't open, so the temporary account now
    // reads as in use where it read as closed above.
    EXPECT_EQ(pane->incomeBox()->findChild<QAbstractButton *>(QStringLiteral("walletTemporaryState"))->text(),
              QStringLiteral("使用中"));

    // Two filters are set back to back, each starting a load. The last logged request is the one
    // that must carry both.
    list->changeStatusWithdraw(0);
    list->changeEndTime(QDateTime::currentDateTime());
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
    const LoggedRequest filtered = requestLog().forPath(QStringLiteral("/project/order/list")).last();
    EXPECT_EQ(walletField(filtered, QStringLiteral("statusWithdraw")), QStringLiteral("0"));
    // The end day goes out as its last millisecond, so payments later on that day still match: a
    // time of 10:15 chosen here is sent as 23:59:59.999.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(walletField(filtered, QStringLiteral("endTime")).toLongLong()).time(),
              QTime(23, 59, 59, 999));
    EXPECT_EQ(walletField(filtered, QStringLiteral("startTime")), QStringLiteral("<absent>"));
    for (const ProjectOrder &order : list->orders())
        EXPECT_EQ(order.statusWithdraw, 0);

    // A slow first page answered after a newer load is dropped.
    faults().add(QStringLiteral("/project/order/list"), Fault::delay(500), 1);
    // The delay covers one request, so the load for 1 is held while the load for -1 is answered at
    // once. settle(700) outlasts the 500 ms and gives the late answer its chance to overwrite the
    // list.
    list->changeStatusWithdraw(1);
    list->changeStatusWithdraw(-1);
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
    settle(700);
    EXPECT_EQ(list->statusWithdraw(), -1);
    // One order not yet withdrawn is proof enough, since an answer filtered to 1 would hold none.
    bool anyPending = false;
    for (const ProjectOrder &order : list->orders())
        anyPending = anyPending || order.statusWithdraw == 0;
    EXPECT_TRUE(anyPending) << "the unfiltered page stands, not the late withdrawn-only one";

    // "walletPaneRefresh" clears the filters and loads page 1.
    list->toNextPage();
    // Page 2 and the end time set earlier are the two things the refresh has to undo.
    ASSERT_TRUE(waitFor([&] { return !list->isLoading() && list->pageNum() == 2; }));
    bool refreshed = false;
    WalletController::find()->refreshData([&](bool ok) { refreshed = ok; });
    // The callback and the list's own load may end at different times, so both are waited for.
    ASSERT_TRUE(waitFor([&] { return refreshed && !list->isLoading() && list->pageNum() == 1; }));
    EXPECT_FALSE(list->endTime().has_value());

    pane->selectTab(1);
    WalletReservationPane *reservations = reservationList(pane);
    ASSERT_TRUE(reservations);
    ASSERT_TRUE(waitFor([&] { return !reservations->isLoading(); }));
    EXPECT_EQ(reservations->rowCount(), WalletOrderPane::kPageSize);
    bool sku = false;
    for (const Reservation &r : reservations->reservations())
        sku = sku || r.comboSku.has_value();
    EXPECT_TRUE(sku) << "the seed books variants";
    shoot(QStringLiteral("pane-reservations"));
}

// Follows a withdrawal from the pre-check to the booked payout, with further presses while the
// first answer is held. One request, one photogUpdated and one ledger row are allowed to come of
// it.
TEST_F(WalletFlowTest, WithdrawalPressedTwiceOrFromTwoPlacesIsSentOnce)
{
    WalletEvents photog(Events::photogUpdated);
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    WalletProjectPane *list = projectList(pane);
    list->changeStatusWithdraw(0);
    const int row = withdrawableRow(list);
    ASSERT_GE(row, 0);
    // A copy, because the list replaces its orders when it reloads and the id and key are needed
    // until the end of the test.
    const ProjectOrder order = list->orders()[row];

    // The dialog's way: pre-check, the Alipay item, the confirmation.
    standIn().database().exec(QStringLiteral("UPDATE wallets SET account_alipay = '13812345678', name_alipay = '王小明'"
                                             " WHERE photog_id = ?"),
                              {mainSession().gid});
    // The account was written straight into the database, so the home controller must read it
    // again before the dialog can offer the Alipay item.
    bool reloaded = false;
    HomeController::find()->loadPhotog([&](bool) { reloaded = true; });
    ASSERT_TRUE(waitFor([&] { return reloaded; }));
    // Until the pre-check answers, the item is disabled and looks it.
    faults().add(QStringLiteral("/project/order/withdraw/pre"), Fault::delay(600), 1);
    list->pressWithdraw(row);
    QWidget *dialog = topDialog();
    ASSERT_TRUE(dialog && dialog->findChild<QWidget *>(QStringLiteral("withdrawDialog")));
    EXPECT_GE(gapUnderTitle(dialog), 12) << "the first line keeps clear of the title strip";
    auto *item = dialog->findChild<QAbstractButton *>(QStringLiteral("withdrawAlipay"));
    ASSERT_FALSE(item->isEnabled());
    // Posted events are handled before each grab, so that the picture shows the item in its
    // current state.
    test::handlePosted();
    const int disabledBrightness = brightestOf(item);
    ASSERT_TRUE(waitFor([&] { return item->isEnabled(); }));
    test::handlePosted();
    // Greys run from 0 to 255, and the margin of 60 keeps small drawing differences from passing
    // as fading. A disabled item at 180 needs an enabled one of at least 241.
    EXPECT_LT(disabledBrightness + 60, brightestOf(item)) << "the disabled item is drawn faded";
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/order/withdraw/pre"))), "orderId=" + order.id.toUtf8());
    // The stored name 王小明 is shown masked, with its first and last characters left.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("withdrawChip"))->text(), QStringLiteral("王*明"));
    shoot(QStringLiteral("withdraw-dialog"), false);
    item->click();
    QWidget *confirm = topDialog();
    ASSERT_TRUE(confirm && confirm->findChild<QWidget *>(QStringLiteral("withdrawConfirmDialog")));
    shoot(QStringLiteral("withdraw-confirm"), false);

    // A slow answer: the confirmation, the list's button and the detail
    // dialog's all pressed while it is on its way.
    faults().add(QStringLiteral("/project/order/withdraw"), Fault::delay(500), 1);
    confirm->findChild<QAbstractButton *>(QStringLiteral("withdrawConfirmOk"))->click();
    // Waits for the request to arrive while its answer is still held. The busy checks and extra
    // presses below have to happen within those 500 ms.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/order/withdraw")) == 1; }));
    EXPECT_TRUE(OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(order)));
    EXPECT_FALSE(list->button(row, QStringLiteral("withdrawButton"))->isEnabled()) << "disabled while on its way";
    // Three more presses by different ways: the list's method, its button handler and the shared
    // actions. All meet the same busy order key, so none may send.
    list->withdraw(order, 2);
    list->pressWithdraw(row);
    OrderMoneyActions::shared().withdraw(order, 2, context(), {});
    ASSERT_TRUE(waitFor([&] { return !OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(order)); }));
    // The bar lasts two seconds.
    const QStringList shownBars = takeInfoBars(page);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/order/withdraw")), 1);
    const LoggedRequest sent = lastRequest(QStringLiteral("/project/order/withdraw"));
    // The click on the Alipay item must end up as payWay=2, with nothing else in the body but the
    // order.
    EXPECT_EQ(wire(sent), "orderId=" + order.id.toUtf8() + "&payWay=2");
    EXPECT_EQ(list->orders()[row].statusWithdraw, 1);
    EXPECT_EQ(list->button(row, QStringLiteral("withdrawButton"))->text(), QStringLiteral("已提现"));
    EXPECT_EQ(photog.count, 1);
    EXPECT_TRUE(shownBars.contains(QStringLiteral("提现成功|款项将在24小时内到账"))) << shownBars.join(',').toStdString();
    // Catches what the request count can't: a single request that books the payout twice.
    EXPECT_EQ(ledgerRows(WalletLedger::projectKey(order.id), QStringLiteral("withdrawal")), 1);
    EXPECT_EQ(ledgerCheck(), QString());
    // The backend pays out once and refunds no paid-out temporary order.
    EXPECT_NE(postForm(QStringLiteral("/project/order/withdraw"), {{QStringLiteral("orderId"), order.id}, {QStringLiteral("payWay"), QStringLiteral("2")}},
                       &mainSession()).code(),
              QStringLiteral("0000"));
    EXPECT_NE(postForm(QStringLiteral("/project/order/refund"), {{QStringLiteral("orderId"), order.id}}, &mainSession()).code(),
              QStringLiteral("0000"));
    EXPECT_EQ(ledgerCheck(), QString());
}

// A change can be applied by the backend and its answer still be lost. The client then reads the
// list again instead of claiming success or failure, and the status it finds stops a second
// refund.
TEST_F(WalletFlowTest, LostAnswerReloadsThePageAndTheSecondPressIsRefused)
{
    WalletEvents photog(Events::photogUpdated);
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    WalletProjectPane *list = projectList(pane);
    // An order with a sub-merchant is needed, since the dialog is expected to carry its
    // own-account note.
    const int row = rowWhere(list, [](const ProjectOrder &o) { return OrderMoneyActions::canRefund(o) && o.subMchid; });
    ASSERT_GE(row, 0);
    const ProjectOrder order = list->orders()[row];
    // afterApplying carries out the change and spoils only the answer, so the refund is in the
    // ledger while the client has no usable reply.
    const struct
    {
        const char *name;
        Fault fault;
    } losses[] = {{"closed", Fault::afterApplying(Fault::closeConnection())},
                  {"503", Fault::afterApplying(Fault::httpStatus(503))}};
    // The refund goes through, then the connection closes unanswered.
    faults().add(QStringLiteral("/project/order/refund"), losses[0].fault, 1);
    // Opening the pane has already asked for the list, so only a request beyond this count shows
    // that the lost answer caused a reload.
    const int listsBefore = requestsTo(QStringLiteral("/project/order/list"));
    list->pressRefund(row);
    QWidget *dialog = topDialog();
    ASSERT_TRUE(dialog && dialog->findChild<QWidget *>(QStringLiteral("refundProjectDialog")));
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("refundNote"))) << "own-account note";
    test::handlePosted();
    EXPECT_GE(gapUnderTitle(dialog), 12) << "the first line keeps clear of the title strip";
    shoot(QStringLiteral("refund-project-dialog"), false);
    dialog->findChild<QAbstractButton *>(QStringLiteral("refundOk"))->click();
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/order/list")) > listsBefore && !list->isLoading(); }));
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/order/refund")), 1);
    const QStringList told = takeInfoBars(pane);
    EXPECT_FALSE(told.contains(QStringLiteral("已发起退款|款项将在2小时内原路退回"))) << "no success claimed";
    EXPECT_TRUE(warnings.contains(CallStatus::unknownMessage())) << "told as unknown, not as failed";
    EXPECT_EQ(photog.count, 1) << "the figures beside the list are read again";
    // The reload asks for the same page with the same filters, which is why the old index is used
    // to find the order again.
    EXPECT_EQ(list->orders()[row].status, 4) << "the reload shows what the backend holds";
    EXPECT_FALSE(list->button(row, QStringLiteral("refundButton"))->isEnabled());
    // Both the button's handler and the direct method are tried on the refunded order. The count
    // staying at 1 shows that neither sends.
    list->pressRefund(row);
    list->refund(list->orders()[row]);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/order/refund")), 1) << "a refunded order sends nothing more";
    EXPECT_EQ(ledgerRows(WalletLedger::projectKey(order.id), QStringLiteral("refund")), 1);
    EXPECT_EQ(ledgerCheck(), QString());

    // A 503 after the change: the same.
    const int next = rowWhere(list, [](const ProjectOrder &o) { return OrderMoneyActions::canRefund(o); });
    ASSERT_GE(next, 0);
    faults().add(QStringLiteral("/project/order/refund"), losses[1].fault, 1);
    list->refund(list->orders()[next]);
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/order/refund")) == 2; }));
    ASSERT_TRUE(waitFor([&] { return !OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(list->orders()[next])); }));
    // The order stops being busy apart from the list's reload, so the new status has to be waited
    // for separately.
    ASSERT_TRUE(waitFor([&] { return !list->isLoading() && list->orders()[next].status == 4; }));
    EXPECT_EQ(ledgerCheck(), QString());
}

// A refund redraws the list's rows: the list stays where the person had
// scrolled it, with the row they acted on in view.
TEST_F(WalletFlowTest, ARefundKeepsTheListWhereItWasScrolled)
{
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    WalletProjectPane *list = projectList(pane);
    QScrollArea *area = pane->findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    QScrollBar *bar = area->verticalScrollBar();
    // In a list that fits the page the scroll value would stay at 0 whatever the refund did.
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; })) << "the list is taller than the page";
    // Searched from the bottom, so that bringing the row into view really scrolls the list. `row <
    // 0` ends the loop at the first match.
    int row = -1;
    for (int i = list->rowCount() - 1; i >= 0 && row < 0; --i)
        if (OrderMoneyActions::canRefund(list->orders()[i]))
            row = i;
    ASSERT_GE(row, 0);
    // A widget takes the keyboard focus only in an active window; without this the wait for
    // hasFocus() below would time out.
    QApplication::setActiveWindow(stack.get());
    area->ensureWidgetVisible(list->row(row), 0, 0);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    QStringList moves; // where the list went, to tell why it moved
    // The focused widget is noted along with the position, because a scroll area follows the
    // focus: redrawing the rows or disabling the focused button can pass the focus on and scroll
    // the list with it.
    QObject::connect(bar, &QAbstractSlider::valueChanged, list, [&](int value) {
        QWidget *focus = QApplication::focusWidget();
        moves << QStringLiteral("%1/%2 focus %3").arg(value).arg(bar->maximum()).arg(focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') + focus->objectName() : QStringLiteral("-"));
    });
    QAbstractButton *refund = list->button(row, QStringLiteral("refundButton"));
    // click() doesn't move the focus as a mouse press can, so the button is given it by hand.
    refund->setFocus();
    ASSERT_TRUE(waitFor([&] { return refund->hasFocus(); }));
    refund->click();
    QWidget *dialog = topDialog();
    ASSERT_TRUE(dialog && dialog->findChild<QWidget *>(QStringLiteral("refundProjectDialog")));
    dialog->findChild<QAbstractButton *>(QStringLiteral("refundOk"))->click();
    // Status and button are both waited for, since the position matters after the rows have been
    // redrawn, not before.
    ASSERT_TRUE(waitFor([&] { return list->orders()[row].status == 4 && !list->button(row, QStringLiteral("refundButton"))->isEnabled(); }));
    settle();
    EXPECT_EQ(bar->value(), scrolled) << moves.join(QStringLiteral("; ")).toStdString();
    QWidget *shown = list->row(row);
    // In viewport coordinates a row scrolled off the top has a negative y. Any overlap will do: in
    // a viewport 600 high, a row at y 560 counts and one at y 600 doesn't.
    const QRect rowInView(shown->mapTo(area->viewport(), QPoint(0, 0)), shown->size());
    EXPECT_TRUE(area->viewport()->rect().intersects(rowInView)) << "the refunded row is in view";
}

// Refunds one reservation with a plan and one without. The plan brings a second question, force=1
// and a planUpdated event; without it force=0 goes out and the plan count stays at 1.
TEST_F(WalletFlowTest, ReservationRefundsSendForceAndAnnounce)
{
    WalletEvents photog(Events::photogUpdated);
    WalletEvents plans(Events::planUpdated);
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    pane->selectTab(1);
    WalletReservationPane *list = reservationList(pane);
    ASSERT_TRUE(list && waitFor([&] { return !list->isLoading(); }));
    // One search for both halves of the test: `withPlan` is compared with has_value(), so true
    // finds a reservation with a plan and false one without. -1 means that none fits.
    const auto rowOf = [&](bool withPlan) {
        for (int i = 0; i < list->reservations().size(); ++i) {
            const Reservation &r = list->reservations()[i];
            // The stand-in keeps payments it paid out from being refunded.
            const bool paidOut = standIn()
                                     .database()
                                     .scalar(QStringLiteral("SELECT withdrawn FROM reservations WHERE id = ?"), {r.id})
                                     .value_or(0)
                                     .toLongLong()
                                 == 1;
            if (OrderMoneyActions::canRefund(r) && r.plan.has_value() == withPlan && !paidOut)
                return i;
        }
        return -1;
    };
    // With a plan: "谨慎！" asks; Enter decides nothing, "退款且删除计划" sends force.
    const int planned = rowOf(true);
    ASSERT_GE(planned, 0);
    // Copied out, because the refund changes the list and the id is needed afterwards to check
    // what was sent.
    const Reservation withPlan = list->reservations()[planned];
    list->pressRefund(planned);
    QWidget *dialog = topDialog();
    ASSERT_TRUE(dialog && dialog->findChild<QWidget *>(QStringLiteral("refundReservationDialog")));
    shoot(QStringLiteral("refund-reservation-dialog"), false);
    // For a reservation with a plan this button sends nothing yet. It opens the question above the
    // first dialog, and topDialog() must then return that one.
    dialog->findChild<QAbstractButton *>(QStringLiteral("refundOk"))->click();
    QWidget *ask = topDialog();
    ASSERT_NE(ask, dialog);
    shoot(QStringLiteral("refund-reservation-ask"), false);
    // The key goes to each child and then to the dialog itself, so a default button anywhere in it
    // would react. The dialog must stay on top and no refund may be sent.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    for (QWidget *w : ask->findChildren<QWidget *>())
        QApplication::sendEvent(w, &enter);
    QApplication::sendEvent(ask, &enter);
    settle(200);
    EXPECT_EQ(topDialog(), ask) << "Enter deletes no plan";
    EXPECT_EQ(requestsTo(QStringLiteral("/reservation/order/refund")), 0);
    QAbstractButton *deleting = nullptr;
    for (QAbstractButton *b : ask->findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("退款且删除计划"))
            deleting = b;
    ASSERT_TRUE(deleting);
    deleting->click();
    ASSERT_TRUE(waitFor([&] { return list->reservations()[planned].payStatus == 3; }));
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/reservation/order/refund"))),
              QByteArray("id=") + QByteArray::number(withPlan.id) + "&force=1");
    EXPECT_EQ(photog.count, 1);
    EXPECT_EQ(plans.count, 1);
    EXPECT_FALSE(list->button(planned, QStringLiteral("autoWithdrawn"))) << "gone once refunded";
    EXPECT_EQ(list->button(planned, QStringLiteral("refundButton"))->text(), QStringLiteral("已退款"));

    // Without a plan: no question, force false, no "planUpdated"; a double
    // press sends one.
    const int plain = rowOf(false);
    ASSERT_GE(plain, 0);
    const Reservation bare = list->reservations()[plain];
    faults().add(QStringLiteral("/reservation/order/refund"), Fault::delay(400), 1);
    // The second call comes while the first is held for 400 ms. The total of 2 checked below is
    // one request for the reservation with a plan and one for this.
    list->refund(bare, false);
    list->refund(bare, false);
    ASSERT_TRUE(waitFor([&] { return list->reservations()[plain].payStatus == 3; }));
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/reservation/order/refund")), 2);
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/reservation/order/refund"))),
              QByteArray("id=") + QByteArray::number(bare.id) + "&force=0");
    EXPECT_EQ(plans.count, 1);
    EXPECT_EQ(ledgerCheck(), QString());
}

// Hands the export entries it can't read and checks that each is named to the user and left out of
// the sheet. What opening the pane reported is taken away first, so the bar compared at the end is
// the export's own.
TEST_F(WalletFlowTest, AnExportNamesTheOrdersItCouldNotRead)
{
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    takeInfoBars(page);
    // An amount that is text, an entry that is no object, and an object holding nothing but an id.
    // The first and last are named by their id, with the number 31 turned into text; the middle
    // one has none and is named by its place counted from 1, 第2条.
    const Json list = Json::parse(R"([{"id": "ORD-7", "amount": "ten"}, 12, {"id": 31}])");
    QStringList skipped;
    const XlsxSheet sheet = WalletExport::projectOrderSheet(list, QStringLiteral("Studio"), &skipped);
    EXPECT_EQ(skipped, (QStringList{"ORD-7", "第2条", "31"}));
    // Row 0 holds the titles. A cell in a later row would mean that part of an unreadable order
    // had been written.
    for (const XlsxCell &cell : sheet.cells)
        EXPECT_EQ(cell.row, 0) << "only the titles";
    WalletExport::reportSkipped(QStringLiteral("订单"), skipped);
    EXPECT_EQ(takeInfoBars(page), QStringList{QStringLiteral("已导出，3条订单无法读取，未写入：|ORD-7、第2条、31")});
}

// Exports both lists and reads the files back. A file at the path given by the fake dialog is the
// sign of success, so the failing export runs first, while that path is still free.
TEST_F(WalletFlowTest, ExportsAreReadBackAndAFailedFetchWritesNothing)
{
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    WalletProjectPane *list = projectList(pane);
    // The directory and its files are removed when this object goes out of scope, so it has to
    // live as long as the paths made from it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orders.xlsx"));

    // Only one day set: nothing is asked.
    list->changeStartTime(QDateTime::currentDateTime().addDays(-40));
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
    list->exportExcel();
    EXPECT_TRUE(takeInfoBars(page).contains(QStringLiteral("请先选择日期范围|")));
    list->changeEndTime(QDateTime::currentDateTime());
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));

    // A failed fetch: reported, nothing written.
    files->addSaveAnswer(path);
    faults().add(QStringLiteral("/project/order/list"), Fault::httpStatus(503), 1);
    list->exportExcel();
    // A reason follows the prefix, so the bars are matched by the prefix alone.
    ASSERT_TRUE(waitFor([&] { return !takeInfoBars(page).filter(QStringLiteral("导出失败：")).isEmpty(); }));
    EXPECT_FALSE(QFile::exists(path));

    // Queues the path for the next save dialog. The fault covered one request and is used up, so
    // this export gets a real answer.
    files->addSaveAnswer(path);
    list->exportExcel();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path); }));
    const LoggedRequest fetch = requestLog().forPath(QStringLiteral("/project/order/list")).last();
    // The export asks with a page size of its own, not the 20 of the screen, so that matching
    // orders beyond the page shown are included.
    EXPECT_EQ(walletField(fetch, QStringLiteral("size")), QStringLiteral("99999"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const XlsxReader::Book book = XlsxReader::read(file.readAll(), XlsxReader::Limits());
    ASSERT_EQ(book.sheets.size(), 1);
    const XlsxReader::Sheet &sheet = book.sheets.first();
    ASSERT_GE(sheet.rows.size(), 2);
    QStringList titles;
    for (const XlsxReader::Cell &cell : sheet.rows.first().cells)
        titles << cell.value;
    EXPECT_EQ(titles.join(','), QStringLiteral("商户订单号,项目,摄影师,场景,加片套餐,支付时间,交易状态,金额,提现情况"));
    // Counted in the database with the list's own bounds, both inclusive, as a number independent
    // of the export. With 57 matching orders the sheet has 58 rows, one of them the titles.
    const qint64 inRange = standIn()
                               .database()
                               .scalar(QStringLiteral("SELECT COUNT(*) FROM project_orders WHERE gid = ? AND pay_time >= ? AND pay_time <= ?"),
                                       {mainSession().gid, *list->startTime(), *list->endTime()})
                               .value_or(0)
                               .toLongLong();
    EXPECT_EQ(sheet.rows.size() - 1, inRange) << "every matching order, across pages";
    const Photog &studio = *HomeController::find()->photog();
    bool studioLine = false;
    for (const XlsxReader::Row &row : sheet.rows) {
        for (const XlsxReader::Cell &cell : row.cells) {
            // Amounts and payment times are written as text as well, so no other kind may turn up.
            EXPECT_EQ(cell.kind, XlsxReader::Kind::text);
            // Columns count from 0, so column 2 is the third title, 摄影师. One such line is enough.
            studioLine = studioLine
                         || (cell.column == 2 && cell.value == studio.nickname + QStringLiteral("（") + studio.mobileNum + QStringLiteral("）"));
        }
    }
    EXPECT_TRUE(studioLine) << "orders without staff name the studio";

    // The reservations go through the schedule's export.
    pane->selectTab(1);
    WalletReservationPane *reservations = reservationList(pane);
    ASSERT_TRUE(reservations && waitFor([&] { return !reservations->isLoading(); }));
    reservations->changeStartTime(QDateTime::currentDateTime().addDays(-100));
    reservations->changeEndTime(QDateTime::currentDateTime());
    ASSERT_TRUE(waitFor([&] { return !reservations->isLoading(); }));
    const QString second = dir.filePath(QStringLiteral("reservations.xlsx"));
    files->addSaveAnswer(second);
    reservations->exportExcel();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(second); }));
    QFile written(second);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const XlsxReader::Book reservationBook = XlsxReader::read(written.readAll(), XlsxReader::Limits());
    ASSERT_EQ(reservationBook.sheets.size(), 1);
    // The title row and at least 30 reservations. That is more than one screen page of 20, so the
    // export can't have stopped at the page shown.
    EXPECT_GE(reservationBook.sheets.first().rows.size(), 31);
    EXPECT_EQ(reservationBook.sheets.first().rows.first().cells.first().value, QStringLiteral("客户姓名"));
}

// Binds an account through the dialog, first with a number that is too short and then with a full
// one, and searches the caught log lines for both the account and the name at the end.
TEST_F(WalletFlowTest, AlipayBindingSendsTheTypedAccountAndLogsNoneOfIt)
{
    // Installed before the pane opens, so that messages from sign-in and the first reads are
    // caught too.
    WalletLogCatcher log;
    WalletLogCatcher::lines().clear();
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    // The argument is the pay way: 2 opens the Alipay dialog here, 1 the WeChat one further down.
    pane->pressAccount(2);
    QWidget *dialog = topDialog();
    ASSERT_TRUE(dialog && dialog->findChild<QWidget *>(QStringLiteral("bindAlipayDialog")));
    auto *account = dialog->findChild<QLineEdit *>(QStringLiteral("alipayAccount"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("alipayName"));
    shoot(QStringLiteral("bind-alipay-dialog"), false);
    // Ten digits, one short of the number accepted below, and no mail address either. The dialog
    // has to refuse it by itself, without a request.
    account->setText(QStringLiteral("1381234567"));
    name->setText(QStringLiteral("王小明"));
    auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("alipayOk"));
    ok->click();
    EXPECT_TRUE(takeInfoBars(page).contains(QStringLiteral("账号格式错误：|通常是手机号或邮箱")));
    EXPECT_EQ(requestsTo(QStringLiteral("/photog/account/bind/alipay")), 0);
    account->setText(QStringLiteral("13812345678"));
    // The refusal left the dialog open, so the same button and the name already typed serve again.
    ok->click();
    ASSERT_TRUE(waitFor([&] { return HomeController::find()->photog()->wallet.hasAliAccount(); }));
    // The name travels as percent-encoded UTF-8, so 王 becomes %E7%8E%8B, while the digits go out
    // unchanged.
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/photog/account/bind/alipay"))),
              QByteArray("account=13812345678&name=") + QUrl::toPercentEncoding(QStringLiteral("王小明")));
    ASSERT_TRUE(waitFor([&] { return pane->incomeBox()->findChild<QWidget *>(QStringLiteral("walletChip")) != nullptr; }));
    EXPECT_EQ(pane->incomeBox()->findChild<QLabel *>(QStringLiteral("walletChipName"))->text(), QStringLiteral("王*明"));
    EXPECT_FALSE(pane->incomeBox()->findChild<QAbstractButton *>(QStringLiteral("walletAddAlipay")));
    shoot(QStringLiteral("pane-alipay-bound"));

    pane->pressAccount(1);
    QWidget *code = topDialog();
    ASSERT_TRUE(code && code->findChild<QWidget *>(QStringLiteral("bindAccountDialog")));
    ASSERT_TRUE(waitFor([&] { return code->findChild<QLabel *>(QStringLiteral("bindCode"))->isVisible(); }));
    shoot(QStringLiteral("bind-wechat-dialog"), false);
    // Checked last, so that lines written by the binding, the account's reload and the WeChat
    // dialog are all searched.
    for (const QString &line : WalletLogCatcher::lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("13812345678"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("王小明"))) << line.toStdString();
    }
}

TEST_F(WalletFlowTest, DetailDialogShowsTheOrderAndCopiesIt)
{
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    WalletProjectPane *list = projectList(pane);
    list->changeStatusWithdraw(0);
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
    // The dialog is expected to offer both a withdrawal and the link to the packs, so the order
    // must be open to withdrawal and have `addServicePrice` set.
    const int row = rowWhere(list, [](const ProjectOrder &o) { return OrderMoneyActions::canWithdraw(o) && o.addServicePrice; });
    ASSERT_GE(row, 0);
    list->showInfo(row);
    QWidget *dialog = topDialog();
    ASSERT_TRUE(dialog && dialog->findChild<QWidget *>(QStringLiteral("orderInfoDialog")));
    EXPECT_TRUE(dialog->findChild<QAbstractButton *>(QStringLiteral("orderWithdraw")));
    EXPECT_TRUE(dialog->findChild<QAbstractButton *>(QStringLiteral("orderPacksLink")));
    shoot(QStringLiteral("order-info-dialog"), false);
    dialog->findChild<QAbstractButton *>(QStringLiteral("orderCopy"))->click();
    EXPECT_TRUE(takeInfoBars(page).contains(QStringLiteral("已复制|")));
    // Its withdrawal hands the pay way to the list, which sends it.
    topHandle().close(2);
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/order/withdraw")) == 1; }));
    ASSERT_TRUE(waitFor([&] { return list->orders()[row].statusWithdraw == 1 || !OrderMoneyActions::shared().isBusy(
                                                                                   OrderMoneyActions::keyOf(list->orders()[row])); }));
    EXPECT_EQ(ledgerCheck(), QString());
}

TEST_F(WalletFlowTest, DrawnMoneyOperationsKeepTheLedgerBalanced)
{
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    WalletProjectPane *list = projectList(pane);
    // The fixed seed repeats the same draws in each run, so the operation number in a failure
    // message can be followed up.
    QRandomGenerator random(20261216);
    const Fault answers[] = {Fault::delay(250), Fault::afterApplying(Fault::closeConnection()),
                             Fault::afterApplying(Fault::httpStatus(503)), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("余额不足"))};
    int presses = 0;
    for (int op = 0; op < 40; ++op) {
        // A lost answer in the previous round makes the list reload. Drawing a row before that has
        // ended could pick from orders about to be replaced.
        ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
        const int row = int(random.bounded(list->orders().size()));
        const ProjectOrder order = list->orders()[row];
        const bool withdrawal = random.bounded(2) == 0;
        const quint32 fate = random.bounded(6);
        const QString path = withdrawal ? QStringLiteral("/project/order/withdraw") : QStringLiteral("/project/order/refund");
        // `fate` runs from 0 to 5. 0 to 3 pick one of the four faults, while 4 and 5 leave the
        // answer alone, so about a third of the rounds run undisturbed.
        if (fate < 4)
            faults().add(path, answers[fate], 1);
        // One press or two. If the first one sent a request, the second meets a busy order.
        const int times = 1 + int(random.bounded(2));
        for (int press = 0; press < times; ++press) {
            ++presses;
            if (withdrawal)
                list->withdraw(order, 2);
            else
                list->refund(order);
        }
        // An operation that sent nothing leaves the order idle, and the wait then ends at once.
        ASSERT_TRUE(waitFor([&] { return !OrderMoneyActions::shared().isBusy(OrderMoneyActions::keyOf(order)); }));
        // A fault that no request used up would otherwise strike in a later round and on another
        // order.
        faults().clear();
        // Stops at the first imbalance, since every later round would report it again and hide
        // which operation caused it.
        ASSERT_EQ(ledgerCheck(), QString()) << "after operation " << op;
    }
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
    settle();
    const int sent = requestsTo(QStringLiteral("/project/order/withdraw")) + requestsTo(QStringLiteral("/project/order/refund"));
    // Only an upper bound can be given, because refused and repeated presses send nothing: 60
    // presses may well lead to 25 requests.
    EXPECT_LE(sent, presses);
    // After a reload each row is what the stand-in holds.
    list->loadOrderList(list->pageNum());
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
    // The rows are compared with the table itself and not with another request, so a wrong answer
    // to the list request would show as well.
    for (const ProjectOrder &order : list->orders()) {
        QSqlQuery q = standIn().database().exec(QStringLiteral("SELECT status, status_withdraw FROM project_orders WHERE id = ?"),
                                                {order.id});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(order.status, q.value(0).toLongLong()) << order.id.toStdString();
        EXPECT_EQ(order.statusWithdraw, q.value(1).toLongLong()) << order.id.toStdString();
    }
    EXPECT_EQ(ledgerCheck(), QString());
}

// A binding whose answer was lost: the dialog stays, "确定" off, until the
// account read again holds what was typed; a refusal keeps the dialog and
// the typed account, with "确定" usable again.
TEST_F(WalletFlowTest, AnAlipayBindingClosesOnlyOnceStored)
{
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    // Opens, fills in and confirms the dialog without waiting for an answer. The QPointer turns
    // null once the dialog is deleted, so callers can ask whether it still exists without touching
    // freed memory.
    const auto typeAndPress = [&](const QString &accountText) -> QPointer<QWidget> {
        pane->pressAccount(2);
        QPointer<QWidget> dialog = topDialog();
        EXPECT_TRUE(dialog && dialog->findChild<QWidget *>(QStringLiteral("bindAlipayDialog")));
        if (!dialog)
            return dialog;
        dialog->findChild<QLineEdit *>(QStringLiteral("alipayAccount"))->setText(accountText);
        dialog->findChild<QLineEdit *>(QStringLiteral("alipayName"))->setText(QStringLiteral("王小明"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("alipayOk"))->click();
        return dialog;
    };

    // A readable answer with a code other than 0000 is a refusal. The lost answer tried further
    // down leaves the outcome unknown instead.
    faults().add(QStringLiteral("/photog/account/bind/alipay"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("账号校验失败")), 1);
    QPointer<QWidget> refused = typeAndPress(QStringLiteral("13812340001"));
    ASSERT_TRUE(refused);
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/photog/account/bind/alipay")) == 1; }));
    auto *ok = refused->findChild<QAbstractButton *>(QStringLiteral("alipayOk"));
    // The request's arrival doesn't mean that its answer has been handled; the button coming back
    // on does.
    ASSERT_TRUE(waitFor([&] { return ok->isEnabled(); }));
    EXPECT_TRUE(refused->isVisible()) << "a refusal keeps the dialog";
    EXPECT_EQ(refused->findChild<QLineEdit *>(QStringLiteral("alipayAccount"))->text(), QStringLiteral("13812340001"));
    // Closed without a result, so that topDialog() can't find this dialog when the next one is
    // opened.
    topHandle().close();
    settle();

    // From here the list holds the warnings of the lost binding alone, which lets it be compared
    // as a whole below.
    warnings.clear();
    const int reads = requestsTo(QStringLiteral("/photog/info"));
    faults().add(QStringLiteral("/photog/account/bind/alipay"), Fault::afterApplying(Fault::closeConnection()), 1);
    QPointer<QWidget> lost = typeAndPress(QStringLiteral("13812340002"));
    ASSERT_TRUE(lost);
    // `!lost` covers a deleted dialog and the second test one that is only hidden. The time limit
    // is given explicitly, as the dialog closes only after a further read of the account.
    ASSERT_TRUE(waitFor([&] { return !lost || !lost->isVisible(); }, 20000)) << "stored: the dialog ends as bound";
    EXPECT_GT(requestsTo(QStringLiteral("/photog/info")), reads) << "the account was read again";
    EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()}) << "told once, as found stored";
    ASSERT_TRUE(waitFor([] {
        return HomeController::find()->photog()->wallet.accountAlipay == QStringLiteral("13812340002");
    })) << "the studio's record shows the account";
    // The refused binding and the lost one make two. The lost one was settled by reading the
    // account, not by sending it again.
    EXPECT_EQ(requestsTo(QStringLiteral("/photog/account/bind/alipay")), 2);
}

// A money list is read whole: one order that does not read fails the page,
// visibly, never a shorter list or "暂无选片订单"; a failed refresh keeps the
// rows shown. Today's income that does not read is no "+ 0".
TEST_F(WalletFlowTest, AMoneyListOrFigureThatDoesNotReadFailsVisibly)
{
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    WalletProjectPane *list = projectList(pane);
    const int shown = list->rowCount();
    ASSERT_GT(shown, 1);
    // Valid JSON around an order whose id is a list, so the answer as a whole parses and the
    // failure lies in a single entry.
    const QByteArray oneBad = R"({"total":1,"list":[{"id":[1,2]}]})";
    const struct
    {
        const char *name;
        Fault fault;
    } reads[] = {{"one bad order", Fault::successWith(oneBad)}, {"503", Fault::httpStatus(503)}, {"not json", Fault::notJson()}};
    // Two loads for each fault. With the same page and filter the old rows still fit what was
    // asked and stay; with another filter they would be wrong and have to go.
    for (const auto &r : reads) {
        SCOPED_TRACE(r.name);
        // A refresh of the same page: the rows stay, the bar tells.
        faults().add(QStringLiteral("/project/order/list"), r.fault, 1);
        list->loadOrderList(1);
        ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
        EXPECT_EQ(list->rowCount(), shown);
        EXPECT_FALSE(list->emptyText()->isVisible());
        // Another filter: nothing to keep, the failed state.
        faults().add(QStringLiteral("/project/order/list"), r.fault, 1);
        list->changeStatusWithdraw(0);
        ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
        EXPECT_TRUE(list->showsFailed());
        EXPECT_EQ(list->rowCount(), 0);
        // isVisibleTo() asks whether the label would show if the list did, so a hidden parent
        // can't make the check pass by accident.
        EXPECT_FALSE(list->emptyText()->isVisibleTo(list)) << "never the empty state";
        // Brings back the unfiltered rows without a fault, so that the next round starts from the
        // full count again.
        list->changeStatusWithdraw(-1);
        ASSERT_TRUE(waitFor([&] { return !list->isLoading() && list->rowCount() == shown; }));
    }

    // Looked up on each call, since the label may be replaced when the card changes between the
    // figure and the failed state.
    const auto today = [&] { return pane->incomeBox()->findChild<QLabel *>(QStringLiteral("walletToday")); };
    ASSERT_TRUE(today());
    EXPECT_TRUE(today()->text().startsWith(QStringLiteral("今日收益  + ")));
    // A JSON string with a letter in its digits and an object. Neither is an amount, and reading
    // the first as 12 would be as wrong as showing 0.
    for (const QByteArray &bad : {QByteArray(R"("12x")"), QByteArray(R"({"sum":1})")}) {
        faults().add(QStringLiteral("/project/order/today"), Fault::successWith(bad), 1);
        WalletController::find()->loadSumToday();
        ASSERT_TRUE(waitFor([&] { return today() && today()->text() == QStringLiteral("今日收益  读取失败"); }))
            << bad.toStdString();
        EXPECT_TRUE(pane->incomeBox()->findChild<QAbstractButton *>(QStringLiteral("walletFiguresReload")));
        WalletController::find()->loadSumToday();
        ASSERT_TRUE(waitFor([&] { return today() && today()->text().startsWith(QStringLiteral("今日收益  + ")); }));
    }
}

// A refresh sets the new figures in the cards already shown: the same
// labels show what was read.
TEST_F(WalletFlowTest, FiguresRefreshInTheCardsShown)
{
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    ASSERT_TRUE(waitFor([&] { return WalletController::find()->todayIncome() > 0; }));
    // The first reads must be over before the labels are noted, or a late one could be taken for
    // the refresh.
    settle();
    const auto label = [pane](const char *name) {
        return pane->incomeBox()->findChild<QLabel *>(QString::fromLatin1(name));
    };
    // A QPointer turns null when its label is deleted, so the check after the refresh catches
    // cards that were built anew instead of updated.
    const QPointer<QLabel> income = label("walletIncome");
    const QPointer<QLabel> today = label("walletToday");
    const QPointer<QLabel> balance = label("walletBalance");
    ASSERT_TRUE(income && today && balance);
    const qint64 before = WalletController::find()->todayIncome();
    Database &db = standIn().database();
    const qint64 pid = db.scalar(QStringLiteral("SELECT project_id FROM project_orders WHERE gid = ? LIMIT 1"),
                                 {mainSession().gid})
                           ->toLongLong();
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO project_orders (id, gid, project_id, amount, pay_way, status, pay_time)"
                                       " VALUES ('REFRESH-PAID', ?, ?, 4321, 2, 1, ?)"),
                        {mainSession().gid, pid, standIn().clock().nowMs()})
                    .isActive());
    pane->refresh();
    // Shows that today's income was read again. Income and balance come with the account, by a
    // separate read, for which settle() leaves time.
    ASSERT_TRUE(waitFor([&] { return WalletController::find()->todayIncome() == before + 4321; }));
    settle();
    ASSERT_TRUE(income && today && balance) << "the cards stay";
    EXPECT_EQ(today->text(), QStringLiteral("今日收益  + ") + WalletController::yuanText(before + 4321));
    const Wallet &wallet = HomeController::find()->photog()->wallet;
    EXPECT_EQ(income->text(), WalletController::yuanText(wallet.income));
    EXPECT_EQ(balance->text(), QStringLiteral("￥") + WalletController::yuanText(wallet.balance));
}

// The stand-in's today's income counts what was paid today and is kept:
// an unpaid or a refunded order adds nothing.
TEST_F(WalletFlowTest, TodaysIncomeCountsPaidOrdersOnly)
{
    ASSERT_TRUE(openHome(mainSession()));
    const auto today = [this] { return get(QStringLiteral("/project/order/today"), &mainSession()).json()["data"]; };
    const auto before = today();
    ASSERT_TRUE(before.is_string());
    const qint64 sum = QString::fromStdString(before.get<std::string>()).toLongLong();
    Database &db = standIn().database();
    const qint64 now = standIn().clock().nowMs();
    const qint64 pid = db.scalar(QStringLiteral("SELECT project_id FROM project_orders WHERE gid = ? LIMIT 1"),
                                 {mainSession().gid})
                           ->toLongLong();
    // `adds` is what the row should contribute. From a sum of 1000 the figure goes to 1000, 1000
    // and 1777.
    const struct
    {
        const char *id;
        qint64 status;
        qint64 adds;
    } rows[] = {{"TODAY-UNPAID", 0, 0}, {"TODAY-REFUNDED", 4, 0}, {"TODAY-PAID", 1, 777}};
    qint64 expected = sum;
    for (const auto &row : rows) {
        // The refunded row carries its full amount as refund_amount; for the others an invalid
        // QVariant stores NULL.
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO project_orders (id, gid, project_id, amount, pay_way, status, pay_time,"
                                           " refund_amount) VALUES (?, ?, ?, 777, 2, ?, ?, ?)"),
                            {QString::fromUtf8(row.id), mainSession().gid, pid, row.status, now,
                             row.status == 4 ? QVariant(777) : QVariant()})
                        .isActive());
        expected += row.adds;
        EXPECT_EQ(QString::fromStdString(today().get<std::string>()).toLongLong(), expected) << row.id;
    }
}

// A reload draws its ring over the rows: no row moves while it reads, so a
// click aimed at a row lands on it.
TEST_F(WalletFlowTest, RowsKeepTheirPlaceWhileTheListReloads)
{
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    WalletProjectPane *list = projectList(pane);
    ASSERT_GT(list->rowCount(), 2);
    // Pending events are handled first, so that a layout still to come is included. Measuring in
    // the pane's coordinates also notices a shift of the list as a whole.
    const auto tops = [&] {
        QApplication::processEvents();
        QList<int> out;
        for (int i = 0; i < list->rowCount(); ++i)
            out << list->row(i)->mapTo(pane, QPoint(0, 0)).y();
        return out;
    };
    // Where the rows lie once a reload has ended: the steady place.
    list->loadOrderList(list->pageNum());
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
    const QList<int> before = tops();
    faults().add(QStringLiteral("/project/order/list"), Fault::delay(600), 1);
    list->loadOrderList(list->pageNum());
    // The comparison below must be made during the load; after it, equal positions would say
    // nothing about the ring.
    ASSERT_TRUE(list->isLoading());
    EXPECT_EQ(tops(), before) << "while the ring shows";
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
    EXPECT_EQ(tops(), before);
}

// The wallet's reads that a figure or a choice is drawn from, each failing
// as a busy backend and as an answer the client cannot read: in the
// figures' or the way's place the failed state with its reason and
// "重新加载", never "--" or "该提现方式当前不可用" told as a fact; nothing is
// offered on what was not read; and "重新加载" with the fault gone shows
// what the backend holds.
TEST_F(WalletFlowTest, AFailedReadOfTheFiguresOrThePreCheckSaysWhyAndReadsAgain)
{
    WalletPane *pane = openPane(mainSession());
    ASSERT_TRUE(pane);
    const auto label = [&](const char *name) { return pane->incomeBox()->findChild<QLabel *>(QString::fromUtf8(name)); };
    ASSERT_TRUE(label("walletIncome") && label("walletBalance"));
    const QString income = label("walletIncome")->text();
    WalletProjectPane *list = projectList(pane);
    list->changeStatusWithdraw(0);
    // Checked up front, because the withdrawal case searches its row inside `read`, where an
    // ASSERT can't stop the test.
    ASSERT_GE(withdrawableRow(list), 0);
    // A label or a tooltip a person can see, saying something of the read.
    const auto shows = [](QWidget *root, const QString &text) {
        // Only widgets a person can see count, so an old text left in a hidden one isn't taken for
        // a claim on the screen.
        for (QWidget *widget : root->findChildren<QWidget *>()) {
            auto *shown = qobject_cast<QLabel *>(widget);
            if ((shown && test::seenByUser(shown) && shown->text() == text)
                || (test::seenByUser(widget) && widget->toolTip() == text))
                return true;
        }
        return false;
    };
    // One read under test, described as data: how it starts, what it shows on failure and how its
    // success is recognised. The loop below can then treat the figures and the dialog alike.
    struct Case
    {
        const char *name;
        QString path;
        QByteArray malformed;
        // Starts the read; answers the widget the read fills.
        std::function<QWidget *()> read;
        // Object names of the failed views to expect. The retry button of the first is the one
        // pressed.
        QStringList failedViews;
        // What a failed read must never show as a fact.
        QStringList notShown;
        // Shows what the backend holds.
        std::function<bool(QWidget *)> hasContent;
        // Acts on what was read: disabled while it failed.
        QString action;
    };
    const QList<Case> cases = {
        {"account figures", QStringLiteral("/photog/info"), R"([])",
         [&]() -> QWidget * {
             bus().emitEvent(Events::photogUpdated);
             return pane->incomeBox();
         },
         {QStringLiteral("walletIncomeFailed"), QStringLiteral("walletBalanceFailed")},
         {QStringLiteral("--"), QStringLiteral("￥--")},
         [&](QWidget *) { return label("walletIncome") && label("walletIncome")->text() == income; }, {}},
        {"withdrawal pre-check", QStringLiteral("/project/order/withdraw/pre"), R"("x")",
         [&]() -> QWidget * {
             list->pressWithdraw(withdrawableRow(list));
             QWidget *dialog = topDialog();
             return dialog ? dialog->findChild<QWidget *>(QStringLiteral("withdrawDialog")) : nullptr;
         },
         {QStringLiteral("withdrawPreFailed")}, {QStringLiteral("该提现方式当前不可用")},
         [](QWidget *dialog) {
             // The item stays disabled until the pre-check has been read, so an enabled one shows
             // that the answer arrived.
             auto *item = dialog->findChild<QAbstractButton *>(QStringLiteral("withdrawAlipay"));
             return item && item->isEnabled();
         },
         QStringLiteral("withdrawAlipay")},
    };
    // Each case runs once for each kind of failure, so a round may leave nothing behind: requests
    // are settled and old bars taken at its start, and the dialog is closed at its end.
    for (const Case &c : cases) {
        for (const test::ReadFailure &f : test::readFailures(c.malformed)) {
            SCOPED_TRACE(std::string(c.name) + " " + f.how);
            settle();
            takeInfoBars(stack.get());
            faults().add(c.path, f.fault, 1);
            QWidget *filled = c.read();
            ASSERT_TRUE(filled);
            for (const QString &name : c.failedViews) {
                ASSERT_TRUE(waitFor([&] {
                    auto *failed = filled->findChild<ReadFailedView *>(name);
                    return failed && test::seenByUser(failed);
                })) << name.toStdString();
                auto *failed = filled->findChild<ReadFailedView *>(name);
                EXPECT_EQ(failed->reason(), f.reason);
                EXPECT_TRUE(test::seenByUser(failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))));
            }
            EXPECT_TRUE(test::awaitErrorBar([&] { return takeInfoBars(stack.get()); }, f.reason));
            for (const QString &text : c.notShown)
                EXPECT_FALSE(shows(filled, text)) << text.toStdString();
            if (!c.action.isEmpty()) {
                EXPECT_FALSE(filled->findChild<QWidget *>(c.action)->isEnabled()) << "acts on what was not read";
            }
            shoot(QStringLiteral("read-failed-%1-%2").arg(QString::fromUtf8(c.name).replace(' ', '-'), f.how), false);

            // One retry is pressed even where two views failed. Income and balance come from the
            // same account read, so both views have to go.
            filled->findChild<ReadFailedView *>(c.failedViews.first())
                ->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))
                ->click();
            ASSERT_TRUE(waitFor([&] { return c.hasContent(filled); })) << "no content after 重新加载";
            for (const QString &name : c.failedViews) {
                auto *failed = filled->findChild<ReadFailedView *>(name);
                EXPECT_FALSE(failed && test::seenByUser(failed)) << name.toStdString();
            }
            // The income box belongs to the pane and stays. The dialog is closed before the next
            // round opens another, with an empty result that names no pay way.
            if (OverlayHost *overlay = OverlayHost::of(page); overlay && filled != pane->incomeBox())
                overlay->closeDialog(filled, QVariant());
        }
    }
}

// The merchant application, the reminders' record and the project count
// that could not be read at start are "not known", never "not opened", "not
// bound" or 0: the income pane says so with "重新加载", and 刷新 reads the
// application again.
TEST_F(WalletFlowTest, StatusReadsThatFailAtStartAreShownAsFailed)
{
    // The reads under test are made while the screens start, so the faults are queued before
    // openPane(), and each round needs a new home controller.
    for (const test::ReadFailure &f : test::readFailures(R"("x")")) {
        SCOPED_TRACE(f.how);
        for (const char *path : {"/auth/info", "/mp/info", "/project/count"})
            faults().add(QString::fromLatin1(path), f.fault, 1);
        WalletPane *pane = openPane(mainSession());
        ASSERT_TRUE(pane);
        HomeController *home = HomeController::find();
        // The home controller keeps each failure apart from its value, which stays empty instead
        // of taking a default.
        ASSERT_TRUE(waitFor([&] { return home->authFailure() && home->mpFailure() && home->projectCountFailure(); }));
        EXPECT_FALSE(home->authApplyment());
        EXPECT_FALSE(home->projectCount()) << "a count not read is no 0";
        const auto failedCard = [&] {
            return pane->incomeBox()->findChild<ReadFailedView *>(QStringLiteral("walletMerchantFailed"));
        };
        ASSERT_TRUE(waitFor([&] { return failedCard() && failedCard()->isVisible(); }));
        EXPECT_EQ(failedCard()->reason(), f.reason);
        EXPECT_FALSE(pane->incomeBox()->findChild<QWidget *>(QStringLiteral("walletOpenMerchant")))
            << "免费开通 offered on a state not read";
        auto *temporary = pane->incomeBox()->findChild<QPushButton *>(QStringLiteral("walletTemporaryState"));
        ASSERT_TRUE(temporary);
        EXPECT_EQ(temporary->text(), QStringLiteral("状态未知"));

        // Built with the "not bound" text, which it must replace by the failure, because the
        // reminders' state isn't known.
        MsgCloseTips tips(QStringLiteral("您未绑定微信通知，无法及时收到档期提醒！"), std::nullopt, false, page);
        tips.show();
        EXPECT_TRUE(tips.isShowing());
        EXPECT_EQ(tips.text()->text(), QStringLiteral("消息提醒状态加载失败：") + f.reason);
        EXPECT_TRUE(tips.link()->text().contains(QStringLiteral("重新加载")));
        if (QLatin1String(f.how) == QLatin1String("503"))
            shoot(QStringLiteral("wallet_status_failed"), false);

        // Reads the application again. The reminders' state and the project count are asked for
        // further down, by the link and by loadProjectCount().
        pane->refresh();
        ASSERT_TRUE(waitFor([&] { return !home->authFailure() && home->authApplyment(); }));
        ASSERT_TRUE(waitFor([&] { return !failedCard(); }));
        temporary = pane->incomeBox()->findChild<QPushButton *>(QStringLiteral("walletTemporaryState"));
        ASSERT_TRUE(temporary);
        EXPECT_NE(temporary->text(), QStringLiteral("状态未知"));
        emit tips.link()->linkActivated(QStringLiteral("reload"));
        ASSERT_TRUE(waitFor([&] { return !home->mpFailure(); }));
        // The first eight characters identify the failure message whatever reason follows it.
        EXPECT_NE(tips.text()->text().left(8), QStringLiteral("消息提醒状态加载"));
        home->loadProjectCount();
        ASSERT_TRUE(waitFor([&] { return home->projectCount().has_value(); }));
        // The pane goes first, then the lease on the wallet controller and the home controller, so
        // no pane is left that could use them. The next round then signs in with no earlier state.
        delete pane;
        lease = {};
        Registry::shared().remove<HomeController>();
    }
}

// The demo's orders as a studio would have them: no payment in the future,
// and the temporary account, which takes Alipay only, paid by Alipay only.
TEST_F(WalletFlowTest, TheSeededPaymentsAreOfThePastAndByTheWayTheirAccountTakes)
{
    ASSERT_TRUE(openHome(mainSession()));
    const qint64 now = standIn().clock().nowMs();
    // An empty table would pass the checks for 0 as well, so there must be paid reservations
    // first.
    EXPECT_GT(countRows(QStringLiteral("reservations"), QStringLiteral("pay_time IS NOT NULL"), {}), 0);
    EXPECT_EQ(countRows(QStringLiteral("reservations"), QStringLiteral("pay_time > ?"), {now}), 0);
    EXPECT_EQ(countRows(QStringLiteral("project_orders"), QStringLiteral("pay_time > ?"), {now}), 0);
    // A NULL sub_mchid marks the temporary account and pay_way 2 is Alipay. Here too, such orders
    // must exist before the next check can tell anything.
    EXPECT_GT(countRows(QStringLiteral("project_orders"), QStringLiteral("sub_mchid IS NULL"), {}), 0);
    EXPECT_EQ(countRows(QStringLiteral("project_orders"), QStringLiteral("sub_mchid IS NULL AND pay_way <> 2"), {}), 0)
        << "a temporary-account order paid by WeChat";
}

} // namespace
} // namespace vantrel::standin
