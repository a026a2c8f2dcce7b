// The search page's criteria and requests, the unregistered visitors'
// paging, ticks and actions, and pictures of the customer screens
// (build/shots/customer_*.png) against the in-process stand-in.
#include "support/service_fixture.h"
#include "service/write_runner.h"

#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_source_customer_controller.h"
#include "page/customer/customer_dialogs.h"
#include "page/customer/customer_pane.h"
#include "page/customer/customer_search_pane.h"
#include "page/customer/customer_table.h"
#include "widget/pane/my_navigation_pane.h"
#include "platform/registry.h"
#include "widget/common_dialog.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTableView>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Prepares a signed-in register and a visible page for notices, on top of which the tests open the
// real panes and dialogs. The widgets find the leased summary and list through the shared
// registry, so a change made through a lease shows up in a pane and an action in a dialog can be
// seen in the leased list. Tests act on the widgets or their controllers, wait until the requests
// are over, and then compare the last request, the controller's state and what is shown.
class SearchVisitors : public ServiceFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, so the leases and the page live
        // entirely within its setup.
        ServiceFixture::SetUp();
        useApplicationLook();
        signInAsMain();
        summaryLease = Registry::shared().leaseNew<CustomerSummaryController>();
        listLease = Registry::shared().leaseNew<CustomerController>();
        CustomerController *list = listLease.get();
        CustomerSummaryController *summary = summaryLease.get();
        // The panes take options and figures from these controllers, so a test starts only when
        // rows and regions are there.
        ASSERT_TRUE(waitFor([list, summary] {
            return !list->isLoading() && !list->customers().isEmpty() && !summary->provinces().isEmpty();
        }, 30000));
        settleRequests();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        // Global notices go on this page: shown, as the user would see them.
        page->show();
        ViewUtil::setGlobalContext(page.get());
    }
    void TearDown() override
    {
        // The context is taken back while the page still exists, so no notice can be directed at a
        // page that is gone.
        ViewUtil::setGlobalContext(nullptr);
        // The page goes before the leases, and the leases before the base class: the reverse of
        // the order in SetUp.
        page.reset();
        listLease.release();
        summaryLease.release();
        ServiceFixture::TearDown();
    }

    // The pictures go into a "shots" directory beside the test output directory. cleanPath
    // resolves the "..", and the name "export" gives customer_export.png.
    QString shotPath(const QString &name) const
    {
        return QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/customer_") + name
                               + QStringLiteral(".png"));
    }

    // The query item of the last request to the path; none when left out.
    std::optional<QString> queryItem(const QString &path, const QString &key)
    {
        // A "+" in the wire stands for a space.
        const QUrlQuery query(QString::fromUtf8(lastRequest(path).query).replace(QLatin1Char('+'), QStringLiteral("%20")));
        // Keeps two cases apart that the backend can tell apart too: "nickname=" gives an empty
        // string, a query without the key gives none.
        if (!query.hasQueryItem(key))
            return std::nullopt;
        // Full decoding lets the tests compare with plain text such as "[]" and not with its
        // percent form.
        return query.queryItemValue(key, QUrl::FullyDecoded);
    }

    // For searches started through a pane, which offers no callback to wait for: the loading flag
    // is watched, then the remaining requests are given time to end.
    void settleSearch(CustomerController *controller)
    {
        ASSERT_TRUE(waitFor([controller] { return !controller->isLoading(); }, 20000));
        settleRequests(200);
    }

    Lease<CustomerSummaryController> summaryLease;
    Lease<CustomerController> listLease;
    std::unique_ptr<QWidget> page;
};

// Builds a visitor with the two inputs of the action text. Without a title there is no target at
// all, which is a different input from a target with an empty title.
SourceCustomer visitorOf(qint64 type, std::optional<QString> title)
{
    SourceCustomer visitor;
    visitor.id = 1;
    visitor.targetType = type;
    if (title) {
        FootTarget target;
        target.title = *title;
        visitor.target = target;
    }
    return visitor;
}

