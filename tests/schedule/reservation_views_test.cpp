// The bookings against the in-process stand-in: the list view in its pane
// and dialog forms, the detail dialog, accepting, rejecting and refunding,
// and the export dialog's checks.

#include "support/fake_file_dialogs.h"
#include "service/write_runner.h"
#include "schedule/schedule_screen_fixture.h"
#include "support/read_failures.h"
#include "support/xlsx_read_back.h"

#include "demo_data.h"

#include "controller/schedule/schedule_util.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/reservation_views.h"
#include "widget/progress_ring.h"
#include "page/setting/msg_close_tips.h"
#include "platform/overlay_host.h"
#include "utils/clock.h"
#include "widget/picker/my_date_picker.h"
#include "widget/picker/picker_popup_frame.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QScrollArea>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel::standin {
namespace {

// The hours sit on a fixed day, 1971-01-01 in local time, because a slot matters here just for its
// time of day: resvSlot(10, 0, 11, 0) on a booking for 2024-05-01 shows as "2024-05-01 10:00 -
// 11:00".
OpenTime resvSlot(int h1, int m1, int h2, int m2)
{
    OpenTime slot;
    slot.startTime = QDateTime(QDate(1971, 1, 1), QTime(h1, m1)).toMSecsSinceEpoch();
    slot.endTime = QDateTime(QDate(1971, 1, 1), QTime(h2, m2)).toMSecsSinceEpoch();
    return slot;
}

// Holds one ReservationPane at a time on the page of the base fixture. The tests get a loaded list
// through paneView(), pick a booking from it with find(), act on it through the view, and then
// compare the rows, the request log and the backend's own answer.
class ReservationViewTest : public ScheduleScreenTest
{
protected:
    void TearDown() override
    {
        // The pane is built on the base fixture's page but owned by the pointer here. It has to go
        // first: a Qt parent deletes its children, and a pane deleted along with its page would be
        // deleted a second time by the unique_ptr.
        pane.reset();
        ScheduleScreenTest::TearDown();
    }

    // Builds a new pane at the size of the page and returns its view once the first read has
    // ended. A second call destroys the earlier pane, so a view pointer from before is no longer
    // valid. The wait is an EXPECT since ASSERT cannot be used in a function that returns a value;
    // on a timeout the caller still gets the view.
    ReservationListView *paneView()
    {
        pane = std::make_unique<ReservationPane>(page.get());
        pane->resize(page->size());
        pane->show();
        ReservationListView *view = pane->view();
        EXPECT_TRUE(waitFor([view] { return !view->isLoading(); }));
        return view;
    }

    // Looks through the rows loaded so far and returns a copy of the first match, or nullopt. As a
    // copy it keeps the state the booking had at that moment, even after the view reads its rows
    // again, so call it anew to see a changed status.
    std::optional<Reservation> find(ReservationListView *view, const std::function<bool(const Reservation &)> &test)
    {
        for (const Reservation &r : view->reservations())
            if (test(r))
                return r;
        return std::nullopt;
    }

