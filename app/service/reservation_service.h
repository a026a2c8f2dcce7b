#pragma once

#include "model/reservation.h"
#include "model/status_count.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// Reservations that customers make in the mini program, and their payments
// as orders of the wallet. Status 0 waiting, 1 accepted, 2 rejected, -1
// cancelled; the list takes 99 for all. Money in cents.
class ReservationService : public BaseService
{
public:
    void getList(qint64 status, qint64 offset, qint64 limit, QObject *context, Done<QList<Reservation>> done,
                 const std::optional<QString> &keyword = std::nullopt,
                 std::optional<qint64> searchType = std::nullopt) const;
    void getListByTime(qint64 status, qint64 start, qint64 end, QObject *context, Done<QList<Reservation>> done) const;
    void getInfo(qint64 id, QObject *context, Done<std::optional<Reservation>> done) const;
    // The number of reservations waiting to be handled.
    void getCount(QObject *context, Done<qint64> done) const;
    // One figure per status; a malformed figure fails the read.
    void getCountGroup(QObject *context, Done<QList<StatusCount>> done) const;
    // `status` 1 accepts, 2 rejects (which pays a paid booking back). A
    // handling whose answer was lost is settled by the booking read again;
    // every ending has the lists read the booking again ("reservationHandled"
    // with its id).
    void handle(qint64 id, qint64 status, QObject *context, WriteDone<> done) const;
    // The answer's object as it came: "total" and "list" (reservation
    // objects); {"total": 0, "list": []} without data. Pages count from 1.
    void getOrderList(qint64 pageNum, qint64 size, QObject *context, Done<Json> done,
                      std::optional<qint64> startTime = std::nullopt, std::optional<qint64> endTime = std::nullopt,
                      std::optional<qint64> statusWithdraw = std::nullopt) const;
    // Today's income from reservations; 0 on a failure or a data text that
    // is no integer.
    void sumToday(QObject *context, Done<qint64> done) const;
    // Refunds the reservation's payment; with `force` also deletes the plan
    // made from it and its picking project. `planned`: the booking has a
    // plan, which reads again too. Moves money: never sent twice;
    // a refund whose answer was lost is settled by the booking read again
    // (paid back, or not).
    void refund(qint64 id, bool force, bool planned, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