TEST(SearchVisitorTexts, ActionTextByKindAndTarget)
{
    // The kind chooses the sentence, and a title, where there is one, is put in 《》. Kind 0 gives
    // the bare verb and kind 9, which has no sentence, gives an empty text.
    const struct
    {
        qint64 type;
        std::optional<QString> title;
        const char *text;
    } cases[] = {
        {1, std::nullopt, "访问小程序主页"},
        {2, std::nullopt, "访问套系"},
        {3, QStringLiteral("森系"), "访问作品《森系》"},
        {5, std::nullopt, "访问作品列表页"},
        {6, QStringLiteral("人像写真套系"), "发起了预约《人像写真套系》"},
        {7, std::nullopt, "取消了预约"},
        {8, QStringLiteral("毕业照"), "在线选片《毕业照》"},
        {0, std::nullopt, "访问"},
        {9, std::nullopt, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomerSourceCustomerController::actionText(visitorOf(c.type, c.title)), QString::fromUtf8(c.text))
            << c.type;
    // Single digits are padded, 8:04:09 becomes 08:04:09, and two spaces separate the date from
    // the time.
    EXPECT_EQ(CustomerSourceCustomerDialog::timeText(QDateTime(QDate(2026, 3, 5), QTime(8, 4, 9)).toMSecsSinceEpoch()),
              "2026-03-05  08:04:09");
}

TEST_F(SearchVisitors, CriteriaGoOutOnlyWithTheSearchAndResetLeavesTheResults)
{
    CustomerSearchPane pane;
    pane.resize(1318, 720);
    pane.show();
    CustomerController *search = pane.controller();
    ASSERT_NE(search, nullptr);
    // The pane registers its controller under the search tag, so it is a different instance from
    // the register's list held by listLease.
    EXPECT_EQ(Registry::shared().find<CustomerController>(CustomerController::searchTag()), search);
    requestLog().clear();
    // Typing alone may change the criteria but must not send them. Only search() does that.
    pane.nameBox()->setText(QStringLiteral("林"));
    QApplication::processEvents();
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/search")).isEmpty()) << "typing sends nothing";

    // Emptying a box is not the same as never having used it: the criterion stays set, now to an
    // empty text, and is sent that way.
    pane.nameBox()->clear();
    pane.search();
    settleSearch(search);
    EXPECT_EQ(queryItem(QStringLiteral("/customer/search"), QStringLiteral("nickname")), QString())
        << "an emptied box sends its field empty";
    EXPECT_EQ(queryItem(QStringLiteral("/customer/search"), QStringLiteral("tags")), "[]");
    ASSERT_TRUE(search->total());
    // More than one page, so the number shown in the heading must come from the total and cannot
    // be the count of rows loaded.
    EXPECT_GT(*search->total(), 50);
    EXPECT_EQ(pane.totalText(), QStringLiteral("搜索到 %1 个符合条件的客户").arg(*search->total()));

    // Three tags, then the first again: two stay, named in the options' order.
    const QList<CustomerDataDic> tags = summaryLease->tagsForSelect();
    ASSERT_GE(tags.size(), 3);
    // Ticked in the order 2, 0, 1, then 0 is taken out, which leaves 2 and 1. The box names them
    // by their place in the options, so 1 comes before 2.
    pane.toggleOption(QStringLiteral("tags"), tags.at(2).id);
    pane.toggleOption(QStringLiteral("tags"), tags.at(0).id);
    pane.toggleOption(QStringLiteral("tags"), tags.at(1).id);
    pane.toggleOption(QStringLiteral("tags"), tags.at(0).id);
    EXPECT_EQ(pane.checkedText(QStringLiteral("tags")),
              QStringLiteral("已选择：") + *tags.at(1).name + QStringLiteral("，") + *tags.at(2).name);
    pane.toggleOption(QStringLiteral("genders"), 2);
    // The option without a value is "无". Choosing it clears the 2 chosen before and does not
    // become a value of its own.
    pane.toggleOption(QStringLiteral("genders"), std::nullopt);
    EXPECT_EQ(pane.checkedText(QStringLiteral("genders")), QString()) << "\"无\" empties the box";

    // The ranges: the same day passes, an end before the begin is refused.
    pane.setEnterBegin(QDate(2026, 1, 10));
    pane.setEnterEnd(QDate(2026, 1, 10));
    // A chosen day is stored as its first moment in local time. With the same day on both sides
    // begin and end are equal, and that is accepted.
    EXPECT_EQ(search->searchDTO().enterTimeEnd, QDate(2026, 1, 10).startOfDay().toMSecsSinceEpoch());
    pane.setBirthdayEnd(QDate(2000, 1, 1));
    // 2001 as the begin lies after the end of 2000. The new bound is the one refused, and the end
    // set before it stays.
    pane.setBirthdayBegin(QDate(2001, 1, 1));
    EXPECT_FALSE(search->searchDTO().birthdayTimeBegin.has_value());
    EXPECT_EQ(search->searchDTO().birthdayTimeEnd, QDate(2000, 1, 1).startOfDay().toMSecsSinceEpoch());
    EXPECT_FALSE(takeInfoBars(&pane).isEmpty()) << "the refused bound is explained";

    // A sort keeps the criteria and starts from the first page.
    pane.table()->clickHead(4);
    settleSearch(search);
    // A new order makes the pages read so far meaningless, so the read starts over at 0.
    EXPECT_EQ(queryItem(QStringLiteral("/customer/search"), QStringLiteral("offset")), "0");
    // The first click on a head that was not sorted yet gives the descending order, -1.
    EXPECT_EQ(queryItem(QStringLiteral("/customer/search"), QStringLiteral("countSort")), "-1");
    // The request keeps the order of ticking, 2 before 1, unlike the text of the box. The space
    // after the comma travels as "+", which queryItem turns back into a space.
    EXPECT_EQ(queryItem(QStringLiteral("/customer/search"), QStringLiteral("tags")),
              QStringLiteral("[%1, %2]").arg(*tags.at(2).id).arg(*tags.at(1).id));
    saveShot(&pane, shotPath(QStringLiteral("search_1318x720")));

    // Copied before the reset, which must clear the criteria without touching what the last search
    // found.
    const std::optional<qint64> shown = search->total();
    ASSERT_TRUE(shown);
    pane.reset();
    EXPECT_EQ(search->total(), shown) << "the results stay until the next search";
    EXPECT_TRUE(pane.nameBox()->text().isEmpty());
    pane.search();
    settleSearch(search);
    // Here the key is missing, not empty: a reset removes the criterion, while clearing the box by
    // hand leaves it set to an empty text.
    EXPECT_EQ(queryItem(QStringLiteral("/customer/search"), QStringLiteral("nickname")), std::nullopt)
        << "after a reset the field is left out";

    pane.nameBox()->setText(QStringLiteral("没有这个人"));
    pane.search();
    settleSearch(search);
    // 0 is an answer and differs from "no total yet". The empty text is shown for such an answered
    // search.
    EXPECT_EQ(search->total(), 0);
    EXPECT_TRUE(pane.table()->showsEmptyText());
    pane.resize(1920, 1080);
    QApplication::processEvents();
    saveShot(&pane, shotPath(QStringLiteral("search_empty_1920x1080")));
}

// A merge started from the search page reloads its list with the criteria
// cleared: the boxes then show no criteria either, so what the page shows
// and what the list was read with agree.
TEST_F(SearchVisitors, TheBoxesFollowTheCriteriaTheListIsReadWith)
{
    CustomerSearchPane pane;
    pane.resize(1318, 720);
    pane.show();
    CustomerController *search = pane.controller();
    ASSERT_NE(search, nullptr);
    // Both text criteria are set, since each box has to follow the cleared criteria by itself.
    pane.nameBox()->setText(QStringLiteral("林"));
    pane.phoneBox()->setText(QStringLiteral("0013"));
    pane.search();
    settleSearch(search);
    // The number of matches under both criteria, to be compared with the number after the reload
    // without them.
    const std::optional<qint64> found = search->total();
    ASSERT_TRUE(found);
    // What the merge dialog runs on the page's list once the backend merged.
    search->reload();
    settleSearch(search);
    // A missing total would fail here too, because an empty optional orders before every value.
    EXPECT_GT(search->total(), found) << "the list shows everyone";
    EXPECT_EQ(pane.nameBox()->text(), QString());
    EXPECT_EQ(pane.phoneBox()->text(), QString());
    // Accepts both forms of a cleared criterion, none and empty text, since either leaves the list
    // unfiltered.
    EXPECT_EQ(search->searchDTO().nickname.value_or(QString()), QString());
    // Typing after it is a criterion again.
    pane.phoneBox()->setText(QStringLiteral("0013"));
    // The boxes were just emptied from the criteria's side. This checks that the other direction
    // still works afterwards.
    EXPECT_EQ(search->searchDTO().mobileNum, QStringLiteral("0013"));
}

TEST_F(SearchVisitors, VisitorPagesTicksAndActionsFollowTheBackend)
{
    requestLog().clear();
    CustomerSourceCustomerDialog dialog;
    CustomerSourceCustomerController *visitors = dialog.controller();
    ASSERT_NE(visitors, nullptr);
    // The dialog asks for its first page by itself when it is made. The test only waits for it.
    ASSERT_TRUE(waitFor([visitors] { return !visitors->isLoading() && !visitors->sourceCustomers().isEmpty(); }, 20000));
    ASSERT_EQ(visitors->sourceCustomers().size(), 50);
    EXPECT_TRUE(visitors->hasMore());
    // The dialog is never shown in this test, so isVisible() would be false for its buttons.
    // isVisibleTo() tells whether they would appear with it.
    EXPECT_TRUE(dialog.loadMoreButton()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.batchDeleteButton()->isEnabled()) << "nothing ticked";
    EXPECT_TRUE(dialog.headingText().startsWith(QStringLiteral("未登记客户（")));

    // Ticks are kept as a set of ids apart from the visitors, so the list can be walked while it
    // is being ticked.
    for (const SourceCustomer &visitor : visitors->sourceCustomers())
        visitors->toggleSelected(visitor);
    EXPECT_EQ(visitors->allState(), Qt::Checked);
    // A second toggle of the same visitor removes the tick: 49 of 50 are left, hence the partial
    // state.
    visitors->toggleSelected(visitors->sourceCustomers().first());
    EXPECT_EQ(visitors->allState(), Qt::PartiallyChecked);
    EXPECT_TRUE(dialog.batchDeleteButton()->isEnabled());
    // From a partial state the box ticks everyone. Only from the full state does it clear, as the
    // second call below shows.
    visitors->toggleAll();
    EXPECT_EQ(visitors->allState(), Qt::Checked);
    visitors->toggleAll();
    EXPECT_EQ(visitors->allState(), Qt::Unchecked);

    // Three deleted in one batch: they leave the list at once, and the
    // visitors are read again from the first page; the next page follows it.
    QSet<qint64> three;
    for (int i = 0; i < 3; ++i)
        three.insert(*visitors->sourceCustomers().at(i).id);
    std::optional<WriteEnding> deleted;
    // The check stands inside the callback because the state it looks at is short: 50 - 3 = 47
    // until the first page has been read again.
    visitors->batchDeleteSourceCustomer(three, [&](WriteEnding ending) {
        deleted = ending;
        EXPECT_EQ(visitors->offset(), 47) << "the three leave at once";
    });
    ASSERT_TRUE(waitFor([&deleted] { return deleted.has_value(); }, 20000));
    ASSERT_EQ(*deleted, WriteEnding::Done);
    // An offset back at 50 shows that the first page was read anew and filled up with three later
    // visitors.
    ASSERT_TRUE(waitFor([visitors] { return !visitors->isLoading() && visitors->offset() == 50; }, 20000));
    for (const SourceCustomer &visitor : visitors->sourceCustomers())
        EXPECT_FALSE(three.contains(*visitor.id));
    bool more = false;
    visitors->loadMoreSourceCustomerList([&more] { more = true; });
    ASSERT_TRUE(waitFor([&more] { return more; }, 20000));
    // The next page starts at 50 and not at 47, so no visitor is skipped or read twice after the
    // batch.
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(lastRequest(QStringLiteral("/customer/source/customer/list")).query))
                  .queryItemValue(QStringLiteral("offset")),
              "50");
    // The second page brings the remaining 7, and 50 + 7 = 57. A page shorter than 50 also ends
    // the paging.
    EXPECT_EQ(visitors->sourceCustomers().size(), 57);
    EXPECT_FALSE(visitors->hasMore()) << "the seed's 57 left fit in two pages";

    // Entering a visitor moves it into the register.
    const SourceCustomer first = visitors->sourceCustomers().first();
    // Ticked first, so that the check after entering can show that the tick goes together with the
    // visitor.
    visitors->toggleSelected(first);
    std::optional<WriteEnding> entered;
    // Entering changes two lists: the visitor leaves this one, and the register behind listLease
    // reads its first page again without being asked by the test.
    visitors->enter(*first.id, [&entered](WriteEnding ending) { entered = ending; });
    ASSERT_TRUE(waitFor([&entered] { return entered.has_value(); }, 20000));
    ASSERT_EQ(*entered, WriteEnding::Done);
    EXPECT_FALSE(visitors->selectedIds().contains(*first.id));
    // The register reads its first page again, the newest first.
    EXPECT_TRUE(waitFor([&] {
        return !listLease->isLoading()
               && std::any_of(listLease->customers().cbegin(), listLease->customers().cend(),
                              [&](const Customer &c) { return c.nickname == first.nickname; });
    }, 20000));
    settleRequests();

    // A delete whose answer was lost: the visitors are read again and the
    // deleted one is gone, told as settled, never as failed.
    const qint64 lostId = *visitors->sourceCustomers().first().id;
    // A DELETE goes once more after a lost answer: both answers are lost.
    faults().add(QStringLiteral("/customer/source/customer/del"), Fault::afterApplying(Fault::closeConnection()), 2);
    std::optional<WriteEnding> lost;
    // Notices from the steps above are removed, so the checks below see only what this delete
    // reports.
    bars.clear();
    warnings.clear();
    visitors->deleteSourceCustomer(lostId, [&lost](WriteEnding ending) { lost = ending; });
    ASSERT_TRUE(waitFor([&] { return lost.has_value(); }, 20000));
    EXPECT_EQ(*lost, WriteEnding::Settled);
    // Compared as a whole list: the user is told exactly once, with the message for a settled
    // write.
    EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
    EXPECT_TRUE(bars.isEmpty()) << "never told as failed";
    // The ending can arrive before the list has been read again, so the visitor's absence is
    // waited for.
    EXPECT_TRUE(waitFor([&] {
        return !std::any_of(visitors->sourceCustomers().cbegin(), visitors->sourceCustomers().cend(),
                            [&](const SourceCustomer &v) { return v.id == lostId; });
    }, 20000)) << "the list read again no longer holds it";
    settleRequests();

    // A refused delete keeps the list and says why; a visitor gone already
    // counts as deleted.
    const qsizetype held = visitors->sourceCustomers().size();
    // The first visitor really exists, so if the refusal were ignored the list would become
    // shorter.
    const qint64 kept = *visitors->sourceCustomers().first().id;
    faults().add(QStringLiteral("/customer/source/customer/del"),
                 Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("不能删除")), 1);
    std::optional<WriteEnding> refused;
    visitors->deleteSourceCustomer(kept, [&refused](WriteEnding ending) { refused = ending; });
    ASSERT_TRUE(waitFor([&refused] { return refused.has_value(); }, 20000));
    EXPECT_EQ(*refused, WriteEnding::Refused);
    EXPECT_EQ(bars.last(), (Bar{QStringLiteral("失败："), QStringLiteral("不能删除")}));
    settleRequests();
    EXPECT_EQ(visitors->sourceCustomers().size(), held);
    std::optional<WriteEnding> gone;
    // No visitor has this id. The backend reports it as missing, which is the state the delete
    // wanted, so it ends as Settled and not as Refused.
    visitors->deleteSourceCustomer(987654321, [&gone](WriteEnding ending) { gone = ending; });
    ASSERT_TRUE(waitFor([&gone] { return gone.has_value(); }, 20000));
    EXPECT_EQ(*gone, WriteEnding::Settled) << "访客不存在: so already";
    settleRequests();
    EXPECT_EQ(visitors->sourceCustomers().size(), held);

    CommonDialogOptions options;
    options.showTitleBar = false;
    options.showCloseButton = true;
    options.expandBody = true;
    options.maxWidth = 1238;
    options.maxHeight = 640;
    // The width and height leave a margin inside a window of 1318 by 720, the size in the
    // picture's name.
    dialog.resize(1238, 640);
    saveShot(&dialog, shotPath(QStringLiteral("visitors_1318x720")));
}

