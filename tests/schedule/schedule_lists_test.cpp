// The schedule's lists, settings and spreadsheets against the in-process
// stand-in: the status, search, pending and customer plan lists, the global
// and day settings with their times, and the plan and booking workbooks.

#include "support/fake_file_dialogs.h"
#include "schedule/schedule_screen_fixture.h"
#include "support/xlsx_read_back.h"

#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_controller.h"
#include "controller/schedule/schedule_rules.h"
#include "controller/schedule/schedule_setting_writes.h"
#include "platform/registry.h"
#include "service/base_service.h"
#include "controller/schedule/schedule_util.h"
#include "page/schedule/schedule_setting_dialogs.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_detail_item.h"
#include "page/schedule/plan_dialogs.h"
#include "page/schedule/plan_list_dialogs.h"
#include "platform/overlay_host.h"
#include "utils/clock.h"
#include "utils/xlsx/xlsx_writer.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/number_box/my_num_text_box.h"
#include "widget/picker/my_time_picker.h"
#include "widget/picker/picker_field.h"
#include "widget/picker/picker_popup_frame.h"
#include "widget/picker/picker_wheel.h"
#include "widget/toggle_switch.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel::standin {
namespace {

// Takes one parameter out of the logged raw query. An absent key comes back as an empty string, so
// comparing with "0" also proves that the parameter was sent at all.
QString schedListQuery(const LoggedRequest &request, const char *key)
{
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QString::fromLatin1(key));
}

// Adds to the schedule screen fixture the steps these tests share: open a dialog through its
// static open(), fetch the body from the top overlay with opened(), wait with loaded(), then look
// at the request log.
class ScheduleListTest : public ScheduleScreenTest
{
protected:
    // Copies the entries whose path matches exactly, in the order they were logged. The log holds
    // everything since it was last cleared, so a test that counts one step clears it just before
    // that step.
    QList<LoggedRequest> requestsTo(const QString &path)
    {
        QList<LoggedRequest> out;
        for (const LoggedRequest &r : requestLog().all())
            if (r.path == path)
                out << r;
        return out;
    }

    // Finds the body of type D inside the dialog on top. A wrong object name is recorded as a
    // failure but the search goes on, and the result is null when no dialog is open or it holds no
    // D, so callers that need a clear failure assert on the pointer first.
    template <class D> D *opened(const char *name)
    {
        QWidget *dialog = top();
        if (!dialog)
            return nullptr;
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(name));
        return dialog->findChild<D *>();
    }

    // Waits until the list is no longer loading. A list that has not begun to load passes at once,
    // so this is called after a step that starts the read directly, such as open() or a changed
    // keyword.
    bool loaded(PlanListBody *list) { return waitFor([list] { return !list->isLoading(); }); }
};

// --- plan lists ---

TEST_F(ScheduleListTest, EachListReadsItsPagesFromTheOffsetItHolds)
{
    StatusPlanListDialog::open(page.get(), 0, QStringLiteral("待拍摄"));
    auto *status = opened<StatusPlanListDialog>("statusPlanListDialog");
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(loaded(status));
    LoggedRequest first = lastRequest("/plan/list/status");
    EXPECT_EQ(schedListQuery(first, "offset"), QStringLiteral("0"));
    EXPECT_EQ(schedListQuery(first, "limit"), QStringLiteral("100"));
    EXPECT_EQ(schedListQuery(first, "status"), QStringLiteral("0"));
    ASSERT_FALSE(status->plans().isEmpty());
    // Status 0 is the stage before a project is bound, so the rows must carry that status and no
    // project.
    for (const Plan &plan : status->plans()) {
        EXPECT_EQ(plan.status, 0);
        EXPECT_FALSE(plan.project.has_value());
    }
    // The next offset is the number of rows held, not the page size: with 40 rows loaded the next
    // read must ask for offset 40, not 100. The list was asserted non-empty above, so the first
    // read's offset "0" cannot pass for a second read.
    const qsizetype held = status->plans().size();
    status->loadMore();
    ASSERT_TRUE(waitFor([&] { return !status->isLoadingMore(); }));
    EXPECT_EQ(schedListQuery(lastRequest("/plan/list/status"), "offset"), QString::number(held));
    EXPECT_GE(status->plans().size(), held); // appended, never replaced
    closeDialogs();

    PendingPlanListDialog::open(page.get());
    auto *pending = opened<PendingPlanListDialog>("pendingPlanListDialog");
    ASSERT_TRUE(loaded(pending));
    // The pending list asks for up to 1000 rows in its first read, where the status list asks for
    // 100.
    EXPECT_EQ(schedListQuery(lastRequest("/plan/list/pending"), "limit"), QStringLiteral("1000"));
    for (const Plan &plan : pending->plans())
        EXPECT_FALSE(plan.time.has_value());
    closeDialogs();

    SearchPlanListDialog::open(page.get());
    auto *search = opened<SearchPlanListDialog>("searchPlanListDialog");
    EXPECT_EQ(requests("/plan/list/search"), 0); // nothing until a keyword
    // Changing the type searches again only when there is a keyword; with an empty box the count
    // has to stay at zero.
    search->setSearchType(2);
    EXPECT_EQ(requests("/plan/list/search"), 0);
    search->searchBox()->setText(QStringLiteral("1"));
    ASSERT_TRUE(loaded(search));
    EXPECT_EQ(schedListQuery(lastRequest("/plan/list/search"), "offset"), QStringLiteral("0"));
    const qsizetype found = search->plans().size();
    // With nothing found the expected offset would be 0, the same as that of the first read, and
    // the check below could not tell the two reads apart.
    ASSERT_GT(found, 0);
    search->loadMore();
    ASSERT_TRUE(waitFor([&] { return !search->isLoadingMore(); }));
    EXPECT_EQ(schedListQuery(lastRequest("/plan/list/search"), "offset"), QString::number(found));
    closeDialogs();
}

TEST_F(ScheduleListTest, TheStatusStripStagesFollowTheBoundProject)
{
    // 2 to 7 are stages of the bound project (its status 1 to 6).
    for (int stage = 1; stage <= 7; ++stage) {
        SCOPED_TRACE(stage);
        // Asks the backend directly, without a dialog, so that the meaning of each stage is
        // checked apart from what the lists do with it.
        const auto answer = get(QStringLiteral("/plan/list/status?status=%1&optionStatus=0&offset=0&limit=100").arg(stage),
                                &mainSession());
        ASSERT_EQ(answer.code(), QStringLiteral("0000"));
        for (const auto &plan : answer.json()["data"])
            EXPECT_EQ(plan["project"].is_null(), stage <= 1);
    }
    // A stage past 7 is refused. Only the absence of the success code is checked, not which error
    // comes back.
    EXPECT_EQ(get(QStringLiteral("/plan/list/status?status=8&optionStatus=0&offset=0&limit=100"), &mainSession()).code() == "0000",
              false);
}

