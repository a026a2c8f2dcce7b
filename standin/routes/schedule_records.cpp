/*
 * Declares the tables for plans, booking settings, day overrides and reservations, and builds the
 * JSON records answered from them. The two list methods select one studio's rows by a condition
 * the caller passes in, then run further queries per row for the nested records. The single-record
 * methods go through the list methods with an id condition, so a record has the same shape either
 * way. A reservation nests its plan, and a plan nests its package, project, customer and
 * participants. Columns are read by position, so a SELECT list and the reads below it have to
 * change together.
 */
#include "routes/schedule_records.h"

#include "database.h"
#include "routes/customer_records.h"
#include "routes/route_helpers.h"
#include "routes/schedule_seed.h"
#include "routes/showcase_records.h"
#include "session.h"

#include <QDateTime>

namespace vantrel::standin {

namespace {

using Json = ScheduleRecords::Json;
using P = RouteHelpers;

// Pictures are kept as storage keys and answered as addresses, as the
// package list and the account do.
std::string addressOf(const QString &cdnBase, const QVariant &stored)
{
    // A NULL column arrives here as an empty string, because toString() on a null QVariant gives
    // one.
    return ShowcaseRecords::address(cdnBase, stored.toString()).toStdString();
}

// The short package record nested in plans and reservations, or JSON null when there is no package
// to show.
Json comboOf(const Database &db, const QString &cdnBase, const QVariant &comboId)
{
    if (comboId.isNull())
        return nullptr;
    // The showcase's own packages: a package picked in the plan editor is
    // one of these.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, title, cover, status, price, price_discuss FROM showcase_items"
                                         " WHERE id = ? AND kind = 'combo'"),
                          {comboId});
    // The combo_id columns are not foreign keys, so an id can outlive its package. Such a row
    // shows a null package and the rest of its record is still answered.
    if (!q.next())
        return nullptr;
    return {{"id", q.value(0).toLongLong()},         {"title", q.value(1).toString().toStdString()},
            {"cover", addressOf(cdnBase, q.value(2))}, {"status", q.value(3).toLongLong()},
            {"price", q.value(4).toLongLong()},      {"priceDiscuss", q.value(5).toLongLong()}};
}

// The people of one plan, heads first and then by position. The is_main flag tells which table
// staff_id points into: 5 with is_main 0 is the staff row 5, 5 with is_main 1 is the studio 5.
// That is also why the table's primary key includes is_main.
Json participantsOf(const Database &db, qint64 gid, const QString &cdnBase, qint64 planId)
{
    Json list = Json::array();
    // The gid placeholder stands in the JOIN, ahead of the one for the plan, so gid is bound
    // first. The test on s.gid has to stay in the ON clause: in WHERE it would drop the is_main
    // rows, for which s is all NULL. At most one of the two joins matches a row, and COALESCE
    // takes the values from that side.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT pp.staff_id, pp.is_main, pp.is_head,"
                       " COALESCE(s.avatar, g.avatar), COALESCE(s.nickname, g.nickname), COALESCE(s.mobile_num, g.mobile_num)"
                       " FROM plan_participants pp"
                       " LEFT JOIN staff s ON pp.is_main = 0 AND s.id = pp.staff_id AND s.gid = ?"
                       " LEFT JOIN studios g ON pp.is_main = 1 AND g.id = pp.staff_id"
                       " WHERE pp.plan_id = ? ORDER BY pp.is_head DESC, pp.position"),
        {gid, planId});
    while (q.next()) {
        // Column 4 is the joined nickname, which is null when neither join found a row.
        if (q.value(4).isNull())
            continue; // a member who has left the team since
        list.push_back({{"id", q.value(0).toLongLong()},
                        {"avatar", addressOf(cdnBase, q.value(3))},
                        {"nickname", q.value(4).toString().toStdString()},
                        {"mobileNum", q.value(5).toString().toStdString()},
                        {"isHead", q.value(2).toLongLong()},
                        {"isMain", q.value(1).toLongLong()}});
    }
    return list;
}