// A tick, or "全选", keeps the rows and shows in each box what the
// selection holds; a deleted visitor's row goes.
TEST_F(SearchVisitors, TicksSetTheBoxesOfTheRowsShown)
{
    CustomerSourceCustomerDialog dialog;
    dialog.resize(1238, 640);
    dialog.show();
    CustomerSourceCustomerController *visitors = dialog.controller();
    ASSERT_TRUE(waitFor([visitors] { return !visitors->isLoading() && !visitors->sourceCustomers().isEmpty(); }, 20000));
    // Collects the rows' boxes by type. The box for all is left out, and so are boxes that would
    // not appear with the dialog.
    const auto boxes = [&dialog] {
        QList<QCheckBox *> ticks;
        for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
            if (box != dialog.allBox() && box->isVisibleTo(&dialog))
                ticks.append(box);
        return ticks;
    };
    const QList<QCheckBox *> before = boxes();
    ASSERT_EQ(before.size(), visitors->sourceCustomers().size());
    // A QPointer turns null when its box is deleted. Rows that were rebuilt instead of updated
    // would therefore be noticed.
    QList<QPointer<QCheckBox>> kept;
    for (QCheckBox *box : before)
        kept.append(box);
    // Reads the ticks from the screen and gives them as ids, ready to be compared with the
    // controller's own set.
    const auto shownTicks = [&] {
        QSet<qint64> ticked;
        const QList<SourceCustomer> &list = visitors->sourceCustomers();
        // Box i is taken for visitor i. That holds while the rows keep their order and none is
        // removed, so this is not used after the delete below.
        for (qsizetype i = 0; i < list.size(); ++i)
            if (kept.at(i) && kept.at(i)->isChecked())
                ticked.insert(*list.at(i).id);
        return ticked;
    };
    visitors->toggleSelected(visitors->sourceCustomers().at(1));
    EXPECT_EQ(shownTicks(), visitors->selectedIds());
    // One visitor is ticked at this point, so this fills up the rest. The call after it clears
    // them all.
    visitors->toggleAll();
    EXPECT_EQ(shownTicks(), visitors->selectedIds());
    EXPECT_EQ(dialog.allBox()->checkState(), Qt::Checked);
    visitors->toggleAll();
    EXPECT_TRUE(shownTicks().isEmpty());
    // Checked after all the ticking: every box collected at the beginning must still be alive.
    for (const QPointer<QCheckBox> &box : kept)
        EXPECT_TRUE(box) << "the rows stay through the ticks";

    const qint64 gone = *visitors->sourceCustomers().first().id;
    std::optional<WriteEnding> deleted;
    visitors->deleteSourceCustomer(gone, [&deleted](WriteEnding ending) { deleted = ending; });
    ASSERT_TRUE(waitFor([&deleted] { return deleted.has_value(); }, 20000));
    // The boxes are collected anew on each try, because the rows follow the list only some time
    // after the delete has ended.
    ASSERT_TRUE(waitFor([&] { return boxes().size() == visitors->sourceCustomers().size(); }, 20000))
        << "one row per visitor held";
    for (const SourceCustomer &visitor : visitors->sourceCustomers())
        EXPECT_NE(visitor.id, gone);
}

