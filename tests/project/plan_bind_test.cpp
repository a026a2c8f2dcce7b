// The drawer's project log, plan binding and orders dialogs against the
// stand-in's seeded picked project ("陈同学 个人写真": 120 log entries, six
// orders of every kind, a plan bound today) and fresh projects.

#include "project_page_fixture.h"

#include "page/project/project_log_dialog.h"
#include "page/project/project_orders_dialog.h"
#include "page/project/project_plan_dialogs.h"
#include "utils/clock.h"
#include "support/shown_bars.h"
#include "widget/message_dialog.h"
#include "widget/read_failed_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// Counts how often one event is sent on the shared bus during the object's life. Make it before
// the action to be measured, since earlier events are not seen. The listener holds a pointer to
// this object, so the destructor has to take it off the bus; without that, a later event would
// write to a dead object.
struct PlanBindEvents
{
    explicit PlanBindEvents(EventName name) : id(bus().on(name, [this](const QVariant &) { ++count; })) {}
    ~PlanBindEvents() { bus().off(id); }
    EventBus::ListenerId id;
    int count = 0;
};

// Adds to the project page fixture the look-ups that the dialog tests share. Rows are found by
// content instead of by position, so the tests do not depend on how the seeded data is sorted.
class PlanBindTest : public ProjectPageFixture
{
protected:
    Project pickedProject() { return seededProject(QStringLiteral("陈同学 个人写真")); }
    template <class T> T *shown() { return shownInWindow<T>(); }

    // The orders dialog of the seeded project, loaded.
    ProjectOrderListDialog *openOrders()
    {
        const Project picked = pickedProject();
        ProjectPage *page = openAllowedPage(picked);
        ProjectOrderListDialog::open(page, picked.id, picked.title);
        ProjectOrderListDialog *orders = shown<ProjectOrderListDialog>();
        // Waits for loading to end, which a failed read does as well. A test can therefore add a
        // fault before calling this and get the dialog in its failed state.
        if (orders) {
            EXPECT_TRUE(waitFor([&] { return !orders->isLoading(); }));
        }
        return orders;
    }

    // Lists the offsets in the order the requests were made, repeats included, so a comparison
    // shows both which pages were read and how often.
    QList<qint64> offsetsAsked()
    {
        QList<qint64> out;
        for (const LoggedRequest &r : requestLog().all())
            if (r.path == QStringLiteral("/project/logs"))
                out.append(fieldOf(r, QStringLiteral("offset")).toLongLong());
        return out;
    }

    // Gives the first row with that amount in hundredths of a yuan, so 1990 finds the order shown
    // as 19.9, or -1 when there is none. Callers check the result before using it as an index.
    static int rowOf(const ProjectOrderListDialog *dialog, qint64 amount)
    {
        for (int i = 0; i < dialog->orders().size(); ++i)
            if (dialog->orders()[i].amount == amount)
                return i;
        return -1;
    }

    // Gives -1 when the day on view has no plan of that name. The tests use this both ways: to
    // find a row to press and to prove that a plan is not in the list.
    static int planRow(const PlanSelectDialog *dialog, const QString &name)
    {
        for (int i = 0; i < dialog->plans().size(); ++i)
            if (dialog->plans()[i].name == name)
                return i;
        return -1;
    }
};

// The 120 entries come as 50, 50 and 20. The last page does not stop the paging: one more request
// at offset 120 is made and adds nothing.
TEST_F(PlanBindTest, LogPagesByOffsetAndAsksAgainAtTheEnd)
{
    const Project picked = pickedProject();
    ProjectPage *page = openAllowedPage(picked);
    ProjectLogDialog::open(page, picked.id);
    ProjectLogDialog *log = shown<ProjectLogDialog>();
    ASSERT_TRUE(log);
    ASSERT_TRUE(waitFor([&] { return !log->isLoading(); }));
    EXPECT_EQ(log->entries().size(), 50);
    savePng(window.get(), QStringLiteral("project_log_dialog"));
    // A scroll to the end asks for the next page.
    QScrollBar *bar = log->list()->verticalScrollBar();
    // The bar has no range until the list is laid out. Setting its value before that would not
    // move it, and the next page would not be asked for.
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitFor([&] { return log->entries().size() == 100 && !log->isLoadingMore(); }));
    // The first round reads the last 20 entries, the second reads past the end and stays at 120.
    for (qsizetype expected : {120, 120}) {
        log->loadMore();
        log->loadMore(); // one request at a time
        ASSERT_TRUE(waitFor([&] { return !log->isLoadingMore(); }));
        EXPECT_EQ(log->entries().size(), expected);
    }
    // Five requests could have been expected from one scroll and four calls on top of the opening
    // read; only four in all were sent, because the second call of each pair falls while the first
    // is still loading.
    EXPECT_EQ(offsetsAsked(), (QList<qint64>{0, 50, 100, 120}));
    EXPECT_EQ(fieldOf(lastRequest(QStringLiteral("/project/logs")), QStringLiteral("limit")), QStringLiteral("50"));
    // The time is shown in local time down to the minute, with leading zeros for month, day, hour
    // and minute.
    EXPECT_EQ(ProjectLogDialog::timeText(QDateTime(QDate(2024, 5, 1), QTime(9, 5)).toMSecsSinceEpoch()),
              QStringLiteral("2024-05-01 09:05"));
}

