// The register's shared state against the in-process stand-in: paging and
// its generations, the local sort, the list edits, the summary with its
// dictionary order and filters, the region table and the birthday countdown.
#include "support/service_fixture.h"

#include "service/write_runner.h"

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Holds the leases through which a test reaches the shared controllers. A register test calls
// startRegister, which signs in, leases the summary and the list and waits for their first
// answers. It then drives the list through settle, so that each callback has run before the
// checks, and reads the request log or the list itself to see the effect. TearDown gives the
// leases back before the base class ends the session.
class RegisterState : public ServiceFixture
{
protected:
    // The fixture's hold on the controllers ends before the base class tears down what they talk
    // to. Tests that never fill a lease still pass through here, so release() has to accept an
    // empty one.
    void TearDown() override
    {
        summaryLease.release();
        listLease.release();
        searchLease.release();
        ServiceFixture::TearDown();
    }

    // The register's list and summary, registered as the home page does.
    CustomerController *startRegister()
    {
        // Signing in comes first because the list reads its first page as soon as it is
        // registered.
        signInAsMain();
        summaryLease = Registry::shared().leaseNew<CustomerSummaryController>();
        listLease = Registry::shared().leaseNew<CustomerController>();
        // The wait sits in a function of its own because ASSERT_TRUE needs a void return type,
        // which this function does not have.
        waitForStart();
        return listLease.get();
    }

    // The first page, the summary, the dictionary and the region table have arrived.
    void waitForStart()
    {
        CustomerController *list = listLease.get();
        CustomerSummaryController *summary = summaryLease.get();
        // "Not loading" alone would also hold for a list that has nothing to show, so rows and
        // provinces are asked for as well.
        ASSERT_TRUE(waitFor([list, summary] {
            return !list->isLoading() && !list->customers().isEmpty() && !summary->provinces().isEmpty();
        }, 30000));
        // The condition above does not look at every startup request. Letting the rest finish
        // keeps them out of the log that a test clears next.
        settleRequests();
    }

    // Turns a call that ends in a callback into one that has ended on return: `start` receives the
    // callback, passes it to the call under test, and the wait watches the flag it sets.
    static void settle(CustomerController *list, const std::function<void(CustomerController::Finished)> &start)
    {
        bool done = false;
        start([&done] { done = true; });
        ASSERT_TRUE(waitFor([&done] { return done; }, 20000));
        ASSERT_TRUE(done);
        (void)list;
    }

    // The "offset" of each request to the path since the log was cleared.
    QList<qint64> offsetsOf(const QString &path)
    {
        // A request without an "offset" item counts as 0 here, since toLongLong() gives 0 for an
        // empty string.
        QList<qint64> offsets;
        for (const LoggedRequest &request : requestLog().forPath(path))
            offsets.append(QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("offset")).toLongLong());
        return offsets;
    }

    // A customer without an id becomes -1, so the result keeps one entry for each customer and
    // positions can be compared.
    static QList<qint64> idsOf(const QList<Customer> &customers)
    {
        QList<qint64> ids;
        for (const Customer &customer : customers)
            ids.append(customer.id.value_or(-1));
        return ids;
    }

    Lease<CustomerSummaryController> summaryLease;
    Lease<CustomerController> listLease;
    Lease<CustomerController> searchLease;
};

// Builds a customer with just the fields the local sort looks at. An `updated` of std::nullopt
// stands for a customer without any update time, which is not the same input as 0.
Customer registerCustomer(qint64 id, qint64 count, qint64 amount, std::optional<qint64> updated)
{
    Customer customer;
    customer.id = id;
    customer.nickname = QStringLiteral("客户%1").arg(id);
    customer.countSummary = count;
    customer.amountSummary = amount;
    customer.updateTime = updated;
    return customer;
}

// The type is 3 for each entry, yet the dictionary test also files such entries under key 1 and
// expects them there. The grouping therefore goes by the map key and not by this field.
CustomerDataDic registerDic(qint64 id, std::optional<qint64> sortNo, std::optional<qint64> isDeleted = 0,
                            std::optional<qint64> isUse = 1)
{
    CustomerDataDic entry;
    entry.id = id;
    entry.type = 3;
    entry.sortNo = sortNo;
    entry.isDeleted = isDeleted;
    entry.isUse = isUse;
    return entry;
}