// Stored slot text as a JSON array, or null for a NULL column.
Json slotsOf(const QVariant &text)
{
    if (text.isNull())
        return nullptr;
    // With exceptions switched off, unreadable text gives a discarded value instead of a throw.
    // That value is not an array, so it ends as null, as does valid JSON of another type; "[]"
    // stays an empty array.
    Json slotList = Json::parse(text.toString().toStdString(), nullptr, false);
    return slotList.is_array() ? slotList : Json(nullptr);
}

// Reads three neighbouring columns, start, end and limit, beginning at the index given. The start
// alone decides whether there is a slot; a NULL end or limit beside a set start is answered as 0.
Json slotOf(const QSqlQuery &q, int first)
{
    if (q.value(first).isNull())
        return nullptr;
    return {{"startTime", q.value(first).toLongLong()},
            {"endTime", q.value(first + 1).toLongLong()},
            {"planLimit", q.value(first + 2).toLongLong()}};
}

} // namespace

// The statements only create what does not exist yet, so editing a column here leaves the tables
// of an existing database as they are. AUTOINCREMENT keeps the id of a deleted plan or reservation
// from being given out again. The participants' cascade takes effect in SQLite only on a
// connection with foreign key enforcement switched on.
SchemaModule ScheduleRecords::schema()
{
    SchemaModule module;
    module.name = QStringLiteral("schedule");
    module.statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS plan_combos ("
                       " id INTEGER PRIMARY KEY,"
                       " gid INTEGER NOT NULL,"
                       " title TEXT NOT NULL,"
                       " cover TEXT NOT NULL DEFAULT '',"
                       " status INTEGER NOT NULL DEFAULT 1,"
                       " price INTEGER NOT NULL,"
                       " price_discuss INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS plans ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " gid INTEGER NOT NULL,"
                       " name TEXT NOT NULL,"
                       " mobile TEXT NOT NULL,"
                       " time INTEGER,"
                       " price INTEGER,"
                       " address TEXT,"
                       " status INTEGER NOT NULL DEFAULT 0,"
                       " pay_status INTEGER NOT NULL DEFAULT 0,"
                       " pay_amount INTEGER,"
                       " remark TEXT,"
                       " create_time INTEGER NOT NULL,"
                       " combo_id INTEGER,"
                       " customer_id INTEGER,"
                       " project_id INTEGER)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS plan_participants ("
                       " plan_id INTEGER NOT NULL REFERENCES plans(id) ON DELETE CASCADE,"
                       " staff_id INTEGER NOT NULL,"
                       " is_main INTEGER NOT NULL,"
                       " is_head INTEGER NOT NULL,"
                       " position INTEGER NOT NULL,"
                       " PRIMARY KEY (plan_id, staff_id, is_main))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS schedule_settings ("
                       " gid INTEGER PRIMARY KEY,"
                       " reservable INTEGER NOT NULL,"
                       " plan_limit INTEGER NOT NULL,"
                       " open_days TEXT NOT NULL,"
                       " open_type INTEGER NOT NULL,"
                       " remind_time INTEGER,"
                       " open_times TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS schedule_days ("
                       " gid INTEGER NOT NULL,"
                       " time INTEGER NOT NULL,"
                       " plan_limit INTEGER NOT NULL,"
                       " open_type INTEGER NOT NULL,"
                       " is_open INTEGER NOT NULL,"
                       " open_times TEXT,"
                       " PRIMARY KEY (gid, time))"),
        // The package option a reservation was booked with, written by the
        // reservations' seed and the wallet's.
        QStringLiteral("CREATE TABLE IF NOT EXISTS wallet_reservation_skus (reservation_id INTEGER PRIMARY KEY,"
                       " sku TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS reservations ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " gid INTEGER NOT NULL,"
                       " order_id TEXT,"
                       " user_id INTEGER NOT NULL,"
                       " name TEXT NOT NULL,"
                       " mobile TEXT NOT NULL,"
                       " time INTEGER,"
                       " slot_start INTEGER, slot_end INTEGER, slot_limit INTEGER,"
                       " status INTEGER NOT NULL DEFAULT 0,"
                       " pay_status INTEGER NOT NULL,"
                       " amount INTEGER,"
                       " pay_time INTEGER,"
                       " remark TEXT,"
                       " combo_id INTEGER,"
                       " create_time INTEGER NOT NULL,"
                       " plan_id INTEGER,"
                       " withdrawn INTEGER NOT NULL DEFAULT 0)"),
    };
    // Only the function's address is stored; no seeding happens in this call.
    module.seed = &ScheduleSeed::seed;
    return module;
}

