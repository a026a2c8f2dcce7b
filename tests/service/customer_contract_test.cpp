// What the customer, plan, schedule and reservation services put on the
// wire, one row a method: verb, path and the exact query or body the
// stand-in recorded, against the seeded demo studio. Rows that change the
// store run after the reads that need its seed.
#include "support/service_fixture.h"

#include "service/customer/customer_service.h"
#include "service/plan_service.h"
#include "service/reservation_service.h"
#include "service/schedule_service.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

using Report = std::function<void(bool)>;

// A `Done` for a `Result`: the call succeeded when its code did.
template <class V> Done<Result<V>> reportCode(Report report)
{
    // Only the code inside the result decides. The CallStatus beside it is left unnamed and
    // unread, so a call that ends with any code other than "0000" reports false whatever its
    // status says.
    return [report = std::move(report)](Result<V> result, const CallStatus &) {
        report(result.code == QLatin1String("0000"));
    };
}

// A `WriteDone` for a declared write: the call succeeded when the backend
// holds it.
template <class V = NoData> WriteDone<V> reportWrite(Report report)
{
    // A write has more endings than success and failure, and carriedOut folds them into the one
    // bool a contract row can compare. The value that came back with the write is not looked at
    // here.
    return [report = std::move(report)](const Written<V> &written) { report(carriedOut(written.ending)); };
}

// Fills the three fields the rows need and leaves the others at their defaults. Passing
// std::nullopt as the id stands for an entry that has not been created yet, which is how the
// create row gets a body without an id.
CustomerDataDic dicEntry(std::optional<qint64> id, qint64 type, const QString &name)
{
    CustomerDataDic entry;
    entry.id = id;
    entry.type = type;
    entry.name = name;
    return entry;
}

// Adds nothing to ServiceFixture but a suite name of its own. There is no SetUp here that signs
// in, so each test calls signInAsMain itself before its first request.
class CustomerContract : public ServiceFixture
{
};

