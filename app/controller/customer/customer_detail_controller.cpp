/*
 * Loads and holds what one customer's page shows, and carries its writes to the backend. Four
 * independent reads (record, plan counts, payment records, footprints) go out through the
 * services; each answer is checked against a generation counter, stored, and announced with
 * `changed` under the name of the part to redraw. Both paged lists share one scheme: the offset
 * equals the number of rows held, and offset 0 makes the next page replace the list. A record read
 * again is also passed on to the list that opened the page. The payment form at the end works on
 * one shared record and has no part in the reads.
 */
#include "controller/customer/customer_detail_controller.h"

#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_util.h"
#include "controller/main/main_controller.h"
#include "controller/main/permission_keys.h"
#include "model/json_reader.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"
#include "service/plan_service.h"
#include "platform/event_bus.h"
#include "utils/date_format_util.h"
#include "utils/number_text.h"
#include "widget/read_failed_view.h"

#include <QDateTime>
#include <QTime>

#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

namespace vantrel {

CustomerDetailController::CustomerDetailController(QString tag, Customer customer, QObject *parent)
    : Controller(parent), _tag(std::move(tag)), _srcCustomer(std::move(customer))
{
}

CustomerDetailController::~CustomerDetailController() = default;

QString CustomerDetailController::nextLeaseTag()
{
    static quint64 next = 0;
    // The counter grows before it is used, so the first tag is "customer_detail-1", the next
    // "customer_detail-2"; none repeats while the program runs.
    return QStringLiteral("customer_detail-%1").arg(++next);
}

void CustomerDetailController::onInit()
{
    // Looked up before `loadAll`, since the answers reach the list through this pointer. It is a
    // QPointer: it turns null when the list's controller is destroyed, which is why each later use
    // tests it.
    _customerController = Registry::shared().find<CustomerController>(_tag);
    bus().on(Events::customerUpdated, [this](const QVariant &argument) { _customerUpdated(argument); }, this);
    loadAll();
}

bool CustomerDetailController::maySeePlans()
{
    const MainController *main = MainController::find();
    // With no main controller found the answer is no, so the plan counts are not requested.
    return main && main->hasPermission(PermissionKeys::viewSchedule);
}

void CustomerDetailController::loadAll()
{
    loadCustomerDetail();
    if (maySeePlans())
        loadPlanCount();
    loadConsumeList();
    loadUserFootPrintList();
}

void CustomerDetailController::reload()
{
    // Only the offsets go back to 0; the rows stay on display until a first page replaces them.
    // Pages still in flight are dropped because the loads below start newer generations.
    _consumeOffset = 0;
    _footprintOffset = 0;
    loadAll();
}

void CustomerDetailController::loadCustomerDetail()
{
    if (!_srcCustomer.id)
        return;
    // `_customerUpdated` raises the same counter, so whichever of the two reads started last wins.
    // With read 1 pending and read 2 started, answer 1 finds the counter at 2 and is dropped.
    const quint64 generation = ++_detailGeneration;
    CustomerService().getDetail(*_srcCustomer.id, this,
                                [this, generation](std::optional<Customer> customer, const CallStatus &status) {
                                    if (generation != _detailGeneration)
                                        return;
                                    if (!status.ok() || !customer) {
                                        // A call that succeeded but brought no customer is kept as
                                        // a malformed read, not as the ok status it came with.
                                        _detailStatus = status.ok() ? CallStatus::malformedRead() : status;
                                        ReadFailedView::showErrorBar(_detailStatus);
                                        emit changed(baseName());
                                        return;
                                    }
                                    // Set before `replaceCustomer`, which emits `changed`: a view
                                    // that redraws on it must already find the new status. Once
                                    // true the flag stays true, so a later failed read no longer
                                    // makes `detailFailed` true.
                                    _detailRead = true;
                                    _detailStatus = status;
                                    replaceCustomer(*customer);
                                });
}

// Shared end of both record reads: the page redraws first, then the opening list, if it still
// lives, gets the same record for its row.
void CustomerDetailController::replaceCustomer(const Customer &customer)
{
    _srcCustomer = customer;
    emit changed(baseName());
    if (_customerController)
        _customerController->replaceCustomerFromList(customer);
}

void CustomerDetailController::loadPlanCount()
{
    if (!_srcCustomer.id)
        return;
    const quint64 generation = ++_planGeneration;
    // The call status is ignored here: an answer that is not a JSON object leaves both counts as
    // they were, with no error bar.
    PlanService().getPlanCountByCustomer(*_srcCustomer.id, this, [this, generation](Json counts, const CallStatus &) {
        if (generation != _planGeneration || !counts.is_object())
            return;
        const auto integer = [&counts](const char *key, qint64 &field) {
            const auto found = counts.find(key);
            if (found == counts.end())
                return;
            // A missing key, a negative number or a value that is not whole leaves the field at
            // its previous count, so one bad figure does not disturb the other.
            if (const auto number = JsonReader::wholeNumberIn(*found, 0, std::numeric_limits<qint64>::max()))
                field = *number;
        };
        integer("total", _total);
        integer("totalToday", _totalToday);
        emit changed(planName());
    });
}

void CustomerDetailController::loadConsumeList()
{
    // Returning before the loading flag is raised matters: without an id no answer would come to
    // lower it again.
    if (!_srcCustomer.id)
        return;
    _consumeLoading = true;
    emit changed(consumeListName());
    const quint64 generation = ++_consumeGeneration;
    // The offset is captured because `_consumeOffset` can move while the page is in flight,
    // through a reload or an edit of the list. The answer must be placed by the offset it was
    // asked with.
    const qint64 offset = _consumeOffset;
    CustomerService().getCustomerConsumeList(
        *_srcCustomer.id, offset, this,
        [this, generation, offset](QList<CustomerConsumeRecord> page, const CallStatus &status) {
            if (generation != _consumeGeneration)
                return;
            _consumeStatus = status;
            _consumeLoading = false;
            if (!status.ok()) {
                // The records shown stay; the error bar tells.
                ReadFailedView::showErrorBar(status);
                emit changed(consumeListName());
                return;
            }
            // An unset list means no page has been read yet; testing it also keeps `append` from
            // dereferencing an empty optional.
            if (offset < 1 || !_consumeList)
                _consumeList = page;
            else
                _consumeList->append(page);
            // Taken from the list's size, not by adding 20, so it also counts edited rows. A first
            // page of 20 gives offset 20 and more to come; a second page of 7 gives 27 and ends
            // the list. If exactly 20 were left, one further, empty page is needed to find the
            // end.
            _consumeOffset = _consumeList->size();
            _consumeHasMore = page.size() >= kPageSize;
            _consumeLoading = false;
            emit changed(consumeListName());
        });
}

void CustomerDetailController::loadUserFootPrintList()
{
    if (!_srcCustomer.id)
        return;
    // A further page keeps the rows visible while it loads. For a first page the status is left
    // alone, so `loading` shows only until the first answer ever and a reload does not return to
    // it.
    if (_footprintOffset > 0)
        _footprintStatus = FootprintStatus::success;
    _footprintLoading = true;
    emit changed(footprintName());
    const quint64 generation = ++_footprintGeneration;
    const qint64 offset = _footprintOffset;
    CustomerService().getCustomerUserFootprintList(
        *_srcCustomer.id, offset, this, [this, generation, offset](QList<UserFootprint> page, const CallStatus &status) {
            if (generation != _footprintGeneration)
                return;
            _footprintCall = status;
            if (!status.ok()) {
                // The footprints shown stay; the error bar tells, and with
                // none shown the pane offers another try.
                ReadFailedView::showErrorBar(status);
                _footprintLoading = false;
                // `empty` covers a failed read too; `footprintFailed` tells the two apart through
                // `_footprintCall`, stored above.
                _footprintStatus = _footprintList.isEmpty() ? FootprintStatus::empty : FootprintStatus::success;
                emit changed(footprintName());
                return;
            }
            if (offset < 1)
                _footprintList = page;
            else
                _footprintList.append(page);
            _footprintOffset = _footprintList.size();
            _footprintHasMore = page.size() >= kPageSize;
            _footprintLoading = false;
            // Relies on the offset having just been set to the list's size, so 0 here means there
            // are no footprints at all.
            _footprintStatus = _footprintOffset == 0 ? FootprintStatus::empty : FootprintStatus::success;
            emit changed(footprintName());
        });
}

// Only sends the record; the list shown is changed separately by `insertConsumeRecordIntoList`.
// Without a customer id the call goes out with 0, unlike the reads, which return early. `done` may
// be empty.
void CustomerDetailController::createConsumeRecord(const CustomerConsumeRecord &record, ConsumeSaved done)
{
    CustomerService().createConsumeRecordManual(_srcCustomer.id.value_or(0), record, this,
                                                [done = std::move(done)](const Written<CustomerConsumeRecord> &written) {
                                                    if (done)
                                                        done(written);
                                                });
}

// The customer id comes from the caller, not from the record held here, and only the ending is
// passed on. The row itself is taken out by `removeConsumeRecordFromList`.
void CustomerDetailController::deleteConsumeRecord(qint64 customerId, qint64 recordId,
                                                   std::function<void(WriteEnding)> done)
{
    CustomerService().deleteConsumeRecordManual(customerId, recordId, this,
                                                [done = std::move(done)](const Written<NoData> &written) {
                                                    if (done)
                                                        done(written.ending);
                                                });
}

void CustomerDetailController::deleteCustomer(std::function<void(WriteEnding)> done)
{
    CustomerService().deleteCustomer(_srcCustomer.id.value_or(0), this,
                                     [done = std::move(done)](const Written<NoData> &written) {
                                         if (done)
                                             done(written.ending);
                                     });
}

void CustomerDetailController::_customerUpdated(const QVariant &argument)
{
    bool numeric = false;
    const qint64 id = argument.toLongLong(&numeric);
    // Only a positive number naming another customer is ignored. For customer 7, an argument of 9
    // is skipped, while 7, 0, a non-numeric value or no argument at all leads to a fresh read.
    if (!_srcCustomer.id || (argument.isValid() && numeric && id > 0 && id != *_srcCustomer.id))
        return;
    // The customer first: one deleted or merged meanwhile has no lists to
    // read (its page is closing).
    const quint64 generation = ++_detailGeneration;
    CustomerService().getDetail(*_srcCustomer.id, this,
                                [this, generation](std::optional<Customer> customer, const CallStatus &status) {
                                    // Failure is silent here: record, lists and `_detailStatus`
                                    // stay as they are, and no error bar appears.
                                    if (generation != _detailGeneration || !status.ok() || !customer)
                                        return;
                                    replaceCustomer(*customer);
                                    // Has to precede `loadConsumeList`, which would otherwise
                                    // append a further page to outdated rows. The footprints are
                                    // not read again.
                                    _consumeOffset = 0;
                                    if (maySeePlans())
                                        loadPlanCount();
                                    loadConsumeList();
                                });
}

void CustomerDetailController::insertConsumeRecordIntoList(const CustomerConsumeRecord &record)
{
    // A list not read yet stays unset, so one new record is not mistaken for the whole list; the
    // first page will fill it.
    if (_consumeList) {
        _consumeList->prepend(record);
        _consumeOffset = _consumeList->size();
    }
    emit changed(consumeListName());
    loadCustomerDetail();
}

void CustomerDetailController::removeConsumeRecordFromList(const CustomerConsumeRecord &record)
{
    if (_consumeList) {
        _consumeList->removeIf([&record](const CustomerConsumeRecord &held) { return held.id == record.id; });
        // The offset follows the removal, from 20 to 19 for example; left at 20, the next page
        // would skip the record that moved up into the gap.
        _consumeOffset = _consumeList->size();
    }
    emit changed(consumeListName());
    loadCustomerDetail();
}

void CustomerDetailController::removeFromList()
{
    if (_customerController)
        _customerController->removeCustomerFromList(_srcCustomer);
}

QString CustomerDetailController::consumeTimeText(qint64 ms)
{
    return CustomerUtil::secondsTimeText(ms);
}

QString CustomerDetailController::footprintTimeText(qint64 ms)
{
    // In these pieces "mm" is the month and "nn" the minutes, and two spaces part date and time,
    // as in "2024-03-05  14:07".
    return DateFormatUtil::formatSimple(ms, {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"),
                                             QStringLiteral("-"), QStringLiteral("dd"), QStringLiteral("  "),
                                             QStringLiteral("HH"), QStringLiteral(":"), QStringLiteral("nn")});
}

QString CustomerDetailController::footprintPrefix(const UserFootprint &footprint)
{
    if (footprint.source == 2)
        return QStringLiteral("通过  摄影师  分享");
    // Source 3 without a sharer falls through to the empty prefix, so the line then holds the
    // action alone.
    if (footprint.source == 3 && footprint.sourceUser)
        return QStringLiteral("通过  ");
    return {};
}

QString CustomerDetailController::footprintAction(const UserFootprint &footprint)
{
    QString text;
    if (footprint.targetType <= 5)
        text = QStringLiteral("访问了你的");
    text += footprint.targetDesc();
    if (footprint.target)
        text += QStringLiteral("《") + footprint.target->title + QStringLiteral("》");
    return text;
}

QString CustomerDetailController::footprintLine(const UserFootprint &footprint)
{
    QString prefix = footprintPrefix(footprint);
    // The condition must match the one in `footprintPrefix`, which left the text open for the
    // name, and it guards the access to `sourceUser`. A nickname "A" gives "通过   A  分享" before the
    // action.
    if (footprint.source == 3 && footprint.sourceUser)
        prefix += QLatin1Char(' ') + footprint.sourceUser->nickname + QStringLiteral("  分享");
    return prefix + footprintAction(footprint);
}

CustomerConsumeRecord &CustomerConsumeForm::record()
{
    // Created on the first call and kept until the program ends; callers get a reference, so an
    // edit through one is seen by all.
    static CustomerConsumeRecord shared;
    return shared;
}

qint64 CustomerConsumeForm::centsOf(const QString &text)
{
    return NumberText::parseHundredths(text, NumberText::FractionRule::drop).value_or(0);
}

void CustomerConsumeForm::setAmountText(const QString &text)
{
    // Blank text and text that is no number differ: "  " clears the amount, "abc" stores 0.
    if (text.trimmed().isEmpty())
        record().amount.reset();
    else
        record().amount = centsOf(text);
}

QString CustomerConsumeForm::titleMessage(const std::optional<QString> &title)
{
    return !title || title->isEmpty() ? QStringLiteral("标题不能为空") : QString();
}

QString CustomerConsumeForm::amountMessage(const std::optional<QString> &text)
{
    // A missing text counts as "0" and is refused like an unreadable one. The check works on whole
    // cents: "0.01" is 1 and passes the lower bound, "0.009" drops to 0 and fails. An amount equal
    // to `kMaxCents` is still accepted.
    const qint64 cents = centsOf(text.value_or(QStringLiteral("0")));
    if (cents < 1)
        return QStringLiteral("金额需要大于0");
    if (cents > kMaxCents)
        return QStringLiteral("请输入小于214847667的金额");
    return {};
}

qint64 CustomerConsumeForm::withDate(const std::optional<qint64> &stored, const QDateTime &picked)
{
    // With nothing stored the picked moment is taken whole, time included. Otherwise 3 May
    // 14:20:35 with 7 May picked becomes 7 May 14:20:35.
    if (!stored)
        return picked.toMSecsSinceEpoch();
    const QDateTime held = QDateTime::fromMSecsSinceEpoch(*stored);
    return QDateTime(picked.date(), held.time()).toMSecsSinceEpoch();
}

qint64 CustomerConsumeForm::withTime(const std::optional<qint64> &stored, const QDateTime &picked, const QDate &today)
{
    const QTime time = picked.time();
    // Building the time from hour and minute alone sets the seconds to 0. With a stored 14:20:35,
    // picking 09:05 gives 09:05:35 on the stored day.
    if (!stored)
        return QDateTime(today, QTime(time.hour(), time.minute())).toMSecsSinceEpoch();
    const QDateTime held = QDateTime::fromMSecsSinceEpoch(*stored);
    return QDateTime(held.date(), QTime(time.hour(), time.minute(), held.time().second(), held.time().msec()))
        .toMSecsSinceEpoch();
}

bool CustomerConsumeForm::isComplete(const CustomerConsumeRecord &record)
{
    // Zero counts as not chosen, just like an unset value.
    return record.consumeTime.value_or(0) != 0 && record.consumeType.value_or(0) != 0;
}

// `id` should be one of `types`, because the name is written only on a match; the first match ends
// the search.
void CustomerConsumeForm::chooseType(qint64 id, const QList<CustomerDataDic> &types)
{
    record().consumeType = id;
    for (const CustomerDataDic &type : types) {
        if (type.id == id) {
            record().consumeTypeName = type.name;
            return;
        }
    }
}

} // namespace vantrel