    std::unique_ptr<ReservationPane> pane;
};

// --- texts ---

TEST(ReservationTextTable, PayTimeAndActionTexts)
{
    struct Pay
    {
        qint64 payStatus;
        std::optional<qint64> amount;
        const char *row;
        const char *tile;
    };
    // Amounts are in hundredths and lose their trailing zeros: 20000 reads ￥200, 125050 reads
    // ￥1250.5 and 5 reads ￥0.05. Without an amount the label stands alone, and a status outside
    // the known ones (7) gives an empty text even though an amount is set.
    for (const Pay &p : {Pay{0, std::nullopt, "待付款", "待付款"}, Pay{-1, std::nullopt, "无需付款", "无需付款"},
                         Pay{1, 20000, "已付定金", "已付定金 ￥200"}, Pay{2, 125050, "已付全款", "已付全款 ￥1250.5"},
                         Pay{3, 5, "已退款", "已退款 ￥0.05"}, Pay{2, std::nullopt, "已付全款", "已付全款"},
                         Pay{7, 100, "", ""}}) {
        SCOPED_TRACE(p.payStatus);
        Reservation r;
        r.payStatus = p.payStatus;
        r.amount = p.amount;
        EXPECT_EQ(ScheduleUtil::reservationPayText(p.payStatus), QString::fromUtf8(p.row));
        EXPECT_EQ(ScheduleUtil::reservationPayTextWithAmount(r), QString::fromUtf8(p.tile));
    }

    Reservation r;
    // Midnight stands for a booking with a day but no hour of its own, so the hours come from the
    // slot, and without a slot just the day is shown. A time such as 14:30 wins over the slot, as
    // the case with 9:00 - 10:30 shows.
    r.time = QDateTime(QDate(2024, 5, 1), QTime(0, 0)).toMSecsSinceEpoch();
    r.openTime = resvSlot(10, 0, 11, 0);
    EXPECT_EQ(ReservationDetailDialog::serviceText(r), QStringLiteral("（周三）2024-05-01 10:00 - 11:00"));
    r.openTime.reset();
    EXPECT_EQ(ReservationDetailDialog::serviceText(r), QStringLiteral("（周三）2024-05-01"));
    r.time = QDateTime(QDate(2024, 5, 1), QTime(14, 30)).toMSecsSinceEpoch();
    r.openTime = resvSlot(9, 0, 10, 30);
    EXPECT_EQ(ReservationDetailDialog::serviceText(r), QStringLiteral("（周三）2024-05-01 14:30"));
    r.time.reset();
    EXPECT_EQ(ReservationDetailDialog::serviceText(r), QStringLiteral("暂不确定时间"));

    struct Actions
    {
        qint64 status, payStatus;
        bool plan;
        QStringList actions;
    };
    const QString d = QStringLiteral("查看详情");
    // The lists are compared in order, which is also the order of the buttons. A pending booking
    // (0) can be rejected or accepted. An accepted one (1) offers the refund when a deposit was
    // paid and a new plan while it has none; with pay status 0 there is nothing to refund.
    // Rejected (2) and cancelled (-1) bookings keep just the details.
    for (const Actions &a : {Actions{0, 2, false, {d, QStringLiteral("拒绝"), QStringLiteral("接受")}},
                             Actions{1, 1, false, {d, QStringLiteral("退款"), QStringLiteral("创建计划")}},
                             Actions{1, 3, true, {d}}, Actions{1, -1, true, {d}}, Actions{1, 0, false, {d, QStringLiteral("创建计划")}},
                             Actions{2, 3, false, {d}}, Actions{-1, 3, false, {d}}}) {
        Reservation x;
        x.status = a.status;
        x.payStatus = a.payStatus;
        // An empty Plan is enough, since its mere presence takes "创建计划" off the list.
        if (a.plan)
            x.plan = Plan{};
        EXPECT_EQ(ReservationListView::actionsOf(x), a.actions) << a.status << " " << a.payStatus;
    }
    EXPECT_EQ(ReservationListView::tileColumns(1318), 3);
    EXPECT_EQ(ReservationListView::emptyTextFor(-1), QStringLiteral("暂无预约"));
    EXPECT_EQ(ReservationListView::emptyTextFor(0), QStringLiteral("暂无需要处理的预约"));

    // The detail's price: the variant's, else "价格面议" without "￥", else the package's.
    Reservation priced;
    ComboSimple combo;
    combo.price = 59900;
    combo.priceDiscuss = 1;
    priced.combo = combo;
    EXPECT_EQ(ReservationDetailDialog::priceText(priced), QStringLiteral("价格面议"));
    // The variant's price wins although priceDiscuss is still 1 on the package: 39900 shows as
    // ￥399. Once the variant is gone and the flag is 0, the package's own 59900 shows as ￥599.
    ComboSku sku;
    sku.price = 39900;
    priced.comboSku = sku;
    EXPECT_EQ(ReservationDetailDialog::priceText(priced), QStringLiteral("￥399"));
    priced.comboSku.reset();
    priced.combo->priceDiscuss = 0;
    EXPECT_EQ(ReservationDetailDialog::priceText(priced), QStringLiteral("￥599"));

    // The argument is the pay status, not the booking status. 2 speaks of the full payment, 1 of
    // the deposit, and 0 asks the plain question because no money was paid.
    const auto [title, content] = ReservationHandling::rejectQuestion(2);
    EXPECT_EQ(title, QStringLiteral("客户已支付全款，确定拒绝该预约吗？"));
    EXPECT_EQ(content, QStringLiteral("拒绝后，款项将原路退还"));
    EXPECT_EQ(ReservationHandling::rejectQuestion(1).second, QStringLiteral("拒绝后，定金将原路退还"));
    EXPECT_EQ(ReservationHandling::rejectQuestion(0).first, QStringLiteral("确定拒绝该预约吗？"));
}

TEST(ReservationTextTable, ExportChecksRunInOrder)
{
    // A fixed noon keeps the cases independent of the day the test runs. The start of 2024-06-10
    // lies before it and is accepted, while the end of that day lies after it and is accepted too:
    // the end is not held against the current time.
    const QDateTime now(QDate(2024, 6, 10), QTime(12, 0));
    const auto day = [](int y, int m, int d) { return std::optional<QDateTime>(QDate(y, m, d).startOfDay()); };
    const auto dayEnd = [](int y, int m, int d) { return std::optional<QDateTime>(QDateTime(QDate(y, m, d), QTime(23, 59, 59))); };
    struct Case
    {
        std::optional<QDateTime> start, end;
        const char *message;
    };
    // The first failing check gives the message. A start on 2024-06-11 with no end is told about
    // the future start, not about the missing end. The year is a matter of days: 2023-01-01 to
    // 2024-01-01 is 365 days and passes, whereas 2024-01-01 to 2025-01-01 spans a leap year, 366
    // days, and is refused.
    for (const Case &c : {Case{std::nullopt, std::nullopt, "请选择开始时间"}, Case{day(2024, 6, 11), std::nullopt, "开始时间不能大于当前时间"},
                          Case{day(2024, 6, 10), std::nullopt, "请选择结束时间"}, Case{day(2024, 6, 10), dayEnd(2024, 6, 10), ""},
                          Case{day(2024, 6, 5), dayEnd(2024, 6, 4), "开始时间不能大于或等于结束时间"},
                          Case{day(2023, 1, 1), dayEnd(2024, 1, 1), ""},
                          Case{day(2024, 1, 1), dayEnd(2025, 1, 1), "时间范围不能超过一年"}}) {
        EXPECT_EQ(ExportReservationDialog::check(c.start, c.end, now), QString::fromUtf8(c.message)) << c.message;
    }
}

// --- the list ---

TEST_F(ReservationViewTest, ThePaneListsPagesAndRefreshesOnlyLoadedRows)
{
    ReservationListView *view = paneView();
    EXPECT_EQ(view->status(), 99);
    EXPECT_EQ(view->viewMode(), 2);
    // A page holds 20 bookings, so the first read starts at offset 0 and loadMore() brings the
    // list to 40 by appending.
    ASSERT_EQ(view->reservations().size(), 20);
    const LoggedRequest first = lastRequest("/reservation/list/v2");
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(first.query)).queryItemValue(QStringLiteral("offset")), QStringLiteral("0"));
    view->loadMore();
    ASSERT_TRUE(waitFor([view] { return !view->isLoadingMore(); }));
    EXPECT_EQ(view->reservations().size(), 40);
    requestLog().clear();
    // Ids of 0 and -1 name no booking, and an empty QVariant converts to 0, so these three must
    // not cause a read. The single request counted below therefore belongs to 999999.
    for (const QVariant &argument : {QVariant(0), QVariant(-1), QVariant(), QVariant(999999)})
        bus().emitEvent(Events::reservationHandled, argument);
    // Gives requests that should not happen the time to show up; counting straight after the
    // events could miss them.
    settleRequests(150);
    EXPECT_EQ(requests("/reservation/info"), 1); // the unknown id is read, and not added
    EXPECT_EQ(view->reservations().size(), 40);
    // The apostrophe: no search until the word is finished.
    requestLog().clear();
    view->setKeyword(QStringLiteral("su'"));
    EXPECT_EQ(requests("/reservation/list/v2"), 0);
    view->setKeyword({});
    // Clearing the keyword just before is what starts the one read counted below. Changing the
    // search type has no effect on the result while there is no word to search for.
    view->setSearchType(2); // an empty keyword: no reload
    ASSERT_TRUE(waitFor([view] { return !view->isLoading(); }));
    EXPECT_EQ(requests("/reservation/list/v2"), 1);
    view->setStatus(-1);
    ASSERT_TRUE(waitFor([view] { return !view->isLoading(); }));
    for (const Reservation &r : view->reservations())
        EXPECT_EQ(r.status, -1);
    // The pane is resized along with the page by hand, as in paneView(), and the status is set
    // back so that the picture shows the full list rather than the cancelled bookings from the
    // step above.
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        page->resize(size);
        pane->resize(size);
        view->setStatus(99);
        ASSERT_TRUE(waitFor([view] { return !view->isLoading(); }));
        QApplication::processEvents();
        saveShot(pane.get(), shot(QStringLiteral("reservation_pane_list_%1.png").arg(size.width())));
    }
}

