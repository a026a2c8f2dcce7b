// The stand-in's customer register, plans, schedule and reservations as a
// client sees them over HTTP: paging, counts, round trips through the store,
// the permission keys and the value kinds of the records.
#include "route_test.h"

#include "model/customer.h"
#include "model/customer_data_dic.h"
#include "model/plan.h"
#include "model/reservation.h"

#include "api_code.h"
#include "demo_data.h"

#include <QUrlQuery>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

using Json = nlohmann::ordered_json;

// Holds the routes to each other rather than to fixed figures: a page to the whole list, a count
// to the length of its list, a write to the read that follows it. Reads that must succeed go
// through getData with the main session, while refusals are taken from the answer's code. The
// round trips take the id or day they wrote, use it for each later step and end by deleting it.
// The last two tests turn to who may call a route and to whether the model classes can read the
// records it returns.
class CustomerScheduleRoutes : public RouteTest
{
protected:
    // Only for reads that must succeed, because the caller gets the data alone. A test that
    // expects a refusal calls get() itself and compares code().
    Json getData(const QString &pathAndQuery) { return okData(get(pathAndQuery, &mainSession())); }
    // Builds the DELETE by hand: the request for the path, the session's headers, then the verb as
    // text. The parameters travel in the query, and no body is sent.
    HttpAnswer remove(const QString &pathAndQuery, const DemoSession &session)
    {
        QNetworkRequest r = request(pathAndQuery);
        setSessionHeaders(r, &session);
        return send("DELETE", r);
    }
    // Keeps the order of the list, so comparing two results checks the sorting as well as the
    // members. An item without an "id" makes at() throw, which fails the test.
    static QList<qint64> idsOf(const Json &list)
    {
        QList<qint64> ids;
        for (const Json &item : list)
            ids.append(item.at("id").get<qint64>());
        return ids;
    }
};