// A log that cannot be read says so with its bar and a retry, never "暂无日志";
// the retry reads it, and a next page that fails keeps the entries shown.
TEST_F(PlanBindTest, AFailedLogReadSaysSoAndKeepsWhatIsShown)
{
    const Project fresh = makeProject(Kind::standard);
    ProjectPage *page = openAllowedPage(fresh);
    // Notices from opening the page are cleared, so the exact comparison below sees only what the
    // log dialog says.
    takeInfoBars();
    faults().add(QStringLiteral("/project/logs"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("忙")));
    ProjectLogDialog::open(page, fresh.id);
    ProjectLogDialog *log = shown<ProjectLogDialog>();
    ASSERT_TRUE(log);
    ASSERT_TRUE(waitFor([&] { return !log->isLoading(); }));
    settle();
    EXPECT_TRUE(waitFor([&] { return test::seenByUser(log->failedView()); }));
    EXPECT_EQ(log->failedView()->reason(), QStringLiteral("忙"));
    EXPECT_FALSE(log->emptyText()->isVisible()) << "a failed read is not an empty log";
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("失败：|忙")});
    // One request only: the dialog does not try again by itself after a failure.
    EXPECT_EQ(offsetsAsked(), QList<qint64>{0});

    log->failedView()->findChild<QAbstractButton *>(QStringLiteral("readFailedRetry"))->click();
    ASSERT_TRUE(waitFor([&] { return !log->isLoading(); }));
    settle();
    EXPECT_FALSE(log->failedView()->isVisible());
    EXPECT_TRUE(waitFor([&] { return test::seenByUser(log->list()); })) << "the retry shows the history";
    EXPECT_FALSE(log->entries().isEmpty());
    // The retry starts at offset 0 again, since the failed read brought no entries to go on from.
    EXPECT_EQ(offsetsAsked(), (QList<qint64>{0, 0}));
    // The first dialog is closed before the second part, so that the next look-up finds the new
    // one and not this one.
    ASSERT_TRUE(OverlayHost::of(log)->closeDialog(log));
    settle();

    // The second part needs a log longer than one page, which the seeded project has.
    const Project picked = pickedProject();
    ProjectLogDialog::open(openAllowedPage(picked), picked.id);
    log = shown<ProjectLogDialog>();
    ASSERT_TRUE(log);
    ASSERT_TRUE(waitFor([&] { return !log->isLoading(); }));
    ASSERT_EQ(log->entries().size(), 50);
    takeInfoBars();
    faults().add(QStringLiteral("/project/logs"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("忙")));
    log->loadMore();
    ASSERT_TRUE(waitFor([&] { return !log->isLoadingMore(); }));
    EXPECT_EQ(log->entries().size(), 50) << "the entries shown stay";
    EXPECT_TRUE(test::seenByUser(log->list()));
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("失败：|忙")});
    log->loadMore();
    ASSERT_TRUE(waitFor([&] { return !log->isLoadingMore(); }));
    // Reaching 100 entries shows that the failed page did not move the offset: the next call asks
    // for the same 50 entries again instead of skipping them.
    EXPECT_EQ(log->entries().size(), 100) << "the next try reads the page";
}

