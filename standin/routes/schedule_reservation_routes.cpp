/*
 * Answers the reservation requests: lists and counts, accepting or rejecting a booking, and the
 * paid orders with their refunds. The list handlers turn request parameters into a condition with
 * its bound values and leave the building of records to ScheduleRecords, which puts the studio's
 * gid in front of those values. The handlers that count or sum run their own SQL and bind the gid
 * themselves. The two handlers that write put a guarded UPDATE and the wallet ledger's refund into
 * one transaction, so both take effect or neither does.
 */
#include "routes/schedule_reservation_routes.h"

#include "api_code.h"
#include "clock.h"
#include "database.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "routes/schedule_records.h"
#include "routes/wallet_ledger.h"
#include "stand_in_context.h"

#include <QDateTime>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;
using P = RouteHelpers;
using R = ScheduleRecords;

// The id breaks ties between equal creation times, so that a row does not change pages between two
// requests. This fragment and the next use the alias r and fit only queries that name the table
// so.
const QString kByCreation = QStringLiteral("r.create_time DESC, r.id DESC");
// A reservation's payment that reached the studio, refunded or not.
const QString kPaid = QStringLiteral("r.pay_status IN (1, 2, 3) AND r.amount > 0");

// "status": one of the reservation states, or 99 for all of them.
QString statusCondition(const RouteRequest &r, QVariantList &values)
{
    // Appends to values as well as returning text, so it has to be called at the point where its
    // text joins the condition.
    const qint64 status = P::oneOf(r, QStringLiteral("status"), {-1, 0, 1, 2, 99});
    // 99 filters nothing and binds nothing; the other four are compared with the column as they
    // are.
    if (status == 99)
        return QStringLiteral("1");
    values << status;
    return QStringLiteral("r.status = ?");
}

// Reads one integer column of a reservation, not just the status. The column name is spliced into
// the SQL, so it must be a literal from this code. No value means the studio has no such
// reservation; a NULL column reads as 0.
std::optional<qint64> statusOf(const Database &db, qint64 gid, qint64 id, const char *column)
{
    const auto value = db.scalar(QStringLiteral("SELECT %1 FROM reservations WHERE gid = ? AND id = ?")
                                     .arg(QLatin1String(column)),
                                 {gid, id});
    if (!value)
        return std::nullopt;
    return value->toLongLong();
}

RouteReply reservationListV2(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const CloudSettings &cloud = context.cloud;
    QVariantList values;
    QString condition = statusCondition(r, values);
    const QString keyword = P::text(r, QStringLiteral("keyword")).value_or(QString()).trimmed();
    // A keyword of blanks only counts as none, and searchType is then not read at all.
    if (!keyword.isEmpty()) {
        // A searchType of 2 searches the mobile number, any other value the name. The doubled
        // backslash is a single one in the SQL, the escape character that likeContains writes.
        condition += P::checkedIntegerOr(r, QStringLiteral("searchType"), 1) == 2
                         ? QStringLiteral(" AND r.mobile LIKE ? ESCAPE '\\'")
                         : QStringLiteral(" AND r.name LIKE ? ESCAPE '\\'");
        values << P::likeContains(keyword);
    }
    const auto page = P::checkedPage(r);
    return RouteReply::success(R::reservations(db, r.session->gid, P::objectUrl(r, cloud, QString()), condition,
                                               values, kByCreation, page.offset, page.limit));
}

RouteReply reservationListTime(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const CloudSettings &cloud = context.cloud;
    // Start and end are placed in the list before statusCondition appends to it, matching the
    // order of the text below. With status 0 the query binds gid, start, end, 0, and then -1 and 0
    // for limit and offset.
    QVariantList values{P::required(r, QStringLiteral("start")), P::required(r, QStringLiteral("end"))};
    // Both ends are inclusive. A reservation without a time is left out, since comparing NULL is
    // never true.
    const QString condition = QStringLiteral("r.time >= ? AND r.time <= ? AND ") + statusCondition(r, values);
    return RouteReply::success(R::reservations(db, r.session->gid, P::objectUrl(r, cloud, QString()), condition, values,
                                               QStringLiteral("r.time, r.id")));
}

RouteReply reservationInfo(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const CloudSettings &cloud = context.cloud;
    const Json reservation =
        R::reservation(db, r.session->gid, P::objectUrl(r, cloud, QString()), P::required(r, QStringLiteral("id")));
    // A reservation of another studio is answered the same way as one that does not exist.
    if (reservation.is_null())
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("预约不存在"));
    return RouteReply::success(reservation);
}

RouteReply reservationCount(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    QVariantList values{r.session->gid};
    const QString condition = statusCondition(r, values);
    // The table needs its alias r here because the status condition is written with it.
    return RouteReply::success(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM reservations r WHERE r.gid = ? AND ") + condition, values)
            .value_or(0)
            .toLongLong());
}