// Sets one text after another in the same open dialog and compares the request count before and
// after each. This covers typing; the explicit search and the filters, which follow other rules,
// are tried after the table.
TEST_F(ScheduleListTest, TheSearchBoxSearchesFinishedWordsOnly)
{
    SearchPlanListDialog::open(page.get());
    auto *search = opened<SearchPlanListDialog>("searchPlanListDialog");
    ASSERT_NE(search, nullptr);
    // What one typed text must lead to: whether it sends a read, and whether an empty result may
    // be explained by a text in the list.
    struct Case
    {
        const char *typed;
        bool fetches;
        bool showsText;
    };
    const Case cases[] = {
        {"lin'", false, false}, // pinyin still composed
        {"林", true, true},
        {"   ", false, false},  // spaces only: nothing fetched, nothing shown
        {"", false, false},
        {"不存在的客户", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The count is taken afresh in each round because the log is not cleared between the
        // cases.
        const int before = requests("/plan/list/search");
        search->searchBox()->setText(QString::fromUtf8(c.typed));
        ASSERT_TRUE(loaded(search));
        EXPECT_EQ(requests("/plan/list/search") - before, c.fetches ? 1 : 0);
        if (!c.fetches) {
            EXPECT_TRUE(search->plans().isEmpty());
        }
        // The text is expected only when a search ran and found nothing. For a keyword with
        // matches the right side is false, so the empty text must itself be empty.
        EXPECT_EQ(!search->emptyText().isEmpty(), c.showsText && search->plans().isEmpty());
    }
    // The button and a change of type still search with the apostrophe.
    search->searchBox()->setText(QStringLiteral("lin'"));
    // Taken after the text was set, which sends nothing because of the apostrophe. The explicit
    // search then makes the difference 1 and the change of type makes it 2.
    int before = requests("/plan/list/search");
    search->search();
    ASSERT_TRUE(loaded(search));
    EXPECT_EQ(requests("/plan/list/search") - before, 1);
    search->setSearchType(2);
    ASSERT_TRUE(loaded(search));
    EXPECT_EQ(requests("/plan/list/search") - before, 2);
    EXPECT_EQ(schedListQuery(lastRequest("/plan/list/search"), "searchType"), QStringLiteral("2"));
    search->setOptionStatus(2);
    ASSERT_TRUE(loaded(search));
    // Option status 2 adds "（我参与的）" to the text for an empty result. When plans were found there
    // is no text, so both outcomes are covered whatever the data holds.
    EXPECT_EQ(search->emptyText(), search->plans().isEmpty() ? QStringLiteral("暂无相关计划（我参与的）") : QString());
    closeDialogs();
}

// A list whose pages the test answers by hand, in any order.
class SchedListFake : public PlanListBody
{
public:
    // One read the list has asked for: the offset it wanted and the callback that delivers the
    // answer. The test decides when, and in what order, the callbacks are called.
    struct Read
    {
        qint64 offset;
        Done<QList<Plan>> done;
    };
    // Mutable because fetch() is const, and the function it returns appends here through the same
    // const object.
    mutable QList<Read> reads;
    int filter = 0;

protected:
    // Gives the list a function that stores the request and answers nothing, so the list goes on
    // loading until the test calls done. The function holds a pointer to this object and may
    // therefore only be used while the object lives.
    Fetch fetch() const override
    {
        return [this](qint64 offset, QObject *, Done<QList<Plan>> done) { reads.append({offset, std::move(done)}); };
    }
    QString emptyWhenNone() const override { return QStringLiteral("暂无"); }
    QWidget *buildItem(const Plan &plan) override { return new QLabel(plan.name); }
};

// Makes n plans named with the prefix and an index from 0, with ids from 1. Ids repeat between
// batches, so the tests tell batches apart by name or by size: ("b", 1) gives one plan with id 1
// and name "b0".
QList<Plan> schedListPlans(const QString &prefix, int n)
{
    QList<Plan> out;
    for (int i = 0; i < n; ++i) {
        Plan plan;
        plan.id = i + 1;
        plan.name = prefix + QString::number(i);
        out << plan;
    }
    return out;
}

// Drives the list without a backend. Reads are taken from the queue first and answered later,
// which makes it possible to deliver an outdated answer after a newer read has begun.
TEST(ScheduleListOrder, OnlyTheNewestReadReachesTheList)
{
    // Every read of this test answers; which answer reaches the list is
    // what is tried.
    const CallStatus answered = CallStatus::done();
    SchedListFake list;
    list.loadData();
    list.reads.takeFirst().done(schedListPlans(QStringLiteral("a"), 3), answered);
    ASSERT_EQ(list.plans().size(), 3);
    // A further page is begun, then the filter changes: the page is dropped.
    list.loadMore();
    ASSERT_EQ(list.reads.size(), 1);
    // Three plans are held after the first answer, so the next page starts at offset 3.
    EXPECT_EQ(list.reads.front().offset, 3);
    list.loadMore(); // one at a time
    EXPECT_EQ(list.reads.size(), 1);
    // Taken out of the queue before the reload, so that the next takeFirst() yields the reload's
    // read and not this one.
    const SchedListFake::Read more = list.reads.takeFirst();
    list.loadData();
    const SchedListFake::Read fresh = list.reads.takeFirst();
    // The dropped page answers while the reload is still open. It must neither add its two rows
    // nor end the loading state; only the reload's own answer may do that.
    more.done(schedListPlans(QStringLiteral("old"), 2), answered);
    EXPECT_TRUE(list.isLoading());
    fresh.done(schedListPlans(QStringLiteral("b"), 1), answered);
    // The reload replaces the rows: one plan is left, not the three from before plus new ones.
    ASSERT_EQ(list.plans().size(), 1);
    EXPECT_EQ(list.plans().front().name, QStringLiteral("b0"));
    // Two reloads: the later one wins whichever answers last.
    list.loadData();
    list.loadData();
    const SchedListFake::Read first = list.reads.takeFirst();
    const SchedListFake::Read second = list.reads.takeFirst();
    // The later read answers first and fills the list with two plans. The earlier one then arrives
    // with five, and the size staying at 2 shows that it was ignored.
    second.done(schedListPlans(QStringLiteral("new"), 2), answered);
    first.done(schedListPlans(QStringLiteral("stale"), 5), answered);
    EXPECT_EQ(list.plans().size(), 2);
    EXPECT_EQ(list.emptyText(), QString());
    // Cards are built as they scroll in, not all at once.
    list.loadData();
    list.reads.takeFirst().done(schedListPlans(QStringLiteral("many"), 500), answered);
    // All 500 plans are held as data, but a card widget exists only for those near the visible
    // part. Code that looks for a card by its widget therefore cannot count on finding one for
    // each plan.
    EXPECT_LT(list.builtCount(), 100);
}

TEST_F(ScheduleListTest, PlanUpdatedReloadsTheFirstPageOnly)
{
    PendingPlanListDialog::open(page.get());
    auto *pending = opened<PendingPlanListDialog>("pendingPlanListDialog");
    ASSERT_TRUE(loaded(pending));
    // Cleared only after the first load, so that the read made by opening the dialog is not
    // counted as the answer to the event.
    requestLog().clear();
    bus().emitEvent(Events::planUpdated);
    ASSERT_TRUE(loaded(pending));
    // loaded() returns as soon as the first reload is done. The extra wait gives a second,
    // unwanted read the time to appear in the log before exactly one is demanded.
    settleRequests(200);
    const auto reads = requestsTo(QStringLiteral("/plan/list/pending"));
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(schedListQuery(reads.front(), "offset"), QStringLiteral("0"));
    closeDialogs();
    // Once the dialog is gone nothing listens.
    requestLog().clear();
    bus().emitEvent(Events::planUpdated);
    settleRequests(200);
    EXPECT_EQ(requests("/plan/list/pending"), 0);
}

TEST_F(ScheduleListTest, PendingTypingReloadsOnlyWhenEmptied)
{
    PendingPlanListDialog::open(page.get());
    auto *pending = opened<PendingPlanListDialog>("pendingPlanListDialog");
    ASSERT_TRUE(loaded(pending));
    ASSERT_FALSE(pending->plans().isEmpty());
    // The suggestions are drawn from the names of the plans that were loaded.
    EXPECT_TRUE(pending->suggestions().contains(pending->plans().front().name));
    // Typing sends nothing, choosing a suggestion sends one read with the full name, and emptying
    // the keyword sends another, which gives the difference of 2 checked below.
    const int before = requests("/plan/list/pending");
    pending->setKeyword(QStringLiteral("林"));
    EXPECT_EQ(requests("/plan/list/pending"), before);
    pending->chooseSuggestion(pending->plans().front().name);
    ASSERT_TRUE(loaded(pending));
    // The name is read after the reload, so this also requires that the plan found for the keyword
    // stands first in the new list.
    EXPECT_EQ(schedListQuery(lastRequest("/plan/list/pending"), "keyword"), pending->plans().front().name);
    pending->setKeyword({});
    ASSERT_TRUE(loaded(pending));
    EXPECT_EQ(requests("/plan/list/pending"), before + 2);
    // The card's menu offers no change of state for an undated plan.
    auto *card = pending->findChild<PlanDetailItem *>();
    ASSERT_NE(card, nullptr);
    QStringList texts;
    for (const MenuFlyoutItem &item : card->menuItems())
        texts << item.text;
    // The whole list is compared, order included, so a new menu entry for undated plans has to be
    // added here too.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("复制信息"), QStringLiteral("编辑内容"), QStringLiteral("变更付款情况"),
                                  QStringLiteral("删除")}));
    page->resize(1318, 720);
    QApplication::processEvents();
    saveShot(page.get(), shot(QStringLiteral("pending_plan_list_1318.png")));
    closeDialogs();
}

