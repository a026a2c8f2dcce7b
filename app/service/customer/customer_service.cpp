/*
 * Carries the calls on the customer register: customers, visitors, consumption records, footprints
 * and dictionary entries. Reads go through getData with a reader from ServiceRules. Writes use the
 * Write constants declared below, which tie a path to the events it touches and, for nearly all of
 * them, to a check. A check takes the body that was sent, reads the matching list or record back
 * through CustomerService and answers whether the read worked and whether the write took hold. The
 * keys a method puts into a body and the keys its check reads must therefore change together.
 */
#include "service/customer/customer_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/answer_reader.h"
#include "service/call_forms.h"
#include "service/id_array.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

#include <QPointer>

#include <algorithm>

namespace vantrel {

namespace {

// Page size of the consumption records and the footprints. The search through consumption records
// takes it as its size too; if that size were larger than the limit asked for, a full page would
// look short and end the search early.
constexpr qint64 kRecordPage = 20;

// Builds the query that list and search have in common: offset and limit first, then the criteria
// laid over them, then the nulls taken out, so that a criterion not set does not appear in the
// query at all.
Json customerSearchQuery(qint64 offset, const CustomerSearchDTO &criteria)
{
    Json query = JsonWriter().add("offset", offset).add("limit", CustomerService::pageSize).take();
    // A named value, because items() refers to the map and a temporary would not outlive the start
    // of the loop.
    const Json criteriaJson = criteria.toJson();
    for (const auto &[key, value] : criteriaJson.items())
        query[key] = value;
    CustomerService::deleteNullFields(query);
    return query;
}

// Takes the body by value, prunes it and gives it back, so it can wrap a body in the middle of a
// call. A field without a value is left out instead of being sent as null.
Json customerBody(Json body)
{
    CustomerService::deleteNullFields(body);
    return body;
}

// A footprint of the customer pages may lack its studio and visitor; they
// are filled in before the element is read.
UserFootprint readCompletedFootprint(const Json &element)
{
    // The answer is const, so the defaults go into a copy.
    Json item = element;
    // Anything that is not an object goes to fromJson unchanged; the [] operator with a text key
    // would throw on an array or a number.
    if (item.is_object()) {
        if (!item.contains("photogId") || item["photogId"].is_null())
            item["photogId"] = 0;
        // The visitor is filled in as a whole, with id 0 and empty texts. One that is present but
        // lacks some of its keys is left as it came.
        if (!item.contains("user") || item["user"].is_null())
            item["user"] = {{"id", 0}, {"avatar", ""}, {"nickname", ""}, {"gender", nullptr}, {"mobileNum", nullptr}};
    }
    return UserFootprint::fromJson(item);
}


using CustomerLooked = std::function<void(Write::Looked)>;

// Reads a whole number from a sent body, amounts and times as well as ids. A body that is not an
// object, a missing key, null and an unreadable value all give 0, so a caller cannot tell these
// from a 0 that was sent.
qint64 customerSentId(const Json &sent, const char *key)
{
    const auto found = sent.is_object() ? sent.find(key) : sent.end();
    if (found == sent.end() || found->is_null())
        return 0;
    // A reading error becomes 0 here; thrown further, it would leave the check without an answer.
    try {
        return JsonReader::asIntOrText(*found);
    } catch (...) {
        return 0;
    }
}

// Gives the text under the key, or an empty one when the key is missing or holds something other
// than text; a number is not converted.
QString customerSentText(const Json &sent, const char *key)
{
    const auto found = sent.is_object() ? sent.find(key) : sent.end();
    return found == sent.end() || !found->is_string() ? QString() : JsonReader::asText(*found);
}

// Accepts both forms in which the bodies carry ids: plain values and objects with an "id". [5,
// {"id": 7}, {}] gives 5, 7 and 0, because an object without an id reads as 0, while a plain value
// that cannot be read is skipped. Order and duplicates are kept.
QList<qint64> customerSentIds(const Json &sent, const char *key)
{
    QList<qint64> ids;
    const auto found = sent.is_object() ? sent.find(key) : sent.end();
    if (found == sent.end() || !found->is_array())
        return ids;
    for (const Json &id : *found) {
        try {
            ids.append(id.is_object() ? customerSentId(id, "id") : JsonReader::asIntOrText(id));
        } catch (...) {
        }
    }
    return ids;
}

// Reads a paged list from its start until `match` finds a record or a page
// comes short (at most 40 pages).
template <class T>
void customerFindInPages(std::function<void(qint64 offset, QObject *context, Done<QList<T>> done)> page, qint64 size,
                         std::function<bool(const T &)> match, QObject *context,
                         std::function<void(bool readOk, bool found)> answer, qint64 offset = 0)
{
    // The context may be destroyed while a page is on its way. The guard then turns null and no
    // further page is asked for.
    QPointer<QObject> guard(context);
    page(offset, context, [page, size, match, guard, answer, offset](QList<T> records, const CallStatus &status) {
        // One failed page ends the search as a failed read, whatever the earlier pages held.
        if (!status.ok())
            return answer(false, false);
        // The match is tried before the length of the page, since a short last page may hold the
        // record.
        if (std::any_of(records.cbegin(), records.cend(), match))
            return answer(true, true);
        // A page shorter than the size is the last one. The division bounds the search when pages
        // keep coming full: with a size of 20, the page at offset 800 is the last one read, as 800
        // / 20 is 40.
        if (records.size() < size || offset / size >= 40 || !guard)
            return answer(true, false);
        // Moves on by the number of records received, so a page longer than the size is neither
        // read twice nor skipped over. Each step starts from the callback of the page before, so
        // one page is on its way at a time.
        customerFindInPages<T>(page, size, match, guard, answer, offset + records.size());
    });
}

// Reads all dictionary groups for the checks below. They work out their result from the groups
// even when the read failed, so readOk has to be passed on beside it: an empty set of groups would
// otherwise look like a deleted entry.
void customerDictRead(QObject *context, std::function<void(bool readOk, const CustomerService::DataDicGroups &)> then)
{
    CustomerService().getDataDicTypeGroup(context, [then](CustomerService::DataDicGroups groups,
                                                          const CallStatus &status) {
        then(status.ok(), groups);
    });
}

// Looks through the groups of every type, as an id comes without its type. An entry marked deleted
// counts as absent, and one without the mark counts as live. The pointer leads into `groups` and
// must not be kept beyond it.
const CustomerDataDic *customerDictEntry(const CustomerService::DataDicGroups &groups, qint64 id)
{
    for (const QList<CustomerDataDic> &entries : groups)
        for (const CustomerDataDic &entry : entries)
            if (entry.id == id && entry.isDeleted.value_or(0) == 0)
                return &entry;
    return nullptr;
}

// The entry a create sent, by its type and name, among the live ones.
void customerDictCreated(const Json &sent, QObject *context, CustomerLooked answer)
{
    const auto entries = sent.find("dataDics");
    // An empty or missing array gives a null value, from which the type reads as 0 and the name as
    // empty.
    const Json first = entries != sent.end() && entries->is_array() && !entries->empty() ? entries->front() : Json();
    const qint64 type = customerSentId(first, "type");
    const QString name = customerSentText(first, "name").trimmed();
    customerDictRead(context, [type, name, answer](bool readOk, const CustomerService::DataDicGroups &groups) {
        // A type without a group gives an empty list, and so "not found".
        const QList<CustomerDataDic> entries = groups.value(type);
        // Names are trimmed on both sides, and a deleted entry of the same name does not count.
        answer({readOk, std::any_of(entries.cbegin(), entries.cend(), [&name](const CustomerDataDic &entry) {
                    return entry.isDeleted.value_or(0) == 0 && entry.name.value_or(QString()).trimmed() == name;
                })});
    });
}

// Finds the entry by its id and compares its name, the one field looked at. An entry that has been
// deleted meanwhile does not count as renamed.
void customerDictRenamed(const Json &sent, QObject *context, CustomerLooked answer)
{
    // The entry lies under "dataDic", where updateDataDic puts it.
    const Json entry = sent.value("dataDic", Json::object());
    const qint64 id = customerSentId(entry, "id");
    const QString name = customerSentText(entry, "name").trimmed();
    customerDictRead(context, [id, name, answer](bool readOk, const CustomerService::DataDicGroups &groups) {
        const CustomerDataDic *held = customerDictEntry(groups, id);
        answer({readOk, held && held->name.value_or(QString()).trimmed() == name});
    });
}

// Done means that no live entry has the id: either it is no longer listed or it is listed with the
// deleted mark.
void customerDictGone(const Json &sent, QObject *context, CustomerLooked answer)
{
    const qint64 id = customerSentId(sent, "id");
    customerDictRead(context, [id, answer](bool readOk, const CustomerService::DataDicGroups &groups) {
        answer({readOk, customerDictEntry(groups, id) == nullptr});
    });
}

// The entries sent, in the order held.
void customerDictInOrder(const Json &sent, QObject *context, CustomerLooked answer)
{
    const QList<qint64> ids = customerSentIds(sent, "ids");
    customerDictRead(context, [ids, answer](bool readOk, const CustomerService::DataDicGroups &groups) {
        // Gathers the live entries among those sent, from whatever group they are in. If one is
        // missing, the order below comes out shorter than the ids sent and the check says no.
        QList<CustomerDataDic> held;
        for (const QList<CustomerDataDic> &entries : groups)
            for (const CustomerDataDic &entry : entries)
                if (entry.id && ids.contains(*entry.id) && entry.isDeleted.value_or(0) == 0)
                    held.append(entry);
        // The groups need not arrive sorted, so the order is rebuilt from sortNo, a missing one
        // counting as 0. The sort is stable, so entries with equal numbers stay as they were
        // listed.
        std::stable_sort(held.begin(), held.end(), [](const CustomerDataDic &a, const CustomerDataDic &b) {
            return a.sortNo.value_or(0) < b.sortNo.value_or(0);
        });
        QList<qint64> order;
        for (const CustomerDataDic &entry : std::as_const(held))
            order.append(*entry.id);
        // With 5 and 3 sent, entry 5 at sortNo 1 and entry 3 at sortNo 2 give the order 5, 3 and
        // the check says yes; with the numbers swapped it says no.
        answer({readOk, order == ids});
    });
}

// Serves both directions, with `inUse` as the state wanted. It also picks the key, because
// useDataDics sends whole entries under "arr" and unuseDataDics sends bare ids under "ids".
void customerDictUse(const Json &sent, QObject *context, CustomerLooked answer, bool inUse)
{
    const QList<qint64> ids = customerSentIds(sent, inUse ? "arr" : "ids");
    customerDictRead(context, [ids, inUse, answer](bool readOk, const CustomerService::DataDicGroups &groups) {
        answer({readOk, std::all_of(ids.cbegin(), ids.cend(), [&](qint64 id) {
                    const CustomerDataDic *held = customerDictEntry(groups, id);
                    // The entry has to exist in both directions, so a deleted one does not pass as
                    // unused. Just the value 1 means in use; a missing isUse counts as 0.
                    return held && (held->isUse.value_or(0) == 1) == inUse;
                })});
    });
}

// This and the next function fix the direction, which gives them the three parameters that a check
// is called with.
void customerDictInUse(const Json &sent, QObject *context, CustomerLooked answer)
{
    customerDictUse(sent, context, std::move(answer), true);
}

void customerDictUnused(const Json &sent, QObject *context, CustomerLooked answer)
{
    customerDictUse(sent, context, std::move(answer), false);
}

// A customer registered as sent: of that name and number.
void customerRegistered(const Json &sent, QObject *context, CustomerLooked answer)
{
    const QString nickname = customerSentText(sent, "nickname").trimmed();
    const QString mobile = customerSentText(sent, "mobileNum");
    CustomerSearchDTO criteria;
    criteria.nickname = nickname;
    // Without a number the search goes by name alone; the criterion stays unset and is dropped
    // from the query.
    if (!mobile.isEmpty())
        criteria.mobileNum = mobile;
    // Reads the first page of the narrowed list and compares both fields again. With no number
    // sent, a customer of the same name who has a number does not match, since the missing number
    // is compared as an empty text.
    CustomerService().getList(0, criteria, context, [nickname, mobile, answer](QList<Customer> list,
                                                                               const CallStatus &status) {
        answer({status.ok(), status.ok() && std::any_of(list.cbegin(), list.cend(), [&](const Customer &c) {
                                 return c.nickname.trimmed() == nickname && c.mobileNum.value_or(QString()) == mobile;
                             })});
    });
}

// The customer `key` names, read again; "客户不存在" is a good answer.
void customerRead(const Json &sent, const char *key, QObject *context, CustomerLooked answer,
                  std::function<bool(const std::optional<Customer> &)> holds)
{
    // Asks for the one customer and leaves the verdict to `holds`, which gets nothing when the
    // backend refused.
    CustomerService().getDetail(customerSentId(sent, key), context,
                                [answer, holds](std::optional<Customer> customer, const CallStatus &status) {
                                    // A refusal is an answer about the customer, so it counts as a
                                    // good read. It is told by the outcome, not by its text, so
                                    // any refusal of the detail call is taken this way.
                                    const bool readOk = status.ok() || status.outcome == CallOutcome::Refused;
                                    // When the read itself failed, `holds` is not asked and both
                                    // values are false.
                                    answer({readOk, readOk && holds(status.ok() ? customer : std::nullopt)});
                                });
}

void customerUpdated(const Json &sent, QObject *context, CustomerLooked answer)
{
    // The body is copied into the lambda, because it is compared when the customer arrives. A
    // customer that no longer exists does not count as updated.
    customerRead(sent, "id", context, std::move(answer), [sent](const std::optional<Customer> &customer) {
        return customer && CustomerService::holdsSent(*customer, sent);
    });
}

void customerDeleted(const Json &sent, QObject *context, CustomerLooked answer)
{
    customerRead(sent, "id", context, std::move(answer), [](const std::optional<Customer> &customer) {
        return !customer.has_value();
    });
}

// The merged customer is gone.
void customerMerged(const Json &sent, QObject *context, CustomerLooked answer)
{
    // Looks at the source alone; the customer merged into is not read.
    customerRead(sent, "srcId", context, std::move(answer), [](const std::optional<Customer> &customer) {
        return !customer.has_value();
    });
}

// Searches the consumption records of the customer named in the body. `present` tells which result
// means done: true for a create, which needs the record to be found, and false for a delete, which
// needs it to be missing.
void customerConsumeFind(const Json &sent, QObject *context, CustomerLooked answer,
                         std::function<bool(const CustomerConsumeRecord &)> match, bool present)
{
    const qint64 customerId = customerSentId(sent, "customerId");
    customerFindInPages<CustomerConsumeRecord>(
        [customerId](qint64 offset, QObject *c, Done<QList<CustomerConsumeRecord>> done) {
            // The context comes from the search, which passes it on with each page.
            CustomerService().getCustomerConsumeList(customerId, offset, c, std::move(done));
        },
        kRecordPage, std::move(match), context,
        [answer, present](bool readOk, bool found) { answer({readOk, found == present}); });
}

void customerConsumeCreated(const Json &sent, QObject *context, CustomerLooked answer)
{
    // A new record has no id in the sent body, so it is recognised by title, amount, time and type
    // together.
    const QString title = customerSentText(sent, "title");
    const qint64 amount = customerSentId(sent, "amount");
    const qint64 time = customerSentId(sent, "consumeTime");
    const qint64 type = customerSentId(sent, "consumeType");
    customerConsumeFind(sent, context, std::move(answer), [title, amount, time, type](const CustomerConsumeRecord &held) {
        // Missing held values become empty or 0, the same as customerSentText and customerSentId
        // give for a field that was not sent. A record without a type therefore matches a body
        // without one.
        return held.title.value_or(QString()) == title && held.amount.value_or(0) == amount
               && held.consumeTime.value_or(0) == time && held.consumeType.value_or(0) == type;
    }, true);
}

void customerConsumeDeleted(const Json &sent, QObject *context, CustomerLooked answer)
{
    // This is the record's id; the customer's is under "customerId" and is read by
    // customerConsumeFind.
    const qint64 id = customerSentId(sent, "id");
    customerConsumeFind(sent, context, std::move(answer),
                        [id](const CustomerConsumeRecord &held) { return held.id == id; }, false);
}

// None of the visitors sent is among the visitors any more.
void customerVisitorsGone(const QList<qint64> &ids, QObject *context, CustomerLooked answer)
{
    // Pages through the visitors until one of those sent turns up, which means not done. The size
    // must equal the limit that getSourceCustomerList asks for, since a page below it is taken as
    // the last. A visitor without an id matches nothing.
    customerFindInPages<SourceCustomer>(
        [](qint64 offset, QObject *c, Done<QList<SourceCustomer>> done) {
            CustomerService().getSourceCustomerList(offset, c, std::move(done));
        },
        CustomerService::pageSize,
        [ids](const SourceCustomer &visitor) { return visitor.id && ids.contains(*visitor.id); }, context,
        [answer](bool readOk, bool found) { answer({readOk, !found}); });
}

// Entering is checked like a deletion, by the visitor having left the list; the register itself is
// not searched.
void customerVisitorEntered(const Json &sent, QObject *context, CustomerLooked answer)
{
    customerVisitorsGone({customerSentId(sent, "sourceCustomerId")}, context, std::move(answer));
}

void customerVisitorDeleted(const Json &sent, QObject *context, CustomerLooked answer)
{
    customerVisitorsGone({customerSentId(sent, "id")}, context, std::move(answer));
}

void customerVisitorsDeleted(const Json &sent, QObject *context, CustomerLooked answer)
{
    customerVisitorsGone(customerSentIds(sent, "ids"), context, std::move(answer));
}

// Names the customer a write concerns, for bodies whose "id" is the customer's.
QVariant customerIdOf(const Json &sent)
{
    return QVariant(customerSentId(sent, "id"));
}

// In the consumption writes "id" would be the record's, so the customer is taken from
// "customerId".
QVariant customerOfRecord(const Json &sent)
{
    return QVariant(customerSentId(sent, "customerId"));
}

// Names no single customer. It has to stay above the writes that use it: constants of one source
// file are initialised from top to bottom, and a write placed before it would read it too early.
const Write::Touch kCustomerTouchedAll{Events::customerUpdated};

const Write &kCustomerClearNewUnenter = declareWrite(
    Write::post(QStringLiteral("/customer/summary/clear/new/unenter"), {Events::customerVisitorsUpdated}));
const Write &kCustomerDictCreate =
    declareWrite(Write::post(QStringLiteral("/customer/data/dic/create"), {Events::customerDictUpdated})
                     .creates({QStringLiteral("dataDics")}, customerDictCreated)
                     .jsonBody());
// Touches the customers as well as the dictionary, because customers refer to entries, such as
// their tags. A create leaves them out, as no customer can refer to an entry that is new.
const Write &kCustomerDictUpdate = declareWrite(
    Write::post(QStringLiteral("/customer/data/dic/update"), {Events::customerDictUpdated, kCustomerTouchedAll})
        .checkedBy(customerDictRenamed)
        .jsonBody());
// A refusal with this text counts as the deletion having been done already.
const Write &kCustomerDictDelete = declareWrite(
    Write::remove(QStringLiteral("/customer/data/dic/del"), {Events::customerDictUpdated, kCustomerTouchedAll})
        .checkedBy(customerDictGone)
        .alreadyDoneWhen({QStringLiteral("字典项不存在")}));
// A drag moves the entry before the answer.
const Write &kCustomerDictSort =
    declareWrite(Write::post(QStringLiteral("/customer/data/dic/sort"), {Events::customerDictUpdated})
                     .checkedBy(customerDictInOrder)
                     .shows(Write::Shows::ShownFirst)
                     .jsonBody());
// The check reads the entries under "arr", the ones taken into use.
const Write &kCustomerDictUse =
    declareWrite(Write::post(QStringLiteral("/customer/data/dic/use"), {Events::customerDictUpdated})
                     .checkedBy(customerDictInUse)
                     .jsonBody());
const Write &kCustomerDictUnuse =
    declareWrite(Write::post(QStringLiteral("/customer/data/dic/unuse"), {Events::customerDictUpdated})
                     .checkedBy(customerDictUnused)
                     .jsonBody());
const Write &kCustomerCreate = declareWrite(
    Write::post(QStringLiteral("/customer/create"), {kCustomerTouchedAll})
        .creates({QStringLiteral("nickname"), QStringLiteral("mobileNum")}, customerRegistered)
        .jsonBody());
// Same path, event and check as kCustomerCreate; it differs in leaving the busy sign to the screen
// that imports.
const Write &kCustomerImportCreate = declareWrite(
    Write::post(QStringLiteral("/customer/create"), {kCustomerTouchedAll})
        .creates({QStringLiteral("nickname"), QStringLiteral("mobileNum")}, customerRegistered)
        .shows(Write::Shows::OwnBusySign)
        .jsonBody());
// Names the customer by the "id" in the body, which the check needs as well to read that customer
// back.
const Write &kCustomerUpdate = declareWrite(
    Write::post(QStringLiteral("/customer/update"), {Write::Touch{Events::customerUpdated, customerIdOf}})
        .checkedBy(customerUpdated)
        .jsonBody());
const Write &kCustomerDelete = declareWrite(
    Write::remove(QStringLiteral("/customer/delete"), {Write::Touch{Events::customerUpdated, customerIdOf}})
        .checkedBy(customerDeleted)
        .alreadyDoneWhen({QStringLiteral("客户不存在")}));
// Two customers change, while a touch with an id function names one, so the general touch is used.
const Write &kCustomerMerge =
    declareWrite(Write::post(QStringLiteral("/customer/merge"), {kCustomerTouchedAll}).checkedBy(customerMerged));
// The keys listed are the ones that customerConsumeCreated goes by: the customer for the list to
// search and the other four for the record.
const Write &kCustomerConsumeCreate = declareWrite(
    Write::post(QStringLiteral("/customer/consume/record/create/manual"),
                {Write::Touch{Events::customerUpdated, customerOfRecord}})
        .creates({QStringLiteral("customerId"), QStringLiteral("title"), QStringLiteral("amount"),
                  QStringLiteral("consumeTime"), QStringLiteral("consumeType")},
                 customerConsumeCreated)
        .jsonBody());
const Write &kCustomerConsumeDelete = declareWrite(
    Write::remove(QStringLiteral("/customer/consume/record/del/manual"),
                  {Write::Touch{Events::customerUpdated, customerOfRecord}})
        .checkedBy(customerConsumeDeleted)
        .alreadyDoneWhen({QStringLiteral("消费记录不存在")}));
// The visitor leaves the visitors as it joins the register: a visitor
// gone means entered.
const Write &kCustomerEnter = declareWrite(
    Write::post(QStringLiteral("/customer/enter"), {Events::customerVisitorsUpdated, kCustomerTouchedAll})
        .creates({QStringLiteral("sourceCustomerId")}, customerVisitorEntered)
        .alreadyDoneWhen({QStringLiteral("访客不存在")})
        .jsonBody());
const Write &kCustomerVisitorDelete = declareWrite(
    Write::remove(QStringLiteral("/customer/source/customer/del"), {Events::customerVisitorsUpdated})
        .checkedBy(customerVisitorDeleted)
        .alreadyDoneWhen({QStringLiteral("访客不存在")}));
const Write &kCustomerVisitorsDelete = declareWrite(
    Write::post(QStringLiteral("/customer/source/customer/batch/del"), {Events::customerVisitorsUpdated})
        .checkedBy(customerVisitorsDeleted)
        .jsonBody());

} // namespace

void CustomerService::getList(qint64 offset, const CustomerSearchDTO &criteria, QObject *context,
                              Done<QList<Customer>> done) const
{
    // Sends the same query as searchList but gets the records alone, without a total.
    getData(QStringLiteral("/customer/list"), customerSearchQuery(offset, criteria), context,
            ServiceRules::list<Customer>(std::move(done)));
}

void CustomerService::searchList(qint64 offset, const CustomerSearchDTO &criteria, QObject *context,
                                 Done<SearchPage> done) const
{
    // Reads the total and the page from one object. A missing or null list is an error, so a
    // malformed answer does not pass for a search without hits; an empty list is a valid page.
    const AnswerReader::Reader<SearchPage> reader = [](const Json &data) {
        const Json object = AnswerReader::object()(data);
        const JsonReader r(object);
        const auto list = r.optList<Customer>("list");
        if (!list)
            throw RecordError("list", "required");
        return SearchPage{r.count("total"), *list};
    };
    // The fallback is a page with a total of 0 and no customers.
    getData(QStringLiteral("/customer/search"), customerSearchQuery(offset, criteria), context,
            ServiceRules::rawOr<SearchPage>(reader, SearchPage{0, {}}, std::move(done)));
}

void CustomerService::getDetail(qint64 id, QObject *context, Done<std::optional<Customer>> done) const
{
    // customerRead depends on the status given here to tell a customer the backend refuses from a
    // read that failed.
    getData(QStringLiteral("/customer/detail"), JsonWriter().add("id", id).take(), context,
            ServiceRules::raw<Customer>(std::move(done)));
}

void CustomerService::getSummary(QObject *context, Done<CustomerSummary> done) const
{
    getData(QStringLiteral("/customer/summary"), Json::object(), context,
            ServiceRules::rawOr<CustomerSummary>(AnswerReader::record<CustomerSummary>(), CustomerSummary(),
                                                 std::move(done)));
}

void CustomerService::clearNewUnenter(QObject *context, WriteDone<> done) const
{
    write(kCustomerClearNewUnenter, Json::object(), context, std::move(done));
}

void CustomerService::getDataDicTypeGroup(QObject *context, Done<DataDicGroups> done) const
{
    // The answer is an object with the dictionary types as keys and lists of entries as values.
    // The order within a group is the one received; customerDictInOrder sorts for itself.
    const AnswerReader::Reader<DataDicGroups> reader = [](const Json &data) {
        DataDicGroups groups;
        const Json object = AnswerReader::object()(data);
        for (const auto &[key, entries] : object.items()) {
            bool numeric = false;
            // JSON keys are text, so "3" becomes type 3. A key that is not a number makes the
            // whole answer an error instead of dropping its entries unseen.
            const qint64 type = QString::fromStdString(key).toLongLong(&numeric);
            if (!numeric)
                throw RecordError(key, "expected a dictionary type");
            // Appends instead of assigning, as different keys can name one type: "3" and "03" both
            // parse to 3, and their entries are joined.
            groups[type] += JsonReader::listOf<CustomerDataDic>(entries);
        }
        return groups;
    };
    getData(QStringLiteral("/customer/data/dic/map/type"), Json::object(), context,
            ServiceRules::rawOr<DataDicGroups>(reader, DataDicGroups(), std::move(done)));
}

void CustomerService::createDataDic(const QList<CustomerDataDic> &entries, QObject *context,
                                    WriteDone<QList<CustomerDataDic>> done) const
{
    // The pruning reaches into the array, so a field that an entry holds as null is not sent. The
    // answer is a list, hence the reader given explicitly.
    write<QList<CustomerDataDic>>(kCustomerDictCreate,
                                  customerBody(JsonWriter().add("dataDics", JsonWriter::arrayOf(entries)).take()),
                                  context, AnswerReader::list<CustomerDataDic>(), std::move(done));
}

void CustomerService::updateDataDic(const CustomerDataDic &entry, QObject *context,
                                    WriteDone<CustomerDataDic> done) const
{
    write<CustomerDataDic>(kCustomerDictUpdate, customerBody(JsonWriter().add("dataDic", entry).take()), context,
                           std::move(done));
}

void CustomerService::deleteDataDic(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kCustomerDictDelete, JsonWriter().add("id", id).take(), context, std::move(done));
}