TEST_F(RegisterState, PagesOfFiftyAppendUntilAShortPageAndSortLocallyAfterwards)
{
    // Cleared before the start, so that the first page's request, offset 0, is part of the
    // sequence checked below.
    requestLog().clear();
    CustomerController *list = startRegister();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->customers().size(), 50) << "the register reads its first page when registered";
    EXPECT_TRUE(list->hasMore());
    EXPECT_FALSE(list->isLoading());
    EXPECT_EQ(list->searchDTO().offset, 50);
    // An empty list criterion goes out as "[]" (%5B%5D), while criteria and sort keys that are not
    // set are left out altogether.
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/customer/list"))),
              "offset=0&limit=50&ids=%5B%5D&genders=%5B%5D&sourceChannels=%5B%5D&colorMarks=%5B%5D&vipLevels=%5B%5D"
              "&tags=%5B%5D&consumeTypes=%5B%5D");

    while (list->hasMore())
        settle(list, [list](auto done) { list->loadMore(done); });
    const QList<qint64> offsets = offsetsOf(QStringLiteral("/customer/list"));
    // Three requests mean offsets 0, 50 and 100 at the least, so a page was appended to an already
    // appended list and not just to the first page.
    ASSERT_GE(offsets.size(), 3);
    for (qsizetype i = 0; i < offsets.size(); ++i)
        EXPECT_EQ(offsets.at(i), 50 * i) << "each page starts after the records held";
    EXPECT_EQ(list->searchDTO().offset, list->customers().size());
    EXPECT_EQ(list->customers().size() % 50 == 0, false) << "the last page was short";

    // Without sort keys the local sort puts the latest update first.
    for (qsizetype i = 1; i < list->customers().size(); ++i)
        EXPECT_GE(list->customers().at(i - 1).updateTime.value_or(0), list->customers().at(i).updateTime.value_or(0));

    // A page read that fails is an empty page: nothing appended, no more pages.
    const qsizetype held = list->customers().size();
    faults().add(QStringLiteral("/customer/list"), Fault::httpStatus(500));
    // The callback has to run after a failed read too, otherwise this wait would end in a timeout.
    settle(list, [list](auto done) { list->loadMore(done); });
    EXPECT_EQ(list->customers().size(), held);
    EXPECT_FALSE(list->hasMore());
    EXPECT_FALSE(list->isLoading());
}

TEST_F(RegisterState, AnOlderFirstPageAnsweredAfterASortChangeIsDropped)
{
    CustomerController *list = startRegister();
    ASSERT_NE(list, nullptr);
    // The unsorted reload answers late; the sort change's page comes first.
    faults().add(QStringLiteral("/customer/list"), Fault::delay(700));
    // The reload is sent first and so takes the delayed answer. The sort change then overtakes it,
    // which leaves the older request as the last one to be answered.
    bool slowDone = false;
    list->reload([&slowDone] { slowDone = true; });
    settle(list, [list](auto done) { list->toggleSort(CustomerSearchSortEnum::countSort, done); });
    // Recorded between the two answers: the sorted page is in, the unsorted one is still on its
    // way.
    const QList<qint64> sorted = idsOf(list->customers());
    // Dropping a page does not drop its callback: the caller of the older reload is still told
    // that it ended.
    ASSERT_TRUE(waitFor([&slowDone] { return slowDone; }, 20000));
    ASSERT_TRUE(slowDone);
    EXPECT_EQ(idsOf(list->customers()), sorted) << "the late unsorted page must not replace the sorted list";
    // -1 sorts from large to small, as the loop below checks on the counts.
    EXPECT_EQ(list->searchDTO().countSort, -1);
    for (qsizetype i = 1; i < list->customers().size(); ++i)
        EXPECT_GE(list->customers().at(i - 1).countSummary, list->customers().at(i).countSummary);
}

TEST_F(RegisterState, AnAppendedPageSkipsCustomersAlreadyHeld)
{
    CustomerController *list = startRegister();
    ASSERT_NE(list, nullptr);
    // A customer registered elsewhere moves every record one place down the
    // backend's order, so the next page begins with the last one held.
    const HttpAnswer created =
        postJson(QStringLiteral("/customer/create"), {{"nickname", "新来的客户"}}, &mainSession());
    ASSERT_EQ(created.code(), "0000");
    // The request starts at 50. With the new customer at position 0, the record at position 50 is
    // the one that was at 49 and is already held.
    settle(list, [list](auto done) { list->loadMore(done); });
    const QList<qint64> ids = idsOf(list->customers());
    EXPECT_EQ(QSet<qint64>(ids.cbegin(), ids.cend()).size(), ids.size()) << "no customer twice";
    // 50 held plus a page of 50 whose first record is a repeat: 50 + 49 = 99. The new customer
    // itself stands before the pages read and is not among them.
    EXPECT_EQ(ids.size(), 99);
    // The offset counts the customers held, not the records received, which would be 100. Reading
    // on from 99 meets the last held record once more, and the same check skips it.
    EXPECT_EQ(list->searchDTO().offset, 99);
}