TEST_F(ReservationViewTest, AReloadKeepsTheRowsInPlaceAndTheNoticeItsHeight)
{
    page->resize(1318, 720);
    ReservationListView *view = paneView();
    ASSERT_FALSE(view->reservations().isEmpty());
    auto *scroll = view->findChild<QScrollArea *>();
    auto *ring = view->findChild<ProgressRing *>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(ring, nullptr);
    // Lets the pending layout run first; otherwise the geometry taken below might not be the final
    // one and the later comparisons would fail for the wrong reason.
    QApplication::processEvents();
    ASSERT_TRUE(scroll->isVisible());
    const QRect list = scroll->geometry();

    // While the same list is read again, its rows stay where they were and
    // the ring shows over them.
    faults().add(QStringLiteral("/reservation/list/v2"), Fault::delay(600));
    // The delayed answer keeps the list in its loading state long enough for the checks that
    // follow. Events are processed once, not waited for, since waiting would let the read end.
    view->loadData();
    QApplication::processEvents();
    ASSERT_TRUE(view->isLoading());
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_EQ(scroll->geometry(), list);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(list.contains(ring->geometry().center()));
    ASSERT_TRUE(waitFor([view] { return !view->isLoading(); }));
    EXPECT_FALSE(ring->isVisible());
    EXPECT_EQ(scroll->geometry(), list);

    // An empty list: the notice above it keeps the height of its line.
    view->setKeyword(QStringLiteral("查无此人"));
    // Waiting for the end of the read is not enough by itself: the old rows stay until the answer
    // is taken, so the condition also asks for the list to be empty.
    ASSERT_TRUE(waitFor([view] { return !view->isLoading() && view->reservations().isEmpty(); }));
    QApplication::processEvents();
    ASSERT_TRUE(view->reservations().isEmpty());
    EXPECT_FALSE(scroll->isVisible());
    auto *notice = view->findChild<MsgCloseTips *>();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isShowing());
    // With the rows hidden, a layout has the whole height to give away and could stretch the
    // notice over it. Its height must remain that of its size hint.
    EXPECT_EQ(notice->height(), notice->sizeHint().height());
    EXPECT_LE(notice->height(), 60);
}

