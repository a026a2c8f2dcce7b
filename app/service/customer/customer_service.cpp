#include "service/customer/customer_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/answer_reader.h"
#include "service/call_forms.h"
#include "service/id_array.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

constexpr qint64 kRecordPage = 20;

// The data object's "succeed": a boolean, or nothing when the key is absent.
std::optional<bool> readSucceed(const Json &data)
{
    const auto object = AnswerReader::object()(data);
    const auto found = object.find("succeed");
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return JsonReader::asBool(*found);
}

// `result` over a "succeed" answer: the Result carries the boolean, or no
// data when the answer had none.
BaseService::Callback succeedResult(Done<Result<bool>> done)
{
    return ServiceRules::result<std::optional<bool>>(
        readSucceed, [done = std::move(done)](Result<std::optional<bool>> result, const CallStatus &status) {
            Result<bool> flat{result.code, result.message, std::nullopt};
            if (result.data)
                flat.data = *result.data;
            done(std::move(flat), status);
        });
}

Json customerSearchQuery(qint64 offset, const CustomerSearchDTO &criteria)
{
    Json query = JsonWriter().add("offset", offset).add("limit", CustomerService::pageSize).take();
    const Json criteriaJson = criteria.toJson();
    for (const auto &[key, value] : criteriaJson.items())
        query[key] = value;
    CustomerService::deleteNullFields(query);
    return query;
}

Json customerBody(Json body)
{
    CustomerService::deleteNullFields(body);
    return body;
}

// A footprint of the customer pages may lack its studio and visitor; they
// are filled in before the element is read.
UserFootprint readCompletedFootprint(const Json &element)
{
    Json item = element;
    if (item.is_object()) {
        if (!item.contains("photogId") || item["photogId"].is_null())
            item["photogId"] = 0;
        if (!item.contains("user") || item["user"].is_null())
            item["user"] = {{"id", 0}, {"avatar", ""}, {"nickname", ""}, {"gender", nullptr}, {"mobileNum", nullptr}};
    }
    return UserFootprint::fromJson(item);
}

} // namespace

void CustomerService::getList(qint64 offset, const CustomerSearchDTO &criteria, QObject *context,
                              Done<QList<Customer>> done) const
{
    getData(QStringLiteral("/customer/list"), customerSearchQuery(offset, criteria), context,
            ServiceRules::list<Customer>(std::move(done)));
}

void CustomerService::searchList(qint64 offset, const CustomerSearchDTO &criteria, QObject *context,
                                 Done<SearchPage> done) const
{
    const AnswerReader::Reader<SearchPage> reader = [](const Json &data) {
        const Json object = AnswerReader::object()(data);
        const JsonReader r(object);
        const auto list = r.optList<Customer>("list");
        if (!list)
            throw RecordError("list", "required");
        return SearchPage{r.count("total"), *list};
    };
    getData(QStringLiteral("/customer/search"), customerSearchQuery(offset, criteria), context,
            ServiceRules::rawOr<SearchPage>(reader, SearchPage{0, {}}, std::move(done)));
}

void CustomerService::getDetail(qint64 id, QObject *context, Done<std::optional<Customer>> done) const
{
    getData(QStringLiteral("/customer/detail"), JsonWriter().add("id", id).take(), context,
            ServiceRules::raw<Customer>(std::move(done)));
}

void CustomerService::getSummary(QObject *context, Done<CustomerSummary> done) const
{
    getData(QStringLiteral("/customer/summary"), Json::object(), context,
            ServiceRules::rawOr<CustomerSummary>(AnswerReader::record<CustomerSummary>(), CustomerSummary(),
                                                 std::move(done)));
}

void CustomerService::clearNewUnenter(QObject *context, Done<std::optional<bool>> done) const
{
    postData(QStringLiteral("/customer/summary/clear/new/unenter"), Json::object(), context,
             ServiceRules::rawOr<std::optional<bool>>(readSucceed, std::nullopt, std::move(done)));
}

void CustomerService::getDataDicTypeGroup(QObject *context, Done<DataDicGroups> done) const
{
    const AnswerReader::Reader<DataDicGroups> reader = [](const Json &data) {
        DataDicGroups groups;
        const Json object = AnswerReader::object()(data);
        for (const auto &[key, entries] : object.items()) {
            bool numeric = false;
            const qint64 type = QString::fromStdString(key).toLongLong(&numeric);
            if (!numeric)
                throw RecordError(key, "expected a dictionary type");
            groups[type] += JsonReader::listOf<CustomerDataDic>(entries);
        }
        return groups;
    };
    getData(QStringLiteral("/customer/data/dic/map/type"), Json::object(), context,
            ServiceRules::rawOr<DataDicGroups>(reader, DataDicGroups(), std::move(done)));
}