// The condition and the order are spliced into the SQL as text, so they have to be fixed fragments
// that use the alias p; anything that varies belongs in values. The default limit of -1 means no
// limit in SQLite.
Json ScheduleRecords::plans(const Database &db, qint64 gid, const QString &cdnBase, const QString &condition,
                            const QVariantList &values, const QString &order, qint64 offset, qint64 limit)
{
    // Bound in the order of the placeholders: gid, the condition's values, limit, offset. With
    // values {3} and 20 rows from row 40 that is gid, 3, 20, 40.
    QVariantList bound{gid};
    bound += values;
    bound << limit << offset;
    // The parentheses keep an OR inside the condition from reaching past the gid test. An empty
    // condition becomes 1, since empty parentheses would be a syntax error. Both texts go into one
    // arg() call, which does not search the inserted text for further place markers.
    QSqlQuery q = db.exec(QStringLiteral("SELECT p.id, p.name, p.mobile, p.time, p.price, p.address, p.status,"
                                         " p.pay_status, p.pay_amount, p.remark, p.create_time, p.combo_id,"
                                         " p.customer_id, p.project_id FROM plans p WHERE p.gid = ? AND (%1) ORDER BY %2"
                                         " LIMIT ? OFFSET ?")
                              .arg(condition.isEmpty() ? QStringLiteral("1") : condition, order),
                          bound);
    Json list = Json::array();
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        Json plan = Json::object();
        plan["id"] = id;
        plan["name"] = q.value(1).toString().toStdString();
        plan["mobile"] = q.value(2).toString().toStdString();
        plan["time"] = P::integerOrNull(q.value(3));
        plan["price"] = P::integerOrNull(q.value(4));
        plan["address"] = P::textOrNull(q.value(5));
        plan["status"] = q.value(6).toLongLong();
        plan["payStatus"] = q.value(7).toLongLong();
        plan["payAmount"] = P::integerOrNull(q.value(8));
        plan["remark"] = P::textOrNull(q.value(9));
        plan["createTime"] = q.value(10).toLongLong();
        plan["combo"] = comboOf(db, cdnBase, q.value(11));
        // Set first so that the key is present in every plan; it stays null when no project is
        // bound or the bound one is gone.
        plan["project"] = nullptr;
        // The query named bound hides the value list of the same name inside this block.
        if (!q.value(13).isNull()) {
            // The project bound to the plan, in short.
            QSqlQuery bound = db.exec(QStringLiteral("SELECT id, title, status FROM projects WHERE id = ?"),
                                      {q.value(13).toLongLong()});
            if (bound.next())
                plan["project"] = Json{{"id", bound.value(0).toLongLong()},
                                       {"title", bound.value(1).toString().toStdString()},
                                       {"cover", ""},
                                       {"status", bound.value(2).toLongLong()}};
        }
        plan["customer"] = q.value(12).isNull() ? Json(nullptr)
                                                : CustomerRecords::customer(db, gid, q.value(12).toLongLong());
        plan["participants"] = participantsOf(db, gid, cdnBase, id);
        list.push_back(std::move(plan));
    }
    return list;
}

// Null when the id does not exist or belongs to another studio, because plans() adds the gid test.
Json ScheduleRecords::plan(const Database &db, qint64 gid, const QString &cdnBase, qint64 id)
{
    const Json list = plans(db, gid, cdnBase, QStringLiteral("p.id = ?"), {id}, QStringLiteral("p.id"), 0, 1);
    // The emptiness test has to come first: front() on an empty array is undefined.
    return list.empty() ? Json(nullptr) : list.front();
}