// Each row holds a label, a lambda that makes the call, and the verb, path and query or body
// expected for it. Queries and JSON bodies are written out as whole strings, so the order of the
// fields is part of the contract: adding a field to a DTO, or moving one, shows up here as a
// changed string.
TEST_F(CustomerContract, CustomerServiceSendsEachMethodsVerbPathAndParameters)
{
    signInAsMain();
    // Both fields set here turn up in the query only because they are set: the default criteria
    // send neither countSort nor nickname. The name goes out as percent-encoded UTF-8, so 林
    // becomes %E6%9E%97.
    CustomerSearchDTO sorted;
    sorted.countSort = -1;
    sorted.nickname = QStringLiteral("林");
    // A list criterion travels as the text of a JSON array with a space after the comma. {3, 5} is
    // written "[3, 5]" and encoded as %5B3%2C+5%5D, the plus being that space. Lists left empty
    // are still sent, as %5B%5D.
    CustomerSearchDTO picked;
    picked.ids = {3, 5};
    // Only the nickname is set, yet the expected body has three fields: countSummary and
    // amountSummary go out as 0, while the other unset fields are dropped.
    Customer bare;
    bare.nickname = QStringLiteral("新客户");
    // Ids take two forms in this one body: the customer's own id is the number 2, while the id of
    // the tag inside it is the string "10013".
    Customer edited;
    edited.id = 2;
    edited.nickname = QStringLiteral("陈思远");
    edited.gender = 1;
    edited.tags = QList<CustomerDataDic>{dicEntry(10013, 3, QStringLiteral("回头客"))};
    // Serves two rows, the single create and the pre-check of a list. In both bodies the mark
    // follows the ordinary customer fields, so a change to how CustomerExt is written touches both
    // expected strings.
    CustomerExt row;
    row.nickname = QStringLiteral("表格客户");
    row.mobileNum = QStringLiteral("13700000001");
    row.mark = QStringLiteral("2");
    // Only the amount is set, so that the body shows what becomes of the rest: title, times and
    // the other fields are written as null instead of being dropped. The row that sends it ends in
    // false, the outcome expected for this untitled record.
    CustomerConsumeRecord untitled;
    untitled.amount = 100;

    CustomerService s;
    // The lambdas capture the service and the records above by reference. These have to stay alive
    // and unchanged until runContract has returned, and building the list sends nothing yet.
    const QList<ContractRow> rows = {
        {"getList with default criteria",
         [&](QObject *c, Report r) { s.getList(0, CustomerSearchDTO(), c, reportStatus<QList<Customer>>(r)); }, "GET",
         "/customer/list",
         "offset=0&limit=50&ids=%5B%5D&genders=%5B%5D&sourceChannels=%5B%5D&colorMarks=%5B%5D&vipLevels=%5B%5D"
         "&tags=%5B%5D&consumeTypes=%5B%5D"},
        {"getList of chosen customers",
         [&](QObject *c, Report r) { s.getList(0, picked, c, reportStatus<QList<Customer>>(r)); }, "GET",
         "/customer/list",
         "offset=0&limit=50&ids=%5B3%2C+5%5D&genders=%5B%5D&sourceChannels=%5B%5D&colorMarks=%5B%5D"
         "&vipLevels=%5B%5D&tags=%5B%5D&consumeTypes=%5B%5D"},
        {"searchList with a sort and a name",
         [&](QObject *c, Report r) { s.searchList(50, sorted, c, reportStatus<CustomerService::SearchPage>(r)); },
         "GET", "/customer/search",
         "offset=50&limit=50&countSort=-1&ids=%5B%5D&nickname=%E6%9E%97&genders=%5B%5D&sourceChannels=%5B%5D"
         "&colorMarks=%5B%5D&vipLevels=%5B%5D&tags=%5B%5D&consumeTypes=%5B%5D"},
        {"getDetail", [&](QObject *c, Report r) { s.getDetail(2, c, reportStatus<std::optional<Customer>>(r)); },
         "GET", "/customer/detail", "id=2"},
        {"getSummary", [&](QObject *c, Report r) { s.getSummary(c, reportStatus<CustomerSummary>(r)); }, "GET",
         "/customer/summary", ""},
        {"clearNewUnenter: a form post without parameters",
         [&](QObject *c, Report r) { s.clearNewUnenter(c, reportWrite(r)); }, "POST",
         "/customer/summary/clear/new/unenter", ""},
        {"getDataDicTypeGroup",
         [&](QObject *c, Report r) { s.getDataDicTypeGroup(c, reportStatus<CustomerService::DataDicGroups>(r)); },
         "GET", "/customer/data/dic/map/type", ""},
        {"createDataDic leaves absent fields out",
         [&](QObject *c, Report r) {
             // The id is std::nullopt and its key does not appear in the body at all. The entry is
             // also wrapped in a list, because this method creates several at once.
             s.createDataDic({dicEntry(std::nullopt, 3, QStringLiteral("新标签"))}, c,
                             reportWrite<QList<CustomerDataDic>>(r));
         },
         "POST", "/customer/data/dic/create", R"({"dataDics":[{"type":3,"name":"新标签"}]})"},
        {"updateDataDic",
         [&](QObject *c, Report r) {
             // With an id present it is sent as the string "10014", while type stays the number 3.
             // Only the set fields are written, as in the create row.
             s.updateDataDic(dicEntry(10014, 3, QStringLiteral("很爱拍照")), c, reportWrite<CustomerDataDic>(r));
         },
         "POST", "/customer/data/dic/update", R"({"dataDic":{"id":"10014","type":3,"name":"很爱拍照"}})"},
        {"sortDataDics: ids as a JSON array in their new order",
         [&](QObject *c, Report r) { s.sortDataDics({10015, 10014, 10013}, c, reportWrite(r)); }, "POST",
         "/customer/data/dic/sort", R"({"ids":[10015,10014,10013]})"},
        {"useDataDics keeps nulls",
         [&](QObject *c, Report r) {
             // The same kind of entry as in the create and update rows is written differently
             // here: the six fields dicEntry leaves unset are listed as null. The two ways of
             // writing an entry cannot be swapped without changing one of these bodies.
             s.useDataDics(3, {dicEntry(10016, 3, QStringLiteral("需回访"))}, c, reportWrite(r));
         },
         "POST", "/customer/data/dic/use",
         R"({"type":3,"arr":[{"id":"10016","type":3,"name":"需回访","form":null,"sortNo":null,"isUse":null,)"
         R"("isShow":null,"isDeleted":null,"value":null}]})"},
        {"unuseDataDics", [&](QObject *c, Report r) { s.unuseDataDics(3, {10016}, c, reportWrite(r)); }, "POST",
         "/customer/data/dic/unuse", R"({"type":3,"ids":[10016]})"},
        {"deleteDataDic", [&](QObject *c, Report r) { s.deleteDataDic(10017, c, reportWrite(r)); }, "DELETE",
         "/customer/data/dic/del", "id=10017"},
        {"createCustomer without absent fields",
         [&](QObject *c, Report r) { s.createCustomer(bare, c, reportWrite<Customer>(r)); }, "POST",
         "/customer/create", R"({"nickname":"新客户","countSummary":0,"amountSummary":0})"},
        {"createCustomer of an import row adds its mark",
         [&](QObject *c, Report r) { s.createCustomer(row, c, reportWrite<Customer>(r)); }, "POST", "/customer/create",
         R"({"nickname":"表格客户","mobileNum":"13700000001","countSummary":0,"amountSummary":0,"mark":"2"})"},
        {"updateCustomer names the customer by its id",
         [&](QObject *c, Report r) { s.updateCustomer(edited, c, reportWrite<Customer>(r)); }, "POST",
         "/customer/update",
         R"({"id":2,"nickname":"陈思远","gender":1,"countSummary":0,"amountSummary":0,)"
         R"("tags":[{"id":"10013","type":3,"name":"回头客"}]})"},
        {"getListForMerge sends an empty word",
         [&](QObject *c, Report r) { s.getListForMerge(3, QString(), c, reportStatus<QList<Customer>>(r)); }, "GET",
         "/customer/for/merge/list", "srcCustomerId=3&word="},
        {"merge is a form post", [&](QObject *c, Report r) { s.merge(3, 4, c, reportWrite(r)); }, "POST",
         "/customer/merge", "srcId=3&targetId=4"},
        {"getCustomerConsumeList",
         [&](QObject *c, Report r) {
             // The arguments are the customer and the offset, 2 and 20. The limit of 20 is not
             // passed in but added by the service, and the customer comes last in the query.
             s.getCustomerConsumeList(2, 20, c, reportStatus<QList<CustomerConsumeRecord>>(r));
         },
         "GET", "/customer/consume/record/list", "offset=20&limit=20&customerId=2"},
        {"createConsumeRecordManual keeps nulls",
         [&](QObject *c, Report r) {
             // The customer's id is not part of the record. It is passed separately and put ahead
             // of the record's fields in one flat object.
             s.createConsumeRecordManual(2, untitled, c, reportWrite<CustomerConsumeRecord>(r));
         },
         "POST", "/customer/consume/record/create/manual",
         R"({"customerId":2,"id":null,"title":null,"consumeWay":null,"consumeType":null,"consumeTypeName":null,)"
         R"("amount":100,"consumeTime":null,"updateTime":null})", false},
        {"deleteConsumeRecordManual of a record that is not there: so already",
         [&](QObject *c, Report r) { s.deleteConsumeRecordManual(2, 999, c, reportWrite(r)); }, "DELETE",
         "/customer/consume/record/del/manual", "customerId=2&id=999"},
        {"getCustomerUserFootprintList",
         [&](QObject *c, Report r) {
             // Pages of this list hold 20 as well, against the 50 of the customer lists, and again
             // the caller gives only the customer and the offset.
             s.getCustomerUserFootprintList(2, 0, c, reportStatus<QList<UserFootprint>>(r));
         },
         "GET", "/customer/user/footprint/list", "offset=0&limit=20&customerId=2"},
        {"getSourceCustomerList",
         [&](QObject *c, Report r) { s.getSourceCustomerList(0, c, reportStatus<QList<SourceCustomer>>(r)); }, "GET",
         "/customer/source/customer/list", "offset=0&limit=50"},
        {"enter", [&](QObject *c, Report r) { s.enter(1, c, reportWrite<Customer>(r)); }, "POST", "/customer/enter",
         R"({"sourceCustomerId":1})"},
        {"deleteSourceCustomer", [&](QObject *c, Report r) { s.deleteSourceCustomer(2, c, reportWrite(r)); },
         "DELETE", "/customer/source/customer/del", "id=2"},
        {"batchDeleteSourceCustomer sends the set in order",
         [&](QObject *c, Report r) { s.batchDeleteSourceCustomer({5, 3, 4}, c, reportWrite(r)); }, "POST",
         "/customer/source/customer/batch/del", R"({"ids":[3,4,5]})"},
        {"batchEnterPreCheck",
         [&](QObject *c, Report r) { s.batchEnterPreCheck({row}, c, reportCode<QList<CustomerExt>>(r)); }, "POST",
         "/customer/pre/check/by/list",
         R"({"customers":[{"nickname":"表格客户","mobileNum":"13700000001","countSummary":0,"amountSummary":0,)"
         R"("mark":"2"}]})"},
        {"getExportEnterList",
         [&](QObject *c, Report r) {
             // The two times lie 2678400000 ms apart, which is 31 days: the month of May 2024 from
             // its first midnight to that of June, in the tests' time zone.
             s.getExportEnterList(1714492800000, 1717171200000, c, reportStatus<QList<Customer>>(r));
         },
         "GET", "/customer/export/enter/list", "enterTimeBegin=1714492800000&enterTimeEnd=1717171200000"},
        {"deleteCustomer", [&](QObject *c, Report r) { s.deleteCustomer(5, c, reportWrite(r)); }, "DELETE",
         "/customer/delete", "id=5"},
    };
    runContract(rows);
}