// Orders that cannot be read say so with their bar and a retry, never
// "暂无相关订单"; the retry shows them.
TEST_F(PlanBindTest, OrdersThatCannotBeReadSaySoAndRetry)
{
    // Added before the dialog opens, because the dialog reads its orders at once. The fault is
    // used up by that read, so the retry gets the real answer.
    faults().add(QStringLiteral("/project/order/list/pid"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("忙")));
    ProjectOrderListDialog *orders = openOrders();
    ASSERT_TRUE(orders);
    settle();
    EXPECT_TRUE(waitFor([&] { return test::seenByUser(orders->failedView()); }));
    EXPECT_EQ(orders->failedView()->reason(), QStringLiteral("忙"));
    EXPECT_FALSE(orders->emptyText()->isVisible()) << "a failed read is not an empty list";
    // Only asks that the notice is among those taken, because the notices from opening the page
    // were not cleared before.
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("失败：|忙")));
    orders->failedView()->findChild<QAbstractButton *>(QStringLiteral("readFailedRetry"))->click();
    ASSERT_TRUE(waitFor([&] { return !orders->orders().isEmpty(); }));
    settle();
    EXPECT_FALSE(orders->failedView()->isVisible());
    EXPECT_FALSE(orders->emptyText()->isVisible());
}

// The day goes to the backend as the moment it begins in local time. For 16 December in UTC+8 that
// is 16:00 UTC on the 15th, so a midnight computed in UTC would be eight hours off. The test
// counts on running in that time zone.
TEST_F(PlanBindTest, DayIsAskedByItsLocalMidnight)
{
    // Half past midnight in Asia/Shanghai is still the previous day in UTC.
    const vantrel::Clock::Pin pin(QDateTime(QDate(2026, 12, 16), QTime(0, 30)));
    ProjectPage *page = openAllowedPage(makeProject(Kind::standard));
    PlanSelectDialog::open(page, {});
    PlanSelectDialog *dialog = shown<PlanSelectDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }));
    // Written out in UTC, so the expected value does not come from the same local conversion that
    // is being tested.
    const qint64 midnight = QDateTime(QDate(2026, 12, 15), QTime(16, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    EXPECT_EQ(PlanSelectDialog::midnightOf(QDate(2026, 12, 16)), midnight);
    const LoggedRequest asked = lastRequest(QStringLiteral("/plan/list/day"));
    EXPECT_EQ(fieldOf(asked, QStringLiteral("dayTime")), QString::number(midnight));
    EXPECT_EQ(fieldOf(asked, QStringLiteral("optionStatus")), QStringLiteral("0"));
}

TEST_F(PlanBindTest, PlanClicksChooseOnlyOpenPlansAndTheChoiceOutlivesTheDay)
{
    ProjectPage *page = openAllowedPage(makeProject(Kind::standard));
    // The outer optional tells whether the callback ran, the inner one whether it brought a plan.
    // A single optional could not tell a dialog still open from one closed without a choice.
    std::optional<std::optional<Plan>> closedWith;
    PlanSelectDialog::open(page, [&](std::optional<Plan> plan) { closedWith = plan; });
    PlanSelectDialog *dialog = shown<PlanSelectDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }));
    settle();
    ASSERT_FALSE(dialog->cards().isEmpty());
    EXPECT_TRUE(dialog->cards().first()->isVisible());
    EXPECT_GT(dialog->cards().first()->height(), 60);
    savePng(window.get(), QStringLiteral("plan_select_dialog"));
    struct Case
    {
        const char *plan;
        QString bar;
        std::optional<QString> chosen;
    };
    // The cases run on one dialog and build on each other. The first two presses are refused and
    // leave nothing chosen, the third chooses, the fourth takes that back, and the fifth leaves
    // the choice that the rest of the test relies on.
    const QList<Case> cases = {
        {"陈同学", QStringLiteral("该计划已有关联的项目|"), std::nullopt},
        {"何静怡", QStringLiteral("该计划已结束|"), std::nullopt},
        {"郭子航", {}, QStringLiteral("郭子航")},
        {"郭子航", {}, std::nullopt}, // again: cleared
        {"林晓晓", {}, QStringLiteral("林晓晓")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plan);
        takeInfoBars();
        // The names of the day are collected only for the failure text below, so that a missing
        // plan shows what the list held.
        const int row = planRow(dialog, QString::fromUtf8(c.plan));
        QStringList names;
        for (const Plan &plan : dialog->plans())
            names.append(plan.name);
        ASSERT_GE(row, 0) << names.join(',').toStdString() << " on " << dialog->day().toString().toStdString();
        dialog->tap(row);
        const QStringList bars = takeInfoBars();
        EXPECT_EQ(bars, c.bar.isEmpty() ? QStringList() : QStringList{c.bar});
        EXPECT_EQ(dialog->chosen() ? std::optional<QString>(dialog->chosen()->name) : std::nullopt, c.chosen);
    }
    const int bound = planRow(dialog, QStringLiteral("陈同学"));
    // A plan bound elsewhere is marked as taken, while an ended one has no marker although a press
    // on it is refused too.
    EXPECT_EQ(dialog->cards().at(bound)->marker(), PlanCard::Marker::taken);
    EXPECT_EQ(dialog->cards().at(planRow(dialog, QStringLiteral("何静怡")))->marker(), PlanCard::Marker::none);
    EXPECT_EQ(dialog->cards().at(planRow(dialog, QStringLiteral("林晓晓")))->marker(), PlanCard::Marker::chosen);

    // Tomorrow: the earlier day's late answer is dropped, the choice stays.
    faults().add(QStringLiteral("/plan/list/day"), Fault::delay(400), 1);
    // The delay holds back the answer for the previous day. The second change starts from that
    // day, so minus one plus two ends on the day after the first one, whose answer arrives
    // earlier.
    dialog->setDay(dialog->day().addDays(-1));
    dialog->setDay(dialog->day().addDays(2));
    // Without waiting for the held answer the checks below could pass before it arrives, and would
    // prove nothing about dropping it.
    ASSERT_TRUE(settleHeldAnswers()) << "the late answer never came";
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }));
    EXPECT_GE(planRow(dialog, QStringLiteral("罗一鸣")), 0) << "the list is that of the day shown";
    // The chosen plan is not in the list now on view, yet confirming still returns it. The choice
    // therefore cannot be held as a row of the current list.
    EXPECT_LT(planRow(dialog, QStringLiteral("林晓晓")), 0);
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitFor([&] { return closedWith.has_value(); }));
    ASSERT_TRUE(closedWith->has_value());
    EXPECT_EQ((*closedWith)->name, QStringLiteral("林晓晓"));
}

