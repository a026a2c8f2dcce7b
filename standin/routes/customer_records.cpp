/*
 * Keeps a studio's customers and the lists around them in SQLite tables and turns their rows into
 * the JSON records that the route handlers send back. schema() supplies the tables and the seed
 * function; the readers build their records from column positions, so a SELECT list and the code
 * that reads it have to change together. A Filter gathers conditions and their values in step,
 * whereOf() puts the studio's own condition in front, and both the list and the count use that
 * result. Dictionary entries are marked deleted, and each reader decides for itself whether such
 * an entry still shows.
 */
#include "routes/customer_records.h"

#include "database.h"
#include "routes/route_helpers.h"
#include "routes/customer_seed.h"

#include <QDateTime>

namespace vantrel::standin {

namespace {

using Json = CustomerRecords::Json;

// Builds a dictionary entry from eight neighbouring columns starting at first, in the order of
// dicColumns. With withValue set, a ninth column at first + 8 is read too, which is where
// fieldsOf() places f.value.
Json dicFromQuery(const QSqlQuery &q, int first, bool withValue)
{
    Json entry = Json::object();
    entry["id"] = q.value(first).toLongLong();
    entry["type"] = q.value(first + 1).toLongLong();
    entry["name"] = q.value(first + 2).toString().toStdString();
    entry["form"] = RouteHelpers::textOrNull(q.value(first + 3));
    entry["sortNo"] = q.value(first + 4).toLongLong();
    entry["isUse"] = q.value(first + 5).toLongLong();
    entry["isShow"] = q.value(first + 6).toLongLong();
    entry["isDeleted"] = q.value(first + 7).toLongLong();
    if (withValue)
        entry["value"] = RouteHelpers::textOrNull(q.value(first + 8));
    return entry;
}

// The offsets in dicFromQuery() depend on this order. A statement that uses the list must give
// customer_dics the alias d.
const char *dicColumns = "d.id, d.type, d.name, d.form, d.sort_no, d.is_use, d.is_show, d.is_deleted";

// The inner join together with is_deleted = 0 hides a tag whose entry was deleted, though its row
// in customer_tags stays. The id settles the order between equal sort numbers.
Json tagsOf(const Database &db, qint64 customerId)
{
    Json tags = Json::array();
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM customer_tags t JOIN customer_dics d ON d.id = t.dic_id"
                                         " WHERE t.customer_id = ? AND d.is_deleted = 0 ORDER BY d.sort_no, d.id")
                              .arg(QLatin1String(dicColumns)),
                          {customerId});
    while (q.next())
        tags.push_back(dicFromQuery(q, 0, false));
    return tags;
}

// Works like tagsOf(), but adds the customer's own text after the dictionary columns. A field the
// customer has no row for is left out, not listed with a null value.
Json fieldsOf(const Database &db, qint64 customerId)
{
    Json fields = Json::array();
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1, f.value FROM customer_fields f"
                                         " JOIN customer_dics d ON d.id = f.dic_id"
                                         " WHERE f.customer_id = ? AND d.is_deleted = 0 ORDER BY d.sort_no, d.id")
                              .arg(QLatin1String(dicColumns)),
                          {customerId});
    while (q.next())
        fields.push_back(dicFromQuery(q, 0, true));
    return fields;
}

// Puts c.gid first, so callers must bind the gid before filter.values. With no conditions the text
// is just c.gid = ?, which selects the whole studio.
QString whereOf(const CustomerRecords::Filter &filter)
{
    // Each condition in brackets: one with an OR must not escape the studio's own rows.
    QStringList all{QStringLiteral("c.gid = ?")};
    for (const QString &condition : filter.conditions)
        all.append(QLatin1Char('(') + condition + QLatin1Char(')'));
    return all.join(QStringLiteral(" AND "));
}

} // namespace

// Appends a condition and its values in one step. The number of values must equal the question
// marks in the condition, since binding goes by position and a mismatch shifts all the values that
// follow.
void CustomerRecords::Filter::add(const QString &condition, const QVariantList &bound)
{
    conditions.append(QLatin1Char('(') + condition + QLatin1Char(')'));
    values += bound;
}