RouteReply reservationCountGroup(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    // Each status with its own caption, as the dashboard shows it.
    struct Group
    {
        qint64 status;
        const char *desc;
    };
    Json groups = Json::array();
    // One count per status, so a status without reservations still appears with total 0, which a
    // GROUP BY would leave out. The answer keeps the order of this list.
    for (const Group &group : {Group{0, "待处理"}, Group{1, "已接受"}, Group{2, "已拒绝"}, Group{-1, "已取消"}}) {
        groups.push_back({{"status", group.status},
                          {"total", db.scalar(QStringLiteral("SELECT COUNT(*) FROM reservations WHERE gid = ?"
                                                             " AND status = ?"),
                                              {r.session->gid, group.status})
                                        .value_or(0)
                                        .toLongLong()},
                          {"statusDesc", group.desc}});
    }
    return RouteReply::success(groups);
}

// Moves a pending reservation, status 0, to accepted (1) or rejected (2). A rejection also turns a
// payment into a refund.
RouteReply reservationHandle(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 id = P::required(r, QStringLiteral("id"));
    const qint64 status = P::oneOf(r, QStringLiteral("status"), {1, 2});
    const auto current = statusOf(db, r.session->gid, id, "status");
    if (!current)
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("预约不存在"));
    // This check gives the early answer; the UPDATE below, with its own test for status 0, is what
    // decides.
    if (*current != 0)
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("该预约已处理"));
    const qint64 gid = r.session->gid;
    // Copies of a QSqlDatabase share one connection, so the transaction is opened on the
    // connection of db and not on a new one.
    QSqlDatabase handle = db.handle();
    handle.transaction();
    // Once: a second answer finds the reservation handled.
    if (db.exec(QStringLiteral("UPDATE reservations SET status = ? WHERE gid = ? AND id = ? AND status = 0"),
                {status, gid, id})
            .numRowsAffected()
        != 1) {
        handle.rollback();
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("该预约已处理"));
    }
    // A rejected booking that was paid is paid back.
    const auto payStatus = statusOf(db, gid, id, "pay_status");
    // Payment states 1 and 2 are the refundable ones and 3 is refunded, so an unpaid booking is
    // rejected without touching the payment.
    if (status == 2 && payStatus && (*payStatus == 1 || *payStatus == 2)) {
        // A NULL amount counts as 0, which skips the ledger call below.
        const qint64 amount = db.scalar(QStringLiteral("SELECT COALESCE(amount, 0) FROM reservations WHERE id = ?"), {id})
                                  .value_or(0)
                                  .toLongLong();
        db.exec(QStringLiteral("UPDATE reservations SET pay_status = 3 WHERE gid = ? AND id = ?"), {gid, id});
        // The refund writes to the ledger, so it stands last in the chain and runs only for a
        // positive amount that has not been withdrawn.
        if (amount > 0 && statusOf(db, gid, id, "withdrawn") != 1
            && !WalletLedger::refund(db, gid, WalletLedger::reservationKey(id), amount, true,
                                     QDateTime::currentMSecsSinceEpoch())) {
            // Undoes the new status along with the payment state, so the reservation is pending
            // again and can be answered later.
            handle.rollback();
            return RouteReply::failure(ApiCode::badParameter, QStringLiteral("退款失败"));
        }
    }
    handle.commit();
    return RouteReply::success(true);
}

RouteReply reservationOrderList(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const CloudSettings &cloud = context.cloud;
    const auto page = P::checkedNumberedPage(r, "size", 100000);
    // The filters below add to the text and to values in step. The gid is not among these values,
    // because the list query puts it in itself.
    QString condition = kPaid;
    QVariantList values;
    if (const auto withdrawn = P::checkedInteger(r, QStringLiteral("statusWithdraw"))) {
        condition += QStringLiteral(" AND r.withdrawn = ?");
        // Any number other than 1 is read as 0; leaving the parameter out lists both kinds.
        values << (*withdrawn == 1 ? 1 : 0);
    }
    // Start and end are both inclusive and each may be given alone. As soon as one is given, rows
    // without a pay time drop out.
    if (const auto start = P::checkedInteger(r, QStringLiteral("startTime"))) {
        condition += QStringLiteral(" AND r.pay_time >= ?");
        values << *start;
    }
    if (const auto end = P::checkedInteger(r, QStringLiteral("endTime"))) {
        condition += QStringLiteral(" AND r.pay_time <= ?");
        values << *end;
    }
    // The count runs over the same condition as the list, but has to bind the gid in front itself.
    QVariantList countValues{r.session->gid};
    countValues += values;
    const qint64 total =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM reservations r WHERE r.gid = ? AND ") + condition, countValues)
            .value_or(0)
            .toLongLong();
    // "total" counts pages of the asked size.
    return RouteReply::success(
        {{"total", page.pagesOf(total)},
         {"list", R::reservations(db, r.session->gid, P::objectUrl(r, cloud, QString()), condition, values,
                                  QStringLiteral("r.pay_time DESC, r.id DESC"), page.offset, page.limit)}});
}