void CustomerService::sortDataDics(const QList<qint64> &ids, QObject *context, WriteDone<> done) const
{
    // The order of the ids is the order wanted, and customerDictInOrder compares against it, so
    // the list must not be sorted or reduced here.
    write(kCustomerDictSort, JsonWriter().add("ids", idArray(ids)).take(), context, std::move(done));
}

void CustomerService::useDataDics(qint64 type, const QList<CustomerDataDic> &entries, QObject *context,
                                  WriteDone<> done) const
{
    // The entries go out whole and without the pruning of customerBody. The key "arr" is the one
    // customerDictUse reads for this direction.
    write(kCustomerDictUse, JsonWriter().add("type", type).add("arr", JsonWriter::arrayOf(entries)).take(), context,
          std::move(done));
}

void CustomerService::unuseDataDics(qint64 type, const QList<qint64> &ids, QObject *context, WriteDone<> done) const
{
    // Here the ids alone are sent, under "ids", the key customerDictUse reads when entries are put
    // out of use.
    write(kCustomerDictUnuse, JsonWriter().add("type", type).add("ids", idArray(ids)).take(), context, std::move(done));
}

void CustomerService::createCustomer(const Customer &customer, QObject *context, WriteDone<Customer> done) const
{
    write<Customer>(kCustomerCreate, customerBody(customer.toJson()), context, std::move(done));
}