TEST_F(RegisterState, SortHeadsCycleAndTheComparisonCombinesBothKeys)
{
    CustomerController *list = startRegister();
    ASSERT_NE(list, nullptr);
    requestLog().clear();
    // One full turn of a sort head: descending, ascending, then no sort key at all.
    const std::optional<qint64> expected[] = {-1, 1, std::nullopt};
    for (const auto &direction : expected) {
        settle(list, [list](auto done) { list->toggleSort(CustomerSearchSortEnum::countSort, done); });
        EXPECT_EQ(list->searchDTO().countSort, direction);
    }
    EXPECT_EQ(offsetsOf(QStringLiteral("/customer/list")), (QList<qint64>{0, 0, 0})) << "each click reads the first page";

    CustomerSearchDTO criteria;
    // Count from large to small and amount from small to large, so the cases show that each key
    // keeps its own direction.
    criteria.countSort = -1;
    criteria.amountSort = 1;
    // Each case ties on the keys before the one it tests. With counts 3 and 3 the amounts decide,
    // and 100 comes before 900. With amounts equal too, update time 20 comes before 10.
    const struct
    {
        const char *name;
        Customer a, b;
        bool aFirst;
    } cases[] = {
        {"the larger count first", registerCustomer(1, 5, 0, 0), registerCustomer(2, 3, 0, 0), true},
        {"equal counts: the smaller amount", registerCustomer(1, 3, 900, 0), registerCustomer(2, 3, 100, 0), false},
        {"equal in both: the newer update", registerCustomer(1, 3, 100, 10), registerCustomer(2, 3, 100, 20), false},
        {"no update time sorts last", registerCustomer(1, 3, 100, std::nullopt), registerCustomer(2, 3, 100, 1), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CustomerController::compare(c.a, c.b, criteria) < 0, c.aFirst) << c.name;
        // The swapped call must give the opposite answer, as a sort needs. This holds only for
        // pairs that differ somewhere: a full tie would be "not before" in both directions, so no
        // case may be one.
        EXPECT_EQ(CustomerController::compare(c.b, c.a, criteria) < 0, !c.aFirst) << c.name;
    }
}

TEST_F(RegisterState, ListEditsKeepTheOffsetAndReloadTheSummaryOnlyWhenSomethingChanged)
{
    CustomerController *list = startRegister();
    ASSERT_NE(list, nullptr);
    // Cleared after the start, so the summary read at startup is not counted with the three
    // expected below.
    requestLog().clear();
    // The update time lies a second ahead of now, so this customer is newer than the loaded ones
    // and its place at the top is certain.
    Customer added = registerCustomer(900001, 0, 0, QDateTime::currentMSecsSinceEpoch() + 1000);
    list->insertCustomerIntoList(added);
    EXPECT_EQ(list->searchDTO().offset, 51);
    EXPECT_EQ(list->customers().first().id, 900001) << "the newest update sorts first";
    EXPECT_EQ(list->customers().first().status, 1);

    // This is a copy, so the list changes only through replaceCustomerFromList. The update time
    // stays the same, which is why the customer is still at position 3 afterwards.
    Customer renamed = list->customers().at(3);
    renamed.nickname = QStringLiteral("改过的名字");
    list->replaceCustomerFromList(renamed);
    EXPECT_EQ(list->customers().at(3).nickname, QStringLiteral("改过的名字"));

    list->removeCustomerFromList(added);
    EXPECT_EQ(list->searchDTO().offset, 50);
    settleRequests();
    // One summary read for each edit that found its customer: insert, replace and remove.
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/summary")).size(), 3);

    requestLog().clear();
    list->replaceCustomerFromList(registerCustomer(123456789, 0, 0, 0));
    list->removeCustomerFromList(registerCustomer(123456789, 0, 0, 0));
    settleRequests();
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/summary")).isEmpty()) << "unknown ids change nothing";
    EXPECT_EQ(list->customers().size(), 50);
}

