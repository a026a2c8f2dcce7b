/*
 * Reads the customers' orders as pages, as one large answer for an export, or for one project or
 * group, and sends the two money writes, withdrawal and refund. The paged list and the export
 * share one body builder and one path, so both see the same filters. Reads go out directly with a
 * fallback for failure; the writes go through declarations that name their event and the title of
 * their error bar. Neither write has a look of its own, so nothing here settles an unknown
 * outcome.
 */
#include "service/project_order_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace vantrel {

namespace {

// A filter that is not set leaves its key out of the body instead of sending 0. With only
// startTime given, the body holds pageNum, size and startTime.
Json projectOrderListBody(qint64 pageNum, qint64 size, const ProjectOrderService::Filter &filter)
{
    return JsonWriter()
        .add("pageNum", pageNum)
        .add("size", size)
        .addIfPresent("statusWithdraw", filter.statusWithdraw)
        .addIfPresent("startTime", filter.startTime)
        .addIfPresent("endTime", filter.endTime)
        .take();
}

// No read tells one order's state: an unknown outcome is told as such, and
// the lists and figures that show it read again on "photogUpdated".
const Write &kProjectOrderWithdraw =
    declareWrite(Write::post(QStringLiteral("/project/order/withdraw"), {Events::photogUpdated})
                     .refusalTitled(QStringLiteral("提现失败：")));
const Write &kProjectOrderRefund =
    declareWrite(Write::post(QStringLiteral("/project/order/refund"), {Events::photogUpdated})
                     .refusalTitled(QStringLiteral("退款失败：")));

} // namespace

void ProjectOrderService::getList(qint64 pageNum, qint64 size, const Filter &filter, QObject *context,
                                  Done<Json> done) const
{
    postRead(QStringLiteral("/project/order/list"), projectOrderListBody(pageNum, size, filter), context,
             ServiceRules::rawOr<Json>(AnswerReader::object(), Json{{"total", 0}, {"list", Json::array()}},
                                       std::move(done)));
}

// The page is fixed at 1, so `size` is the upper limit of the export: orders beyond it are not in
// the answer.
void ProjectOrderService::getExportList(qint64 size, const Filter &filter, QObject *context,
                                        Done<SharedAnswer> done) const
{
    postShared(QStringLiteral("/project/order/list"), projectOrderListBody(1, size, filter), context,
               [done = std::move(done)](SharedAnswer answer, const AnswerOrigin &origin) {
        // The envelope read as for any call; the data only looked at, not copied.
        const auto read = ServiceRules::unwrap<bool>(*answer, origin, [](const Json &data) {
            // This reader checks only the shape. Its bool stands in for the data, so nothing large
            // is built, and a throw is how it rejects an array or a null.
            if (!data.is_object())
                throw std::runtime_error("expected an object");
            return true;
        });
        // The caller gets the whole answer still in its envelope and has to step into the data
        // itself. On failure it gets null together with the status that tells why.
        done(read.status.ok() ? std::move(answer) : nullptr, read.status);
    });
}

void ProjectOrderService::getListByProject(qint64 pid, QObject *context, Done<QList<ProjectOrder>> done) const
{
    postRead(QStringLiteral("/project/order/list/pid"), JsonWriter().add("pid", pid).take(), context,
             ServiceRules::list<ProjectOrder>(std::move(done)));
}

void ProjectOrderService::getListByGroup(qint64 pgid, QObject *context, Done<QList<ProjectOrder>> done) const
{
    postRead(QStringLiteral("/project/order/list/group"), JsonWriter().add("pgid", pgid).take(), context,
             ServiceRules::list<ProjectOrder>(std::move(done)));
}

void ProjectOrderService::sumToday(QObject *context, Done<qint64> done) const
{
    // A numeric text (an integer also does) of at least 0: 0 without data
    // and on any failure (the status tells; a figure that does not read,
    // or a sum below 0, is malformed).
    getData(QStringLiteral("/project/order/today"), Json::object(), context,
            ServiceRules::quietRecordOr<qint64>(&JsonReader::asNonNegativeOrText, 0, std::move(done)));
}

// The pre-check is a plain read: it announces no event and has no declaration, unlike `withdraw`
// below.
void ProjectOrderService::preWithdraw(const QString &orderId, QObject *context, Done<std::optional<Json>> done) const
{
    getData(QStringLiteral("/project/order/withdraw/pre"), JsonWriter().add("orderId", orderId).take(), context,
            ServiceRules::raw<Json>(AnswerReader::object(), std::move(done)));
}

void ProjectOrderService::withdraw(const QString &orderId, qint64 payWay, QObject *context, WriteDone<> done) const
{
    write(kProjectOrderWithdraw, JsonWriter().add("orderId", orderId).add("payWay", payWay).take(), context,
          std::move(done));
}

void ProjectOrderService::refund(const QString &orderId, QObject *context, WriteDone<> done) const
{
    write(kProjectOrderRefund, JsonWriter().add("orderId", orderId).take(), context, std::move(done));
}

} // namespace vantrel