void CustomerService::createCustomer(const CustomerExt &customer, QObject *context, WriteDone<Customer> done) const
{
    // The overload for import rows uses CustomerExt::toJson, so the body also carries the row's
    // mark; a row without one has the null pruned away.
    write<Customer>(kCustomerCreate, customerBody(customer.toJson()), context, std::move(done));
}

void CustomerService::createImportedCustomer(const Customer &customer, QObject *context,
                                             WriteDone<Customer> done) const
{
    write<Customer>(kCustomerImportCreate, customerBody(customer.toJson()), context, std::move(done));
}

void CustomerService::updateCustomer(const Customer &customer, QObject *context, WriteDone<Customer> done) const
{
    // A field without a value is missing from the body. holdsSent prunes the customer read back in
    // the same way, so that the two can be compared.
    write<Customer>(kCustomerUpdate, customerBody(customer.toJson()), context, std::move(done));
}

void CustomerService::updateCustomer(const CustomerExt &customer, QObject *context, WriteDone<Customer> done) const
{
    write<Customer>(kCustomerUpdate, customerBody(customer.toJson()), context, std::move(done));
}

void CustomerService::deleteCustomer(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kCustomerDelete, JsonWriter().add("id", id).take(), context, std::move(done));
}

void CustomerService::merge(qint64 srcId, qint64 targetId, QObject *context, WriteDone<> done) const
{
    // The customer under srcId is the one that goes, and customerMerged looks for its absence.
    // Swapping the two ids would merge the wrong way round.
    write(kCustomerMerge, JsonWriter().add("srcId", srcId).add("targetId", targetId).take(), context, std::move(done));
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
                                                QObject *context, WriteDone<CustomerConsumeRecord> done) const
{
    // Makes one flat body of the customer's id and the record's own keys, as the check and the
    // event look for "customerId", "title", "amount" and the others at the top level.
    Json body = JsonWriter().add("customerId", customerId).take();
    const Json recordJson = record.toJson();
    for (const auto &[key, value] : recordJson.items())
        body[key] = value;
    write<CustomerConsumeRecord>(kCustomerConsumeCreate, body, context, std::move(done));
}

