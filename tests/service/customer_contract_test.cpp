#include "support/service_fixture.h"

#include "service/customer/customer_service.h"
#include "service/plan_service.h"
#include "service/reservation_service.h"
#include "service/schedule_service.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// One method: how to call it, and what the stand-in must have recorded.
struct Row
{
    const char *name;
    const char *verb;
    const char *path;
    QByteArray wire;
    std::function<void(QObject *, std::function<void()>)> start;
};

template <class V> Done<V> ignore(std::function<void()> finished)
{
    return [finished](V, const CallStatus &) { finished(); };
}

class CustomerContract : public ServiceFixture
{
};

TEST_F(CustomerContract, EachMethodSendsItsVerbPathAndParameters)
{
    signInAsMain();
    CustomerSearchDTO sorted;
    sorted.countSort = -1;
    sorted.nickname = QStringLiteral("林");
    Customer bare;
    bare.nickname = QStringLiteral("新客户");
    CustomerConsumeRecord untitled;
    untitled.amount = 100;
    const std::vector<Row> rows = {
        {"default criteria", "GET", "/customer/list",
         "offset=0&limit=50&ids=%5B%5D&genders=%5B%5D&sourceChannels=%5B%5D&colorMarks=%5B%5D&vipLevels=%5B%5D"
         "&tags=%5B%5D&consumeTypes=%5B%5D",
         [](QObject *c, auto f) { CustomerService().getList(0, CustomerSearchDTO(), c, ignore<QList<Customer>>(f)); }},
        {"sort and name", "GET", "/customer/search",
         "offset=50&limit=50&countSort=-1&ids=%5B%5D&nickname=%E6%9E%97&genders=%5B%5D&sourceChannels=%5B%5D"
         "&colorMarks=%5B%5D&vipLevels=%5B%5D&tags=%5B%5D&consumeTypes=%5B%5D",
         [sorted](QObject *c, auto f) {
             CustomerService().searchList(50, sorted, c, ignore<CustomerService::SearchPage>(f));
         }},
        {"create without absent fields", "POST", "/customer/create",
         R"({"nickname":"新客户","countSummary":0,"amountSummary":0})",
         [bare](QObject *c, auto f) { CustomerService().createCustomer(bare, c, ignore<Result<Customer>>(f)); }},
        {"consumption keeps nulls", "POST", "/customer/consume/record/create/manual",
         R"({"customerId":1,"id":null,"title":null,"consumeWay":null,"consumeType":null,"consumeTypeName":null,)"
         R"("amount":100,"consumeTime":null,"updateTime":null})",
         [untitled](QObject *c, auto f) {
             CustomerService().createConsumeRecordManual(1, untitled, c, ignore<Result<CustomerConsumeRecord>>(f));
         }},
        {"merge form", "POST", "/customer/merge", "srcId=3&targetId=4",
         [](QObject *c, auto f) { CustomerService().merge(3, 4, c, ignore<Result<bool>>(f)); }},
        {"plans of a day", "GET", "/plan/list/day", "dayTime=1714492800000",
         [](QObject *c, auto f) { PlanService().getPlanListByDay(1714492800000, c, ignore<QList<Plan>>(f)); }},
        {"calendar day", "GET", "/plan/list/day", "dayTime=1714492800000&optionStatus=0",
         [](QObject *c, auto f) { ScheduleService().getPlanListByDay(1714492800000, c, ignore<QList<Plan>>(f)); }},
        {"dashboard reservations", "GET", "/reservation/list/v2", "status=0&offset=0&limit=3&searchType=1&keyword=",
         [](QObject *c, auto f) { ReservationService().getList(0, 0, 3, c, ignore<QList<Reservation>>(f)); }},
        {"orders without filter", "POST", "/reservation/order/list", "pageNum=1&size=20",
         [](QObject *c, auto f) { ReservationService().getOrderList(1, 20, c, ignore<Json>(f)); }},
        {"refund with plan", "POST", "/reservation/order/refund", "id=9&force=1",
         [](QObject *c, auto f) { ReservationService().refund(9, true, c, ignore<bool>(f)); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        requestLog().clear();
        bool finished = false;
        row.start(context(), [&finished] { finished = true; });
        ASSERT_TRUE(waitFor([&] { return finished; }, 10000));
        const LoggedRequest request = lastRequest(QString::fromLatin1(row.path));
        EXPECT_EQ(request.verb, QByteArray(row.verb));
        EXPECT_EQ(wire(request), row.wire);
    }
}

TEST_F(CustomerContract, CreationIsSentOnceOnATimeOutWhileAListReadIsRepeated)
{
    signInAsMain();
    BaseService::setRequestTimeout(std::chrono::milliseconds(1500));
    faults().add(QStringLiteral("/customer/create"), Fault::silence(), 2);
    Customer customer;
    customer.nickname = QStringLiteral("慢网客户");
    auto created = call<Result<Customer>>([&](QObject *c, auto done) { CustomerService().createCustomer(customer, c, done); });
    ASSERT_TRUE(created.arrived);
    EXPECT_EQ(created.value->code, QStringLiteral("-1"));
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/create")).size(), 1);

    faults().add(QStringLiteral("/customer/list"), Fault::silence(), 1);
    auto listed = call<QList<Customer>>([](QObject *c, auto done) { CustomerService().getList(0, {}, c, done); });
    ASSERT_TRUE(listed.arrived);
    EXPECT_TRUE(listed.status.ok());
    EXPECT_FALSE(listed.value->isEmpty());
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/list")).size(), 2);
}

} // namespace
