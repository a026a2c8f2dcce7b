#pragma once

#include "schema_module.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace vantrel::standin {

// The stand-in's SQLite store: a file in the data folder, or in memory.
// Every statement takes its values as bound parameters; nothing that a
// client sends is ever spliced into SQL text.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // An empty file name opens a private in-memory database.
    bool open(const QString &fileName, QString *error);
    bool isOpen() const;

    // Creates the modules' tables and seeds those not seeded before, each
    // module in one transaction.
    bool install(const QList<SchemaModule> &modules, StandInContext &context, QString *error);

    // Runs one statement with its values bound in order. A failing statement
    // is reported on the debug output and leaves the query inactive.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const;
    // The first column of the first row, or nothing.
    std::optional<QVariant> scalar(const QString &sql, const QVariantList &values = {}) const;
    // Runs an INSERT and answers the new row's id, or nothing on failure.
    std::optional<qint64> insert(const QString &sql, const QVariantList &values = {}) const;

    QSqlDatabase handle() const;

    // Replaces an empty in-memory store with a copy of another in-memory
    // store: its tables, indexes and rows, and the record of its seeds.
    bool copyFrom(const Database &source, QString *error);

private:
    QString memoryUri() const;

    QString _connection;
};

} // namespace vantrel::standin