// The two services are tested together because they share routes. Both read /plan/list/day, for
// instance, and only the query tells their requests apart, so an expected string must not be
// copied from one service's row to the other's.
TEST_F(CustomerContract, PlanAndScheduleServicesSendEachMethodsVerbPathAndParameters)
{
    signInAsMain();
    constexpr qint64 may1 = 1714492800000; // 2024-05-01 00:00 in the tests' time zone
    PlanService plans;
    ScheduleService schedule;
    // The time is 36000000 ms, or ten hours, after midnight: 1714492800000 + 36000000 gives the
    // 1714528800000 in the expected form. The participants are a string that already holds JSON,
    // so they travel as one form value with brackets, quotes and colons percent-encoded. The form
    // lists the keys in the order written here.
    const Json plan = {{"name", "新计划"}, {"mobile", "13700000002"}, {"payStatus", 0}, {"time", may1 + 36000000},
                       {"participants", R"([{"planId":0,"staffId":20001,"isMain":0,"isHead":1}])"}};
    // openDays and openTimes are strings, not arrays, and each fills one form field; the commas in
    // "1,2,3,4,5" become %2C. The two time ranges adjoin at 7200000, and their limits of 3 and 4
    // add up to the planLimit of 7.
    const Json setting = {{"reservable", 1}, {"planLimit", 7}, {"openDays", "1,2,3,4,5"}, {"openType", 2},
                          {"openTimes", R"([{"startTime":3600000,"endTime":7200000,"planLimit":3},)"
                                        R"({"startTime":7200000,"endTime":10800000,"planLimit":4}])"}};
    // Two keys are all this save needs: the form expected for it is just isOpen=0 and the day's
    // midnight, with none of the limits or opening times of the global setting.
    const Json closeDay = {{"isOpen", 0}, {"time", may1}};
    const QList<ContractRow> rows = {
        {"PlanService.getInfo", [&](QObject *c, Report r) { plans.getInfo(1, c, reportStatus<std::optional<Plan>>(r)); },
         "GET", "/plan/info", "id=1"},
        {"PlanService.findByProject",
         [&](QObject *c, Report r) { plans.findByProject(1, c, reportStatus<std::optional<Plan>>(r)); }, "GET",
         "/plan/info/project", "projectId=1"},
        {"PlanService.getPlanListByDay sends the day only",
         [&](QObject *c, Report r) { plans.getPlanListByDay(may1, c, reportStatus<QList<Plan>>(r)); }, "GET",
         "/plan/list/day", "dayTime=1714492800000"},
        {"PlanService.getPlanListByCustomer",
         [&](QObject *c, Report r) { plans.getPlanListByCustomer(2, c, reportStatus<QList<Plan>>(r)); }, "GET",
         "/plan/list/customer", "customerId=2"},
        {"PlanService.getPlanListBySearch",
         [&](QObject *c, Report r) {
             // The call passes a single 20, while offset and limit both go out as 20: the page
             // size is the service's own. The keyword is encoded the same way as the nickname in
             // the customer search.
             plans.getPlanListBySearch(1, 20, QStringLiteral("林"), 1, c, reportStatus<QList<Plan>>(r));
         },
         "GET", "/plan/list/search", "optionStatus=1&offset=20&limit=20&searchType=1&keyword=%E6%9E%97"},
        {"PlanService.getPlanListByPending",
         [&](QObject *c, Report r) {
             // The limit of 1000 is not among the arguments; the service supplies it, far above
             // the 20 of the search. A null QString still produces "keyword=", so the field is
             // kept with an empty value.
             plans.getPlanListByPending(0, 0, QString(), 2, c, reportStatus<QList<Plan>>(r));
         },
         "GET", "/plan/list/pending", "optionStatus=0&offset=0&limit=1000&searchType=2&keyword="},
        {"PlanService.getPlanListByStatus",
         [&](QObject *c, Report r) { plans.getPlanListByStatus(1, 2, 0, 100, c, reportStatus<QList<Plan>>(r)); },
         "GET", "/plan/list/status", "status=1&optionStatus=2&offset=0&limit=100"},
        {"PlanService.getPlanCountByCustomer",
         [&](QObject *c, Report r) { plans.getPlanCountByCustomer(2, c, reportStatus<Json>(r)); }, "GET",
         "/plan/count/customer", "customerId=2"},
        {"PlanService.getCountByPending",
         [&](QObject *c, Report r) { plans.getCountByPending(c, reportStatus<qint64>(r)); }, "GET",
         "/plan/count/pending", ""},
        {"ScheduleService.getPlanList",
         [&](QObject *c, Report r) { schedule.getPlanList(may1, 0, c, reportStatus<QList<Plan>>(r)); }, "GET",
         "/plan/list", "startTime=1714492800000&optionStatus=0"},
        {"ScheduleService.getPlanListByDay adds optionStatus 0",
         [&](QObject *c, Report r) { schedule.getPlanListByDay(may1, c, reportStatus<QList<Plan>>(r)); }, "GET",
         "/plan/list/day", "dayTime=1714492800000&optionStatus=0"},
        {"ScheduleService.savePlan sends the editor's map as a form",
         [&](QObject *c, Report r) { schedule.savePlan(plan, c, reportWrite<Plan>(r)); }, "POST",
         "/plan/save",
         "name=%E6%96%B0%E8%AE%A1%E5%88%92&mobile=13700000002&payStatus=0&time=1714528800000&participants="
         "%5B%7B%22planId%22%3A0%2C%22staffId%22%3A20001%2C%22isMain%22%3A0%2C%22isHead%22%3A1%7D%5D"},
        {"ScheduleService.changePlanStatus",
         [&](QObject *c, Report r) { schedule.changePlanStatus(1, 1, c, reportWrite(r)); }, "POST",
         "/plan/status/change", "id=1&status=1"},
        {"ScheduleService.changePlanPayStatus",
         [&](QObject *c, Report r) { schedule.changePlanPayStatus(1, 2, c, reportWrite(r)); }, "POST",
         "/plan/status/pay/change", "id=1&status=2"},
        {"ScheduleService.deletePlan", [&](QObject *c, Report r) { schedule.deletePlan(2, 1, c, reportWrite(r)); },
         "POST", "/plan/delete", "id=2&action=1"},
        {"ScheduleService.getGlobalSetting",
         [&](QObject *c, Report r) { schedule.getGlobalSetting(c, reportStatus<std::optional<ScheduleSetting>>(r)); },
         "GET", "/schedule/setting/info", ""},
        {"ScheduleService.updateGlobalSetting",
         [&](QObject *c, Report r) {
             // Goes out as a form, though openTimes contains JSON. The inner text is encoded as it
             // stands, with its keys in the order startTime, endTime, planLimit.
             schedule.updateGlobalSetting(setting, c, reportWrite(r));
         },
         "POST", "/schedule/setting/save/v2",
         "reservable=1&planLimit=7&openDays=1%2C2%2C3%2C4%2C5&openType=2&openTimes=%5B%7B%22startTime%22%3A3600000"
         "%2C%22endTime%22%3A7200000%2C%22planLimit%22%3A3%7D%2C%7B%22startTime%22%3A7200000%2C%22endTime%22%3A"
         "10800000%2C%22planLimit%22%3A4%7D%5D"},
        {"ScheduleService.getDaySettingList",
         [&](QObject *c, Report r) { schedule.getDaySettingList(may1, c, reportStatus<QList<ScheduleDay>>(r)); }, "GET",
         "/schedule/day/list", "startTime=1714492800000"},
        {"ScheduleService.updateDaySetting from the day menu",
         [&](QObject *c, Report r) {
             // The write reports through a plain WriteDone without a value, so the row checks the
             // request and the ending but no returned day.
             schedule.updateDaySetting(closeDay, c, reportWrite(r));
         },
         "POST", "/schedule/day/save/v2", "isOpen=0&time=1714492800000"},
        {"ScheduleService.getDaySetting",
         [&](QObject *c, Report r) { schedule.getDaySetting(may1, c, reportStatus<std::optional<ScheduleDay>>(r)); },
         "GET", "/schedule/day/info", "time=1714492800000"},
        {"ScheduleService.deleteSettingByDay",
         [&](QObject *c, Report r) { schedule.deleteSettingByDay(may1, c, reportWrite(r)); }, "POST",
         "/schedule/day/delete", "time=1714492800000"},
    };
    runContract(rows);
}