TEST_F(RegisterState, TheSearchInstanceReadsOnlyWhenAskedAndKeepsTheTotal)
{
    signInAsMain();
    requestLog().clear();
    searchLease = Registry::shared().leaseTagged<CustomerController>(CustomerController::searchTag(), true);
    // Gives a request that should not exist some time to show up before the log is checked.
    settleRequests(200);
    EXPECT_TRUE(requestLog().all().isEmpty()) << "a search list loads nothing by itself";
    CustomerController *search = searchLease.get();
    EXPECT_TRUE(search->hasMore());
    // The criteria are written straight into the controller's own object. Nothing is sent until
    // loadCustomerList is called.
    search->searchDTO().genders = {2};
    settle(search, [search](auto done) { search->loadCustomerList(done); });
    const LoggedRequest request = lastRequest(QStringLiteral("/customer/search"));
    EXPECT_EQ(wire(request), "offset=0&limit=50&ids=%5B%5D&genders=%5B2%5D&sourceChannels=%5B%5D&colorMarks=%5B%5D"
                             "&vipLevels=%5B%5D&tags=%5B%5D&consumeTypes=%5B%5D");
    ASSERT_TRUE(search->total());
    EXPECT_GT(*search->total(), 0);
    // The total counts all matches, the list only the first page of them, hence the limit of 50.
    EXPECT_EQ(search->customers().size(), std::min<qint64>(*search->total(), 50));
    for (const Customer &customer : search->customers())
        EXPECT_EQ(customer.gender, 2);
}

TEST_F(RegisterState, SummaryBirthdaysAndTheNewVisitorBadge)
{
    startRegister();
    CustomerSummaryController *summary = summaryLease.get();
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(summary->summary().remind.has_value());
    ASSERT_FALSE(summary->summary().remind->isEmpty()) << "the seed has birthdays this week";
    const Customer first = summary->summary().remind->first();
    EXPECT_TRUE(summary->isBirthday(*first.id));
    EXPECT_FALSE(summary->isBirthday(-5));
    // A new controller, not the shared one, so it has no reminders to look the id up in.
    EXPECT_FALSE(CustomerSummaryController().isBirthday(*first.id)) << "no reminders before the summary loads";
    EXPECT_FALSE(summary->customerDataDicMapType().isEmpty());
    EXPECT_FALSE(summary->provinces().isEmpty()) << "the shipped region table is read at start";

    ASSERT_GT(summary->summary().newUnenterCount, 0);
    faults().add(QStringLiteral("/customer/summary/clear/new/unenter"), Fault::httpStatus(500));
    // Stays empty until the callback runs, which tells "not answered yet" from every possible
    // ending.
    std::optional<WriteEnding> ended;
    summary->clearNewUnenter([&ended](WriteEnding ending) { ended = ending; });
    ASSERT_TRUE(waitFor([&ended] { return ended.has_value(); }, 20000));
    EXPECT_EQ(*ended, WriteEnding::StillUnknown) << "a server error may come after the change";
    EXPECT_GT(summary->summary().newUnenterCount, 0) << "kept when the backend does not confirm";
    // Without this the next wait would end at once on the ending of the first attempt.
    ended.reset();
    summary->clearNewUnenter([&ended](WriteEnding ending) { ended = ending; });
    ASSERT_TRUE(waitFor([&ended] { return ended.has_value(); }, 20000));
    EXPECT_EQ(*ended, WriteEnding::Done);
    EXPECT_EQ(summary->summary().newUnenterCount, 0);
    // The figures are read again, and the backend holds none new either.
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }));
    settleRequests();
    EXPECT_EQ(summary->summary().newUnenterCount, 0);
}

TEST(RegisterDictionary, StudioEntriesAreRenumberedAndFiltersPickByIdAndFlags)
{
    CustomerSummaryController summary;
    // Sorted by number these are 3, 10005 and 10002, with 1, 2 and 7. The studio's entries are
    // then counted from 1, so 10005 gets 1 and 10002 gets 2, while entry 3 keeps its own 1.
    summary.customerDataDicMapType()[3] = {registerDic(3, 1), registerDic(10002, 7), registerDic(10005, 2)};
    summary.sortDataDicTypeMap();
    const QList<CustomerDataDic> &tags = summary.customerDataDicMapType()[3];
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags.at(2).id, 10002);
    EXPECT_EQ(tags.at(2).sortNo, 2);
    EXPECT_EQ(tags.at(0).sortNo, 1);
    EXPECT_EQ(tags.at(1).sortNo, 1);
    summary.sortDataDicsBySortNo(99); // an absent type is left alone

    // Each entry after the second differs in one flag: 10002 is not in use, 10003 has no use flag,
    // 10004 is deleted, 10005 has no deleted flag.
    summary.customerDataDicMapType()[1] = {registerDic(1, 1),
                                           registerDic(10001, 2),
                                           registerDic(10002, 3, 0, 0),
                                           registerDic(10003, 4, 0, std::nullopt),
                                           registerDic(10004, 5, 1),
                                           registerDic(10005, 6, std::nullopt)};
    const auto ids = [](const QList<CustomerDataDic> &entries) {
        QList<qint64> out;
        for (const CustomerDataDic &entry : entries)
            out.append(*entry.id);
        return out;
    };
    // Managing needs a deleted flag that is present and 0, so 10004 and 10005 drop out. The use
    // flag does not matter here.
    EXPECT_EQ(ids(summary.filterDataDicsByTypeForManage(1)), (QList<qint64>{1, 10001, 10002, 10003}));
    // Selecting also drops 10002, whose use flag is 0. A missing use flag, as in 10003, counts as
    // in use.
    EXPECT_EQ(ids(summary.sourceChannelsForSelect()), (QList<qint64>{1, 10001, 10003}));
    // Saving drops entry 1 on top of that and leaves the studio's own entries. For the tags below
    // this leaves 10002 and 10005 of three.
    EXPECT_EQ(ids(summary.sourceChannelsForSaveCustomer()), (QList<qint64>{10001, 10003}));
    EXPECT_TRUE(summary.tagsForSaveCustomer().size() == 2);
    EXPECT_TRUE(summary.vipLevelsForSelect().isEmpty()) << "an absent type gives nothing";
}