TEST_F(ReservationViewTest, TheDialogOpensWithTheCountersStatusAndTiles)
{
    ReservationListDialog::open(page.get(), 0);
    ASSERT_EQ(topName(), QStringLiteral("reservationListDialog"));
    auto *view = top()->findChild<ReservationListView *>();
    ASSERT_TRUE(waitFor([view] { return !view->isLoading(); }));
    EXPECT_EQ(view->status(), 0);
    for (const Reservation &r : view->reservations())
        EXPECT_EQ(r.status, 0);
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        // The old dialog goes before the new one opens, and the view is looked up again because
        // the earlier pointer belonged to the closed dialog. Each dialog starts in the same mode,
        // so a single toggle leads to the tiles (1) at both sizes.
        closeDialogs();
        page->resize(size);
        ReservationListDialog::open(page.get());
        view = top()->findChild<ReservationListView *>();
        ASSERT_TRUE(waitFor([view] { return !view->isLoading(); }));
        view->toggleMode();
        EXPECT_EQ(view->viewMode(), 1);
        QApplication::processEvents();
        saveShot(page.get(), shot(QStringLiteral("reservation_dialog_tiles_%1.png").arg(size.width())));
    }
    closeDialogs();
}

TEST_F(ReservationViewTest, AcceptGoesOnIntoThePlanThenAnnounces)
{
    // The order of the two rounds matters: the first runs with the fixture's own permissions, and
    // the second narrows them to viewing bookings, after which the question has a plain "确定" and
    // no plan editor follows.
    for (const bool mayPlan : {true, false}) {
        SCOPED_TRACE(mayPlan);
        if (!mayPlan)
            grant({PermissionKeys::viewReservation});
        ReservationListView *view = paneView();
        const auto pending = find(view, [](const Reservation &r) { return r.status == 0; });
        ASSERT_TRUE(pending);
        QList<qint64> handled;
        // The listener writes into a local of this round, so it has to be taken off the bus before
        // the round ends; an event arriving later would write to a list that no longer exists.
        const auto id = bus().on(Events::reservationHandled, [&handled](const QVariant &v) { handled << v.toLongLong(); });
        takeInfoBars(page.get());
        requestLog().clear();
        view->accept(*pending);
        ASSERT_TRUE(press(mayPlan ? QStringLiteral("确定并创建计划") : QStringLiteral("确定")));
        ASSERT_TRUE(waitFor([&] { return requests("/reservation/handle") == 1; }));
        // The booking is read again once the handle has ended; with the
        // plan editor, once more when it closes (the plan made shows).
        if (mayPlan) {
            ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("planEditDialog"); }));
            ASSERT_TRUE(waitFor([&] { return !handled.isEmpty(); }));
            EXPECT_EQ(handled, QList<qint64>{pending->id});
            closeDialogs();
        }
        // With the editor the same id is announced twice, [id, id]: once after the handle and once
        // after closeDialogs() shut the editor. Without it the list is [id].
        ASSERT_TRUE(waitFor([&] { return handled.size() == (mayPlan ? 2 : 1); }));
        EXPECT_EQ(handled, QList<qint64>(mayPlan ? 2 : 1, pending->id));
        EXPECT_TRUE(waitFor([&] { return takeInfoBars(page.get()).contains(QStringLiteral("已接受|")); }));
        // The announcement alone does not prove that the row changed. It is looked up again by id,
        // as the copy in pending still holds status 0.
        ASSERT_TRUE(waitFor([&] {
            const auto row = find(view, [&](const Reservation &r) { return r.id == pending->id; });
            return row && row->status == 1;
        }));
        bus().off(id);
        closeDialogs();
        pane.reset();
    }
}