// A day whose plans cannot be read says so: neither "本日暂无计划" nor the
// plans of the day shown before, and nothing to confirm; 重新加载 reads it.
TEST_F(PlanBindTest, ADayWhosePlansFailToReadIsNoDayWithoutPlans)
{
    ProjectPage *page = openAllowedPage(makeProject(Kind::standard));
    PlanSelectDialog::open(page, {});
    PlanSelectDialog *dialog = shown<PlanSelectDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }));
    // Makes sure plans were on view before the failure, so that the empty lists checked later
    // really show them being removed.
    ASSERT_GE(planRow(dialog, QStringLiteral("林晓晓")), 0);
    takeInfoBars();
    faults().add(QStringLiteral("/plan/list/day"), Fault::httpStatus(503));
    dialog->setDay(dialog->day().addDays(1));
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }));
    settle();
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("失败：|系统繁忙")});
    EXPECT_TRUE(dialog->plans().isEmpty());
    EXPECT_TRUE(dialog->cards().isEmpty());
    EXPECT_FALSE(dialog->summary()->isVisible());
    EXPECT_FALSE(dialog->confirmButton()->isVisible());
    ReadFailedView *failed = dialog->failedView();
    ASSERT_TRUE(failed->isVisible());
    EXPECT_EQ(failed->reason(), QStringLiteral("系统繁忙"));

    failed->findChild<QAbstractButton *>(QStringLiteral("readFailedRetry"))->click();
    // The wait asks for plans as well as for the end of loading, because loading may not have
    // started yet right after the press, while the list is still empty.
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading() && !dialog->plans().isEmpty(); }));
    settle();
    EXPECT_GE(planRow(dialog, QStringLiteral("罗一鸣")), 0);
    EXPECT_FALSE(failed->isVisible());
    EXPECT_TRUE(dialog->summary()->isVisible());
    EXPECT_TRUE(dialog->confirmButton()->isVisible());
}