// Looks at the buttons on the card of a plan without a date, first without and then with the right
// to manage plans. Viewing needs no right; editing does.
TEST_F(ScheduleListTest, AnUndatedCardOffersDetailsAndEditingNotAProject)
{
    PendingPlanListDialog::open(page.get());
    auto *pending = opened<PendingPlanListDialog>("pendingPlanListDialog");
    ASSERT_TRUE(loaded(pending));
    auto *card = pending->findChild<PlanDetailItem *>();
    ASSERT_NE(card, nullptr);
    ASSERT_FALSE(card->plan().time.has_value());
    EXPECT_FALSE(card->texts().contains(QStringLiteral("+ 创建选片项目")));
    auto *detail = card->findChild<QPushButton *>(QStringLiteral("planDetailButton"));
    auto *edit = card->findChild<QPushButton *>(QStringLiteral("planEditButton"));
    ASSERT_TRUE(detail && edit);
    EXPECT_EQ(detail->text(), QStringLiteral("查看详情"));
    EXPECT_EQ(edit->text(), QStringLiteral("编辑转档"));
    grant({});
    // Empties the info bars already on the page, so that the next take returns only what the click
    // on edit produced.
    takeInfoBars(page.get());
    edit->click();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
    // A refused edit leaves the list on top instead of opening an editor over it.
    EXPECT_EQ(topName(), QStringLiteral("pendingPlanListDialog"));
    detail->click();
    EXPECT_EQ(topName(), QStringLiteral("planDetailDialog"));
    closeDialogs();
    grant({PermissionKeys::managePlan});
    // Closing the dialogs ends the life of the earlier list and its card, so both pointers are
    // fetched again from a newly opened dialog before the edit button is pressed.
    PendingPlanListDialog::open(page.get());
    pending = opened<PendingPlanListDialog>("pendingPlanListDialog");
    ASSERT_TRUE(loaded(pending));
    card = pending->findChild<PlanDetailItem *>();
    ASSERT_NE(card, nullptr);
    card->findChild<QPushButton *>(QStringLiteral("planEditButton"))->click();
    EXPECT_EQ(topName(), QStringLiteral("planEditDialog"));
    closeDialogs();
}

// Tries each action that needs the right to manage plans with no rights granted. An info bar comes
// back as two parts joined by "|", and either part may be empty, as in "已导出|" or "|未添加任何时间段".
TEST_F(ScheduleListTest, RefusalsNameTheMissingRight)
{
    grant({});
    StatusPlanListDialog::open(page.get(), 0, QStringLiteral("待拍摄"));
    auto *status = opened<StatusPlanListDialog>("statusPlanListDialog");
    ASSERT_TRUE(loaded(status));
    takeInfoBars(page.get());
    status->exportExcel();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
    closeDialogs();
    PendingPlanListDialog::open(page.get());
    auto *pending = opened<PendingPlanListDialog>("pendingPlanListDialog");
    pending->createPlan();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
    closeDialogs();
    Customer customer;
    customer.id = 1;
    customer.nickname = QStringLiteral("林小雨");
    CustomerPlanListDialog::open(page.get(), customer);
    auto *mine = opened<CustomerPlanListDialog>("customerPlanListDialog");
    EXPECT_EQ(mine->emptyText(), QString()); // still loading
    // Called while the list is still loading: the refusal does not wait for the data. The load is
    // then awaited before the dialogs are closed.
    mine->addPlan();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
    ASSERT_TRUE(loaded(mine));
    closeDialogs();
    // With the right the editor opens.
    grant({PermissionKeys::managePlan});
    PendingPlanListDialog::open(page.get());
    opened<PendingPlanListDialog>("pendingPlanListDialog")->createPlan();
    EXPECT_EQ(topName(), QStringLiteral("planEditDialog"));
    closeDialogs();
}

// Covers the time column's text, then three exports in a row from one dialog: cancelled, failed
// while reading, and written. The order matters because the save dialog calls are counted across
// all three.
TEST_F(ScheduleListTest, TheStatusTableShowsDatesAndExportsOnlyWhenWritten)
{
    Plan midnight;
    // Midnight stands for a plan with a date but no hour, so only the date is shown. Any code that
    // sets a plan to exactly 00:00 gets the same text.
    midnight.time = QDateTime(QDate(2024, 5, 1), QTime(0, 0)).toMSecsSinceEpoch();
    Plan afternoon;
    afternoon.time = QDateTime(QDate(2024, 5, 1), QTime(14, 30)).toMSecsSinceEpoch();
    EXPECT_EQ(StatusPlanListDialog::timeText(midnight), QStringLiteral("2024-05-01"));
    EXPECT_EQ(StatusPlanListDialog::timeText(afternoon), QStringLiteral("2024-05-01 14:30"));
    EXPECT_EQ(StatusPlanListDialog::timeText(Plan{}), QStringLiteral("待定"));

    // Replaces the system file dialogs while it is in scope. With no answer queued, a request for
    // a save location counts as cancelled.
    FakeFileDialogsInstall install;
    QTemporaryDir dir;
    StatusPlanListDialog::open(page.get(), 0, QStringLiteral("待拍摄"));
    auto *status = opened<StatusPlanListDialog>("statusPlanListDialog");
    ASSERT_TRUE(loaded(status));
    takeInfoBars(page.get());
    // Cancelled: nothing written, nothing said.
    status->exportExcel();
    ASSERT_TRUE(waitFor([&] { return install.dialogs()->saveLocationCalls().size() == 1; }));
    // A wrong write or message after the cancel would come late, so the log is given time to
    // settle before the absence of info bars is checked.
    settleRequests(100);
    EXPECT_EQ(install.dialogs()->saveLocationCalls().front().suggestedName, QStringLiteral("计划列表（待拍摄）.xlsx"));
    // The export makes its own read with a limit of 1000 and does not reuse the rows on screen,
    // which were fetched with 100.
    EXPECT_EQ(schedListQuery(lastRequest("/plan/list/status"), "limit"), QStringLiteral("1000"));
    EXPECT_TRUE(takeInfoBars(page.get()).isEmpty());
    // A failed read: its error, no save dialog.
    faults().add(QStringLiteral("/plan/list/status"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("服务繁忙")));
    status->exportExcel();
    settleRequests(200);
    // Still the one call from the cancelled export: the read comes before the question where to
    // save, so a failed read does not reach it.
    EXPECT_EQ(install.dialogs()->saveLocationCalls().size(), 1);
    // Written: "已导出".
    const QString path = dir.filePath(QStringLiteral("plans.xlsx"));
    install.dialogs()->addSaveAnswer(path);
    status->exportExcel();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path); }));
    // The file appears before the message does. Each take removes the bars it returns, so the
    // check is repeated until one of the takes contains the notice.
    ASSERT_TRUE(waitFor([&] { return takeInfoBars(page.get()).contains(QStringLiteral("已导出|")); }));
    const XlsxBook book = XlsxReadBack::read(path);
    EXPECT_EQ(book.cells.value(QStringLiteral("A1")).text, QStringLiteral("拍摄时间"));
    // Row 1 is the header, so B2 is the name of the first plan. It matches the first row on
    // screen, which means that the export keeps the list's order.
    EXPECT_EQ(book.cells.value(QStringLiteral("B2")).text, status->plans().front().name);
    page->resize(1920, 1080);
    QApplication::processEvents();
    saveShot(page.get(), shot(QStringLiteral("status_plan_list_1920.png")));
    closeDialogs();
}