TEST_F(ReservationViewTest, RejectingAPaidBookingPaysItBackOnce)
{
    ReservationListView *view = paneView();
    view->setStatus(0);
    ASSERT_TRUE(waitFor([view] { return !view->isLoading(); }));
    // Statuses 1 and 2 are deposit and full payment, the two cases in which a rejection has money
    // to give back.
    const auto paid = find(view, [](const Reservation &r) { return r.payStatus == 1 || r.payStatus == 2; });
    ASSERT_TRUE(paid);
    requestLog().clear();
    // Holds back the answer so that the booking is still busy when reject() is called the second
    // time. Without the delay the first handle might already have ended and the repeat would prove
    // nothing.
    faults().add(QStringLiteral("/reservation/handle"), Fault::delay(300));
    view->reject(*paid);
    ASSERT_TRUE(press(QStringLiteral("确定")));
    // Pressed again while the answer is on its way: nothing is asked or sent.
    view->reject(*paid);
    EXPECT_FALSE(press(QStringLiteral("确定")));
    ASSERT_TRUE(waitFor([&] { return !ReservationHandling::isBusy(paid->id); }));
    settleRequests(150);
    EXPECT_EQ(requests("/reservation/handle"), 1);
    // Asks the backend itself instead of the row: the booking is rejected (2) and its payment
    // refunded (3) after the one handle request.
    const auto info = get(QStringLiteral("/reservation/info?id=%1").arg(paid->id), &mainSession()).json()["data"];
    EXPECT_EQ(info["status"], 2);
    EXPECT_EQ(info["payStatus"], 3);
    // A second handle is refused by the backend.
    EXPECT_NE(postForm(QStringLiteral("/reservation/handle"), {{"id", QString::number(paid->id)}, {"status", "2"}}, &mainSession())
                  .code(),
              QStringLiteral("0000"));
    closeDialogs();
}

TEST_F(ReservationViewTest, ARefundMarksTheRowCancelledAndRefunded)
{
    ReservationListView *view = paneView();
    view->setStatus(1);
    ASSERT_TRUE(waitFor([view] { return !view->isLoading(); }));
    std::optional<Reservation> paid;
    // A paid booking without a plan may not be on the first page. The loop searches that page and
    // up to three further ones, and reads the next page when the loaded rows hold no match.
    for (int page = 0; page < 4 && !paid; ++page) {
        paid = find(view, [](const Reservation &r) { return (r.payStatus == 1 || r.payStatus == 2) && !r.plan; });
        if (!paid) {
            view->loadMore();
            ASSERT_TRUE(waitFor([view] { return !view->isLoadingMore(); }));
        }
    }
    ASSERT_TRUE(paid);
    requestLog().clear();
    view->refund(*paid);
    ASSERT_TRUE(top() && top()->findChild<QWidget *>(QStringLiteral("refundReservationDialog")));
    saveShot(page.get(), shot(QStringLiteral("refund_reservation_1318.png")));
    ASSERT_TRUE(press(QStringLiteral("确定")));
    // One refund changes two fields, the booking to cancelled (-1) and the payment to refunded
    // (3). Waiting for both avoids accepting a row that shows just half of the change.
    ASSERT_TRUE(waitFor([&] {
        const auto row = find(view, [&](const Reservation &r) { return r.id == paid->id; });
        return row && row->status == -1 && row->payStatus == 3;
    }));
    EXPECT_EQ(requests("/reservation/order/refund"), 1);
    closeDialogs();
}