void CustomerService::createDataDic(const QList<CustomerDataDic> &entries, QObject *context,
                                    Done<Result<QList<CustomerDataDic>>> done) const
{
    postData(QStringLiteral("/customer/data/dic/create"),
             customerBody(JsonWriter().add("dataDics", JsonWriter::arrayOf(entries)).take()), context,
             ServiceRules::result<QList<CustomerDataDic>>(AnswerReader::list<CustomerDataDic>(), std::move(done)),
             CallForms::jsonOnce());
}

void CustomerService::updateDataDic(const CustomerDataDic &entry, QObject *context,
                                    Done<Result<CustomerDataDic>> done) const
{
    postData(QStringLiteral("/customer/data/dic/update"), customerBody(JsonWriter().add("dataDic", entry).take()),
             context, ServiceRules::result<CustomerDataDic>(std::move(done)), CallForms::jsonOnce());
}

void CustomerService::deleteDataDic(qint64 id, QObject *context, Done<Result<bool>> done) const
{
    deleteData(QStringLiteral("/customer/data/dic/del"), JsonWriter().add("id", id).take(), context,
               succeedResult(std::move(done)));
}

void CustomerService::sortDataDics(const QList<qint64> &ids, QObject *context, Done<Result<bool>> done) const
{
    postData(QStringLiteral("/customer/data/dic/sort"), JsonWriter().add("ids", idArray(ids)).take(), context,
             succeedResult(std::move(done)), CallForms::json());
}

void CustomerService::useDataDics(qint64 type, const QList<CustomerDataDic> &entries, QObject *context,
                                  Done<Result<bool>> done) const
{
    postData(QStringLiteral("/customer/data/dic/use"),
             JsonWriter().add("type", type).add("arr", JsonWriter::arrayOf(entries)).take(), context,
             succeedResult(std::move(done)), CallForms::json());
}

void CustomerService::unuseDataDics(qint64 type, const QList<qint64> &ids, QObject *context,
                                    Done<Result<bool>> done) const
{
    postData(QStringLiteral("/customer/data/dic/unuse"), JsonWriter().add("type", type).add("ids", idArray(ids)).take(),
             context, succeedResult(std::move(done)), CallForms::json());
}

void CustomerService::createCustomer(const Customer &customer, QObject *context, Done<Result<Customer>> done) const
{
    postData(QStringLiteral("/customer/create"), customerBody(customer.toJson()), context,
             ServiceRules::result<Customer>(std::move(done)), CallForms::jsonOnce());
}

void CustomerService::createCustomer(const CustomerExt &customer, QObject *context, Done<Result<Customer>> done) const
{
    postData(QStringLiteral("/customer/create"), customerBody(customer.toJson()), context,
             ServiceRules::result<Customer>(std::move(done)), CallForms::jsonOnce());
}

void CustomerService::updateCustomer(const Customer &customer, QObject *context, Done<Result<Customer>> done) const
{
    postData(QStringLiteral("/customer/update"), customerBody(customer.toJson()), context,
             ServiceRules::result<Customer>(std::move(done)), CallForms::jsonOnce());
}

void CustomerService::updateCustomer(const CustomerExt &customer, QObject *context, Done<Result<Customer>> done) const
{
    postData(QStringLiteral("/customer/update"), customerBody(customer.toJson()), context,
             ServiceRules::result<Customer>(std::move(done)), CallForms::jsonOnce());
}

void CustomerService::deleteCustomer(qint64 id, QObject *context, Done<Result<bool>> done) const
{
    deleteData(QStringLiteral("/customer/delete"), JsonWriter().add("id", id).take(), context,
               succeedResult(std::move(done)), CallForms::once());
}

void CustomerService::merge(qint64 srcId, qint64 targetId, QObject *context, Done<Result<bool>> done) const
{
    // Here "succeed" must be there whenever the answer has data.
    const AnswerReader::Reader<bool> reader = [](const Json &data) {
        const auto value = readSucceed(data);
        if (!value)
            throw RecordError("succeed", "required");
        return *value;
    };
    postData(QStringLiteral("/customer/merge"), JsonWriter().add("srcId", srcId).add("targetId", targetId).take(),
             context, ServiceRules::result<bool>(reader, std::move(done)), CallForms::once());
}

void CustomerService::getListForMerge(qint64 srcCustomerId, const QString &word, QObject *context,
                                      Done<QList<Customer>> done) const
{
    getData(QStringLiteral("/customer/for/merge/list"),
            JsonWriter().add("srcCustomerId", srcCustomerId).add("word", word).take(), context,
            ServiceRules::list<Customer>(std::move(done)));
}

