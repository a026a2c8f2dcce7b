/*
 * Books payments, withdrawals and refunds as rows of wallet_ledger and derives the studio's row in
 * wallets from their sums. pay, withdraw and refund insert through ledgerRow and then call
 * syncWallet, which recomputes the totals from the studio's rows instead of adding to them. A
 * unique index on order key and kind refuses a repeated booking, and that refusal surfaces as a
 * false result. seedWallet works in two passes: it first inserts demo orders and reservations,
 * then reads them back and books them. check compares wallet, ledger and project orders and
 * reports the first mismatch it finds.
 */
#include "routes/wallet_ledger.h"

#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "stand_in_context.h"

#include <QDateTime>
#include <QSqlQuery>

namespace vantrel::standin {

namespace {

constexpr qint64 kWalletDayMs = 86400000;
// Stored in sub_mchid for orders of the own account. The booking pass and check() test only
// whether that column is null, so null is what marks a temporary-account order.
const QString kOwnMerchant = QStringLiteral("1900000109");

// The fee rate in thousandths, as withdraw() divides by 1000. A null rate and a missing wallet row
// both give 0, which means no fee.
qint64 walletRate(const Database &db, qint64 gid)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(rate, 0) FROM wallets WHERE photog_id = ?"), {gid}).value_or(0).toLongLong();
}

// False stands for a failed insert, whatever the cause; the callers take it as a refusal and stop.
// Amounts are stored as given, so a negative payout is allowed and is how a refund takes money
// back.
bool ledgerRow(const Database &db, qint64 gid, const QString &key, const char *kind, qint64 amount, qint64 fee,
               qint64 payout, qint64 refund, qint64 at)
{
    // The unique index refuses a second row of a kind for an order.
    return db
        .insert(QStringLiteral("INSERT INTO wallet_ledger (gid, order_key, kind, amount, fee, payout, refund, time)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {gid, key, QString::fromLatin1(kind), amount, fee, payout, refund, at})
        .has_value();
}

// Recomputes all three totals from the rows, so it can be run again without harm and repairs a
// stale wallet. The COALESCE turns the null sum of an empty ledger into 0. It updates an existing
// wallet row and creates none. Example: an own-account payment of 10000 has amount 10000 and
// payout 10000, giving income 10000, balance 0 and withdraw 10000.
void syncWallet(const Database &db, qint64 gid)
{
    db.exec(QStringLiteral("UPDATE wallets SET"
                           " income = (SELECT COALESCE(SUM(amount) - SUM(refund), 0) FROM wallet_ledger WHERE gid = ?),"
                           " balance = (SELECT COALESCE(SUM(amount) - SUM(payout) - SUM(fee) - SUM(refund), 0)"
                           "            FROM wallet_ledger WHERE gid = ?),"
                           " withdraw = (SELECT COALESCE(SUM(payout), 0) FROM wallet_ledger WHERE gid = ?)"
                           " WHERE photog_id = ?"),
            {gid, gid, gid, gid});
}

// Returns false as soon as a needed row is missing or a booking is refused. It needs projects and
// active combos in the database beforehand, and the wallet row too, since withdraw() reads the
// rate from it and syncWallet() updates it.
bool seedWallet(StandInContext &context)
{
    const Database &db = context.database;
    const qint64 gid = DemoData::studioId;
    const qint64 now = context.clock.nowMs();
    // The seeded projects carry the orders.
    QList<qint64> projects;
    QSqlQuery seeded = db.exec(QStringLiteral("SELECT id FROM projects WHERE gid = ? AND status_removed = 0 AND type = 1"
                                              " ORDER BY id LIMIT 8"),
                               {gid});
    while (seeded.next())
        projects << seeded.value(0).toLongLong();
    if (projects.isEmpty())
        return false;
    const QString packs[] = {QString(), QStringLiteral("10-0-9900-加10张-0-0-##"),
                             QStringLiteral("5-1-4500-买5赠1-0-0-##,1-0-19900-纪念相册-0-0-##")};
    // Order i is paid i times 36 hours plus one hour before now, so the last one, i = 59, lies
    // about 88 days back.
    for (int i = 0; i < 60; ++i) {
        // Newest first: one order every day and a half over three months.
        const qint64 payTime = now - qint64(i) * 36 * 3600000 - 3600000;
        const bool own = i < 24; // newer orders go to the studio's own merchant account
        // The first matching test wins, so their order matters: i = 18 fits both 18 % 13 == 5 and
        // 18 % 11 == 7 and becomes 0. Status 0 stays out of the ledger, 3 is given a refund of
        // half the amount and 4 a refund of all of it.
        const qint64 status = i % 13 == 5 ? 0 : i % 11 == 7 ? 2 : i % 9 == 4 ? 3 : i % 7 == 3 ? 4 : 1;
        const qint64 type = 1 + i % 3;
        // Example: i = 3 gives type 1 and 4500 + 3 * 1000 = 7500; i = 5 gives type 3 and 9900 + 1
        // * 550 = 10450.
        const qint64 amount = type == 1 ? 4500 + (i % 5) * 1000 : type == 2 ? 2990 : 9900 + (i % 4) * 550;
        // Older temporary-account orders were mostly paid out already.
        const qint64 withdrawn = own ? (status == 0 ? 0 : 1) : (status == 1 && i % 3 != 0 ? 1 : 0);
        // The two-digit index keeps the ids of one run distinct, whatever the seconds before it
        // are.
        const QString id = QStringLiteral("WX%1%2").arg(payTime / 1000).arg(i, 2, 10, QLatin1Char('0'));
        // The index is 1 or 2, so type 1 orders alternate between the two filled texts and other
        // types store null.
        const QString pack = type == 1 ? packs[1 + i % 2] : QString();
        // isActive() is false when the statement failed. The nulls carry meaning for the later
        // pass: a null refund_amount means no refund row, a null sub_mchid a temporary-account
        // order.
        if (!db.exec(QStringLiteral("INSERT INTO project_orders (id, gid, project_id, amount, pay_way, status, pay_time,"
                                    " status_withdraw, withdraw_time, type, add_service_price, refund_amount, staff_id,"
                                    " sub_mchid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, gid, projects[i % projects.size()], amount, own ? 1 : 2, status, payTime, withdrawn,
                      withdrawn ? QVariant(payTime + kWalletDayMs) : QVariant(), type, pack.isEmpty() ? QVariant() : QVariant(pack),
                      status == 3 ? QVariant(amount / 2) : status == 4 ? QVariant(amount) : QVariant(),
                      i % 4 == 1 ? QVariant(DemoData::staffId) : QVariant(), own ? QVariant(kOwnMerchant) : QVariant()})
                 .isActive())
            return false;
        // Blocks belong to orders that could still be withdrawn. With these rules just i = 30
        // qualifies: it is older than the own-account orders, has status 1 and, as 30 % 3 is 0,
        // was not paid out. i = 45 drops out because its status is 4.
        if (!own && status == 1 && withdrawn == 0 && i % 5 == 0)
            db.exec(QStringLiteral("INSERT INTO wallet_withdraw_blocks (order_id, reason) VALUES (?, ?)"),
                    {id, QStringLiteral("该订单存在售后处理中，暂不可提现")});
    }
    // Reservation payments: deposits, full payments and refunds, some with a plan.
    const char *const names[] = {"王晓雨", "李思琪", "张子涵", "刘雨桐", "陈一鸣", "杨沐晨", "赵欣怡", "黄梓萱", "周浩然", "吴佳琪"};
    QSqlQuery combos = db.exec(QStringLiteral("SELECT id, price FROM showcase_items WHERE gid = ? AND kind = 'combo'"
                                              " AND status = 1 ORDER BY id LIMIT 3"),
                               {gid});
    QList<std::pair<qint64, qint64>> comboList;
    while (combos.next())
        comboList.append({combos.value(0).toLongLong(), combos.value(1).toLongLong()});
    // The loop below takes i modulo the list's size, so an empty list must stop here; one or two
    // combos are enough.
    if (comboList.isEmpty())
        return false;
    for (int i = 0; i < 30; ++i) {
        const qint64 paid = now - qint64(i) * 3 * kWalletDayMs - 5 * 3600000;
        const auto &[comboId, price] = comboList[i % comboList.size()];
        // i = 4, 10, 16, 22 and 28 become 3, the refunded state; the other even numbers become 1
        // (deposit) and the odd ones 2 (full price).
        const qint64 payStatus = i % 6 == 4 ? 3 : i % 2 == 0 ? 1 : 2;
        // Refunded reservations come in both sizes: i = 4, 16 and 28 had paid the deposit of
        // 20000, i = 10 and 22 the full price.
        const qint64 amount = payStatus == 1 || (payStatus == 3 && i % 4 == 0) ? 20000 : price;
        const auto rid = db.insert(
            QStringLiteral("INSERT INTO reservations (gid, order_id, user_id, name, mobile, time, status, pay_status, amount,"
                           " pay_time, remark, combo_id, create_time, withdrawn) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {gid, QStringLiteral("VR%1%2").arg(paid / 1000).arg(i, 2, 10, QLatin1Char('0')), qint64(60001 + i),
             QString::fromUtf8(names[i % 10]) + (i >= 10 ? QString::number(i / 10) : QString()),
             QStringLiteral("1358800%1").arg(1000 + i * 37), paid + 7 * kWalletDayMs, payStatus == 3 ? -1 : 1, payStatus, amount,
             paid, i % 5 == 0 ? QVariant(QStringLiteral("希望安排上午拍摄")) : QVariant(), comboId, paid - 600000});
        if (!rid)
            return false;
        // Leaves i = 1, 7, 13, 19 and 25, since the other candidates are refunded. All five are
        // odd, so their plans carry pay status 2.
        if (i % 3 == 1 && payStatus != 3) {
            const auto plan = db.insert(QStringLiteral("INSERT INTO plans (gid, name, mobile, time, price, status, pay_status,"
                                                       " create_time, combo_id) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                                        {gid, QString::fromUtf8(names[i % 10]), QStringLiteral("1358800%1").arg(1000 + i * 37),
                                         paid + 7 * kWalletDayMs, price, payStatus, paid, comboId});
            if (plan)
                db.exec(QStringLiteral("UPDATE reservations SET plan_id = ? WHERE id = ?"), {*plan, *rid});
        }
        // In this branch i % 4 is 2, so the last value is always 20. For i = 2 the text holds id
        // 902 and the counts 4 and 20.
        if (i % 4 == 2)
            db.exec(QStringLiteral("INSERT INTO wallet_reservation_skus (reservation_id, sku) VALUES (?, ?)"),
                    {*rid, QStringLiteral("{\"id\":%1,\"cid\":%2,\"price\":%3,\"isDefault\":0,\"status\":1,\"spec\":["
                                          "{\"specId\":1,\"specTitle\":\"服装\",\"isCount\":1,\"isSystem\":1,\"val\":\"%4\"},"
                                          "{\"specId\":2,\"specTitle\":\"精修\",\"isCount\":1,\"isSystem\":1,\"val\":\"%5\"}]}")
                               .arg(900 + i)
                               .arg(comboId)
                               .arg(price)
                               .arg(2 + i % 3)
                               .arg(10 + i % 4 * 5)});
    }

    // Every payment seeded by any module goes into the ledger.
    QSqlQuery orders = db.exec(QStringLiteral("SELECT id, amount, sub_mchid IS NOT NULL, status, status_withdraw, refund_amount,"
                                              " pay_time FROM project_orders WHERE gid = ? AND status > 0"),
                               {gid});
    // Reads the table instead of reusing the loop above, so orders that were there before are
    // booked as well.
    while (orders.next()) {
        const QString key = WalletLedger::projectKey(orders.value(0).toString());
        const qint64 amount = orders.value(1).toLongLong();
        const bool own = orders.value(2).toBool();
        const qint64 at = orders.value(6).toLongLong();
        if (!WalletLedger::pay(db, gid, key, amount, own, at))
            return false;
        // Own-account orders are skipped because pay() has already written their withdrawal row; a
        // second one would break the unique index and fail the seed.
        if (!own && orders.value(4).toLongLong() != 0 && !WalletLedger::withdraw(db, gid, key, amount, at + kWalletDayMs))
            return false;
        // The refund may be partial. Example: own order i = 4 paid 2990 and gets 1495 back, so its
        // payout falls by 1495, leaving income 1495 and balance 0. This row bypasses refund() and
        // with it the wallet update, which the final syncWallet makes up for.
        if (!orders.value(5).isNull() && !ledgerRow(db, gid, key, "refund", 0, 0, own ? -orders.value(5).toLongLong() : 0,
                                                    orders.value(5).toLongLong(), at + 2 * kWalletDayMs))
            return false;
    }
    QSqlQuery paidReservations = db.exec(QStringLiteral("SELECT id, amount, pay_status, pay_time FROM reservations"
                                                        " WHERE gid = ? AND pay_status IN (1, 2, 3) AND amount > 0"),
                                         {gid});
    // Reservations count as own-account payments, so each is paid out at once and a refund
    // reverses that payout a day later.
    while (paidReservations.next()) {
        const QString key = WalletLedger::reservationKey(paidReservations.value(0).toLongLong());
        const qint64 amount = paidReservations.value(1).toLongLong();
        const qint64 at = paidReservations.value(3).toLongLong();
        if (!WalletLedger::pay(db, gid, key, amount, true, at))
            return false;
        if (paidReservations.value(2).toLongLong() == 3 && !WalletLedger::refund(db, gid, key, amount, true, at + kWalletDayMs))
            return false;
    }
    syncWallet(db, gid);
    return true;
}

} // namespace

// Creates just the ledger and the withdrawal blocks. The index leaves out gid, so an order key
// must be unique across studios, not only within one.
SchemaModule WalletLedger::schema()
{
    SchemaModule module;
    module.name = QStringLiteral("wallet");
    module.statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS wallet_ledger (id INTEGER PRIMARY KEY, gid INTEGER NOT NULL,"
                       " order_key TEXT NOT NULL, kind TEXT NOT NULL, amount INTEGER NOT NULL DEFAULT 0,"
                       " fee INTEGER NOT NULL DEFAULT 0, payout INTEGER NOT NULL DEFAULT 0,"
                       " refund INTEGER NOT NULL DEFAULT 0, time INTEGER NOT NULL)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS wallet_ledger_once ON wallet_ledger (order_key, kind)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS wallet_withdraw_blocks (order_id TEXT PRIMARY KEY, reason TEXT NOT NULL)"),
    };
    module.seed = &seedWallet;
    return module;
}

// The prefix keeps project orders and reservations apart in the shared index. check() builds the
// same text in SQL, so both must change together.
QString WalletLedger::projectKey(const QString &orderId)
{
    return QStringLiteral("order-") + orderId;
}

QString WalletLedger::reservationKey(qint64 id)
{
    return QStringLiteral("reservation-%1").arg(id);
}

// The payment row goes first, so a repeated payment is refused before a payout is written. If the
// second insert fails, the first row is still there for the caller to roll back.
bool WalletLedger::pay(const Database &db, qint64 gid, const QString &key, qint64 amount, bool own, qint64 at)
{
    if (!ledgerRow(db, gid, key, "payment", amount, 0, 0, 0, at))
        return false;
    // The own merchant account pays out by itself, without fee.
    if (own && !ledgerRow(db, gid, key, "withdrawal", 0, 0, amount, 0, at))
        return false;
    syncWallet(db, gid);
    return true;
}

// Takes the gross amount. Adding 500 before the division rounds the fee to the nearest unit: at a
// rate of 6, 2990 gives 18440 / 1000 = 18 and a payout of 2972. Fee and payout add up to the
// amount, so the balance falls by exactly that.
bool WalletLedger::withdraw(const Database &db, qint64 gid, const QString &key, qint64 amount, qint64 at)
{
    const qint64 fee = (amount * walletRate(db, gid) + 500) / 1000;
    if (!ledgerRow(db, gid, key, "withdrawal", 0, fee, amount - fee, 0, at))
        return false;
    syncWallet(db, gid);
    return true;
}

// With own set, the negative payout offsets the refund and the balance stays as it was; otherwise
// the balance falls by the amount. One refund per order is possible, partial or not.
bool WalletLedger::refund(const Database &db, qint64 gid, const QString &key, qint64 amount, bool own, qint64 at)
{
    // An order paid out by the own account takes the payout back first.
    if (!ledgerRow(db, gid, key, "refund", 0, 0, own ? -amount : 0, amount, at))
        return false;
    syncWallet(db, gid);
    return true;
}

// Expects the plain order id, not the ledger key. withdraw() does not consult it, so asking first
// is up to the caller.
QString WalletLedger::withdrawBlock(const Database &db, const QString &orderId)
{
    return db.scalar(QStringLiteral("SELECT reason FROM wallet_withdraw_blocks WHERE order_id = ?"), {orderId})
        .value_or(QVariant())
        .toString();
}

QString WalletLedger::check(const Database &db, qint64 gid)
{
    QSqlQuery sums = db.exec(QStringLiteral("SELECT COALESCE(SUM(amount), 0), COALESCE(SUM(payout), 0), COALESCE(SUM(fee), 0),"
                                            " COALESCE(SUM(refund), 0) FROM wallet_ledger WHERE gid = ?"),
                             {gid});
    // A sum without GROUP BY yields a row even for an empty ledger, so no row here means that the
    // query failed.
    if (!sums.next())
        return QStringLiteral("no ledger");
    const qint64 payments = sums.value(0).toLongLong();
    const qint64 payouts = sums.value(1).toLongLong();
    const qint64 fees = sums.value(2).toLongLong();
    const qint64 refunds = sums.value(3).toLongLong();
    QSqlQuery wallet = db.exec(QStringLiteral("SELECT balance, income FROM wallets WHERE photog_id = ?"), {gid});
    if (!wallet.next())
        return QStringLiteral("no wallet");
    const qint64 balance = wallet.value(0).toLongLong();
    if (payments != balance + payouts + fees + refunds)
        return QStringLiteral("payments %1 != balance %2 + payouts %3 + fees %4 + refunds %5")
            .arg(payments)
            .arg(balance)
            .arg(payouts)
            .arg(fees)
            .arg(refunds);
    if (wallet.value(1).toLongLong() != payments - refunds)
        return QStringLiteral("income %1 != %2").arg(wallet.value(1).toLongLong()).arg(payments - refunds);
    // A temporary-account order is either paid out or refunded, never both.
    const qint64 both = db.scalar(QStringLiteral("SELECT COUNT(*) FROM wallet_ledger w JOIN wallet_ledger r"
                                                 " ON r.order_key = w.order_key AND r.kind = 'refund'"
                                                 " WHERE w.gid = ? AND w.kind = 'withdrawal' AND w.fee + w.payout > 0"
                                                 " AND r.payout = 0"),
                                  {gid})
                              .value_or(0)
                              .toLongLong();
    // Refunds of own-account orders carry a negative payout, so the r.payout = 0 condition keeps
    // them out of this count.
    if (both > 0)
        return QStringLiteral("%1 temporary-account orders withdrawn and refunded").arg(both);
    // Every refunded project order holds its refund row, every paid-out one its withdrawal.
    const qint64 loose = db.scalar(QStringLiteral("SELECT COUNT(*) FROM project_orders o WHERE o.gid = ? AND ("
                                                  " (o.status_withdraw = 1 AND o.sub_mchid IS NULL AND NOT EXISTS (SELECT 1"
                                                  "  FROM wallet_ledger l WHERE l.order_key = 'order-' || o.id AND l.kind = 'withdrawal'))"
                                                  " OR (o.refund_amount IS NOT NULL AND NOT EXISTS (SELECT 1 FROM wallet_ledger l"
                                                  "  WHERE l.order_key = 'order-' || o.id AND l.kind = 'refund')))"),
                                   {gid})
                               .value_or(0)
                               .toLongLong();
    // Own-account orders are exempt from the withdrawal half of this test through sub_mchid; the
    // refund half covers both kinds of account.
    if (loose > 0)
        return QStringLiteral("%1 orders without their ledger rows").arg(loose);
    return {};
}

} // namespace vantrel::standin