// Offset/limit pages of a list join up to the whole list; the search gives
// the number of all matches beside its page; a limit out of range is refused.
TEST_F(CustomerScheduleRoutes, OffsetPagesJoinUpToTheWholeList)
{
    // The limit has to be at least the number of customers; otherwise this is itself only a page,
    // and the total compared below would be larger than its size.
    const Json all = getData(QStringLiteral("/customer/list?offset=0&limit=1000"));
    // With more than 10 rows the pages of 7 need at least two requests, and the search page of
    // rows 5 to 9 is a full one.
    ASSERT_GT(all.size(), 10u);
    QList<qint64> paged;
    // With 17 customers the offsets are 0, 7 and 14, and the last page brings 3 rows. A row
    // skipped or repeated at a page's edge, or an order that changes between requests, makes the
    // joined ids differ.
    for (int offset = 0; offset < int(all.size()); offset += 7)
        paged += idsOf(getData(QStringLiteral("/customer/list?offset=%1&limit=7").arg(offset)));
    EXPECT_EQ(paged, idsOf(all));

    const Json search = getData(QStringLiteral("/customer/search?offset=5&limit=5"));
    // The total must not depend on the page: five rows are asked for, yet it counts each customer
    // that matches.
    EXPECT_EQ(search.at("total").get<qint64>(), qint64(all.size()));
    EXPECT_EQ(idsOf(search.at("list")), idsOf(all).mid(5, 5));

    // A limit below 1, a negative offset and a limit that is no number. Each must be answered with
    // the code for a bad parameter, not quietly corrected to a usable page.
    for (const char *query : {"offset=0&limit=0", "offset=-1&limit=5", "offset=0&limit=abc"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(get(QStringLiteral("/customer/list?") + QLatin1String(query), &mainSession()).code(),
                  QLatin1String(ApiCode::badParameter));
    }
}

// The wallet's order list pages by number (from 1) and size.
TEST_F(CustomerScheduleRoutes, NumberedPagesOfTheReservationOrders)
{
    const auto page = [&](int number, int size) {
        return okData(postForm(QStringLiteral("/reservation/order/list"),
                               {{"pageNum", QString::number(number)}, {"size", QString::number(size)}}, &mainSession()));
    };
    // One page large enough for every order gives the order of ids to compare with. Should there
    // ever be more than 1000 orders, the total of 1 expected below fails first.
    const Json whole = page(1, 1000);
    const qint64 count = qint64(whole.at("list").size());
    // More than two orders make sure that pages of two go past the first page.
    ASSERT_GT(count, 2);
    // "total" counts the pages of the asked size.
    EXPECT_EQ(whole.at("total").get<qint64>(), 1);
    QList<qint64> joined;
    // (number - 1) * 2 is the count of rows before the page, so the loop ends once that reaches
    // the whole. With 5 orders, pages 1, 2 and 3 start at rows 0, 2 and 4, and page 4 would start
    // at 6 and is not asked for.
    for (int number = 1; (number - 1) * 2 < count; ++number) {
        const Json one = page(number, 2);
        // Integer division rounded up: 5 orders give (5 + 1) / 2 = 3 pages, and 4 orders give 5 /
        // 2 = 2.
        EXPECT_EQ(one.at("total").get<qint64>(), (count + 1) / 2);
        joined += idsOf(one.at("list"));
    }
    EXPECT_EQ(joined, idsOf(whole.at("list")));
    // Since pages count from 1, page 0 has to be refused and not taken for the first page.
    EXPECT_EQ(postForm(QStringLiteral("/reservation/order/list"), {{"pageNum", "0"}, {"size", "20"}}, &mainSession())
                  .code(),
              QLatin1String(ApiCode::badParameter));
}

// The counts agree with the lists they count.
TEST_F(CustomerScheduleRoutes, CountsAgreeWithTheirLists)
{
    // Counts by fetching the rows themselves, which gives a figure apart from the count routes. It
    // holds only while a status has no more than 1000 reservations, the limit of the request.
    const auto listed = [&](qint64 status) {
        return qint64(getData(QStringLiteral("/reservation/list/v2?status=%1&offset=0&limit=1000&searchType=1&keyword=")
                                  .arg(status))
                          .size());
    };
    EXPECT_EQ(getData(QStringLiteral("/reservation/count?status=0")).get<qint64>(), listed(0));
    qint64 sum = 0;
    // Each group's total is compared with the list for its own status, and the totals are added up
    // for the check after the loop.
    for (const Json &group : getData(QStringLiteral("/reservation/count/group"))) {
        SCOPED_TRACE(group.dump());
        EXPECT_EQ(group.at("total").get<qint64>(), listed(group.at("status").get<qint64>()));
        EXPECT_FALSE(group.at("statusDesc").get<std::string>().empty());
        sum += group.at("total").get<qint64>();
    }
    // Status 99 lists across the statuses, so the groups together must account for each of its
    // rows. Groups of 3 and 4 need a list of 7; a reservation missing from the groups or counted
    // in two of them would show here.
    EXPECT_EQ(sum, listed(99));
    // An empty store would satisfy the comparisons above with zeros, so there must be something to
    // count.
    EXPECT_GT(sum, 0);

    const qint64 pending = getData(QStringLiteral("/plan/count/pending")).get<qint64>();
    EXPECT_EQ(pending, qint64(getData(QStringLiteral("/plan/list/pending?optionStatus=0&offset=0&limit=1000&searchType=1"
                                                     "&keyword="))
                                  .size()));

    const Json summary = getData(QStringLiteral("/customer/summary"));
    // The customer list holds the customers behind enterCount only. Those of unenterCount are
    // added in customerCount: 12 and 3 must give 15.
    EXPECT_EQ(summary.at("enterCount").get<qint64>(),
              qint64(getData(QStringLiteral("/customer/list?offset=0&limit=1000")).size()));
    EXPECT_EQ(summary.at("customerCount").get<qint64>(),
              summary.at("enterCount").get<qint64>() + summary.at("unenterCount").get<qint64>());
}

// A customer made, read, changed and deleted again.
TEST_F(CustomerScheduleRoutes, CustomerRoundTrip)
{
    // The Chinese nickname also checks that text outside ASCII survives the way into the store and
    // back. The id in the answer is the handle for the steps that follow.
    const Json created = okData(postJson(QStringLiteral("/customer/create"),
                                         {{"nickname", "往返客户"}, {"mobileNum", "13700000011"}, {"gender", 2}},
                                         &mainSession()));
    const qint64 id = created.at("id").get<qint64>();
    // Reads with a request of its own, so that the stored record is checked and not merely what
    // the create route sent back.
    const Json read = getData(QStringLiteral("/customer/detail?id=%1").arg(id));
    EXPECT_EQ(read.at("nickname"), "往返客户");
    EXPECT_EQ(read.at("gender"), 2);

    // Both fields get values other than those created, so an update that was ignored cannot pass.
    // The name is checked in the answer, the gender by a fresh read.
    const Json updated = okData(postJson(QStringLiteral("/customer/update"),
                                         {{"id", id}, {"nickname", "改名客户"}, {"gender", 1}}, &mainSession()));
    EXPECT_EQ(updated.at("nickname"), "改名客户");
    EXPECT_EQ(getData(QStringLiteral("/customer/detail?id=%1").arg(id)).at("gender"), 1);
    // Searches for the first two characters of the new name, so a part of a nickname has to match.
    // They are percent-encoded as UTF-8 for the query, and the total of 1 needs the other
    // customers' names to be free of them.
    EXPECT_TRUE(getData(QStringLiteral("/customer/search?offset=0&limit=50&nickname=%1")
                            .arg(QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("改名")))))
                    .at("total")
                    .get<qint64>()
                == 1);

    EXPECT_EQ(okData(remove(QStringLiteral("/customer/delete?id=%1").arg(id), mainSession())).at("succeed"), true);
    EXPECT_EQ(get(QStringLiteral("/customer/detail?id=%1").arg(id), &mainSession()).code(),
              QLatin1String(ApiCode::badParameter));
    // Deleting twice is an error: the second call meets an id that is gone and is refused just as
    // the read above is.
    EXPECT_EQ(remove(QStringLiteral("/customer/delete?id=%1").arg(id), mainSession()).code(),
              QLatin1String(ApiCode::badParameter));
}