TEST_F(SearchVisitors, PaneShowsTheFiguresTheStripAndTheRegister)
{
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        CustomerPane pane;
        pane.resize(size);
        pane.show();
        // The rows come from the list loaded in SetUp. The pane only has to show them.
        ASSERT_TRUE(waitFor([&pane] { return pane.table()->model()->rowCount() > 0; }, 20000));
        QApplication::processEvents();
        // The pane uses the register's list and does not make one of its own, so that edits made
        // elsewhere appear in it.
        EXPECT_EQ(pane.controller(), listLease.get()) << "the pane finds the registered controllers";
        // Worked out from the same summary the pane reads, so the test holds on whatever day it
        // runs. Without a birthday the text is empty.
        const auto days = CustomerSummaryController::birthdayCountdown(summaryLease->summary(), QDate::currentDate());
        EXPECT_EQ(pane.countdownText(), days ? CustomerPane::countdownFor(*days) : QString());
        saveShot(&pane, shotPath(QStringLiteral("pane_%1x%2").arg(size.width()).arg(size.height())));
        // The table's list follows the window, within 500 and 1200.
        EXPECT_EQ(CustomerTableWidget::listHeight(600), 500);
        // Both limits are tested from outside: 600 would give less than 500 and is raised to it,
        // and 1600 would give more than 1200 and is cut.
        EXPECT_EQ(CustomerTableWidget::listHeight(1600), 1200);
    }

    std::optional<qint64> countdown =
        CustomerSummaryController::birthdayCountdown(summaryLease->summary(), QDate::currentDate());
    ASSERT_TRUE(countdown.has_value());
    EXPECT_GE(*countdown, 0);
    CustomerSummary noBirthday;
    Customer bare;
    bare.id = 1;
    Customer born;
    born.id = 2;
    // A date three days ahead, taken as the birthday itself. It is counted to directly, so the
    // answer is 3 even when the days run over a year's end.
    born.birthday = QDate::currentDate().addDays(3).startOfDay().toMSecsSinceEpoch();
    // The customer without a birthday comes first on purpose: it has to be passed over and must
    // not end the search.
    noBirthday.remind = QList<Customer>{bare, born};
    EXPECT_EQ(CustomerSummaryController::birthdayCountdown(noBirthday, QDate::currentDate()), 3)
        << "the first reminded customer with a birthday counts";
    // Without a phone number the tooltip is the nickname alone, with no empty brackets after it.
    EXPECT_EQ(CustomerPane::reminderTooltip(bare), bare.nickname);
    born.nickname = QStringLiteral("林");
    born.mobileNum = QStringLiteral("138");
    EXPECT_EQ(CustomerPane::reminderTooltip(born), QStringLiteral("林(138)"));
}

