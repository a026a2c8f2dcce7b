/*
 * Reads bookings, their counts and their orders, and sends the two writes that act on a booking:
 * handling and refunding. The check of each write reads the booking again with getInfo and
 * compares the one field that the write should have changed, status or payStatus. The "id" in the
 * sent form serves that read and also the event that tells listeners which booking to refresh.
 * Reads wrap the caller's callback in a ServiceRules helper that fits the shape of the answer.
 */
#include "service/reservation_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

#include <stdexcept>
#include "service/answer_reader.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

void reservationHandledAsSent(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // value() falls back to 0 only for a missing key and throws for a value of the wrong type;
    // handle() puts both keys in as integers. The status is taken out here so that the callback
    // need not keep the whole form.
    const qint64 status = sent.value("status", qint64(0));
    ReservationService().getInfo(sent.value("id", qint64(0)), context,
                                 [status, answer](std::optional<Reservation> held, const CallStatus &read) {
                                     // A successful read without a booking settles nothing and
                                     // counts as unread. With status 1 sent, a booking still at 0
                                     // gives {true, false}, and one at 1 gives {true, true}.
                                     answer({read.ok() && held, held && held->status == status});
                                 });
}

// The id in the event comes from the form and not from the answer, so it is known even when the
// answer was lost.
const Write &kReservationHandle = declareWrite(
    Write::post(QStringLiteral("/reservation/handle"),
                {Write::Touch{Events::reservationHandled,
                              [](const Json &sent) { return QVariant(sent.value("id", qint64(0))); }}})
        .checkedBy(reservationHandledAsSent));

// A refund whose answer was lost is settled by the booking read again: paid
// back, it shows so.
void reservationRefundedAsSent(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    ReservationService().getInfo(sent.value("id", qint64(0)), context,
                                 [answer](std::optional<Reservation> held, const CallStatus &read) {
                                     // Only the payment state is tested; whether "force" was sent
                                     // plays no part in the result.
                                     answer({read.ok() && held, held && held->payStatus == 3});
                                 });
}

// The wallet's figures and the booking itself read again after every
// ending; the plans too for a booking that has one (a forced refund deletes
// the plan made from it).
Write reservationRefundWrite(std::initializer_list<Write::Touch> touches)
{
    // Both refund constants are built here, so the path, the check and the texts stay the same for
    // them and only the touched events differ.
    return Write::post(QStringLiteral("/reservation/order/refund"), touches)
        .checkedBy(reservationRefundedAsSent)
        .alreadyDoneWhen({QStringLiteral("该预约已退款")})
        .refusalTitled(QStringLiteral("退款失败："));
}
Write::Touch reservationRefundedTouch()
{
    return {Events::reservationHandled, [](const Json &sent) { return QVariant(sent.value("id", qint64(0))); }};
}
const Write &kReservationRefund =
    declareWrite(reservationRefundWrite({Events::photogUpdated, reservationRefundedTouch()}));
const Write &kReservationRefundPlanned =
    declareWrite(reservationRefundWrite({Events::photogUpdated, Events::planUpdated, reservationRefundedTouch()}));

} // namespace

void ReservationService::getList(qint64 status, qint64 offset, qint64 limit, QObject *context,
                                 Done<QList<Reservation>> done, const std::optional<QString> &keyword,
                                 std::optional<qint64> searchType) const
{
    // Both optional arguments go out even when the caller leaves them away: the search type as 1
    // and the keyword as empty text.
    getData(QStringLiteral("/reservation/list/v2"),
            JsonWriter()
                .add("status", status)
                .add("offset", offset)
                .add("limit", limit)
                .add("searchType", searchType.value_or(1))
                .add("keyword", keyword.value_or(QString()))
                .take(),
            context, ServiceRules::list<Reservation>(std::move(done)));
}

void ReservationService::getListByTime(qint64 status, qint64 start, qint64 end, QObject *context,
                                       Done<QList<Reservation>> done) const
{
    getData(QStringLiteral("/reservation/list/time"),
            JsonWriter().add("start", start).add("end", end).add("status", status).take(), context,
            ServiceRules::list<Reservation>(std::move(done)));
}

void ReservationService::getInfo(qint64 id, QObject *context, Done<std::optional<Reservation>> done) const
{
    // The checks of both writes depend on this read, so a change to its form or its path also
    // changes how a lost answer is settled.
    getData(QStringLiteral("/reservation/info"), JsonWriter().add("id", id).take(), context,
            ServiceRules::quietRecord<Reservation>(std::move(done)));
}

void ReservationService::getCount(QObject *context, Done<qint64> done) const
{
    getData(QStringLiteral("/reservation/count"), JsonWriter().add("status", 0).take(), context,
            ServiceRules::count(std::move(done)));
}

void ReservationService::getCountGroup(QObject *context, Done<QList<StatusCount>> done) const
{
    getData(QStringLiteral("/reservation/count/group"), Json::object(), context,
            ServiceRules::list<StatusCount>(std::move(done)));
}

void ReservationService::handle(qint64 id, qint64 status, QObject *context, WriteDone<> done) const
{
    write(kReservationHandle, JsonWriter().add("id", id).add("status", status).take(), context, std::move(done));
}

void ReservationService::getOrderList(qint64 pageNum, qint64 size, QObject *context, Done<Json> done,
                                      std::optional<qint64> startTime, std::optional<qint64> endTime,
                                      std::optional<qint64> statusWithdraw) const
{
    // A filter without a value leaves its key out of the form, unlike in getList, where a default
    // is sent instead.
    const Json form = JsonWriter()
                          .add("pageNum", pageNum)
                          .add("size", size)
                          .addIfPresent("statusWithdraw", statusWithdraw)
                          .addIfPresent("startTime", startTime)
                          .addIfPresent("endTime", endTime)
                          .take();
    // The fallback has the two keys of a real answer, so a caller can walk through "list" without
    // testing for it first.
    postRead(QStringLiteral("/reservation/order/list"), form, context,
             ServiceRules::rawOr<Json>(AnswerReader::object(), Json{{"total", 0}, {"list", Json::array()}},
                                       std::move(done)));
}

void ReservationService::sumToday(QObject *context, Done<qint64> done) const
{
    // The data is a decimal text (or an integer) of at least 0; anything
    // else does not read, and the status says so (never a sum of 0).
    const AnswerReader::Reader<qint64> reader = &JsonReader::asNonNegativeOrText;
    getData(QStringLiteral("/reservation/order/today"), Json::object(), context,
            ServiceRules::rawOr<qint64>(reader, 0, [done = std::move(done)](qint64 value, const CallStatus &status) {
                // Whatever value comes with a failed status is replaced by 0 before it reaches the
                // caller.
                done(status.ok() ? value : 0, status);
            }));
}

void ReservationService::refund(qint64 id, bool force, bool planned, QObject *context, WriteDone<> done) const
{
    // The "planned" flag is not sent; it only selects the constant that also touches the plans. Id
    // 7 with planned true and force false sends {"id": 7, "force": 0} and has the plans read
    // again.
    write(planned ? kReservationRefundPlanned : kReservationRefund, JsonWriter().add("id", id).add("force", force ? 1 : 0).take(), context,
          std::move(done));
}

} // namespace vantrel