// A plan saved from the editor's form, re-stated and deleted.
TEST_F(CustomerScheduleRoutes, PlanRoundTrip)
{
    // Midnight of today in local time, in milliseconds. The plan is set 36000000 ms after it,
    // which is 10 hours.
    const qint64 day = QDate::currentDate().startOfDay().toMSecsSinceEpoch();
    const Json saved = okData(postForm(QStringLiteral("/plan/save"),
                                       {{"name", "往返计划"},
                                        {"mobile", "13700000012"},
                                        {"payStatus", "0"},
                                        {"time", QString::number(day + 36000000)},
                                        {"price", "50000"}},
                                       &mainSession()));
    const qint64 id = saved.at("id").get<qint64>();
    // Asks with the day's midnight while the plan is stored 10 hours later, so the route has to
    // match the whole day and not the exact moment.
    EXPECT_TRUE(idsOf(getData(QStringLiteral("/plan/list/day?dayTime=%1").arg(day))).contains(id));

    EXPECT_EQ(okData(postForm(QStringLiteral("/plan/status/change"), {{"id", QString::number(id)}, {"status", "1"}},
                              &mainSession())),
              true);
    EXPECT_EQ(okData(postForm(QStringLiteral("/plan/status/pay/change"),
                              {{"id", QString::number(id)}, {"status", "2"}}, &mainSession())),
              true);
    // The two states were changed by separate routes to different values, 1 and 2, so a mix-up of
    // the two fields would show in this read. The price went out as form text and must come back
    // as a number.
    const Json read = getData(QStringLiteral("/plan/info?id=%1").arg(id));
    EXPECT_EQ(read.at("status"), 1);
    EXPECT_EQ(read.at("payStatus"), 2);
    EXPECT_EQ(read.at("price"), 50000);

    EXPECT_EQ(okData(postForm(QStringLiteral("/plan/delete"), {{"id", QString::number(id)}, {"action", "1"}},
                              &mainSession())),
              true);
    EXPECT_EQ(get(QStringLiteral("/plan/info?id=%1").arg(id), &mainSession()).code(),
              QLatin1String(ApiCode::badParameter));
}