// The register beside the open navigation of a 1318 and a 1920 wide window,
// with customers of five tags and long channels: the chips are never cut and
// stand side by side where the width allows, the columns fit the table (its
// scroll bar included), the channel column holds a channel of six
// characters, and a longer one is cut with the whole name as its tooltip.
TEST_F(SearchVisitors, RegisterFitsTagChipsAndChannelsBesideTheNavigation)
{
    const QString longChannel = QStringLiteral("线下快闪活动地推渠道");
    const QStringList tagNames{QStringLiteral("转介绍达人"), QStringLiteral("价格敏感"), QStringLiteral("需回访"),
                               QStringLiteral("爱拍照"), QStringLiteral("回头客")};
    // A copy is walked, because each replacement below changes the list held by the controller and
    // may move its customers.
    const QList<Customer> loaded = listLease->customers();
    ASSERT_GE(loaded.size(), 4);
    for (int i = 0; i < 4; ++i) {
        Customer customer = loaded.at(i);
        QList<CustomerDataDic> tags;
        // The tags carry a name only, which is what a chip's text and width need.
        for (const QString &name : tagNames) {
            CustomerDataDic tag;
            tag.name = name;
            tags.append(tag);
        }
        customer.tags = tags;
        // One long name to be cut and three of six characters that must fit, all in the same
        // column.
        customer.sourceChannelName = i == 0 ? longChannel : QStringLiteral("老客户转介绍");
        // The edit goes into the shared list. Both panes made below read that list and so show
        // these customers.
        listLease->replaceCustomerFromList(customer);
    }
    for (const int window : {1318, 1920}) {
        CustomerPane pane;
        // The pane gets what the open navigation leaves of the window, the narrowest case in which
        // the register is used at this window size.
        pane.resize(window - MyNavigationPane::openWidth, window == 1318 ? 720 : 1080);
        pane.show();
        ASSERT_TRUE(waitFor([&pane] { return pane.table()->model()->rowCount() > 0; }, 20000));
        QApplication::processEvents();
        QTableView *view = pane.table()->view();
        const QFontMetrics metrics(view->font());
        const auto &columns = CustomerTableWidget::headConfMap();
        // Columns are found by their title, so the checks do not depend on their order.
        const auto column = [&](const char *title) {
            for (int i = 0; i < columns.size(); ++i)
                if (columns.at(i).title == QString::fromUtf8(title))
                    return i;
            return -1;
        };
        const int tags = column("标签");
        const int channel = column("渠道");
        // At least the narrow padding of 6 on either side of a cell.
        EXPECT_GE(view->columnWidth(tags), metrics.horizontalAdvance(tagNames.first()) + 16 + 12) << window;
        // The name of six characters plus 6 of padding on either side has to fit uncut.
        EXPECT_GE(view->columnWidth(channel), metrics.horizontalAdvance(QStringLiteral("老客户转介绍")) + 12) << window;
        // The other side of the bound: the column is too narrow for the long name, so the cut and
        // its tooltip really happen.
        EXPECT_LT(view->columnWidth(channel), metrics.horizontalAdvance(longChannel) + 12) << window;
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).sortKey) {
                EXPECT_GE(view->columnWidth(i), metrics.horizontalAdvance(columns.at(i).title) + 16 + 12) << window;
            }
        EXPECT_GE(view->columnWidth(column("电话")), metrics.horizontalAdvance(QStringLiteral("13800138000")) + 24 + 12);
        int x = 0;
        for (int i = 0; i < columns.size(); ++i)
            x += view->columnWidth(i);
        // The viewport leaves out the scroll bar, so staying within it means no column is hidden
        // behind the bar or pushed out to the right.
        EXPECT_LE(x, view->viewport()->width()) << window << ": no column past the table";
        int row = 0;
        // The customer is looked up by its channel because replacing customers may sort the list,
        // so its row is not known in advance.
        while (row < view->model()->rowCount() && view->model()->index(row, channel).data().toString() != longChannel)
            ++row;
        ASSERT_LT(row, view->model()->rowCount());
        // Five chips one to a line would take five lines of 28; beside the
        // navigation of a 1318 wide window there is room for one a line.
        if (window == 1920) {
            // 5 * 28 = 140 is the height with one chip to a line. Anything less means that at
            // least two chips share one.
            EXPECT_LT(view->rowHeight(row), 5 * 28) << window << ": the chips share lines";
        }
        // The cell is cut only when it is painted. The model still holds the full name and offers
        // it as the tooltip.
        EXPECT_EQ(view->model()->index(row, channel).data(Qt::ToolTipRole).toString(), longChannel);
        saveShot(&pane, shotPath(QStringLiteral("register_tags_%1").arg(window)));
    }
}