void CustomerRecords::Filter::addIn(const QString &column, const QList<qint64> &ids)
{
    // An empty list means that the criterion was not given, so it adds no restriction; it does not
    // mean that nothing matches.
    if (ids.isEmpty())
        return;
    // Three ids give three placeholders and three bound values; the ids themselves do not become
    // part of the SQL text.
    add(column + QStringLiteral(" IN (") + RouteHelpers::placeholders(ids.size()) + QLatin1Char(')'),
        RouteHelpers::variants(ids));
}

// The tables are declared with IF NOT EXISTS, so running the statements against an existing store
// keeps its data. For the same reason a column added here does not appear in a table that already
// exists.
SchemaModule CustomerRecords::schema()
{
    SchemaModule module;
    module.name = QStringLiteral("customers");
    // Tables that reference customers(id) with ON DELETE CASCADE lose their rows along with the
    // customer; SQLite does this only on connections where foreign_keys is on. The pair key of
    // customer_tags and customer_fields allows one row per customer and entry, which the INSERT OR
    // IGNORE and INSERT OR REPLACE statements of the customer routes rely on.
    module.statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS customer_dics ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " gid INTEGER NOT NULL,"
                       " type INTEGER NOT NULL,"
                       " name TEXT NOT NULL,"
                       " form TEXT,"
                       " sort_no INTEGER NOT NULL DEFAULT 0,"
                       " is_use INTEGER NOT NULL DEFAULT 1,"
                       " is_show INTEGER NOT NULL DEFAULT 1,"
                       " is_deleted INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS customers ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " gid INTEGER NOT NULL,"
                       " nickname TEXT NOT NULL,"
                       " mobile_num TEXT,"
                       " avatar TEXT,"
                       " gender INTEGER,"
                       " birthday INTEGER,"
                       " source_channel INTEGER,"
                       " vip_level INTEGER,"
                       " color_mark INTEGER,"
                       " status INTEGER,"
                       " enter_time INTEGER NOT NULL,"
                       " update_time INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS customer_tags ("
                       " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
                       " dic_id INTEGER NOT NULL,"
                       " PRIMARY KEY (customer_id, dic_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS customer_fields ("
                       " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
                       " dic_id INTEGER NOT NULL,"
                       " value TEXT,"
                       " PRIMARY KEY (customer_id, dic_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS customer_consumes ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " gid INTEGER NOT NULL,"
                       " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
                       " title TEXT,"
                       " consume_way INTEGER NOT NULL,"
                       " consume_type INTEGER,"
                       " amount INTEGER,"
                       " consume_time INTEGER,"
                       " update_time INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS source_customers ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " gid INTEGER NOT NULL,"
                       " nickname TEXT NOT NULL,"
                       " avatar TEXT NOT NULL DEFAULT '',"
                       " mobile_num TEXT,"
                       " gender INTEGER,"
                       " last_action_time INTEGER NOT NULL,"
                       " target_type INTEGER NOT NULL,"
                       " target_id INTEGER,"
                       " target_title TEXT,"
                       " source INTEGER NOT NULL,"
                       " is_new INTEGER NOT NULL DEFAULT 1)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS customer_footprints ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " gid INTEGER NOT NULL,"
                       " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
                       " target_type INTEGER NOT NULL,"
                       " target_id INTEGER,"
                       " target_title TEXT,"
                       " source INTEGER NOT NULL,"
                       " create_time INTEGER NOT NULL)"),
    };
    // Only the address of the seed function is stored here; this call seeds nothing.
    module.seed = &CustomerSeed::seed;
    return module;
}