// --- settings ---

OpenTime schedListSlot(int h1, int m1, int h2, int m2, int limit = 2)
{
    OpenTime slot;
    slot.startTime = ScheduleRules::timeOfDay(h1, m1);
    slot.endTime = ScheduleRules::timeOfDay(h2, m2);
    slot.planLimit = limit;
    return slot;
}

// Checks the pure rules for time slots without a dialog or a backend: overlap, the slot proposed
// next, the shortest length, and the text form of the chosen weekdays.
TEST(ScheduleSettingRules, SlotsOverlapProposalsAndWeekdays)
{
    const QList<OpenTime> list{schedListSlot(10, 0, 11, 0)};
    struct Case
    {
        OpenTime slot;
        bool refused;
    };
    // Slots that only touch are allowed: 9:00-10:00 and 11:00-12:00 each share one end with
    // 10:00-11:00. Overlapping at the start, overlapping at the end and covering the whole slot
    // are refused.
    for (const Case &c : {Case{schedListSlot(9, 0, 10, 0), false}, Case{schedListSlot(11, 0, 12, 0), false},
                          Case{schedListSlot(10, 30, 11, 30), true}, Case{schedListSlot(9, 30, 10, 30), true},
                          Case{schedListSlot(9, 0, 12, 0), true}}) {
        const auto other = ScheduleRules::firstOverlap(list, c.slot);
        EXPECT_EQ(other.has_value(), c.refused);
        if (other) {
            // The message names the slot already in the list, not the one being added.
            EXPECT_EQ(ScheduleRules::overlapText(*other), QStringLiteral("该时段与 10:00 - 11:00 重叠了"));
        }
    }
    // Editing a slot skips its own old times.
    EXPECT_FALSE(ScheduleRules::firstOverlap(list, schedListSlot(10, 0, 11, 30), list.front()));

    // With no slot before it the proposal is 8:00-9:00. Otherwise it starts where the last slot
    // ends and runs to the next full hour, so a proposal may itself be invalid: 10:45-11:00 lasts
    // only 15 minutes.
    const OpenTime first = ScheduleRules::proposal(std::nullopt);
    EXPECT_EQ(first, schedListSlot(8, 0, 9, 0));
    const OpenTime afterQuarter = ScheduleRules::proposal(schedListSlot(10, 0, 10, 45));
    EXPECT_EQ(afterQuarter, schedListSlot(10, 45, 11, 0));
    EXPECT_EQ(ScheduleRules::slotError(afterQuarter.startTime, afterQuarter.endTime), QStringLiteral("时间段不能小于半小时"));
    const OpenTime late = ScheduleRules::proposal(schedListSlot(22, 0, 23, 30));
    // After 23:30 the next full hour is midnight, which as a time of day is 0:00 and lies before
    // the start. The user has to correct it, and slotError() reports it as an end before the
    // start.
    EXPECT_EQ(late, schedListSlot(23, 30, 0, 0));
    EXPECT_EQ(ScheduleRules::slotError(late.startTime, late.endTime), QStringLiteral("结束时间需大于开始时间"));
    // Thirty minutes is just enough and 29 is too short. Equal times give the message about the
    // order, not the one about the length, so the order is checked first.
    EXPECT_EQ(ScheduleRules::slotError(ScheduleRules::timeOfDay(9, 0), ScheduleRules::timeOfDay(9, 30)), QString());
    EXPECT_EQ(ScheduleRules::slotError(ScheduleRules::timeOfDay(9, 0), ScheduleRules::timeOfDay(9, 29)),
              QStringLiteral("时间段不能小于半小时"));
    EXPECT_EQ(ScheduleRules::slotError(ScheduleRules::timeOfDay(9, 0), ScheduleRules::timeOfDay(9, 0)),
              QStringLiteral("结束时间需大于开始时间"));

    struct Toggle
    {
        const char *before;
        int weekday;
        const char *after;
    };
    // A weekday is added in ascending place (0 before "1,2") or removed when already there. Empty
    // entries are dropped, so toggling 1 in ",3" gives "1,3" and the first day added to an empty
    // text gets no comma.
    for (const Toggle &t : {Toggle{"1,2", 0, "0,1,2"}, Toggle{"0,1,2", 0, "1,2"}, Toggle{"", 3, "3"}, Toggle{"3", 3, ""},
                            Toggle{"", 1, "1"}, Toggle{",3", 1, "1,3"}}) {
        SCOPED_TRACE(t.before);
        EXPECT_EQ(ScheduleRules::toggleWeekday(QString::fromUtf8(t.before), t.weekday), QString::fromUtf8(t.after));
    }
}