TEST_F(SearchVisitors, TheClosingLineFollowsTheLastRow)
{
    CustomerSearchPane pane;
    pane.resize(1318, 720);
    pane.show();
    CustomerController *search = pane.controller();
    ASSERT_NE(search, nullptr);
    // A narrow search gives a list of less than one page, so the table is shorter than the pane
    // and the place under its last row is visible.
    pane.nameBox()->setText(QStringLiteral("林"));
    pane.search();
    settleSearch(search);
    QApplication::processEvents();
    QTableView *view = pane.table()->view();
    const int rows = view->model()->rowCount();
    ASSERT_GT(rows, 0);
    ASSERT_FALSE(search->hasMore()) << "a search of one surname fits a page";
    // The label is found by its text among the pane's children.
    QLabel *footer = nullptr;
    for (QLabel *label : pane.findChildren<QLabel *>())
        if (label->text() == QStringLiteral("我来组成底部~"))
            footer = label;
    ASSERT_NE(footer, nullptr);
    ASSERT_TRUE(footer->isVisible());
    // The table is as tall as its rows and the line comes right under them.
    const int lastRowBottom = view->viewport()->mapTo(&pane, QPoint(0, view->rowViewportPosition(rows - 1)
                                                                           + view->rowHeight(rows - 1))).y();
    // Both edges are mapped into the pane's coordinates, as the table's viewport and the label
    // each count from their own corner.
    const int footerTop = footer->mapTo(&pane, QPoint(0, 0)).y();
    EXPECT_GE(footerTop, lastRowBottom);
    // Together with the check above this allows a gap of 0 to 4: the line neither covers the last
    // row nor floats away from it.
    EXPECT_LE(footerTop - lastRowBottom, 4);
    // A scroll range of 0 means the table itself does not scroll.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0) << "every row in sight";
}

