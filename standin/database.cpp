/*
 * Keeps one SQLite connection under a name unique in the process and looks it up by that name for
 * each operation. A store must be opened first: that proves it writable and makes the table that
 * records seeds. Installing then runs each module's statements and, once per store, its seed, with
 * the record in the same transaction. Single-value reads and inserts build on the general
 * statement runner. Copying fills an opened, empty in-memory store from another by attaching it to
 * this connection.
 */
#include "database.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QSqlError>

namespace vantrel::standin {

namespace {

// Atomic, so that stores constructed on different threads still get different connection names.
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
        // The inner scope ends this handle before removeDatabase, which would otherwise find the
        // connection still in use.
        QSqlDatabase db = QSqlDatabase::database(_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(_connection);
}

bool Database::open(const QString &fileName, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connection);
    if (fileName.isEmpty()) {
        // A named in-memory store, private to this process, so that another
        // store of the process can attach it and copy it.
        db.setDatabaseName(memoryUri());
        // Without this option SQLite may take the URI for a plain file name.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    } else {
        db.setDatabaseName(fileName);
    }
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
    // SQLite enforces foreign keys per connection and by default not at all, so each opening turns
    // them on.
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

// A failure undoes only the module at hand; those before it stay committed. The statements run on
// every call, seeded or not, so they must bear repetition, as CREATE TABLE IF NOT EXISTS does.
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
        // The record alone decides: a seed changed later under the same module name does not reach
        // stores that already have it. SQLite does not nest transactions, so a seed must not begin
        // one on this connection.
        if (ok && !scalar(QStringLiteral("SELECT 1 FROM schema_seeds WHERE name = ?"), {module.name})) {
            // A module without a seed function counts as seeded and is recorded too.
            ok = !module.seed || module.seed(context);
            if (!ok && error)
                *error = QStringLiteral("%1: the demo data could not be written").arg(module.name);
            ok = ok && insert(QStringLiteral("INSERT INTO schema_seeds (name, seeded_at) VALUES (?, strftime('%s','now'))"),
                        {module.name})
                     .has_value();
            if (!ok && error && error->isEmpty())
                *error = QStringLiteral("%1: the seed could not be recorded").arg(module.name);
        }
        // SQLite rolls back table creation as well, so a failed module leaves neither tables nor a
        // seed record, and the next install tries it again.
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

// An SQL NULL in the first row still gives a value, holding a null QVariant; nothing means no row
// or a failed statement.
std::optional<QVariant> Database::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = exec(sql, values);
    if (query.isActive() && query.next())
        return query.value(0);
    return std::nullopt;
}

// Use it for statements that surely add a row: an INSERT OR IGNORE that skips a duplicate also
// succeeds, and the id is then that of an earlier insert.
std::optional<qint64> Database::insert(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = exec(sql, values);
    if (!query.isActive())
        return std::nullopt;
    return query.lastInsertId().toLongLong();
}

// The connection vantrel-standin-3 gives file:vantrel-standin-3?mode=memory&cache=shared. SQLite
// drops such a store with its last connection, so a source must stay open until it is copied.
QString Database::memoryUri() const
{
    return QStringLiteral("file:%1?mode=memory&cache=shared").arg(_connection);
}

bool Database::copyFrom(const Database &source, QString *error)
{
    QSqlDatabase db = handle();
    QSqlQuery query(db);
    const auto run = [&](const QString &sql) { return query.exec(sql); };
    // Reads the whole list before returning, because the next statement on the shared query
    // discards its result.
    const auto column = [&](const QString &sql) {
        QStringList values;
        if (run(sql))
            while (query.next())
                values.append(query.value(0).toString());
        return values;
    };
    const auto quoted = [](QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); };

    query.prepare(QStringLiteral("ATTACH DATABASE ? AS source"));
    query.addBindValue(source.memoryUri());
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // Rows go in table by table, whatever their references; the objects this
    // store made on opening (the seed record) are kept and filled.
    const QString missing = QStringLiteral(" WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%'"
                                           " AND name NOT IN (SELECT name FROM main.sqlite_master)");
    // Names from sqlite_ are SQLite's own, and the indexes it makes for constraints have no SQL
    // text; they come with their tables.
    const QStringList tables = column(QStringLiteral("SELECT sql FROM source.sqlite_master") + missing
                                      + QStringLiteral(" AND type = 'table' ORDER BY rowid"));
    const QStringList others = column(QStringLiteral("SELECT sql FROM source.sqlite_master") + missing
                                      + QStringLiteral(" AND type <> 'table' ORDER BY rowid"));
    bool ok = run(QStringLiteral("PRAGMA foreign_keys = OFF")) && db.transaction();
    for (const QString &sql : tables)
        ok = ok && run(sql);
    // Indexes, triggers and views after the rows, so that no trigger fires.
    const QStringList names = ok ? column(QStringLiteral("SELECT name FROM main.sqlite_master"
                                                         " WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
                                 : QStringList();
    // Columns match by position, as both sides have the same table definitions. A row already here
    // under the same key makes the copy fail, hence the need for an empty store.
    for (const QString &name : names)
        ok = ok && run(QStringLiteral("INSERT INTO main.%1 SELECT * FROM source.%1").arg(quoted(name)));
    for (const QString &sql : others)
        ok = ok && run(sql);
    // The next ids continue where the source's would.
    if (ok && !column(QStringLiteral("SELECT name FROM main.sqlite_master WHERE name = 'sqlite_sequence'")).isEmpty())
        ok = run(QStringLiteral("DELETE FROM main.sqlite_sequence"))
             && run(QStringLiteral("INSERT INTO main.sqlite_sequence SELECT * FROM source.sqlite_sequence"));
    // Read now, since the statements below reset the query's error. A failed commit leaves it
    // empty, and the connection's error is reported instead.
    const QString reason = query.lastError().text();
    ok = ok ? db.commit() : (db.rollback(), false);
    // Detaching must wait for the transaction's end, and runs after a failure too, so that the
    // name is free for another try.
    run(QStringLiteral("DETACH DATABASE source"));
    ok = run(QStringLiteral("PRAGMA foreign_keys = ON")) && ok;
    if (!ok && error)
        *error = reason.isEmpty() ? db.lastError().text() : reason;
    return ok;
}

// Looks the connection up without opening it; before open has registered the name, the handle is
// invalid.
QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(_connection, false);
}

} // namespace vantrel::standin