// Checks what the save forms contain. A list of slots that exists is sent whatever the open type
// is; a missing optional value leaves its key out altogether.
TEST(ScheduleSettingRules, FormsCarryTheSlotsWheneverTheListExists)
{
    ScheduleSetting global;
    global.openType = 2;
    global.planLimit = 8;
    global.openDays = QStringLiteral("1,2");
    global.reservable = 1;
    global.openTimes = QList<OpenTime>{schedListSlot(9, 0, 10, 0, 2), schedListSlot(10, 0, 11, 0, 3)};
    Json form = ScheduleRules::globalForm(global);
    // With type 2 the limit is the sum over the slots, 2 + 3 = 5, and the setting's own 8 is
    // ignored. With type 1 below, the 8 is sent.
    EXPECT_EQ(form["planLimit"], 5);
    EXPECT_FALSE(form.contains("remindTime"));
    global.openType = 1;
    global.remindTime = 3; // not offered, sent as it was
    form = ScheduleRules::globalForm(global);
    EXPECT_EQ(form["planLimit"], 8);
    EXPECT_EQ(form["remindTime"], 3);
    EXPECT_TRUE(form.contains("openTimes"));
    // A reminder time that the dialog does not offer has index -1, meaning no choice is selected;
    // 24 is the choice at index 3.
    EXPECT_EQ(ScheduleSettingDialog::remindIndex(3), -1);
    EXPECT_EQ(ScheduleSettingDialog::remindIndex(24), 3);
    global.openTimes = QList<OpenTime>{};
    // An empty list is sent as the text "[]", while an absent one leaves the key out. The two are
    // different requests, so the optional must not be flattened to an empty list here.
    EXPECT_EQ(ScheduleRules::globalForm(global)["openTimes"], "[]");
    global.openTimes.reset();
    EXPECT_FALSE(ScheduleRules::globalForm(global).contains("openTimes"));

    ScheduleDay day;
    day.openType = 2;
    day.isOpen = 1;
    day.time = 1000;
    day.openTimes = QList<OpenTime>{schedListSlot(9, 0, 10, 0, 1), schedListSlot(10, 0, 11, 0, 2),
                                    schedListSlot(12, 0, 13, 0, 3)};
    // The same rule for a single day: 1 + 2 + 3 = 6 from its three slots.
    EXPECT_EQ(ScheduleRules::dayForm(day)["planLimit"], 6);
    // An absent list equals an empty one: an unchanged day stays unchanged.
    ScheduleDay empty = day;
    empty.openTimes = QList<OpenTime>{};
    ScheduleDay absent = day;
    absent.openTimes.reset();
    EXPECT_TRUE(ScheduleRules::sameDay(empty, absent));
    EXPECT_FALSE(ScheduleRules::sameDay(day, absent));
}

// Takes one dialog through a refused save, a save stopped before sending, and a save that
// succeeds. The edits carry over from step to step, so the steps cannot be reordered.
TEST_F(ScheduleListTest, TheGlobalDialogSavesItsEditsAndAlwaysAnnounces)
{
    int announced = 0;
    // The handler writes to a local counter, so it has to be taken off the bus with this id before
    // the counter goes out of scope.
    const auto id = bus().on(Events::scheduleSettingUpdated, [&announced](const QVariant &) { ++announced; });
    ScheduleSettingDialog::open(page.get());
    auto *dialog = opened<ScheduleSettingDialog>("scheduleSettingDialog");
    ASSERT_TRUE(waitFor([&] { return dialog->setting().has_value(); }));
    const QString days = dialog->setting()->openDays;
    dialog->toggleWeekday(1);
    EXPECT_NE(dialog->setting()->openDays, days);
    saveShot(page.get(), shot(QStringLiteral("schedule_setting_1318.png")));
    // A refusal keeps the dialog and its edits, and still announces.
    faults().add(QStringLiteral("/schedule/setting/save/v2"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("保存失败")));
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return announced == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(topName(), QStringLiteral("scheduleSettingDialog"));
    // The dialog still holds the toggled days and not the ones it loaded, so the user can save
    // again without repeating the edit.
    EXPECT_EQ(dialog->setting()->openDays, ScheduleRules::toggleWeekday(days, 1));
    // Type 2 without times is not sent.
    dialog->setOpenType(2);
    // A copy, so its size stays fixed while slots are removed from the setting. Removing index 0
    // that many times empties the list: three slots need three passes. An absent list skips the
    // loop.
    const auto times = dialog->setting()->openTimes;
    for (int i = 0; times && i < times->size(); ++i)
        dialog->slotEditor()->removeSlot(0);
    requestLog().clear();
    takeInfoBars(page.get());
    dialog->save();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("|未添加任何时间段")});
    EXPECT_EQ(requests("/schedule/setting/save/v2"), 0);
    dialog->slotEditor()->addSlot(schedListSlot(9, 0, 10, 0, 2));
    // 9:30 falls inside 9:00-10:00, so the slot is refused with a message and the list stays as it
    // was.
    dialog->slotEditor()->addSlot(schedListSlot(9, 30, 10, 30, 2));
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("|该时段与 09:00 - 10:00 重叠了")});
    dialog->slotEditor()->addSlot(schedListSlot(8, 0, 9, 0, 3));
    ASSERT_EQ(dialog->setting()->openTimes->size(), 2);
    // 8:00-9:00 was added last but stands first: the editor keeps the slots ordered by time. It
    // only touches 9:00-10:00, so it is not an overlap.
    EXPECT_EQ(dialog->setting()->openTimes->front(), schedListSlot(8, 0, 9, 0, 3));
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return announced == 2; }));
    const QByteArray body = wire(lastRequest("/schedule/setting/save/v2"));
    // The two remaining slots allow 3 and 2 plans, which makes the sent limit 5.
    EXPECT_TRUE(body.contains("planLimit=5")) << body.toStdString();
    EXPECT_TRUE(waitFor([&] { return topName().isEmpty(); }));
    bus().off(id);
}

// Makes two weekday texts comparable as sets: "2,1" and "1,2" give the same list, and an empty
// text gives an empty list instead of one empty entry.
QStringList schedListDays(const QString &openDays)
{
    QStringList days = openDays.split(QLatin1Char(','), Qt::SkipEmptyParts);
    days.sort();
    return days;
}

// A global setting saved without an answer is read again: held by the
// backend, the dialog closes as saved; not held, the dialog stays with what
// was typed and says the save did not arrive. Either way the schedule shows
// what the backend holds, and the save is sent once.
TEST_F(ScheduleListTest, AGlobalSaveOfUnknownOutcomeIsReadAgainAndKeepsWhatWasTyped)
{
    // A schedule controller held by the test itself, so that what the schedule shows can be
    // compared with what the backend holds. Its first reads are settled before any round begins.
    Lease<ScheduleController> schedule = Registry::shared().leaseNew<ScheduleController>();
    schedule->setPermissionTest(planPermissionTest());
    settleRequests();
    // A lost answer ends only by timeout, so the timeout is shortened to keep the wait brief. It
    // is set on BaseService as a whole, not on one request, and is set to 60 seconds at the end.
    BaseService::setRequestTimeout(std::chrono::milliseconds(600));
    // How the answer goes missing, and whether the backend had stored the save by then. The dialog
    // sees no answer in any of the three cases; only the second read can tell them apart.
    const struct
    {
        const char *name;
        Fault fault;
        bool applied;
    } cases[] = {
        {"close applied", Fault::afterApplying(Fault::closeConnection()), true},
        {"lost", Fault::lostAnswer(), true},
        {"closed before it arrived", Fault::closeConnection(), false},
    };
    const QString path = QStringLiteral("/schedule/setting/save/v2");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScheduleSettingDialog::open(page.get());
        auto *dialog = opened<ScheduleSettingDialog>("scheduleSettingDialog");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitFor([&] { return dialog->setting().has_value(); }));
        // Read anew in each round because the applied cases change the backend. If the first round
        // removes day 1, the second one adds it again.
        const QString before = dialog->setting()->openDays;
        dialog->toggleWeekday(1);
        const QString typed = dialog->setting()->openDays;
        ASSERT_NE(schedListDays(typed), schedListDays(before));
        requestLog().clear();
        bars.clear();
        // The fault is set for a single request to the save path. The read that follows uses
        // another path and is answered normally.
        faults().add(path, c.fault, 1);
        dialog->save();
        // Asks the backend for the stored days at the moment of the call. It is a function because
        // the value is needed after the save, not before.
        const auto held = [&] {
            return schedListDays(QString::fromStdString(
                get(QStringLiteral("/schedule/setting/info"), &mainSession()).json()["data"]["openDays"].get<std::string>()));
        };
        // What the controller shows now, or an empty list while it has no global setting yet.
        const auto shown = [&] { return schedule->globalSetting() ? schedListDays(schedule->globalSetting()->openDays) : QStringList(); };
        if (c.applied) {
            ASSERT_TRUE(waitFor([&] { return !top(); }, 20000)) << "closed as saved";
            EXPECT_EQ(held(), schedListDays(typed));
            EXPECT_TRUE(waitFor([&] { return shown() == schedListDays(typed); }));
        } else {
            ASSERT_TRUE(waitFor([&] {
                return std::any_of(bars.begin(), bars.end(),
                                   [](const Bar &b) { return b.content == CallStatus::notArrivedMessage(); });
            }, 20000));
            // The message alone does not prove that the dialog stays. Waiting for the requests to
            // settle gives a late close the chance to show.
            settleRequests();
            EXPECT_EQ(topName(), QStringLiteral("scheduleSettingDialog")) << "the dialog stays";
            EXPECT_EQ(dialog->setting()->openDays, typed) << "with what was typed";
            EXPECT_EQ(held(), schedListDays(before));
            EXPECT_EQ(shown(), schedListDays(before));
        }
        EXPECT_EQ(requests(path), 1) << "never sent twice";
        closeDialogs();
        settleRequests();
    }
    BaseService::setRequestTimeout(std::chrono::seconds(60));
}