TEST_F(SearchVisitors, BirthdayAndExportDialogs)
{
    // Uses the customers the summary reminds of, the same ones the birthday strip is about.
    QList<qint64> ids;
    for (const Customer &customer : *summaryLease->summary().remind)
        ids.append(*customer.id);
    ASSERT_FALSE(ids.isEmpty());
    CustomerBirthdayDialog birthdays(ids);
    ASSERT_TRUE(waitFor([&birthdays] { return !birthdays.customers().isEmpty(); }, 20000));
    // One customer for each id asked for, with none missing and none added.
    EXPECT_EQ(birthdays.customers().size(), ids.size());
    CommonDialogOptions options;
    options.title = QStringLiteral("生日提醒");
    options.maxWidth = 960;
    options.maxHeight = 620;
    options.expandBody = true;
    birthdays.resize(960, 560);
    saveShot(&birthdays, shotPath(QStringLiteral("birthdays")));

    ExportCustomerDialog exporter;
    exporter.resize(420, 220);
    // No start has been chosen yet, so the export stops with a request to choose one.
    exporter.exportNow();
    // Looked for on the fixture's page and not in the dialog, because the notice goes to the
    // global context set in SetUp.
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("请选择开始时间|")});
    exporter.setStart(QDate::currentDate());
    exporter.setEnd(QDate::currentDate());
    // The end is moved to the last second of the chosen day. With the same day as start and end
    // the range then covers that whole day and is not empty.
    EXPECT_EQ(exporter.end()->time(), QTime(23, 59, 59));
    saveShot(&exporter, shotPath(QStringLiteral("export")));
}

} // namespace