// Walks one plan through its whole course: bound from the dialog, refused to a second project,
// kept when the question is cancelled, and freed when it is confirmed. The event count marks the
// end of each write that goes through.
TEST_F(PlanBindTest, BindThenUnbindFromTheDrawer)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openAllowedPage(project);
    ProjectDetailController *controller = page->controller();
    PlanBindEvents plans(Events::planUpdated);
    PlanSelectDialog::bindFor(controller, page);
    PlanSelectDialog *dialog = shown<PlanSelectDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }));
    const int row = planRow(dialog, QStringLiteral("林晓晓"));
    ASSERT_GE(row, 0);
    // The id is copied before confirming, since the dialog and its list may be gone by the time
    // the request is checked.
    const qint64 planId = dialog->plans()[row].id;
    dialog->tap(row);
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitFor([&] { return plans.count == 1; }));
    settle();
    const LoggedRequest bind = lastRequest(QStringLiteral("/project/plan/bind"));
    // The whole body is compared, so an added field or a changed order would fail here too.
    EXPECT_EQ(wire(bind), "id=" + QByteArray::number(project.id) + "&planId=" + QByteArray::number(planId));
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("绑定成功|")));
    ASSERT_TRUE(controller->plan());
    EXPECT_EQ(controller->plan()->id, planId);
    ASSERT_TRUE(controller->plan()->project);

    // A second project cannot take the same plan.
    auto again = postForm(QStringLiteral("/project/plan/bind"),
                          {{QStringLiteral("id"), QString::number(makeProject(Kind::standard).id)},
                           {QStringLiteral("planId"), QString::number(planId)}},
                          &mainSession());
    // This request is posted directly and not through the dialog, which would refuse the press
    // itself. It shows that the backend holds the rule as well.
    EXPECT_NE(again.code(), QStringLiteral("0000"));

    ProjectPlanDialog::open(page, controller);
    ProjectPlanDialog *bound = shown<ProjectPlanDialog>();
    ASSERT_TRUE(bound);
    savePng(window.get(), QStringLiteral("project_plan_dialog"));
    bound->unbind();
    MessageDialog *confirm = shown<MessageDialog>();
    ASSERT_TRUE(confirm);
    confirm->cancel();
    // A short spell in which a wrongly sent request would show up before the log is counted.
    settle(100);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/plan/bind/undo")), 0) << "cancelled: nothing changes";
    bound->unbind();
    // Looked up again, because each call of unbind asks with a question of its own.
    confirm = shown<MessageDialog>();
    ASSERT_TRUE(confirm);
    confirm->confirm();
    ASSERT_TRUE(waitFor([&] { return plans.count == 2; }));
    settle();
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("解绑成功|")));
    EXPECT_FALSE(controller->plan());
    // Either outcome counts as closed: the dialog is gone, or it is hidden and still waiting to be
    // deleted.
    EXPECT_TRUE(waitFor([&] { return window->findChildren<ProjectPlanDialog *>().isEmpty()
                                     || !window->findChildren<ProjectPlanDialog *>().last()->isVisible(); }));
}