TEST_F(CustomerContract, ReservationServiceSendsEachMethodsVerbPathAndParameters)
{
    signInAsMain();
    ReservationService s;
    // The rows using reservation 999 end in false: the write is expected not to be carried out,
    // but its verb, path and form are still given and matter as much as in the rows that succeed.
    const QList<ContractRow> rows = {
        {"getList from the dashboard",
         [&](QObject *c, Report r) { s.getList(0, 0, 3, c, reportStatus<QList<Reservation>>(r)); }, "GET",
         "/reservation/list/v2", "status=0&offset=0&limit=3&searchType=1&keyword="},
        {"getList with a search",
         [&](QObject *c, Report r) {
             // The search word and its type are optional and follow the callback. Without them, as
             // in the dashboard row, the query still has both fields, as searchType=1 and an empty
             // keyword.
             s.getList(99, 20, 20, c, reportStatus<QList<Reservation>>(r), QStringLiteral("138"), 2);
         },
         "GET", "/reservation/list/v2", "status=99&offset=20&limit=20&searchType=2&keyword=138"},
        {"getListByTime",
         [&](QObject *c, Report r) {
             // The status is the first argument but the last field of the query, after start and
             // end.
             s.getListByTime(99, 1714492800000, 1717171200000, c, reportStatus<QList<Reservation>>(r));
         },
         "GET", "/reservation/list/time", "start=1714492800000&end=1717171200000&status=99"},
        {"getInfo", [&](QObject *c, Report r) { s.getInfo(1, c, reportStatus<std::optional<Reservation>>(r)); },
         "GET", "/reservation/info", "id=1"},
        {"getCount", [&](QObject *c, Report r) { s.getCount(c, reportStatus<qint64>(r)); }, "GET",
         "/reservation/count", "status=0"},
        {"getCountGroup", [&](QObject *c, Report r) { s.getCountGroup(c, reportStatus<QList<StatusCount>>(r)); }, "GET",
         "/reservation/count/group", ""},
        {"getOrderList without filters",
         [&](QObject *c, Report r) { s.getOrderList(1, 20, c, reportStatus<Json>(r)); }, "POST",
         "/reservation/order/list", "pageNum=1&size=20"},
        {"getOrderList puts its filters in their order",
         [&](QObject *c, Report r) {
             // The filters follow the callback as begin, end and withdrawal status, but the form
             // puts statusWithdraw before the two times. Its 0 is a real filter value and is sent;
             // leaving the argument out, as in the row before, drops the field altogether.
             s.getOrderList(2, 20, c, reportStatus<Json>(r), 1714492800000, 1717171200000, 0);
         },
         "POST", "/reservation/order/list",
         "pageNum=2&size=20&statusWithdraw=0&startTime=1714492800000&endTime=1717171200000"},
        {"sumToday", [&](QObject *c, Report r) { s.sumToday(c, reportStatus<qint64>(r)); }, "GET",
         "/reservation/order/today", ""},
        {"handle of an unknown reservation",
         [&](QObject *c, Report r) { s.handle(999, 1, c, reportWrite(r)); }, "POST", "/reservation/handle",
         "id=999&status=1", false},
        {"refund without the plan",
         [&](QObject *c, Report r) { s.refund(999, false, false, c, reportWrite(r)); }, "POST",
         "/reservation/order/refund", "id=999&force=0", false},
        {"refund with the plan", [&](QObject *c, Report r) { s.refund(999, true, true, c, reportWrite(r)); },
         "POST", "/reservation/order/refund", "id=999&force=1", false},
    };
    runContract(rows);
}