// The day's own setting the same way, and without "managePlan" neither
// dialog sends anything: "抱歉：" on the dialog, which keeps its edits.
TEST_F(ScheduleListTest, ADaySaveOfUnknownOutcomeAndASaveWithoutTheRight)
{
    const DateModel day = DateModel::plain(2024, 5, 8);
    ScheduleDaySettingDialog::open(page.get(), day);
    auto *dialog = opened<ScheduleDaySettingDialog>("scheduleDaySettingDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog->setting().has_value(); }));
    const bool wasOpen = dialog->setting()->isOpen > 0;
    // Flipped relative to what was loaded, because a day that was not changed is closed without
    // sending anything and the fault would not be met.
    dialog->setOpen(!wasOpen);
    faults().add(QStringLiteral("/schedule/day/save/v2"), Fault::afterApplying(Fault::closeConnection()), 1);
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return !top(); }, 20000)) << "held by the backend: saved";
    // The time parameter is the day's midnight in milliseconds. The backend's own record proves
    // that the save was applied although its answer was lost.
    const auto info = get(QStringLiteral("/schedule/day/info?time=%1").arg(day.midnightMs()), &mainSession()).json()["data"];
    EXPECT_EQ(info["isOpen"].get<qint64>() > 0, !wasOpen);

    // From here on no rights are granted. Both dialogs are edited first, so that a missing request
    // is due to the refusal and not to an unchanged form.
    grant({});
    for (bool global : {true, false}) {
        SCOPED_TRACE(global ? "global" : "day");
        requestLog().clear();
        takeInfoBars(page.get());
        if (global) {
            ScheduleSettingDialog::open(page.get());
            auto *g = opened<ScheduleSettingDialog>("scheduleSettingDialog");
            ASSERT_NE(g, nullptr);
            ASSERT_TRUE(waitFor([&] { return g->setting().has_value(); }));
            g->toggleWeekday(3);
            g->save();
        } else {
            ScheduleDaySettingDialog::open(page.get(), day);
            auto *d = opened<ScheduleDaySettingDialog>("scheduleDaySettingDialog");
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(waitFor([&] { return d->setting().has_value(); }));
            d->setOpen(d->setting()->isOpen == 0);
            d->save();
        }
        QApplication::processEvents();
        EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("抱歉：|") + MainController::noRightText()});
        EXPECT_FALSE(topName().isEmpty()) << "the dialog stays";
        settleRequests();
        // The two counts are added so that one check covers both save paths in either round.
        EXPECT_EQ(requests(QStringLiteral("/schedule/setting/save/v2")) + requests(QStringLiteral("/schedule/day/save/v2")), 0);
        closeDialogs();
    }
}

// A weekday pressed, or the booking switch, changes what they show and
// nothing else: the form keeps its widgets.
TEST_F(ScheduleListTest, TheGlobalFormKeepsItsWidgetsWhenADayOrTheSwitchChanges)
{
    ScheduleSettingDialog::open(page.get());
    auto *dialog = opened<ScheduleSettingDialog>("scheduleSettingDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog->setting().has_value(); }));
    test::handlePosted();
    // A QPointer turns null when its widget is destroyed. If the form were rebuilt after a change,
    // the pointers collected here would be null even though new chips look the same.
    QList<QPointer<QPushButton>> chips;
    QPointer<QPushButton> monday;
    for (QPushButton *chip : dialog->findChildren<QPushButton *>(QStringLiteral("weekdayChip"))) {
        chips << chip;
        if (chip->property("weekday").toInt() == 1)
            monday = chip;
    }
    ASSERT_EQ(chips.size(), 7);
    ASSERT_FALSE(monday.isNull());
    QPointer<ToggleSwitch> reservable = dialog->findChild<ToggleSwitch *>();
    ASSERT_FALSE(reservable.isNull());
    // Splits at the commas instead of searching the text, so that only a whole entry counts as day
    // 1. It reads the dialog's setting anew on each call.
    const auto mondayOpen = [&] { return dialog->setting()->openDays.split(QLatin1Char(',')).contains(QStringLiteral("1")); };
    const bool wasOpen = mondayOpen();
    const QString look = monday->styleSheet();
    EXPECT_EQ(monday->property("on").toBool(), wasOpen);
    monday->click();
    // Lets posted work run first; a widget marked for later deletion would otherwise still be
    // there when the pointers are checked.
    test::handlePosted();
    for (const QPointer<QPushButton> &chip : chips)
        ASSERT_FALSE(chip.isNull()) << "the chips stay";
    EXPECT_EQ(mondayOpen(), !wasOpen);
    EXPECT_EQ(monday->property("on").toBool(), !wasOpen) << "the chip shows what the form holds";
    EXPECT_NE(monday->styleSheet(), look);
    const bool wasReservable = dialog->setting()->reservable > 0;
    // Sends the switch's request signal directly. The switch must then show the new state because
    // the form took it over, so both are checked.
    emit reservable->requested(!wasReservable);
    test::handlePosted();
    ASSERT_FALSE(reservable.isNull()) << "the switch stays";
    EXPECT_EQ(reservable->isOn(), !wasReservable);
    EXPECT_EQ(dialog->setting()->reservable > 0, !wasReservable);
    ASSERT_FALSE(monday.isNull());
}

TEST_F(ScheduleListTest, AnUnchangedDaySendsNothing)
{
    // Pins the clock nine days before the day being edited, so the result does not depend on the
    // date of the run.
    vantrel::Clock::Pin pin(QDateTime(QDate(2024, 2, 20), QTime(10, 0)));
    int announced = 0;
    const auto id = bus().on(Events::daySettingUpdated, [&announced](const QVariant &) { ++announced; });
    ScheduleDaySettingDialog::open(page.get(), DateModel::plain(2024, 2, 29));
    auto *dialog = opened<ScheduleDaySettingDialog>("scheduleDaySettingDialog");
    ASSERT_TRUE(waitFor([&] { return dialog->setting().has_value(); }));
    EXPECT_EQ(dialog->dateText(), QStringLiteral("2024.2.29"));
    EXPECT_EQ(dialog->weekdayText(), QStringLiteral("周四"));
    saveShot(page.get(), shot(QStringLiteral("schedule_day_setting_1318.png")));
    requestLog().clear();
    dialog->save();
    EXPECT_TRUE(waitFor([&] { return topName().isEmpty(); }));
    EXPECT_EQ(requests("/schedule/day/save/v2"), 0);
    // An unchanged day closes without a request and also without the event, unlike the global
    // dialog, which announces even a refused save.
    EXPECT_EQ(announced, 0);
    // A change is sent, with the day's midnight.
    ScheduleDaySettingDialog::open(page.get(), DateModel::plain(2024, 2, 29));
    dialog = opened<ScheduleDaySettingDialog>("scheduleDaySettingDialog");
    ASSERT_TRUE(waitFor([&] { return dialog->setting().has_value(); }));
    dialog->setOpen(dialog->setting()->isOpen == 0);
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return announced == 1; }));
    const QByteArray body = wire(lastRequest("/schedule/day/save/v2"));
    // The form carries the local start of February 29 in milliseconds, whatever the current time
    // of day is.
    EXPECT_TRUE(body.contains("time=" + QByteArray::number(QDate(2024, 2, 29).startOfDay().toMSecsSinceEpoch())));
    bus().off(id);
}