void CustomerService::getCustomerConsumeList(qint64 customerId, qint64 offset, QObject *context,
                                             Done<QList<CustomerConsumeRecord>> done) const
{
    getData(QStringLiteral("/customer/consume/record/list"),
            JsonWriter().add("offset", offset).add("limit", kRecordPage).add("customerId", customerId).take(),
            context, ServiceRules::list<CustomerConsumeRecord>(std::move(done)));
}

void CustomerService::createConsumeRecordManual(qint64 customerId, const CustomerConsumeRecord &record,
                                                QObject *context, Done<Result<CustomerConsumeRecord>> done) const
{
    Json body = JsonWriter().add("customerId", customerId).take();
    const Json recordJson = record.toJson();
    for (const auto &[key, value] : recordJson.items())
        body[key] = value;
    postData(QStringLiteral("/customer/consume/record/create/manual"), body, context,
             ServiceRules::result<CustomerConsumeRecord>(std::move(done)), CallForms::jsonOnce());
}

void CustomerService::deleteConsumeRecordManual(qint64 customerId, qint64 id, QObject *context,
                                                Done<Result<bool>> done) const
{
    deleteData(QStringLiteral("/customer/consume/record/del/manual"),
               JsonWriter().add("customerId", customerId).add("id", id).take(), context,
               succeedResult(std::move(done)), CallForms::once());
}

void CustomerService::getCustomerUserFootprintList(qint64 customerId, qint64 offset, QObject *context,
                                                   Done<QList<UserFootprint>> done) const
{
    const AnswerReader::Reader<QList<UserFootprint>> reader = [](const Json &data) {
        QList<UserFootprint> list;
        for (const Json &element : AnswerReader::objects()(data))
            list.append(readCompletedFootprint(element));
        return list;
    };
    getData(QStringLiteral("/customer/user/footprint/list"),
            JsonWriter().add("offset", offset).add("limit", kRecordPage).add("customerId", customerId).take(),
            context, ServiceRules::list<UserFootprint>(reader, std::move(done)));
}

void CustomerService::getSourceCustomerList(qint64 offset, QObject *context, Done<QList<SourceCustomer>> done) const
{
    getData(QStringLiteral("/customer/source/customer/list"),
            JsonWriter().add("offset", offset).add("limit", pageSize).take(), context,
            ServiceRules::list<SourceCustomer>(std::move(done)));
}

void CustomerService::enter(qint64 sourceCustomerId, QObject *context, Done<Result<Customer>> done) const
{
    postData(QStringLiteral("/customer/enter"), JsonWriter().add("sourceCustomerId", sourceCustomerId).take(),
             context, ServiceRules::result<Customer>(std::move(done)), CallForms::jsonOnce());
}

void CustomerService::deleteSourceCustomer(qint64 id, QObject *context, Done<Result<bool>> done) const
{
    deleteData(QStringLiteral("/customer/source/customer/del"), JsonWriter().add("id", id).take(), context,
               succeedResult(std::move(done)), CallForms::once());
}

void CustomerService::batchDeleteSourceCustomer(const QSet<qint64> &ids, QObject *context,
                                                Done<Result<bool>> done) const
{
    QList<qint64> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    postData(QStringLiteral("/customer/source/customer/batch/del"), JsonWriter().add("ids", idArray(sorted)).take(),
             context,
             succeedResult(std::move(done)), CallForms::jsonOnce());
}

void CustomerService::batchEnterPreCheck(const QList<CustomerExt> &rows, QObject *context,
                                         Done<Result<QList<CustomerExt>>> done) const
{
    postData(QStringLiteral("/customer/pre/check/by/list"),
             customerBody(JsonWriter().add("customers", JsonWriter::arrayOf(rows)).take()), context,
             ServiceRules::result<QList<CustomerExt>>(AnswerReader::list<CustomerExt>(), std::move(done)),
             CallForms::json());
}

void CustomerService::getExportEnterList(qint64 enterTimeBegin, qint64 enterTimeEnd, QObject *context,
                                         Done<QList<Customer>> done) const
{
    getData(QStringLiteral("/customer/export/enter/list"),
            JsonWriter().add("enterTimeBegin", enterTimeBegin).add("enterTimeEnd", enterTimeEnd).take(), context,
            ServiceRules::list<Customer>(std::move(done)));
}

void CustomerService::deleteNullFields(Json &map)
{
    if (!map.is_object())
        return;
    for (auto it = map.begin(); it != map.end();) {
        Json &value = it.value();
        if (value.is_object()) {
            deleteNullFields(value);
        } else if (value.is_array()) {
            for (Json &element : value)
                deleteNullFields(element);
        }
        if (value.is_null())
            it = map.erase(it);
        else
            ++it;
    }
}

} // namespace vantrel