// Returns SQL text and appends the values it needs, so the caller must place the text after the
// fragments whose values are already in the list. Any status other than 1 and 2 gives a condition
// that is true for every plan and binds nothing.
QString ScheduleRecords::optionCondition(qint64 optionStatus, const Session &session, QVariantList &values)
{
    if (optionStatus != 1 && optionStatus != 2)
        return QStringLiteral("1");
    // Staff ids and studio ids are separate number ranges that can overlap, so is_main is bound
    // with the id. A staff session with sid 7 binds 7 and 0; a studio session with gid 3 binds 3
    // and 1. Without the flag, staff member 3 would match the plans of studio 3.
    values << (session.isStaff() ? session.sid : session.gid) << (session.isStaff() ? 0 : 1);
    return QStringLiteral("EXISTS (SELECT 1 FROM plan_participants pp WHERE pp.plan_id = p.id"
                          " AND pp.staff_id = ? AND pp.is_main = ?%1)")
        .arg(optionStatus == 1 ? QStringLiteral(" AND pp.is_head = 1") : QString());
}

// Both branches fill the same keys in the same order, which ordered_json keeps in the answer. A
// key added to one has to be added to the other.
Json ScheduleRecords::setting(const Database &db, qint64 gid)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT reservable, plan_limit, open_days, open_type, remind_time, open_times"
                                         " FROM schedule_settings WHERE gid = ?"),
                          {gid});
    Json setting = Json::object();
    // The defaults are answered without being stored, so changing them here changes the answer for
    // every studio that has no row yet.
    if (!q.next()) {
        setting["openTimes"] = nullptr;
        setting["photogId"] = gid;
        setting["reservable"] = 0;
        setting["planLimit"] = 5;
        setting["openDays"] = "0,1,2,3,4,5,6";
        setting["openType"] = 1;
        setting["remindTime"] = nullptr;
        return setting;
    }
    // Null when no slots are stored or the stored text is not a JSON array.
    setting["openTimes"] = slotsOf(q.value(5));
    setting["photogId"] = gid;
    setting["reservable"] = q.value(0).toLongLong();
    setting["planLimit"] = q.value(1).toLongLong();
    setting["openDays"] = q.value(2).toString().toStdString();
    setting["openType"] = q.value(3).toLongLong();
    setting["remindTime"] = P::integerOrNull(q.value(4));
    return setting;
}

// The override for one day, or null when that day has none; the general setting is not merged in.
// The time must equal the stored one exactly, so dayMs has to be the day's local midnight: a
// moment later on the same day finds nothing.
Json ScheduleRecords::day(const Database &db, qint64 gid, qint64 dayMs)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT plan_limit, open_type, is_open, open_times FROM schedule_days"
                                         " WHERE gid = ? AND time = ?"),
                          {gid, dayMs});
    if (!q.next())
        return nullptr;
    // The time is answered as a text of digits, while the other numbers stay JSON numbers.
    return {{"openTimes", slotsOf(q.value(3))},
            {"photogId", gid},
            {"planLimit", q.value(0).toLongLong()},
            {"time", QString::number(dayMs).toStdString()},
            {"openType", q.value(1).toLongLong()},
            {"isOpen", q.value(2).toLongLong()}};
}

