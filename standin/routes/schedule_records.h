#pragma once

#include "schema_module.h"

#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

class Database;
struct Session;

// Plans with their participants, the global booking setting, day overrides
// and reservations in the stand-in's store, and the records the application
// reads from them: `Plan`, `ScheduleSetting`, `ScheduleDay`, `Reservation`.
//
// Times of day (slot starts and ends) are epoch ms of that hour and minute
// on 1 January 1971, local time; days are their local midnight.
class ScheduleRecords
{
public:
    using Json = nlohmann::ordered_json;

    static SchemaModule schema();

    // The plans that pass the condition (SQL over the plans table "p" made of
    // fixed fragments, values bound), in the given order.
    // `cdnBase` turns the package cover's storage key into its address.
    static Json plans(const Database &db, qint64 gid, const QString &cdnBase, const QString &condition,
                      const QVariantList &values, const QString &order, qint64 offset = 0, qint64 limit = -1);
    static Json plan(const Database &db, qint64 gid, const QString &cdnBase, qint64 id);
    // The condition of "optionStatus": 0 every plan, 1 those the caller is in
    // charge of, 2 those the caller takes part in.
    static QString optionCondition(qint64 optionStatus, const Session &session, QVariantList &values);

    // The setting, with the studio's defaults when it never saved one.
    static Json setting(const Database &db, qint64 gid);
    static Json day(const Database &db, qint64 gid, qint64 dayMs);

    static Json reservations(const Database &db, qint64 gid, const QString &cdnBase, const QString &condition,
                             const QVariantList &values, const QString &order, qint64 offset = 0, qint64 limit = -1);
    static Json reservation(const Database &db, qint64 gid, const QString &cdnBase, qint64 id);

    // Epoch ms of hour:minute on 1 January 1971, local time.
    static qint64 timeOfDay(int hour, int minute);
    // The local midnight that begins the month after the one `monthMs` is in.
    static qint64 nextMonth(qint64 monthMs);
    static qint64 nextDay(qint64 dayMs);
};

} // namespace vantrel::standin