// A create whose answer never came is sent once and looked for in the
// register; a list read that timed out is repeated.
TEST_F(CustomerContract, CreationIsSentOnceOnATimeOutWhileAListReadIsRepeated)
{
    signInAsMain();
    // Set on the class, not on one service object, so it also holds for the temporary services
    // made below. It has to come before the first call, and it keeps each silent request down to a
    // second and a half.
    BaseService::setRequestTimeout(std::chrono::milliseconds(1500));
    // Two silences are laid out although one request is expected. If the create were ever
    // repeated, the repeat would go unanswered too, and the count of requests below would show it.
    faults().add(QStringLiteral("/customer/create"), Fault::silence(), 2);
    Customer customer;
    customer.nickname = QStringLiteral("慢网客户");
    std::optional<WriteEnding> created;
    // The service is a temporary that is gone once this statement ends, well before the request
    // times out. The write is owned by the context from there on, and the callback writes to a
    // local, which is why the test waits before going on.
    CustomerService().createCustomer(customer, context(), [&created](const Written<Customer> &written) {
        created = written.ending;
    });
    // Ten seconds leave room for the 1500 ms time-out and for the reading that settles the write
    // afterwards.
    ASSERT_TRUE(waitFor([&created] { return created.has_value(); }, 10000));
    EXPECT_EQ(*created, WriteEnding::NotArrived) << "not in the register read again";
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/create")).size(), 1);

    // Reading the register may itself have added requests to the log. Clearing it lets the count
    // of list reads below start from zero.
    requestLog().clear();
    // A single silence this time: the first read times out and its repeat is answered, which makes
    // the two requests counted at the end.
    faults().add(QStringLiteral("/customer/list"), Fault::silence(), 1);
    auto listed = call<QList<Customer>>([](QObject *c, auto done) { CustomerService().getList(0, {}, c, done); });
    // Has to stop the test on failure, because the value read below exists only if an answer
    // arrived.
    ASSERT_TRUE(listed.arrived);
    EXPECT_TRUE(listed.status.ok());
    EXPECT_FALSE(listed.value->isEmpty());
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/list")).size(), 2);
}

