#pragma once

#include "schema_module.h"

#include <QString>
#include <QtGlobal>

namespace vantrel::standin {

class Database;

// The studio's money as a ledger: each payment, withdrawal (amount, fee at
// the wallet's rate, payout), payback and refund of an order is one row,
// unique per order and kind, written in the transaction of the order's
// change. The wallet's "income" (payments less refunds) and "balance" are
// the ledger's sums. An independent-account payment is paid out at once
// (a withdrawal without fee); its refund first takes the payout back.
// Seeds the demo wallet: 60 project orders over three months and 30
// reservation payments, with every state of both.
class WalletLedger
{
public:
    static SchemaModule schema();

    // "order-<id>" and "reservation-<id>", the ledger's order keys.
    static QString projectKey(const QString &orderId);
    static QString reservationKey(qint64 id);

    // Each writes its rows and the wallet's sums; false when a row of that
    // kind exists already (the caller rolls back and refuses).
    static bool pay(const Database &db, qint64 gid, const QString &key, qint64 amount, bool own, qint64 at);
    static bool withdraw(const Database &db, qint64 gid, const QString &key, qint64 amount, qint64 at);
    static bool refund(const Database &db, qint64 gid, const QString &key, qint64 amount, bool own, qint64 at);
    // Why a temporary-account order may not be paid out; empty when it may.
    static QString withdrawBlock(const Database &db, const QString &orderId);

    // "" when the studio's ledger balances: payments = balance + payouts +
    // fees + refunds, the wallet holds the ledger's sums, no order is
    // withdrawn or refunded twice and no temporary-account order both;
    // otherwise what is wrong.
    static QString check(const Database &db, qint64 gid);
};

} // namespace vantrel::standin