RouteReply reservationOrderToday(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Clock &clock = context.clock;
    // The day comes from the context's clock, cut down to its local midnight.
    const qint64 today = QDateTime::fromMSecsSinceEpoch(clock.nowMs()).date().startOfDay().toMSecsSinceEpoch();
    // The range is half open, so a payment at exactly the next midnight belongs to tomorrow.
    // Refunded payments, state 3, are not summed, although the order list shows them.
    const qint64 sum = db.scalar(QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM reservations"
                                                " WHERE gid = ? AND pay_status IN (1, 2) AND pay_time >= ?"
                                                " AND pay_time < ?"),
                                 {r.session->gid, today, R::nextDay(today)})
                           .value_or(0)
                           .toLongLong();
    // The sum is answered as text, "0" on a day without payments.
    return RouteReply::success(QString::number(sum).toStdString());
}

// A refund gives back a payment once; with "force" 1 the plan made from
// the reservation goes as well.
RouteReply reservationOrderRefund(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 gid = r.session->gid;
    const qint64 id = P::required(r, QStringLiteral("id"));
    const qint64 force = P::oneOf(r, QStringLiteral("force"), {0, 1});
    // The checks from here on each answer with their own message before anything is written:
    // unknown, already refunded, nothing paid, already withdrawn.
    const auto payStatus = statusOf(db, gid, id, "pay_status");
    if (!payStatus)
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("预约不存在"));
    if (*payStatus == 3)
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("该预约已退款"));
    if (*payStatus != 1 && *payStatus != 2)
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("该预约没有可退的款项"));
    if (statusOf(db, gid, id, "withdrawn") == 1)
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("款项已提现，无法退款"));
    QSqlDatabase handle = db.handle();
    handle.transaction();
    // Read before the deletion below clears the column.
    const auto planId = db.scalar(QStringLiteral("SELECT plan_id FROM reservations WHERE id = ?"), {id});
    const qint64 amount = db.scalar(QStringLiteral("SELECT COALESCE(amount, 0) FROM reservations WHERE id = ?"), {id})
                              .value_or(0)
                              .toLongLong();
    // Once: the reservation and its ledger row change together.
    const int changed = db.exec(QStringLiteral("UPDATE reservations SET pay_status = 3, status = -1 WHERE gid = ? AND id = ?"
                                               " AND pay_status IN (1, 2)"),
                                {gid, id})
                            .numRowsAffected();
    // The order of the two tests matters: when the UPDATE changed no row, the ledger is not
    // called. An amount of 0 needs no ledger refund and still counts as done.
    if (changed != 1
        || (amount > 0 && !WalletLedger::refund(db, gid, WalletLedger::reservationKey(id), amount, true,
                                                QDateTime::currentMSecsSinceEpoch()))) {
        handle.rollback();
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("该预约已退款"));
    }
    // planId can hold a null value, for a reservation without a plan, so both tests are needed.
    // With force 0 the plan and the reservation's link to it stay.
    if (force == 1 && planId && !planId->isNull()) {
        // The project is looked up while the plan still exists, then the link is cleared and the
        // plan deleted. For plan 5 with project 12, reading after the deletion would find no 12 to
        // delete.
        const auto projectId = db.scalar(QStringLiteral("SELECT project_id FROM plans WHERE gid = ? AND id = ?"), {gid, *planId});
        db.exec(QStringLiteral("UPDATE reservations SET plan_id = NULL WHERE gid = ? AND id = ?"), {gid, id});
        db.exec(QStringLiteral("DELETE FROM plans WHERE gid = ? AND id = ?"), {gid, *planId});
        // Empty when the plan was already gone, null when it had no project; in both cases no
        // project is deleted.
        if (projectId && !projectId->isNull())
            db.exec(QStringLiteral("DELETE FROM projects WHERE gid = ? AND id = ?"), {gid, *projectId});
    }
    // Payment state, ledger refund and deletions become visible together here.
    handle.commit();
    return RouteReply::success(true);
}

} // namespace

void ScheduleReservationRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    // Each row joins a verb and a path to the staff right it asks for and its handler. The order
    // list is a POST that changes nothing and so is entered as PostRead; the two handlers that
    // change data are PostWrite.
    RouteModule::install(routes, context, {
        {Get, "/reservation/list/v2", StaffKey::viewReservation, reservationListV2},
        {Get, "/reservation/list/time", StaffKey::viewReservation, reservationListTime},
        {Get, "/reservation/info", StaffKey::viewReservation, reservationInfo},
        {Get, "/reservation/count", StaffKey::viewReservation, reservationCount},
        {Get, "/reservation/count/group", StaffKey::viewReservation, reservationCountGroup},
        {PostWrite, "/reservation/handle", StaffKey::viewReservation, reservationHandle},
        {PostRead, "/reservation/order/list", StaffKey::viewWallet, reservationOrderList},
        {Get, "/reservation/order/today", StaffKey::viewWallet, reservationOrderToday},
        {PostWrite, "/reservation/order/refund", StaffKey::manageWallet, reservationOrderRefund},
    });
}

} // namespace vantrel::standin
