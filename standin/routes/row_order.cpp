/*
 * Renumbers the order_num column of one scoped list after a row takes another row's place, and
 * works out the number for a row added after the highest.
 */
#include "routes/row_order.h"

#include "database.h"

#include <QList>
#include <QSqlQuery>

namespace vantrel::standin {

bool RowOrder::move(const Database &db, const char *table, const char *scope, const QVariantList &values,
                    qint64 oldId, qint64 newId, bool highestFirst)
{
    QSqlQuery query = db.exec(QStringLiteral("SELECT id FROM %1 WHERE %2 ORDER BY %3")
                                  .arg(QLatin1String(table), QLatin1String(scope),
                                       highestFirst ? QLatin1String("order_num DESC, id DESC")
                                                    : QLatin1String("order_num, id")),
                              values);
    QList<qint64> ids;
    while (query.next())
        ids << query.value(0).toLongLong();
    const qsizetype from = ids.indexOf(oldId);
    const qsizetype to = ids.indexOf(newId);
    if (from < 0 || to < 0)
        return false;
    // Only positions in ids count, so both directions work: 7, 8, 9 with 7 moved to 9 becomes 8,
    // 9, 7.
    ids.move(from, to);
    const QString update = QStringLiteral("UPDATE %1 SET order_num = ? WHERE id = ?").arg(QLatin1String(table));
    // Every row is rewritten, which also closes gaps and duplicates; three rows get 1, 2, 3, or 3,
    // 2, 1 with highestFirst.
    for (qsizetype i = 0; i < ids.size(); ++i)
        db.exec(update, {highestFirst ? ids.size() - i : i + 1, ids[i]});
    return true;
}

qint64 RowOrder::last(const Database &db, const char *table, const char *scope, const QVariantList &values)
{
    const auto max = db.scalar(QStringLiteral("SELECT COALESCE(MAX(order_num), 0) FROM %1 WHERE %2")
                                   .arg(QLatin1String(table), QLatin1String(scope)),
                               values);
    // An empty list has the maximum 0, so its first row gets 1.
    return (max ? max->toLongLong() : 0) + 1;
}

} // namespace vantrel::standin