// A day override saved, listed with its month and removed again.
TEST_F(CustomerScheduleRoutes, DayOverrideRoundTrip)
{
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const qint64 month = first.startOfDay().toMSecsSinceEpoch();
    // Nine days after the first is the 10th, a day that each month has, so the override stays
    // inside the month listed below.
    const qint64 day = first.addDays(9).startOfDay().toMSecsSinceEpoch();
    const Json saved = okData(postForm(QStringLiteral("/schedule/day/save/v2"),
                                       {{"planLimit", "2"}, {"isOpen", "1"}, {"time", QString::number(day)},
                                        {"openType", "1"}},
                                       &mainSession()));
    EXPECT_EQ(saved.at("planLimit"), 2);
    // A day's "time" travels as the numeric text of its midnight.
    bool listed = false;
    // Looks for the day among the entries and does not expect it to be the only one. A hit is kept
    // by the "or" while the rest are passed over.
    for (const Json &entry : getData(QStringLiteral("/schedule/day/list?startTime=%1").arg(month)))
        listed = listed || entry.at("time") == QString::number(day).toStdString();
    EXPECT_TRUE(listed);

    EXPECT_EQ(okData(postForm(QStringLiteral("/schedule/day/delete"), {{"time", QString::number(day)}}, &mainSession())),
              true);
    // A day without an override is no error: the request succeeds and its data is null, unlike a
    // deleted customer or plan, whose read is refused.
    EXPECT_TRUE(getData(QStringLiteral("/schedule/day/info?time=%1").arg(day)).is_null());
}

// A staff member needs the area's key; without it the answer is "9992".
TEST_F(CustomerScheduleRoutes, StaffNeedTheAreasKeys)
{
    // The member is added with an empty last argument, and the loop below expects a refusal on
    // each row. The result must be checked before it is dereferenced for the session.
    const auto sid = standIn().accounts().addStaff(DemoData::studioId, "86", "13900000077", "新员工", {});
    ASSERT_TRUE(sid);
    const DemoSession newcomer = openSession(DemoData::studioId, *sid);
    struct Row
    {
        const char *path;
        bool post;
        bool demoStaffMay; // the demo member's role holds the key
    };
    // The customer, plan and schedule rows are open to the demo member, and the reservation rows
    // are closed to that role.
    const Row rows[] = {
        {"/customer/list?offset=0&limit=50", false, true},
        {"/customer/summary", false, true},
        {"/customer/create", true, true},
        {"/plan/list/day?dayTime=0", false, true},
        {"/plan/save", true, true},
        {"/schedule/day/info?time=0", false, true},
        {"/reservation/list/v2?status=99&offset=0&limit=20", false, false},
        {"/reservation/handle", true, false},
        {"/reservation/order/list", true, false},
        {"/reservation/order/refund", true, false},
    };
    const QLatin1String refused(ApiCode::noPermission);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const QString path = QLatin1String(row.path);
        // Posts carry an empty form, so even a permitted caller may be turned down for its
        // parameters. That is why the checks ask only whether the code is the refusal for a
        // missing key, and why the key has to be tested before the form is.
        const auto ask = [&](const DemoSession &s) {
            return (row.post ? postForm(path, {}, &s) : get(path, &s)).code();
        };
        EXPECT_EQ(ask(newcomer), refused);
        // Checks both directions in one line: where the role holds the key the code must differ
        // from the refusal, and where it does not the code must equal it.
        EXPECT_EQ(ask(staffSession()) == refused, !row.demoStaffMay);
        EXPECT_NE(ask(mainSession()), refused);
    }
    // What every member's workbench reads, whatever the role: a refusal of a
    // read signs the member out, so these must never be refused.
    for (const char *path : {"/schedule/setting/info", "/schedule/day/list?startTime=0", "/notice/last"}) {
        SCOPED_TRACE(path);
        EXPECT_NE(get(QLatin1String(path), &newcomer).code(), refused);
    }
}