// Works like plans(), with the alias r for the caller's fragments and the same binding order of
// gid, condition values, limit and offset.
Json ScheduleRecords::reservations(const Database &db, qint64 gid, const QString &cdnBase, const QString &condition,
                                   const QVariantList &values, const QString &order, qint64 offset, qint64 limit)
{
    QVariantList bound{gid};
    bound += values;
    bound << limit << offset;
    QSqlQuery q = db.exec(QStringLiteral("SELECT r.id, r.order_id, r.user_id, r.name, r.slot_start, r.slot_end,"
                                         " r.slot_limit, r.mobile, r.time, r.status, r.pay_status, r.amount,"
                                         " r.pay_time, r.remark, r.combo_id, r.create_time, r.plan_id"
                                         " FROM reservations r WHERE r.gid = ? AND (%1) ORDER BY %2 LIMIT ? OFFSET ?")
                              .arg(condition.isEmpty() ? QStringLiteral("1") : condition, order),
                          bound);
    Json list = Json::array();
    while (q.next()) {
        Json r = Json::object();
        r["id"] = q.value(0).toLongLong();
        r["orderId"] = P::textOrNull(q.value(1));
        r["userId"] = q.value(2).toLongLong();
        r["name"] = q.value(3).toString().toStdString();
        // Takes columns 4 to 6, which is why the mobile number follows at 7. The slot columns have
        // to stay together and in this order in the SELECT.
        r["openTime"] = slotOf(q, 4);
        r["mobile"] = q.value(7).toString().toStdString();
        r["time"] = P::valueOf(q.value(8), P::Kind::NumericText);
        r["status"] = q.value(9).toLongLong();
        r["payStatus"] = q.value(10).toLongLong();
        r["amount"] = P::integerOrNull(q.value(11));
        r["payTime"] = P::valueOf(q.value(12), P::Kind::NumericText);
        r["remark"] = P::textOrNull(q.value(13));
        r["combo"] = comboOf(db, cdnBase, q.value(14));
        // Null unless a stored variant is found below and reads as a JSON object.
        r["comboSku"] = nullptr;
        // The variant booked, kept by the wallet's seed as its record's JSON.
        if (const auto sku = db.scalar(QStringLiteral("SELECT sku FROM wallet_reservation_skus WHERE reservation_id = ?"),
                                       {q.value(0)});
            sku && !sku->isNull()) {
            // Parsed without exceptions, so one damaged text leaves this reservation's variant
            // null and does not fail the whole list.
            const Json parsed = Json::parse(sku->toString().toStdString(), nullptr, false);
            if (parsed.is_object())
                r["comboSku"] = parsed;
        }
        r["createTime"] = q.value(15).toLongLong();
        // The full plan record is nested, with its own queries for each reservation that has one.
        // A plan_id whose plan no longer exists gives null, as plan() does.
        r["plan"] = q.value(16).isNull() ? Json(nullptr) : plan(db, gid, cdnBase, q.value(16).toLongLong());
        list.push_back(std::move(r));
    }
    return list;
}

// Null when the id is unknown or belongs to another studio, by the gid test in reservations().
Json ScheduleRecords::reservation(const Database &db, qint64 gid, const QString &cdnBase, qint64 id)
{
    const Json list = reservations(db, gid, cdnBase, QStringLiteral("r.id = ?"), {id}, QStringLiteral("r.id"), 0, 1);
    return list.empty() ? Json(nullptr) : list.front();
}

// One fixed date makes the results comparable as times of day. In a UTC zone 9:30 gives
// 31570200000: 365 days are 31536000 seconds, plus 34200 for the time. An hour or minute out of
// range makes the QTime invalid, and QDateTime then uses midnight.
qint64 ScheduleRecords::timeOfDay(int hour, int minute)
{
    return QDateTime(QDate(1971, 1, 1), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Goes back to the first of the month before adding one, so any day of January leads to 1
// February, and December leads to 1 January of the next year.
qint64 ScheduleRecords::nextMonth(qint64 monthMs)
{
    const QDate date = QDateTime::fromMSecsSinceEpoch(monthMs).date();
    return QDate(date.year(), date.month(), 1).addMonths(1).startOfDay().toMSecsSinceEpoch();
}

// Steps by calendar date, not by 24 hours, because a day on which the clocks change lasts 23 or
// 25. Any moment of 31 December gives the start of 1 January.
qint64 ScheduleRecords::nextDay(qint64 dayMs)
{
    return QDateTime::fromMSecsSinceEpoch(dayMs).date().addDays(1).startOfDay().toMSecsSinceEpoch();
}

} // namespace vantrel::standin