// Reads one page of customers and completes each record with two more queries, one for tags and
// one for custom fields, so the cost grows with the page size. The default limit of -1 means no
// limit in SQLite.
Json CustomerRecords::customers(const Database &db, qint64 gid, const Filter &filter, qint64 offset,
                                qint64 limit)
{
    // The totals come from subqueries because a join to customer_consumes would repeat a customer
    // once per consumption. The LEFT JOINs keep customers without a channel, level or mark; their
    // is_deleted tests stand in ON, since in WHERE they would drop those customers.
    const QString sql = QStringLiteral(
        "SELECT c.id, c.nickname, c.mobile_num, c.avatar, c.gender, c.birthday,"
        " (SELECT COUNT(*) FROM customer_consumes k WHERE k.customer_id = c.id),"
        " (SELECT COALESCE(SUM(k.amount), 0) FROM customer_consumes k WHERE k.customer_id = c.id),"
        " c.source_channel, sc.name, c.vip_level, vl.name, c.color_mark, cm.name, c.status, c.update_time"
        " FROM customers c"
        " LEFT JOIN customer_dics sc ON sc.id = c.source_channel AND sc.is_deleted = 0"
        " LEFT JOIN customer_dics vl ON vl.id = c.vip_level AND vl.is_deleted = 0"
        " LEFT JOIN customer_dics cm ON cm.id = c.color_mark AND cm.is_deleted = 0"
        " WHERE %1 ORDER BY %2 LIMIT ? OFFSET ?")
                            .arg(whereOf(filter), filter.order);
    // The values must follow the placeholders: the gid, the filter's values, then the limit before
    // the offset, which is the reverse of the parameter order. A filter on one id gives gid, id,
    // limit, offset.
    QVariantList values{gid};
    values += filter.values;
    values << limit << offset;
    Json list = Json::array();
    QSqlQuery q = db.exec(sql, values);
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // toLongLong() would turn NULL into 0, so the optional stays empty for NULL and keeps a
        // missing gender apart from a stored 0.
        std::optional<qint64> gender;
        if (!q.value(4).isNull())
            gender = q.value(4).toLongLong();
        Json c = Json::object();
        c["id"] = id;
        c["nickname"] = q.value(1).toString().toStdString();
        c["mobileNum"] = RouteHelpers::textOrNull(q.value(2));
        c["avatar"] = RouteHelpers::textOrNull(q.value(3));
        c["gender"] = RouteHelpers::integerOrNull(q.value(4));
        // No gender stored, no gender text.
        c["genderStr"] = gender ? Json(genderText(gender).toStdString()) : Json(nullptr);
        c["birthday"] = RouteHelpers::integerOrNull(q.value(5));
        // The stored milliseconds become a date in the local time zone, so the text depends on the
        // zone the process runs in.
        c["birthdayStr"] = q.value(5).isNull()
                               ? Json(nullptr)
                               : Json(QDateTime::fromMSecsSinceEpoch(q.value(5).toLongLong())
                                          .toString(QStringLiteral("yyyy-MM-dd"))
                                          .toStdString());
        c["countSummary"] = q.value(6).toLongLong();
        c["amountSummary"] = q.value(7).toLongLong();
        // A reference to an entry deleted since reads as none.
        const bool channel = !q.value(9).isNull();
        // The name column of the dictionary is NOT NULL, so a null name here means that the join
        // found no live entry. The id is then dropped too, and id and name are null together.
        const bool level = !q.value(11).isNull();
        const bool mark = !q.value(13).isNull();
        c["sourceChannel"] = channel ? RouteHelpers::integerOrNull(q.value(8)) : Json(nullptr);
        c["sourceChannelName"] = RouteHelpers::textOrNull(q.value(9));
        c["vipLevel"] = level ? RouteHelpers::integerOrNull(q.value(10)) : Json(nullptr);
        c["vipLevelName"] = RouteHelpers::textOrNull(q.value(11));
        c["colorMark"] = mark ? RouteHelpers::integerOrNull(q.value(12)) : Json(nullptr);
        c["colorMarkColor"] = RouteHelpers::textOrNull(q.value(13));
        c["tags"] = tagsOf(db, id);
        c["extFields"] = fieldsOf(db, id);
        c["status"] = RouteHelpers::integerOrNull(q.value(14));
        c["updateTime"] = q.value(15).toLongLong();
        list.push_back(std::move(c));
    }
    return list;
}

// Uses the same WHERE text and values as customers(), but no limit, so the total covers all pages.
qint64 CustomerRecords::countCustomers(const Database &db, qint64 gid, const Filter &filter)
{
    QVariantList values{gid};
    values += filter.values;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM customers c WHERE %1").arg(whereOf(filter)), values)
        .value_or(0)
        .toLongLong();
}