// The records come with the value kinds the application's readers expect:
// every seeded element reads, and the kinds that differ by key are as agreed
// (a reservation's times as numeric texts, today's income as a text).
TEST_F(CustomerScheduleRoutes, RecordsHaveTheValueKindsTheReadersExpect)
{
    const Json customers = getData(QStringLiteral("/customer/list?offset=0&limit=1000"));
    // Without a customer the loop would check nothing and still pass; the plans and reservations
    // are guarded in the same way.
    ASSERT_FALSE(customers.empty());
    for (const Json &c : customers)
        EXPECT_NO_THROW(Customer::fromJson(c)) << c.dump();

    const QDate today = QDate::currentDate();
    const qint64 month = QDate(today.year(), today.month(), 1).startOfDay().toMSecsSinceEpoch();
    const Json plans = getData(QStringLiteral("/plan/list?startTime=%1&optionStatus=0").arg(month));
    ASSERT_FALSE(plans.empty());
    // A package's cover and a participant's picture are addresses the image
    // cache can fetch, as in the package list, not the bare storage keys.
    const auto coverIsAddress = [](const Json &record) {
        // Records without participants are given an empty array, so the loop does nothing for
        // them. The conditional yields a copy, which the range-for keeps alive until the loop
        // ends.
        for (const Json &one : record.contains("participants") ? record.at("participants") : Json::array()) {
            const std::string avatar = one.at("avatar").get<std::string>();
            // rfind with position 0 can match only at the very start, so this tests for a prefix.
            // A participant may have no picture, but the cover of a package below may not be
            // empty.
            EXPECT_TRUE(avatar.empty() || avatar.rfind("http://", 0) == 0) << one.dump();
        }
        const Json &combo = record.at("combo");
        // No package is a valid state. The false tells the caller that no cover was checked here,
        // not that a check failed.
        if (combo.is_null())
            return false;
        const std::string cover = combo.at("cover").get<std::string>();
        EXPECT_EQ(cover.rfind("http://", 0), 0u) << record.dump();
        return true;
    };
    bool sawPackage = false;
    for (const Json &p : plans) {
        EXPECT_NO_THROW(Plan::fromJson(p)) << p.dump();
        EXPECT_TRUE(p.at("time").is_number_integer()) << p.dump();
        // The call must stay on the left of the "or". With sawPackage first, the checks would be
        // skipped for each plan after the first that has a package.
        sawPackage = coverIsAddress(p) || sawPackage;
    }
    EXPECT_TRUE(sawPackage);

    const Json reservations =
        getData(QStringLiteral("/reservation/list/v2?status=99&offset=0&limit=1000&searchType=1&keyword="));
    ASSERT_FALSE(reservations.empty());
    bool sawPaid = false;
    // Reset, so that a package seen among the plans cannot stand in for one among the
    // reservations.
    sawPackage = false;
    for (const Json &r : reservations) {
        EXPECT_NO_THROW(Reservation::fromJson(r)) << r.dump();
        sawPackage = coverIsAddress(r) || sawPackage;
        // A reservation without a date yet has none.
        EXPECT_TRUE(r.at("time").is_string() || r.at("time").is_null()) << r.dump();
        // An unpaid reservation has a null here, so the kind is checked only where a payment
        // exists, and sawPaid proves that this happened at least once.
        if (!r.at("payTime").is_null()) {
            EXPECT_TRUE(r.at("payTime").is_string()) << r.dump();
            sawPaid = true;
        }
    }
    EXPECT_TRUE(sawPaid);
    EXPECT_TRUE(sawPackage);

    const Json income = getData(QStringLiteral("/reservation/order/today"));
    ASSERT_TRUE(income.is_string());
    bool numeric = false;
    // Only the flag matters: it is true when the entire text reads as a whole number, so "12.50"
    // or an empty text would fail.
    QString::fromStdString(income.get<std::string>()).toLongLong(&numeric);
    EXPECT_TRUE(numeric);

    const Json dictionary = getData(QStringLiteral("/customer/data/dic/map/type"));
    for (const char *type : {"1", "2", "3", "4", "5", "6"}) {
        SCOPED_TRACE(type);
        // Stops the test before at() below would throw on a missing key. A type that is present
        // with no entries is accepted.
        ASSERT_TRUE(dictionary.contains(type));
        for (const Json &entry : dictionary.at(type))
            EXPECT_NO_THROW(CustomerDataDic::fromJson(entry)) << entry.dump();
    }
}

} // namespace