TEST(RegisterRegions, LinesByFieldCountWithCrLfEnds)
{
    CustomerRegions regions;
    // Three fields make a province, four a city, five a district. The input mixes both line ends,
    // and its last line has none and repeats 440000 with another name.
    regions.read(QStringLiteral("110000,1,北京市\r\n110100,2,北京市,市辖区\r\n110101,3,北京市,市辖区,东城区\r\n"
                                "12,天津\r\n1,2,3,4,5,六\r\n440000,1,广东省\n440100,2,广东省,广州市\n"
                                "440106,3,广东省,广州市,天河区\n440000,1,广东"));
    // The later line for a code wins, and a last line without a line end is still read.
    EXPECT_EQ(regions.provinces, (QMap<QString, QString>{{"110000", "北京市"}, {"440000", "广东"}}));
    // Cities are grouped under the code of their province and districts under the code of their
    // city, although the lines carry only the parents' names.
    EXPECT_EQ(regions.cities.value("110000"), (QMap<QString, QString>{{"110100", "市辖区"}}));
    EXPECT_EQ(regions.cities.value("440000"), (QMap<QString, QString>{{"440100", "广州市"}}));
    EXPECT_EQ(regions.districts.value("110100"), (QMap<QString, QString>{{"110101", "东城区"}}));
    EXPECT_EQ(regions.districts.value("440100"), (QMap<QString, QString>{{"440106", "天河区"}}));
    EXPECT_EQ(regions.cities.size(), 2) << "2 and 6 fields are skipped";

    CustomerSummaryController summary;
    summary.loadCities(QStringLiteral("/no/such/city.txt"));
    EXPECT_TRUE(summary.provinces().isEmpty()) << "an unreadable table leaves the maps as they were";
    // Without a path the shipped table is read. It fills the same controller whose first attempt
    // found no file.
    summary.loadCities();
    EXPECT_EQ(summary.provinces().value("440000"), "广东省");
    EXPECT_EQ(summary.districts().value("440100").value("440106"), "天河区");
}

TEST(RegisterBirthdays, CountdownAcrossYearEndsAndLeapDays)
{
    // Builds the moment in local time, so that the day of the result is the day given here.
    const auto at = [](int y, int m, int d, int h = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, 0)).toMSecsSinceEpoch();
    };
    // 30 December to 3 January is 4 days. From 20 February, 1 March 2025 and 29 February 2028 are
    // both 9 days away. From 1 January 2025 to 10 January 2026 it is 365 + 9 = 374, because a
    // birthday is not counted before the year of birth.
    const struct
    {
        const char *name;
        qint64 birthday;
        QDate today;
        qint64 days;
    } cases[] = {
        {"3 January seen on 30 December", at(1990, 1, 3), QDate(2024, 12, 30), 4},
        {"today", at(1990, 12, 30), QDate(2024, 12, 30), 0},
        {"today at a later hour", at(1990, 12, 30, 15), QDate(2024, 12, 30), 0},
        {"yesterday waits a year", at(1990, 12, 29), QDate(2024, 12, 30), 364},
        {"29 February in a common year counts to 1 March", at(1992, 2, 29), QDate(2025, 2, 20), 9},
        {"29 February in a leap year", at(1992, 2, 29), QDate(2028, 2, 20), 9},
        {"29 February passed: next year's 1 March", at(1992, 2, 29), QDate(2025, 3, 2), 364},
        {"born in a later year counts to that day", at(2026, 1, 10), QDate(2025, 1, 1), 374},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomerSummaryController::daysUntilBirthday(c.birthday, c.today), c.days) << c.name;
}

} // namespace