// Goes through customers() so that a single customer has the same shape as a list element. An id
// of another studio gives null, because the studio condition still applies.
Json CustomerRecords::customer(const Database &db, qint64 gid, qint64 id)
{
    Filter filter;
    filter.add(QStringLiteral("c.id = ?"), {id});
    const Json list = customers(db, gid, filter, 0, 1);
    return list.empty() ? Json(nullptr) : list.front();
}

// Finds deleted entries as well, since is_deleted is not tested; isDataDic() tells whether an
// entry may still be referenced.
Json CustomerRecords::dataDic(const Database &db, qint64 gid, qint64 id)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM customer_dics d WHERE d.gid = ? AND d.id = ?")
                              .arg(QLatin1String(dicColumns)),
                          {gid, id});
    return q.next() ? dicFromQuery(q, 0, false) : Json(nullptr);
}

// The type takes part in the match, so a level's id is refused where a tag is expected. is_use is
// not tested: an entry that is switched off still counts.
bool CustomerRecords::isDataDic(const Database &db, qint64 gid, qint64 id, qint64 type)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM customer_dics WHERE gid = ? AND id = ? AND type = ?"
                                    " AND is_deleted = 0"),
                     {gid, id, type})
        .has_value();
}

// Matches the name exactly, without trimming or folding case. Several live entries may share a
// name; the lowest sort number wins, then the lowest id.
std::optional<qint64> CustomerRecords::findDataDicByName(const Database &db, qint64 gid, qint64 type,
                                                         const QString &name)
{
    const auto id = db.scalar(QStringLiteral("SELECT id FROM customer_dics WHERE gid = ? AND type = ? AND name = ?"
                                             " AND is_deleted = 0 ORDER BY sort_no, id"),
                              {gid, type, name});
    if (!id)
        return std::nullopt;
    return id->toLongLong();
}

// The join has no is_deleted test, so a record goes on showing the name of a type that was deleted
// later, whereas customers() hides deleted references.
Json CustomerRecords::consumeRecord(const Database &db, qint64 gid, qint64 id)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT k.id, k.title, k.consume_way, k.consume_type, d.name, k.amount,"
                                         " k.consume_time, k.update_time FROM customer_consumes k"
                                         " LEFT JOIN customer_dics d ON d.id = k.consume_type"
                                         " WHERE k.gid = ? AND k.id = ?"),
                          {gid, id});
    if (!q.next())
        return nullptr;
    Json record = Json::object();
    record["id"] = q.value(0).toLongLong();
    record["title"] = RouteHelpers::textOrNull(q.value(1));
    record["consumeWay"] = q.value(2).toLongLong();
    record["consumeType"] = RouteHelpers::integerOrNull(q.value(3));
    record["consumeTypeName"] = RouteHelpers::textOrNull(q.value(4));
    record["amount"] = RouteHelpers::integerOrNull(q.value(5));
    record["consumeTime"] = RouteHelpers::integerOrNull(q.value(6));
    record["updateTime"] = q.value(7).toLongLong();
    return record;
}

// A missing avatar becomes an empty string here, while customers() gives null for it. When the
// studio has no such customer the result is a JSON null, which callers have to test for.
Json CustomerRecords::userOf(const Database &db, qint64 gid, qint64 customerId)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, avatar, nickname, gender, mobile_num FROM customers"
                                         " WHERE gid = ? AND id = ?"),
                          {gid, customerId});
    if (!q.next())
        return nullptr;
    return {{"id", q.value(0).toLongLong()},
            {"avatar", q.value(1).toString().toStdString()},
            {"nickname", q.value(2).toString().toStdString()},
            {"gender", RouteHelpers::integerOrNull(q.value(3))},
            {"mobileNum", RouteHelpers::textOrNull(q.value(4))}};
}

// An empty optional compares unequal to a number, so a missing gender, 0 and numbers other than 1
// and 2 all reach the last line.
QString CustomerRecords::genderText(const std::optional<qint64> &gender)
{
    if (gender == 1)
        return QStringLiteral("男");
    if (gender == 2)
        return QStringLiteral("女");
    return QStringLiteral("未知");
}

} // namespace vantrel::standin