TEST_F(ReservationViewTest, RefusalsPerKey)
{
    // Taking away every permission does not empty the list: the bookings are still read, which
    // gives the test a pending one to try the actions on.
    grant({});
    ReservationListView *view = paneView();
    const auto pending = find(view, [](const Reservation &r) { return r.status == 0; });
    ASSERT_TRUE(pending);
    takeInfoBars(page.get());
    requestLog().clear();
    view->accept(*pending);
    view->reject(*pending);
    view->refund(*pending);
    view->openExport();
    view->createPlan(*pending);
    // Five actions, five identical notices: each was stopped before it opened a dialog or sent a
    // handle request.
    EXPECT_EQ(takeInfoBars(page.get()).count(QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")), 5);
    EXPECT_EQ(topName(), QString());
    EXPECT_EQ(requests("/reservation/handle"), 0);
    // The desk member: the backend refuses a refund and a plan.
    const DemoSession desk = openSession(DemoData::studioId, DemoData::deskId);
    EXPECT_NE(postForm(QStringLiteral("/reservation/order/refund"), {{"id", QString::number(pending->id)}, {"force", "0"}}, &desk)
                  .code(),
              QStringLiteral("0000"));
    EXPECT_EQ(get(QStringLiteral("/reservation/info?id=%1").arg(pending->id), &desk).code(), QStringLiteral("0000"));
    EXPECT_NE(postForm(QStringLiteral("/plan/delete"), {{"id", "1"}, {"action", "1"}}, &desk).code(), QStringLiteral("0000"));
}

// --- the detail ---

TEST_F(ReservationViewTest, TheDetailShowsTheBookingAndClosesOnAccept)
{
    ReservationListView *view = paneView();
    const auto pending = find(view, [](const Reservation &r) { return r.status == 0; });
    ASSERT_TRUE(pending);
    ReservationDetailDialog::open(page.get(), *pending);
    ASSERT_EQ(topName(), QStringLiteral("reservationDetailDialog"));
    auto *detail = top()->findChild<ReservationDetailDialog *>();
    // Opening the dialog reads the booking again although it was handed one. The buttons and rows
    // are compared after that read has settled, so they are the final ones.
    ASSERT_TRUE(waitFor([&] { return requests("/reservation/info") >= 1; }));
    settleRequests(100);
    EXPECT_EQ(detail->buttons(), (QStringList{QStringLiteral("复制信息"), QStringLiteral("拒绝"), QStringLiteral("接受")}));
    EXPECT_TRUE(detail->rows().contains(QStringLiteral("付款情况：|") + ScheduleUtil::reservationPayTextWithAmount(*pending)));
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        page->resize(size);
        QApplication::processEvents();
        saveShot(page.get(), shot(QStringLiteral("reservation_detail_%1.png").arg(size.width())));
    }
    // Without the right to make plans, accepting asks with a plain "确定" and no plan editor opens,
    // so an empty top name after the press means that the detail has closed.
    grant({PermissionKeys::viewReservation});
    QList<qint64> handled;
    const auto id = bus().on(Events::reservationHandled, [&handled](const QVariant &v) { handled << v.toLongLong(); });
    requestLog().clear();
    detail->accept();
    ASSERT_TRUE(press(QStringLiteral("确定")));
    EXPECT_TRUE(topName().isEmpty()); // closed at once
    ASSERT_TRUE(waitFor([&] { return handled == QList<qint64>{pending->id}; }));
    EXPECT_EQ(requests("/reservation/handle"), 1);
    bus().off(id);

    // An accepted booking offers only the copy.
    Reservation accepted = *pending;
    // The backend accepted this booking just above, so the changed copy agrees with what the
    // dialog reads on opening and the buttons do not switch back to those of a pending one.
    accepted.status = 1;
    ReservationDetailDialog::open(page.get(), accepted);
    detail = top()->findChild<ReservationDetailDialog *>();
    settleRequests(150);
    EXPECT_EQ(detail->buttons(), QStringList{QStringLiteral("复制信息")});
    closeDialogs();
}

TEST_F(ReservationViewTest, TheDetailTellsAReadThatFailsApartFromAPlanThatIsGone)
{
    ReservationListView *view = paneView();
    const auto planned = find(view, [](const Reservation &r) { return r.plan.has_value(); });
    ASSERT_TRUE(planned);
    for (const vantrel::test::ReadFailure &f : vantrel::test::readFailures(R"([])")) {
        SCOPED_TRACE(f.how);
        takeInfoBars(page.get());
        // The booking's own read again: the dialog keeps the one it opened with.
        faults().add(QStringLiteral("/reservation/info"), f.fault);
        ReservationDetailDialog::open(page.get(), *planned);
        auto *detail = top()->findChild<ReservationDetailDialog *>();
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(vantrel::test::awaitErrorBar([&] { return takeInfoBars(page.get()); }, f.reason));
        EXPECT_FALSE(detail->rows().isEmpty());

        // Now the plan's read fails in the same way. The reason of the failure has to be told;
        // "计划未找到" is meant for a plan that no longer exists and would mislead here.
        faults().add(QStringLiteral("/plan/info"), f.fault);
        detail->openPlan();
        ASSERT_TRUE(vantrel::test::awaitErrorBar([&] { return takeInfoBars(page.get()); }, f.reason));
        settleRequests(100);
        EXPECT_FALSE(takeInfoBars(page.get()).contains(QStringLiteral("计划未找到|")));
        EXPECT_EQ(topName(), QStringLiteral("reservationDetailDialog")) << "no plan opened";
        closeDialogs();
    }
}

TEST_F(ReservationViewTest, TheExportWritesAYearAndAFailedReadOffersNothing)
{
    vantrel::Clock::Pin pin(QDateTime::currentDateTime());
    // Stands in for the system's file dialogs until the end of the test. It records each request
    // for a save location, which lets the failures below prove that none was made, and hands out
    // the path queued with addSaveAnswer().
    FakeFileDialogsInstall install;
    QTemporaryDir dir;
    ExportReservationDialog::open(page.get());
    auto *dialog = top()->findChild<ExportReservationDialog *>();
    ASSERT_NE(dialog, nullptr);
    saveShot(page.get(), shot(QStringLiteral("export_reservation_1318.png")));
    const QDate today = QDate::currentDate();
    // Today in both fields, as picked there: each field then shows its day.
    const QList<MyDatePicker *> fields = dialog->findChildren<MyDatePicker *>();
    ASSERT_EQ(fields.size(), 2);
    for (MyDatePicker *field : fields) {
        field->open();
        ASSERT_NE(field->popup(), nullptr);
        QTest::mouseClick(field->popup()->acceptButton(), Qt::LeftButton);
        // Month and day carry no leading zero, since arg() writes plain numbers: 5 June 2024 reads
        // 2024-6-5.
        EXPECT_EQ(field->fieldText(), QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day()));
    }
    // With today as the end this stays within the limit of a year in leap years too: for
    // 2024-06-10 the start becomes 2023-06-12.
    dialog->pickStart(today.addDays(-364));
    // A fetch that fails asks for no file, tells on the dialog's screen and
    // leaves the dialog open for another try.
    for (const vantrel::test::ReadFailure &f : vantrel::test::readFailures()) {
        SCOPED_TRACE(f.how);
        takeInfoBars(page.get());
        faults().add(QStringLiteral("/reservation/list/time"), f.fault);
        dialog->exportNow();
        ASSERT_TRUE(vantrel::test::awaitErrorBar([&] { return takeInfoBars(page.get()); }, f.reason));
        EXPECT_TRUE(install.dialogs()->saveLocationCalls().isEmpty());
        EXPECT_EQ(top()->findChild<ExportReservationDialog *>(), dialog);
    }
    faults().add(QStringLiteral("/reservation/list/time"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("服务繁忙")));
    dialog->exportNow();
    ASSERT_TRUE(vantrel::test::awaitErrorBar([&] { return takeInfoBars(page.get()); }, QStringLiteral("服务繁忙")));
    EXPECT_TRUE(install.dialogs()->saveLocationCalls().isEmpty());
    const QString path = dir.filePath(QStringLiteral("year.xlsx"));
    // The answer must be queued before the export starts, because the save location is asked for
    // as soon as the bookings have been read.
    install.dialogs()->addSaveAnswer(path);
    dialog->exportNow();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path); }));
    EXPECT_TRUE(install.dialogs()->saveLocationCalls().front().suggestedName.startsWith(QStringLiteral("预约订单-")));
    const XlsxBook book = XlsxReadBack::read(path);
    EXPECT_EQ(book.cells.value(QStringLiteral("A1")).text, QStringLiteral("客户姓名"));
    // A1 is the heading, so a filled A2 shows that at least one booking was written below it.
    EXPECT_TRUE(book.cells.contains(QStringLiteral("A2")));
    closeDialogs();
}

