#include "database.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QSqlError>

namespace vantrel::standin {

namespace {

QAtomicInteger<quint32> connectionCounter;

const char *seedTable = "CREATE TABLE IF NOT EXISTS schema_seeds ("
                        " name TEXT PRIMARY KEY,"
                        " seeded_at INTEGER NOT NULL)";

} // namespace

Database::Database()
    : _connection(QStringLiteral("vantrel-standin-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(_connection);
}

bool Database::open(const QString &fileName, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connection);
    db.setDatabaseName(fileName.isEmpty() ? QStringLiteral(":memory:") : fileName);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // SQLite falls back to reading when a file can't be written, and creates
    // a new file lazily: only a real write proves that the store takes
    // writes. Writing the schema version back unchanged is one.
    QSqlQuery query(db);
    const bool writable = query.exec(QStringLiteral("PRAGMA user_version")) && query.next()
                          && query.exec(QStringLiteral("PRAGMA user_version = %1").arg(query.value(0).toInt()));
    if (!writable || !query.exec(QStringLiteral("PRAGMA foreign_keys = ON")) || !query.exec(QLatin1String(seedTable))) {
        if (error)
            *error = query.lastError().text();
        db.close();
        return false;
    }
    return true;
}

bool Database::isOpen() const
{
    return handle().isOpen();
}

bool Database::install(const QList<SchemaModule> &modules, StandInContext &context, QString *error)
{
    QSqlDatabase db = handle();
    for (const SchemaModule &module : modules) {
        if (!db.transaction()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        bool ok = true;
        for (const QString &statement : module.statements) {
            QSqlQuery query(db);
            if (!query.exec(statement)) {
                if (error)
                    *error = QStringLiteral("%1: %2").arg(module.name, query.lastError().text());
                ok = false;
                break;
            }
        }
        if (ok && !scalar(QStringLiteral("SELECT 1 FROM schema_seeds WHERE name = ?"), {module.name})) {
            ok = !module.seed || module.seed(context);
            if (!ok && error)
                *error = QStringLiteral("%1: the demo data could not be written").arg(module.name);
            ok = ok && insert(QStringLiteral("INSERT INTO schema_seeds (name, seeded_at) VALUES (?, strftime('%s','now'))"),
                        {module.name})
                     .has_value();
            if (!ok && error && error->isEmpty())
                *error = QStringLiteral("%1: the seed could not be recorded").arg(module.name);
        }
        if (!ok) {
            db.rollback();
            return false;
        }
        if (!db.commit()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
    }
    return true;
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(handle());
    if (!query.prepare(sql)) {
        qWarning().noquote() << "standin: cannot prepare" << sql << ":" << query.lastError().text();
        return query;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        qWarning().noquote() << "standin: statement failed" << sql << ":" << query.lastError().text();
    return query;
}

std::optional<QVariant> Database::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = exec(sql, values);
    if (query.isActive() && query.next())
        return query.value(0);
    return std::nullopt;
}

std::optional<qint64> Database::insert(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = exec(sql, values);
    if (!query.isActive())
        return std::nullopt;
    return query.lastInsertId().toLongLong();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(_connection, false);
}

} // namespace vantrel::standin