TEST_F(ScheduleListTest, ADayBuiltFromAnEmptyGlobalListIsUnchanged)
{
    // Stores a global setting with an empty slot list and open days 1 to 3. A day without a
    // setting of its own is derived from it, so the dialog compares an empty list with what it
    // loaded and must find no change.
    ASSERT_EQ(postForm(QStringLiteral("/schedule/setting/save/v2"),
                       {{"reservable", "1"}, {"planLimit", "4"}, {"openDays", "1,2,3"}, {"openType", "1"}, {"openTimes", "[]"}},
                       &mainSession())
                  .code(),
              QStringLiteral("0000"));
    requestLog().clear();
    ScheduleDaySettingDialog::open(page.get(), DateModel::plain(2024, 5, 5));
    auto *dialog = opened<ScheduleDaySettingDialog>("scheduleDaySettingDialog");
    ASSERT_TRUE(waitFor([&] { return dialog->setting().has_value(); }));
    EXPECT_EQ(dialog->setting()->isOpen, 0); // a Sunday
    dialog->save();
    EXPECT_TRUE(waitFor([&] { return topName().isEmpty(); }));
    EXPECT_EQ(requests("/schedule/day/save/v2"), 0);
}

TEST_F(ScheduleListTest, TheSlotDialogRefusesShortAndBackwardSlots)
{
    std::optional<OpenTime> answer;
    // The dialog continues from 22:00-23:30, so it opens with the proposal 23:30-0:00, whose end
    // lies before its start.
    CreateOpenTimeDialog::open(page.get(), schedListSlot(22, 0, 23, 30), std::nullopt,
                               [&answer](const OpenTime &slot) { answer = slot; });
    auto *dialog = opened<CreateOpenTimeDialog>("createOpenTimeDialog");
    ASSERT_NE(dialog, nullptr);
    saveShot(page.get(), shot(QStringLiteral("create_open_time_1318.png")));
    takeInfoBars(page.get());
    dialog->confirm();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("|结束时间需大于开始时间")});
    // 23:30-23:59 has the right order but lasts only 29 minutes, so the other message is due.
    // Moving the start to 23:00 then gives 59 minutes, which is accepted.
    dialog->setEnd(23, 59);
    dialog->confirm();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("|时间段不能小于半小时")});
    dialog->setStart(23, 0);
    dialog->setLimit(5);
    dialog->confirm();
    QApplication::processEvents();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, schedListSlot(23, 0, 23, 59, 5));
    EXPECT_TRUE(topName().isEmpty());
}

// Picked through the wheels as a user does: each field shows the time
// picked, and "确定" answers with the times shown.
TEST_F(ScheduleListTest, TheSlotDialogShowsEveryPickedTimeAndItsLimitBoxTakesDigits)
{
    std::optional<OpenTime> answer;
    CreateOpenTimeDialog::open(page.get(), schedListSlot(22, 0, 23, 0), std::nullopt,
                               [&answer](const OpenTime &slot) { answer = slot; });
    auto *dialog = opened<CreateOpenTimeDialog>("createOpenTimeDialog");
    ASSERT_NE(dialog, nullptr);
    const QList<MyTimePicker *> pickers = dialog->findChildren<MyTimePicker *>();
    ASSERT_EQ(pickers.size(), 2);
    // The first pick sets the start, the other four the end. The end returns to 11:30 after two
    // other times, so a field that missed a change back to an earlier value would be noticed.
    const struct
    {
        int picker, hour, minute;
        const char *shown;
    } picks[] = {{0, 10, 30, "10 : 30"}, {1, 11, 30, "11 : 30"}, {1, 19, 0, "19 : 00"}, {1, 22, 0, "22 : 00"},
                 {1, 11, 30, "11 : 30"}};
    for (const auto &pick : picks) {
        SCOPED_TRACE(pick.shown);
        MyTimePicker *picker = pickers[pick.picker];
        QTest::mouseClick(picker->field(), Qt::LeftButton);
        ASSERT_TRUE(picker->isOpen());
        picker->hourWheel()->animateTo(pick.hour - 1); // the rows run from 1时
        // The wheel moves by animation, so the edited hour is awaited before the minute wheel is
        // started; accepting too early would take a time from the middle of the movement.
        ASSERT_TRUE(waitFor([&] { return picker->editedTime()->time().hour() == pick.hour; }));
        picker->minuteWheel()->animateTo(pick.minute);
        ASSERT_TRUE(waitFor([&] { return picker->editedTime()->time().minute() == pick.minute; }));
        QTest::mouseClick(picker->popup()->acceptButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !picker->isOpen(); }));
        EXPECT_EQ(picker->fieldText(), QString::fromLatin1(pick.shown));
    }
    // "本场次计划饱和量": typed, and the slider shows it too.
    auto *limit = dialog->findChild<MyNumTextBox *>();
    auto *slider = dialog->findChild<QSlider *>();
    ASSERT_TRUE(limit && slider);
    limit->lineEdit()->setFocus();
    // Selects the present number so that the typed 7 replaces it instead of being added behind it.
    limit->lineEdit()->selectAll();
    QTest::keyClicks(limit->lineEdit(), QStringLiteral("7"));
    EXPECT_EQ(limit->text(), QStringLiteral("7"));
    EXPECT_EQ(slider->value(), 7);
    // The link works in both directions: typing moved the slider, and now the slider changes the
    // text. The last value, 4, is the one the answer must carry.
    slider->setValue(4);
    EXPECT_EQ(limit->text(), QStringLiteral("4"));
    dialog->confirm();
    QApplication::processEvents();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, schedListSlot(10, 30, 11, 30, 4));
}