// A handle whose answer was lost, or refused because the booking was
// handled already: the row is read again, shows the state the backend
// holds and offers no action that state forbids. A plain refusal leaves
// every button of the rows usable.
TEST_F(ReservationViewTest, AHandleOfUnknownOutcomeShowsTheRowAsTheBackendHoldsIt)
{
    grant({PermissionKeys::viewReservation});
    ReservationListView *view = paneView();
    view->setStatus(0);
    ASSERT_TRUE(waitFor([view] { return !view->isLoading(); }));
    const struct
    {
        const char *name;
        bool accept;
        // afterApplying() lets the backend carry out the handle and then spoils the answer, so the
        // booking has changed while the client is told of a lost connection or a refusal.
        Fault fault;
        qint64 status;
        // True when no answer arrived at all. The refusal in the last case is an answer, so the
        // message about a settled outcome is not expected for it.
        bool unknown;
    } cases[] = {
        {"accept, close applied", true, Fault::afterApplying(Fault::closeConnection()), 1, true},
        {"reject, close applied", false, Fault::afterApplying(Fault::closeConnection()), 2, true},
        {"accept, already handled", true,
         Fault::afterApplying(Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("该预约已处理"))), 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every round needs its own booking, as the one before has been handled and no longer has
        // status 0.
        const auto pending = find(view, [](const Reservation &r) { return r.status == 0; });
        ASSERT_TRUE(pending);
        warnings.clear();
        requestLog().clear();
        faults().add(QStringLiteral("/reservation/handle"), c.fault, 1);
        if (c.accept)
            view->accept(*pending);
        else
            view->reject(*pending);
        ASSERT_TRUE(press(QStringLiteral("确定")));
        // The row shows what the backend holds: handled, or gone from the
        // pending bookings once the list is read again after a rejection.
        ASSERT_TRUE(waitFor([&] {
            // Both outcomes are allowed: an accepted row may stay in place with its new status,
            // and a rejected one may be missing after the pending bookings were read again. Busy
            // and loading must have ended as well, or the checks below could look at a row in
            // between.
            const auto row = find(view, [&](const Reservation &r) { return r.id == pending->id; });
            return (!row || row->status == c.status) && !ReservationHandling::isBusy(pending->id)
                   && !view->isLoading();
        }, 20000));
        if (const auto row = find(view, [&](const Reservation &r) { return r.id == pending->id; })) {
            EXPECT_FALSE(ReservationListView::actionsOf(*row).contains(QStringLiteral("接受")));
            EXPECT_FALSE(ReservationListView::actionsOf(*row).contains(QStringLiteral("拒绝")));
        }
        if (c.unknown) {
            EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()}) << "told as confirmed, never as failed";
        }
        // An unknown outcome is settled by reading, not by sending the handle again; a second
        // request would show here as 2.
        EXPECT_EQ(requests("/reservation/handle"), 1);
        const auto info = get(QStringLiteral("/reservation/info?id=%1").arg(pending->id), &mainSession()).json()["data"];
        EXPECT_EQ(info["status"], c.status);
        closeDialogs();
    }

    // Refused outright: the row's buttons are usable again.
    const auto pending = find(view, [](const Reservation &r) { return r.status == 0; });
    ASSERT_TRUE(pending);
    faults().add(QStringLiteral("/reservation/handle"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("服务繁忙")), 1);
    view->reject(*pending);
    ASSERT_TRUE(press(QStringLiteral("确定")));
    ASSERT_TRUE(waitFor([&] { return !ReservationHandling::isBusy(pending->id); }));
    // The buttons may be updated by events still in the queue when the busy mark goes, so these
    // are delivered before the buttons are looked at.
    test::handlePosted();
    int usable = 0;
    // Buttons that are hidden within the view are skipped, and isVisibleTo(view) judges this
    // without depending on whether the window itself is shown. The counter keeps the test from
    // passing when no button matched.
    for (QPushButton *button : view->findChildren<QPushButton *>(QStringLiteral("resvAction")))
        if (button->isVisibleTo(view) && (button->text() == QStringLiteral("拒绝") || button->text() == QStringLiteral("接受"))) {
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
            ++usable;
        }
    EXPECT_GT(usable, 0);
    closeDialogs();
}

} // namespace
} // namespace vantrel::standin
