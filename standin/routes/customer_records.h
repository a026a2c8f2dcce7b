#pragma once

#include "schema_module.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel::standin {

class Database;

// The studio's customer register in the stand-in's store: customers with
// their tags and custom field values, consumption records, the customer
// dictionary, unregistered mini-program visitors and customers' footprints.
// Builds the records the application reads: `Customer`, `CustomerDataDic`,
// `CustomerConsumeRecord`, `SourceCustomer`, `UserFootprint`.
class CustomerRecords
{
public:
    using Json = nlohmann::ordered_json;

    static SchemaModule schema();

    // A filter over the customers table "c": SQL made of fixed fragments
    // only, every value bound.
    struct Filter
    {
        QStringList conditions;
        QVariantList values;
        QString order = QStringLiteral("c.id DESC");

        void add(const QString &condition, const QVariantList &bound = {});
        // "column IN (...)" over the ids; nothing for an empty list.
        void addIn(const QString &column, const QList<qint64> &ids);
    };

    // The studio's customers that pass the filter, as `Customer` records.
    static Json customers(const Database &db, qint64 gid, const Filter &filter, qint64 offset = 0,
                          qint64 limit = -1);
    static qint64 countCustomers(const Database &db, qint64 gid, const Filter &filter);
    // One customer, or null when the studio has none with that id.
    static Json customer(const Database &db, qint64 gid, qint64 id);

    static Json dataDic(const Database &db, qint64 gid, qint64 id);
    // The entry's id when the studio has a live entry of that type.
    static bool isDataDic(const Database &db, qint64 gid, qint64 id, qint64 type);
    static std::optional<qint64> findDataDicByName(const Database &db, qint64 gid, qint64 type,
                                                   const QString &name);

    static Json consumeRecord(const Database &db, qint64 gid, qint64 id);

    // The visitor fields of a `User` made from a customer.
    static Json userOf(const Database &db, qint64 gid, qint64 customerId);

    static QString genderText(const std::optional<qint64> &gender);
};

} // namespace vantrel::standin