// Takes a picture of each list and settings dialog at a small and a large window size. A dialog
// must have finished loading before it is taken, otherwise the picture shows the loading state.
TEST_F(ScheduleListTest, ScreensAtBothWindowSizes)
{
    Customer customer;
    customer.id = 1;
    customer.nickname = QStringLiteral("林小雨");
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        page->resize(size);
        // Draws pending changes, saves the picture under the name and the window width, such as
        // "status_plan_list_1318.png", and closes the dialog so that the next one opens on a clear
        // page.
        const auto take = [&](const char *name) {
            QApplication::processEvents();
            saveShot(page.get(), shot(QStringLiteral("%1_%2.png").arg(QString::fromLatin1(name)).arg(size.width())));
            closeDialogs();
        };
        StatusPlanListDialog::open(page.get(), 2, QStringLiteral("待发送选片"));
        ASSERT_TRUE(loaded(opened<StatusPlanListDialog>("statusPlanListDialog")));
        take("status_plan_list");
        SearchPlanListDialog::open(page.get());
        auto *search = opened<SearchPlanListDialog>("searchPlanListDialog");
        search->setSearchType(2);
        search->searchBox()->setText(QStringLiteral("1"));
        ASSERT_TRUE(loaded(search));
        take("search_plan_list");
        PendingPlanListDialog::open(page.get());
        ASSERT_TRUE(loaded(opened<PendingPlanListDialog>("pendingPlanListDialog")));
        take("pending_plan_list");
        CustomerPlanListDialog::open(page.get(), customer);
        ASSERT_TRUE(loaded(opened<CustomerPlanListDialog>("customerPlanListDialog")));
        take("customer_plan_list");
        ScheduleSettingDialog::open(page.get());
        auto *global = opened<ScheduleSettingDialog>("scheduleSettingDialog");
        ASSERT_TRUE(waitFor([&] { return global->setting().has_value(); }));
        take("schedule_setting");
        ScheduleDaySettingDialog::open(page.get(), DateModel::plain(2024, 5, 1));
        auto *day = opened<ScheduleDaySettingDialog>("scheduleDaySettingDialog");
        ASSERT_TRUE(waitFor([&] { return day->setting().has_value(); }));
        take("schedule_day_setting");
    }
}

// --- spreadsheets ---

TEST(ScheduleSheetTable, PlanAndBookingColumnsReadBack)
{
    QTemporaryDir dir;
    Plan undated;
    // A name that looks like a formula. It has to arrive as a text cell, which the check of the
    // kind "s" confirms below.
    undated.name = QStringLiteral("=1+1");
    undated.mobile = QStringLiteral("13800000001");
    undated.payStatus = 0;
    // Amounts are whole cents. The 5000 is left out of G2 because this plan is unpaid; the copy
    // with pay status 1 shows it as 50 in G3. In the same way a price of 125050 becomes 1250.5,
    // without a trailing zero.
    undated.payAmount = 5000;
    undated.createTime = QDateTime(QDate(2024, 5, 1), QTime(9, 5)).toMSecsSinceEpoch();
    Plan dated = undated;
    dated.name = QStringLiteral("林小雨");
    dated.time = QDateTime(QDate(2024, 5, 2), QTime(14, 30)).toMSecsSinceEpoch();
    dated.price = 125050;
    dated.payStatus = 1;
    dated.address = QStringLiteral("本店摄影棚");
    const QString plans = dir.filePath(QStringLiteral("p.xlsx"));
    ASSERT_TRUE(XlsxWriter::write({ScheduleUtil::planSheet({undated, dated})}, plans).ok);
    const XlsxBook p = XlsxReadBack::read(plans);
    struct Cell
    {
        const char *ref;
        const char *text;
    };
    for (const Cell &c : {Cell{"A1", "拍摄时间"}, Cell{"J1", "录入时间"}, Cell{"A2", ""}, Cell{"B2", "=1+1"}, Cell{"G2", ""},
                          Cell{"F2", "未付款"}, Cell{"J2", "2024-05-01 09:05"}, Cell{"A3", "2024-05-02 14:30"},
                          Cell{"E3", "1250.5"}, Cell{"F3", "已付定金"}, Cell{"G3", "50"}, Cell{"H3", "本店摄影棚"}}) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(p.cells.value(QString::fromLatin1(c.ref)).text, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(p.cells.value(QStringLiteral("B2")).kind, QStringLiteral("s"));
    EXPECT_GT(p.fontSize(QStringLiteral("A1")), 14);

    OpenTime slot;
    // Only the time of day of a slot is used. The date 1971-01-01 must not appear in the sheet.
    slot.startTime = QDateTime(QDate(1971, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
    slot.endTime = QDateTime(QDate(1971, 1, 1), QTime(10, 0)).toMSecsSinceEpoch();
    // A booking without a date still shows its slot, after "暂不确定时间". Pay status -1 means that
    // nothing is to be paid, so the amount stays blank.
    Reservation none;
    none.name = QStringLiteral("苏小晴");
    none.openTime = slot;
    none.payStatus = -1;
    Reservation paid;
    // The date comes from the booking and the hours from its slot, which gives "（周三）2024-05-01
    // 09:00 - 10:00".
    paid.time = QDateTime(QDate(2024, 5, 1), QTime(0, 0)).toMSecsSinceEpoch();
    paid.openTime = slot;
    paid.payStatus = 1;
    paid.amount = 1250;
    paid.status = 1;
    ComboSimple combo;
    combo.title = QStringLiteral("亲子套系");
    combo.price = 59900;
    combo.priceDiscuss = 1;
    paid.combo = combo;
    Reservation cents;
    // There is no slot here, so the cell shows the weekday and the date only; the 14:30 is not
    // written. The amount of 5 cents checks that the leading zeros survive as 0.05.
    cents.time = QDateTime(QDate(2024, 5, 4), QTime(14, 30)).toMSecsSinceEpoch();
    cents.amount = 5;
    cents.payStatus = 3;
    cents.status = -1;
    const QString bookings = dir.filePath(QStringLiteral("r.xlsx"));
    ASSERT_TRUE(XlsxWriter::write({ScheduleUtil::reservationSheet({none, paid, cents})}, bookings).ok);
    const XlsxBook r = XlsxReadBack::read(bookings);
    for (const Cell &c : {Cell{"C2", "暂不确定时间 09:00 - 10:00"}, Cell{"D2", ""}, Cell{"E2", "无需付款"}, Cell{"F2", ""},
                          Cell{"J2", ""}, Cell{"C3", "（周三）2024-05-01 09:00 - 10:00"}, Cell{"D3", "亲子套系｜￥599"},
                          Cell{"E3", "已付定金"}, Cell{"F3", "12.5"}, Cell{"H3", "已接受"}, Cell{"J3", "是"},
                          Cell{"C4", "（周六）2024-05-04"}, Cell{"E4", "已退款"}, Cell{"F4", "0.05"}, Cell{"H4", "已取消"}}) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(r.cells.value(QString::fromLatin1(c.ref)).text, QString::fromUtf8(c.text));
    }
    // An empty list: the header row only.
    const QString empty = dir.filePath(QStringLiteral("e.xlsx"));
    ASSERT_TRUE(XlsxWriter::write({ScheduleUtil::reservationSheet({})}, empty).ok);
    const XlsxBook e = XlsxReadBack::read(empty);
    EXPECT_EQ(e.cells.value(QStringLiteral("J1")).text, QStringLiteral("套系价格面议"));
    // The cell must be missing altogether, not merely empty, so an empty list produces no blank
    // data row.
    EXPECT_FALSE(e.cells.contains(QStringLiteral("A2")));
}

TEST(ScheduleSheetTable, AFailedWriteKeepsTheFileThatWasThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    {
        // The inner scope closes the file before the writer starts, so that "old" is on disk and
        // no open handle is in the way.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // A cell longer than a spreadsheet holds makes the writer fail.
    Plan plan;
    // A cell may hold at most 32767 characters, so 40000 is too long for it.
    plan.remark = QString(40000, QLatin1Char('x'));
    const XlsxWriter::Outcome outcome = XlsxWriter::write({ScheduleUtil::planSheet({plan})}, path);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // Only the old file is left. Hidden files are counted too, so a temporary file left behind by
    // the failed write would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
} // namespace vantrel::standin