// Checks the rules without a window or a backend: the buttons follow from the order alone.
TEST(PlanBindRules, OrderButtonsAndAmounts)
{
    struct Case
    {
        const char *name;
        qint64 status;
        qint64 withdrawn;
        bool own;
        QString refund; // empty: no refund button
        bool refundEnabled;
        QString withdraw; // empty: no withdraw button
        bool withdrawEnabled;
    };
    // For a paid order that was withdrawn, the account decides: a temporary one loses the refund
    // button, an own one keeps it and only the withdrawal is closed. Orders partly or fully
    // refunded that were never withdrawn offer no withdrawal at all.
    const QList<Case> cases = {
        {"paid, not withdrawn", 1, 0, false, QStringLiteral("退款"), true, QStringLiteral("提现"), true},
        {"temporary account, withdrawn", 1, 1, false, {}, false, QStringLiteral("已提现"), false},
        {"own account, withdrawn", 1, 1, true, QStringLiteral("退款"), true, QStringLiteral("已自动提现"), false},
        {"partly refunded, never withdrawn", 3, 0, false, QStringLiteral("已部分退款"), false, {}, false},
        {"refunded", 4, 0, true, QStringLiteral("已退款"), false, {}, false},
        // Money moves only for a paid order (status 1).
        {"refund asked", 2, 0, false, QStringLiteral("退款"), false, QStringLiteral("提现"), false},
        {"unpaid", 0, 0, false, QStringLiteral("退款"), false, QStringLiteral("提现"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectOrder order;
        order.status = c.status;
        order.statusWithdraw = c.withdrawn;
        // An order counts as taken on the studio's own account when this field is set. The value
        // itself plays no part in the expected results.
        if (c.own)
            order.subMchid = QStringLiteral("1900000109");
        const auto b = ProjectOrderListDialog::buttonsFor(order);
        EXPECT_EQ(b.refund, !c.refund.isEmpty());
        // Text and state are compared only for a button that exists, so what they hold for an
        // absent button is left open.
        if (b.refund) {
            EXPECT_EQ(b.refundText, c.refund);
            EXPECT_EQ(b.refundEnabled, c.refundEnabled);
        }
        EXPECT_EQ(b.withdraw, !c.withdraw.isEmpty());
        if (b.withdraw) {
            EXPECT_EQ(b.withdrawText, c.withdraw);
            EXPECT_EQ(b.withdrawEnabled, c.withdrawEnabled);
        }
    }
    // Amounts are whole hundredths, and zeros at the end are dropped: 1990 gives 19.9 and not
    // 19.90, 2000 gives 20, and 5 keeps its leading zeros as 0.05.
    EXPECT_EQ(ProjectOrderListDialog::amountText(1990), QStringLiteral("￥19.9"));
    EXPECT_EQ(ProjectOrderListDialog::amountText(2000), QStringLiteral("￥20"));
    EXPECT_EQ(ProjectOrderListDialog::amountText(5), QStringLiteral("￥0.05"));
}

TEST_F(PlanBindTest, RefundPressedTwiceIsSentOnceAndChangesItsRowOnce)
{
    // Listening starts before the refund, so the later count of exactly one covers everything the
    // refund sets off.
    PlanBindEvents photog(Events::photogUpdated);
    ProjectOrderListDialog *orders = openOrders();
    ASSERT_TRUE(orders && !orders->isLoading());
    settle();
    savePng(window.get(), QStringLiteral("project_orders_dialog"));
    const int row = rowOf(orders, 1990);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(orders->rowTexts(row).contains(QStringLiteral("￥19.9")));
    EXPECT_TRUE(orders->rowTexts(rowOf(orders, 2000)).contains(QStringLiteral("￥20")));

    faults().add(QStringLiteral("/project/order/refund"), Fault::delay(400), 1);
    // This only opens the question. The request goes out once the dialog is closed with true.
    orders->refund(row);
    DialogHandle ask = orders->lastWalletDialog();
    ASSERT_TRUE(ask.isOpen());
    ask.close(true);
    // Well inside the 400 ms by which the answer is delayed, so the row is checked while its
    // request is still under way.
    settle(50);
    EXPECT_TRUE(orders->isBusy(row));
    ASSERT_TRUE(orders->refundButton(row));
    EXPECT_FALSE(orders->refundButton(row)->isEnabled()) << "disabled until the answer";
    orders->refund(row); // a second press while the first is on its way
    ASSERT_TRUE(waitFor([&] { return !orders->isBusy(row); }));
    // The notice runs out after a while: taken as soon as it is there.
    QStringList bars;
    ASSERT_TRUE(waitFor([&] { return !(bars += takeInfoBars()).isEmpty(); }));
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/order/refund")), 1);
    // The row changes in place to status 4, which the button rules show as refunded, so its button
    // gets the new text and stays disabled.
    EXPECT_EQ(orders->orders()[row].status, 4);
    EXPECT_EQ(photog.count, 1);
    EXPECT_EQ(orders->refundButton(row)->text(), QStringLiteral("已退款"));
    EXPECT_FALSE(orders->refundButton(row)->isEnabled());
    EXPECT_TRUE((bars + takeInfoBars()).contains(QStringLiteral("已发起退款|款项将在2小时内原路退回")))
        << bars.join(u',').toStdString();
    // The backend pays once.
    auto repeated = postForm(QStringLiteral("/project/order/refund"),
                             {{QStringLiteral("orderId"), orders->orders()[row].id}}, &mainSession());
    // Sent past the dialog and its busy row, so this refusal can only come from the backend.
    EXPECT_NE(repeated.code(), QStringLiteral("0000"));
}

TEST_F(PlanBindTest, WithdrawChangesTheRowOnlyOnTrue)
{
    PlanBindEvents photog(Events::photogUpdated);
    ProjectOrderListDialog *orders = openOrders();
    ASSERT_TRUE(orders && !orders->isLoading());
    const int row = rowOf(orders, 1990);
    ASSERT_GE(row, 0);

    faults().add(QStringLiteral("/project/order/withdraw"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("余额不足")), 1);
    orders->withdraw(row);
    ASSERT_TRUE(orders->lastWalletDialog().isOpen());
    // The dialog closes with the chosen pay way, and this number goes out as payWay in the
    // request.
    orders->lastWalletDialog().close(2);
    // Asks for the request as well as for an idle row, since the row could also be idle because
    // nothing has been sent yet.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/order/withdraw")) == 1 && !orders->isBusy(row); }));
    settle();
    EXPECT_EQ(orders->orders()[row].statusWithdraw, 0) << "refused: unchanged";
    EXPECT_TRUE(orders->withdrawButton(row)->isEnabled()) << "pressable again after a refusal";
    EXPECT_EQ(photog.count, 1) << "the figures are read again after any answer";

    // From the order's details, with the pay way it answers.
    orders->showInfo(row);
    // The order's details lead to the same withdrawal. The fault was set for one request only, so
    // this one gets the backend's real answer.
    ASSERT_TRUE(orders->lastWalletDialog().isOpen());
    orders->lastWalletDialog().close(2);
    ASSERT_TRUE(waitFor([&] { return orders->orders()[row].statusWithdraw == 1; }));
    settle();
    const LoggedRequest sent = lastRequest(QStringLiteral("/project/order/withdraw"));
    EXPECT_EQ(fieldOf(sent, QStringLiteral("orderId")), orders->orders()[row].id);
    EXPECT_EQ(fieldOf(sent, QStringLiteral("payWay")), QStringLiteral("2"));
    // One event for the refused try and one for this one.
    EXPECT_EQ(photog.count, 2);
    EXPECT_EQ(orders->withdrawButton(row)->text(), QStringLiteral("已提现"));
    EXPECT_FALSE(orders->withdrawButton(row)->isEnabled());
    // The refused try and the accepted one, with nothing sent twice in between.
    EXPECT_EQ(requestsTo(QStringLiteral("/project/order/withdraw")), 2);
}

// A cut answer about the bound plan does not read as "no plan": the drawer
// says the read failed and offers no second binding; "重新加载" reads it.
TEST_F(PlanBindTest, ACutAnswerAboutTheBoundPlanNeverOffersASecondBinding)
{
    // Takes the project from the database instead of by title, because the test needs one that
    // surely has a plan bound. The lowest plan id makes the pick the same on each run.
    const auto bound = standIn().database().scalar(
        QStringLiteral("SELECT project_id FROM plans WHERE gid = ? AND project_id IS NOT NULL ORDER BY id LIMIT 1"),
        {mainSession().gid});
    ASSERT_TRUE(bound && bound->toLongLong() > 0) << "the demo studio binds no plan";
    // The page opens on a full project and not on an id, so it is read through the service first.
    const auto read = call<std::optional<Project>>([&](QObject *c, auto done) { ProjectService().getInfo(bound->toLongLong(), c, done); });
    ASSERT_TRUE(read.value && *read.value);
    const Project project = **read.value;
    requestLog().clear();
    faults().add(QStringLiteral("/plan/info/project"), Fault::notJson());
    ProjectPage *page = openAllowedPage(project);
    ASSERT_TRUE(page);
    // Finds the label by its link text, which is one of three: to bind, bound, or failed to read.
    // Accepting all of them lets the same look-up follow the label from state to state.
    const auto planLink = [page]() -> QLabel * {
        for (QLabel *label : page->findChildren<QLabel *>())
            if (QStringList{QStringLiteral("去绑定"), QStringLiteral("已绑定"), QStringLiteral("读取失败，重新加载")}.contains(label->property("linkText").toString()))
                return label;
        return nullptr;
    };
    // Checked once before the waits below, which use the result without testing it for null.
    ASSERT_TRUE(planLink());
    ASSERT_TRUE(waitFor([&] { return planLink()->property("linkText").toString() == QStringLiteral("读取失败，重新加载"); }))
        << planLink()->property("linkText").toString().toStdString();
    EXPECT_TRUE(page->controller()->planFailure());
    // Sends the label's signal as a click on the link would. In the failed state this has to read
    // the plan again, where the unbound state would lead to choosing one.
    emit planLink()->linkActivated(QStringLiteral("#"));
    ASSERT_TRUE(waitFor([&] { return planLink()->property("linkText").toString() == QStringLiteral("已绑定"); }));
    // The link now says that a plan is bound, and no dialog for choosing one was opened on the way
    // there.
    EXPECT_TRUE(window->findChildren<PlanSelectDialog *>().isEmpty()) << "a second binding was offered";
}

} // namespace
} // namespace vantrel::standin