// A delete that timed out twice is not carried out: the customer read
// again is still there, and the delete says it did not arrive.
TEST_F(CustomerContract, ADeleteWithoutAnAnswerIsSettledByReadingTheCustomerAgain)
{
    signInAsMain();
    BaseService::setRequestTimeout(std::chrono::milliseconds(1500));
    faults().add(QStringLiteral("/customer/delete"), Fault::silence(), 2);
    std::optional<WriteEnding> deleted;
    // The customer has to be one the demo studio holds: NotArrived rests on finding customer 3 in
    // the later read. An id that is not there would count as already deleted.
    CustomerService().deleteCustomer(3, context(), [&deleted](const Written<NoData> &written) { deleted = written.ending; });
    // The two time-outs alone take 2 × 1500 = 3000 ms, and the read of the customer comes after
    // them, so the limit must stay well above that.
    ASSERT_TRUE(waitFor([&deleted] { return deleted.has_value(); }, 10000));
    EXPECT_EQ(*deleted, WriteEnding::NotArrived);
    // Compares the whole list, so exactly one bar may appear for the entire delete. A bar for each
    // timed-out attempt, or another for the read that follows, would fail here.
    EXPECT_EQ(bars, (QList<Bar>{Bar{QStringLiteral("失败："), CallStatus::notArrivedMessage()}}));
}

} // namespace