void CustomerService::deleteConsumeRecordManual(qint64 customerId, qint64 id, QObject *context,
                                                WriteDone<> done) const
{
    // The customer's id goes along with the record's because the event names the customer by it
    // and the check needs it to know whose records to read.
    write(kCustomerConsumeDelete, JsonWriter().add("customerId", customerId).add("id", id).take(), context,
          std::move(done));
}

void CustomerService::getCustomerUserFootprintList(qint64 customerId, qint64 offset, QObject *context,
                                                   Done<QList<UserFootprint>> done) const
{
    // The list needs a reader of its own, since each element is completed before it is read. An
    // error in one element leaves the loop and fails the whole list.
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
    // The limit is tied to customerVisitorsGone, which takes a page shorter than pageSize as the
    // last one.
    getData(QStringLiteral("/customer/source/customer/list"),
            JsonWriter().add("offset", offset).add("limit", pageSize).take(), context,
            ServiceRules::list<SourceCustomer>(std::move(done)));
}

void CustomerService::enter(qint64 sourceCustomerId, QObject *context, WriteDone<Customer> done) const
{
    write<Customer>(kCustomerEnter, JsonWriter().add("sourceCustomerId", sourceCustomerId).take(), context,
                    std::move(done));
}

void CustomerService::deleteSourceCustomer(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kCustomerVisitorDelete, JsonWriter().add("id", id).take(), context, std::move(done));
}

void CustomerService::batchDeleteSourceCustomer(const QSet<qint64> &ids, QObject *context, WriteDone<> done) const
{
    // A QSet has no fixed order. Sorting gives the same body for the same set: 9 and 2 go out as
    // [2, 9], whichever was added first.
    QList<qint64> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    write(kCustomerVisitorsDelete, JsonWriter().add("ids", idArray(sorted)).take(), context, std::move(done));
}

void CustomerService::batchEnterPreCheck(const QList<CustomerExt> &rows, QObject *context,
                                         Done<Result<QList<CustomerExt>>> done) const
{
    // A read sent as a POST, because the rows travel in a JSON body. It has no Write constant, and
    // so neither an event nor a check.
    postRead(QStringLiteral("/customer/pre/check/by/list"),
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

// Tells whether a customer read back shows what an update sent, for customerUpdated. Just the
// fields named here are compared; others in the body, such as an import row's "mark", have no say.
bool CustomerService::holdsSent(const Customer &read, const Json &sent)
{
    Json held = read.toJson();
    // The sent body was pruned before it went out, so the held one is pruned too.
    deleteNullFields(held);
    // Gives null for a missing key. A field that neither side has is thus equal, while one that
    // was left out of the body but is still held makes the check fail.
    const auto value = [](const Json &record, const char *key) {
        const auto found = record.find(key);
        return found == record.end() ? Json() : *found;
    };
    // Compared as JSON values, so the type matters as well: the number 1 and the text "1" differ.
    for (const char *key : {"gender", "birthday", "sourceChannel", "vipLevel", "colorMark"})
        if (value(held, key) != value(sent, key))
            return false;
    // Tags are compared as sets below, as neither order nor repetition matters: [4, 2, 2] sent
    // equals [2, 4] held. customerSentIds reads tags given as plain ids or as objects.
    const QList<qint64> sentTags = customerSentIds(sent, "tags");
    const QList<qint64> heldTags = customerSentIds(held, "tags");
    return read.nickname.trimmed() == customerSentText(sent, "nickname").trimmed()
           && read.mobileNum.value_or(QString()) == customerSentText(sent, "mobileNum")
           && QSet<qint64>(sentTags.begin(), sentTags.end()) == QSet<qint64>(heldTags.begin(), heldTags.end());
}

// Removes the null fields of an object in place, going down into nested objects and into the
// objects of its arrays. Null elements of an array stay, and an object that loses all its fields
// stays as an empty one: {"a": null, "b": {"c": null}, "d": [null, {"e": null}]} becomes {"b": {},
// "d": [null, {}]}.
void CustomerService::deleteNullFields(Json &map)
{
    if (!map.is_object())
        return;
    // The loop has no step of its own because erasing invalidates the iterator: erase gives the
    // next position, and the increment is made when nothing was erased.
    for (auto it = map.begin(); it != map.end();) {
        Json &value = it.value();
        if (value.is_object()) {
            deleteNullFields(value);
        } else if (value.is_array()) {
            // Elements that are not objects return at once, so an array directly inside an array
            // is not searched.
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
