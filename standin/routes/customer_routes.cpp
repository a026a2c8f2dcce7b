/*
 * Answers the customer endpoints: the register, its dictionary, consumption records, footprints
 * and visitors who are not registered yet. install() binds each path to one handler, which takes
 * the database and clock from the context and the gid from the session; the statements, or the
 * checks before them, use that gid to stay within the studio. Handlers check the input, write
 * where needed and build most replies through CustomerRecords, reading back what they stored. Bad
 * parameters mostly leave a handler as ParamError, while missing rows and failed inserts are
 * returned as replies. Merging customers and registering a visitor each run in a transaction.
 */
#include "routes/customer_routes.h"

#include "api_code.h"
#include "clock.h"
#include "database.h"
#include "routes/customer_import_check.h"
#include "routes/customer_records.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "stand_in_context.h"

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;
using P = RouteHelpers;
using Filter = CustomerRecords::Filter;


// The reply body of write handlers that have no record to send back.
Json succeed(bool value = true)
{
    return {{"succeed", value}};
}

// The criteria of the customer list and search.
Filter searchFilter(const RouteRequest &request)
{
    // Each criterion adds a condition only when the request carries it, and the conditions are
    // joined with AND. Inside one list any value suffices: levels 3 and 4 with colour mark 9
    // select customers of level 3 or 4 that also have mark 9.
    Filter f;
    f.addIn(QStringLiteral("c.id"), P::idList(request, QStringLiteral("ids")));
    // A name made of blanks counts as not given. The literal reaches SQLite as ESCAPE '\', so a
    // percent sign or underscore with a backslash before it in the pattern matches only itself.
    if (const auto name = P::text(request, QStringLiteral("nickname")); name && !name->trimmed().isEmpty())
        f.add(QStringLiteral("c.nickname LIKE ? ESCAPE '\\'"), {P::likeContains(name->trimmed())});
    if (const auto mobile = P::text(request, QStringLiteral("mobileNum")); mobile && !mobile->trimmed().isEmpty())
        f.add(QStringLiteral("c.mobile_num LIKE ? ESCAPE '\\'"), {P::likeContains(mobile->trimmed())});
    // NULL IN (...) is not true in SQL, so a plain comparison would pass over customers without a
    // gender. For genders 0 and 1 the column becomes COALESCE(c.gender, 0), which matches NULL, 0
    // and 1; for gender 1 alone NULL stays out.
    const QList<qint64> genders = P::idList(request, QStringLiteral("genders"));
    if (!genders.isEmpty()) {
        // "Not stated" also covers customers without a gender.
        const QString column = genders.contains(0) ? QStringLiteral("COALESCE(c.gender, 0)")
                                                   : QStringLiteral("c.gender");
        f.addIn(column, genders);
    }
    if (const auto begin = P::checkedInteger(request, QStringLiteral("enterTimeBegin")))
        f.add(QStringLiteral("c.enter_time >= ?"), {*begin});
    // The end is taken as the start of the last day: one day of 86400000 milliseconds is added and
    // the comparison is strict. An end of 1000 accepts times up to 86400999. The birthday range
    // below works the same way.
    if (const auto end = P::checkedInteger(request, QStringLiteral("enterTimeEnd")))
        f.add(QStringLiteral("c.enter_time < ? + 86400000"), {*end});
    // This compares the full stored date including the year, so it selects by date of birth and
    // not by the yearly return of the birthday. Customers without a birthday drop out as soon as
    // either end is given.
    if (const auto begin = P::checkedInteger(request, QStringLiteral("birthdayTimeBegin")))
        f.add(QStringLiteral("c.birthday >= ?"), {*begin});
    if (const auto end = P::checkedInteger(request, QStringLiteral("birthdayTimeEnd")))
        f.add(QStringLiteral("c.birthday < ? + 86400000"), {*end});
    f.addIn(QStringLiteral("c.source_channel"), P::idList(request, QStringLiteral("sourceChannels")));
    f.addIn(QStringLiteral("c.color_mark"), P::idList(request, QStringLiteral("colorMarks")));
    f.addIn(QStringLiteral("c.vip_level"), P::idList(request, QStringLiteral("vipLevels")));
    const QList<qint64> tags = P::idList(request, QStringLiteral("tags"));
    // EXISTS keeps one row per customer even when several of the wanted tags match; a join would
    // repeat the customer and spoil both the paging and the total. One matching tag is enough.
    if (!tags.isEmpty())
        f.add(QStringLiteral("EXISTS (SELECT 1 FROM customer_tags t WHERE t.customer_id = c.id AND t.dic_id IN (%1))")
                  .arg(P::placeholders(tags.size())),
              P::variants(tags));
    const QList<qint64> types = P::idList(request, QStringLiteral("consumeTypes"));
    // Selects customers with at least one consumption of a wanted type. The totals in the record
    // and the sorting below still take in all of the customer's consumptions, not just those
    // types.
    if (!types.isEmpty())
        f.add(QStringLiteral("EXISTS (SELECT 1 FROM customer_consumes k WHERE k.customer_id = c.id"
                             " AND k.consume_type IN (%1))")
                  .arg(P::placeholders(types.size())),
              P::variants(types));

    QStringList order;
    // Adds an ORDER BY term for 1 (ascending) or -1 (descending). A missing key is an empty
    // optional and equals neither, so it adds nothing, as does another number. The request only
    // chooses between fixed texts.
    const auto direction = [&](const QString &key, const QString &expression) {
        const auto sort = P::checkedInteger(request, key);
        if (sort == 1 || sort == -1)
            order.append(expression + (sort == 1 ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    };
    // The count sorts ahead of the amount whenever both are asked for, whatever their order in the
    // request. The expressions are the ones customers() selects for its two totals.
    direction(QStringLiteral("countSort"),
              QStringLiteral("(SELECT COUNT(*) FROM customer_consumes k WHERE k.customer_id = c.id)"));
    direction(QStringLiteral("amountSort"),
              QStringLiteral("(SELECT COALESCE(SUM(k.amount), 0) FROM customer_consumes k WHERE k.customer_id = c.id)"));
    // The unique id comes last, so customers with equal totals keep a fixed order and do not move
    // between pages. With countSort -1 and amountSort 1 the result is count DESC, amount ASC, c.id
    // DESC.
    order.append(QStringLiteral("c.id DESC"));
    f.order = order.join(QStringLiteral(", "));
    return f;
}

// Dictionary ids up to this are the system's own entries.
constexpr qint64 kSystemDicIdMax = 10000;

// The customer's fields of a create or update body, checked against the
// studio's dictionary.
struct CustomerFields
{
    // nickname is the only field that has to be filled. The QVariant fields can hold a null, which
    // is stored as SQL NULL. readCustomer() keeps tags free of duplicates but lets extFields
    // repeat an id.
    QString nickname;
    QVariant mobileNum, avatar, gender, birthday, sourceChannel, vipLevel, colorMark, status;
    QList<qint64> tags;
    QList<std::pair<qint64, QVariant>> extFields;
};

// Reads an optional reference to a dictionary entry. A missing id becomes NULL; an id that is
// present must be a live entry of this studio with the given type, or the request ends with an
// error that names the key.
QVariant dicRef(const Database &db, qint64 gid, const Json &body, const char *key, qint64 type)
{
    const auto id = P::jsonInteger(body, key);
    if (id && !CustomerRecords::isDataDic(db, gid, *id, type))
        throw ParamError(QStringLiteral("无效的字典项：%1").arg(QString::fromUtf8(key)));
    return P::orNull(id);
}

// Checks the whole body before it returns, so create and update start writing only once every
// field has passed. Apart from the name, fields may be missing and then become null, which an
// update stores as well, except for status.
CustomerFields readCustomer(const Database &db, qint64 gid, const Json &body)
{
    CustomerFields c;
    c.nickname = P::jsonText(body, "nickname").value_or(QString()).trimmed();
    if (c.nickname.isEmpty())
        throw ParamError(QStringLiteral("请填写客户姓名"));
    c.mobileNum = P::orNull(P::jsonText(body, "mobileNum"));
    c.avatar = P::orNull(P::jsonText(body, "avatar"));
    // Accepts 0, 1 and 2 or no gender at all; genderText() has its own texts for 1 and 2.
    const auto gender = P::jsonInteger(body, "gender");
    if (gender && (*gender < 0 || *gender > 2))
        throw ParamError(QStringLiteral("参数错误：gender"));
    c.gender = P::orNull(gender);
    c.birthday = P::orNull(P::jsonInteger(body, "birthday"));
    // The numbers are the dictionary types: 1 for source channels, 6 for levels and 5 for colour
    // marks. Tags use 3 and custom fields 4 further down, and consumption types use 2.
    c.sourceChannel = dicRef(db, gid, body, "sourceChannel", 1);
    c.vipLevel = dicRef(db, gid, body, "vipLevel", 6);
    c.colorMark = dicRef(db, gid, body, "colorMark", 5);
    c.status = P::orNull(P::jsonInteger(body, "status"));
    // Treats a missing key and an explicit null as an empty list, and refuses anything else that
    // is not an array. It returns a copy, which the range-based loops below keep alive until they
    // end.
    const auto entries = [&](const char *key) {
        const auto found = body.find(key);
        if (found == body.end() || found->is_null())
            return Json::array();
        if (!found->is_array())
            throw ParamError(QStringLiteral("参数错误：%1").arg(QString::fromUtf8(key)));
        return *found;
    };
    for (const Json &tag : entries("tags")) {
        const auto id = tag.is_object() ? P::jsonInteger(tag, "id") : std::nullopt;
        // Tests the optional before it is dereferenced, so an entry that is no object or has no id
        // gets the same error as an unknown tag.
        if (!id || !CustomerRecords::isDataDic(db, gid, *id, 3))
            throw ParamError(QStringLiteral("无效的标签"));
        // Repeated tags are dropped because writeLists() uses a plain INSERT, which would break
        // the pair key of customer_tags on the second copy. Tags 5, 8, 5 become 5, 8.
        if (!c.tags.contains(*id))
            c.tags.append(*id);
    }
    for (const Json &field : entries("extFields")) {
        const auto id = field.is_object() ? P::jsonInteger(field, "id") : std::nullopt;
        if (!id || !CustomerRecords::isDataDic(db, gid, *id, 4))
            throw ParamError(QStringLiteral("无效的自定义字段"));
        // Repeated fields are kept, and INSERT OR REPLACE in writeLists() lets the last one win:
        // values "a" and then "b" for the same id leave "b".
        c.extFields.append({*id, P::orNull(P::jsonText(field, "value"))});
    }
    return c;
}

// Replaces both lists completely: old rows go first, so an entry left out of the request is
// removed and an empty list clears everything. The customer's row must exist already, because both
// tables reference it.
void writeLists(const Database &db, qint64 customerId, const CustomerFields &c)
{
    db.exec(QStringLiteral("DELETE FROM customer_tags WHERE customer_id = ?"), {customerId});
    db.exec(QStringLiteral("DELETE FROM customer_fields WHERE customer_id = ?"), {customerId});
    for (qint64 tag : c.tags)
        db.exec(QStringLiteral("INSERT INTO customer_tags (customer_id, dic_id) VALUES (?, ?)"), {customerId, tag});
    for (const auto &[id, value] : c.extFields)
        db.exec(QStringLiteral("INSERT OR REPLACE INTO customer_fields (customer_id, dic_id, value) VALUES (?, ?, ?)"),
                {customerId, id, value});
}

// The gid in the condition makes a customer of another studio look missing. customerMerge() leans
// on this check, as several of its statements go by customer id alone.
bool customerExists(const Database &db, qint64 gid, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM customers WHERE gid = ? AND id = ?"), {gid, id}).has_value();
}

// The dictionary entry fields of a create or update.
struct DicFields
{
    // An empty optional means that the request did not give the field: createDic() then uses a
    // default, and customerDataDicUpdate() keeps the stored value.
    std::optional<qint64> type, sortNo, isUse, isShow;
    std::optional<QString> name, form;
};

// Checks only the fields that are present, so the same function serves create, update and
// switching on. Whether type and name may be missing is left to the caller; createDic() requires
// both.
DicFields readDic(const Json &entry)
{
    if (!entry.is_object())
        throw ParamError(QStringLiteral("参数错误：dataDic"));
    // The values are assigned by position and must follow the order in which DicFields declares
    // its members: the four numbers first, then the two texts.
    DicFields d{P::jsonInteger(entry, "type"), P::jsonInteger(entry, "sortNo"), P::jsonInteger(entry, "isUse"),
                P::jsonInteger(entry, "isShow"), P::jsonText(entry, "name"), P::jsonText(entry, "form")};
    // The six types are the ones the customer register uses: channel, consumption type, tag,
    // custom field, colour mark and level, from 1 to 6.
    if (d.type && (*d.type < 1 || *d.type > 6))
        throw ParamError(QStringLiteral("参数错误：type"));
    if (d.name && d.name->trimmed().isEmpty())
        throw ParamError(QStringLiteral("请填写名称"));
    // The input forms a custom field can have. The value is checked for every type, though
    // createDic() and the update statement store it for type 4 only.
    static const QStringList forms{QStringLiteral("string"), QStringLiteral("text"), QStringLiteral("address")};
    if (d.form && !forms.contains(*d.form))
        throw ParamError(QStringLiteral("参数错误：form"));
    return d;
}

// Inserts one entry and returns its id, or an empty optional when the insert gives none. Names are
// trimmed here, since readDic() trims only to see whether anything is left.
std::optional<qint64> createDic(const Database &db, qint64 gid, const DicFields &d)
{
    if (!d.type || !d.name)
        throw ParamError(QStringLiteral("请填写字典类型和名称"));
    // Without a sort number the entry goes to the end of its type: with numbers 1, 2 and 5 it gets
    // 6, and the first entry gets 1. Deleted entries count towards the maximum. The query runs
    // even when a number was given, because the argument of value_or() is evaluated in any case.
    const qint64 sortNo = d.sortNo.value_or(
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(sort_no), 0) + 1 FROM customer_dics WHERE gid = ? AND type = ?"),
                  {gid, *d.type})
            .value_or(1)
            .toLongLong());
    // Only custom fields, type 4, have a form, with "string" as the default. Other types store
    // NULL, even when the request sent a form.
    const QString form = *d.type == 4 ? d.form.value_or(QStringLiteral("string")) : QString();
    return db.insert(QStringLiteral("INSERT INTO customer_dics (gid, type, name, form, sort_no, is_use, is_show)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {gid, *d.type, d.name->trimmed(), *d.type == 4 ? QVariant(form) : QVariant(QMetaType(QMetaType::QString)),
                      sortNo, d.isUse.value_or(1), d.isShow.value_or(1)});
}

// Expects the columns in the order customerUserFootprintList() selects them: id, target type,
// target id, target title, source, create time. The caller passes in user because it is the same
// for the whole list.
Json footprintOf(const QSqlQuery &q, const Json &user, qint64 gid)
{
    // A footprint without a target id keeps a null target, so a title stored without an id does
    // not show.
    Json target = nullptr;
    if (!q.value(2).isNull())
        target = {{"id", q.value(2).toLongLong()}, {"title", q.value(3).toString().toStdString()}, {"cover", ""}};
    // Shared by another user: every other one names its sharer, the rest
    // came through a share whose sharer is no longer known.
    static const char *const kSharers[] = {"小鹿", "阿青", "Momo", "陈一一"};
    // The sharer is derived from the footprint's id, so repeated requests show the same one. With
    // source 3, id 6 is even and 6 % 4 is 2, which gives sharer id 900002; id 7 is odd and keeps
    // null.
    const qint64 id = q.value(0).toLongLong();
    Json sharer = nullptr;
    if (q.value(4).toLongLong() == 3 && id % 2 == 0)
        sharer = {{"id", 900000 + id % 4}, {"avatar", ""}, {"nickname", kSharers[id % 4]}, {"gender", nullptr},
                  {"mobileNum", nullptr}};
    return {{"photogId", gid},          {"user", user},
            {"targetType", q.value(1).toLongLong()}, {"target", target},
            {"source", q.value(4).toLongLong()},      {"sourceUser", sharer},
            {"createTime", q.value(5).toLongLong()}};
}

// Groups the live entries by type under text keys such as "1". Entries that are switched off are
// included, with isUse telling them apart, and a type without entries has no key.
RouteReply customerDataDicMapType(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Json groups = Json::object();
    QSqlQuery q = db.exec(QStringLiteral("SELECT id FROM customer_dics WHERE gid = ? AND is_deleted = 0"
                                         " ORDER BY type, sort_no, id"),
                          {r.session->gid});
    while (q.next()) {
        const Json entry = CustomerRecords::dataDic(db, r.session->gid, q.value(0).toLongLong());
        // push_back() turns the null that operator[] creates for a new key into an array.
        // ordered_json keeps insertion order, so the ORDER BY of the query fixes the order of both
        // the groups and their entries.
        groups[std::to_string(entry["type"].get<qint64>())].push_back(entry);
    }
    return RouteReply::success(groups);
}

// Creates several entries in one request and answers with them in the order they were sent.
RouteReply customerDataDicCreate(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const Json &body = P::body(r);
    const auto entries = body.find("dataDics");
    if (entries == body.end() || !entries->is_array() || entries->empty())
        throw ParamError(QStringLiteral("参数错误：dataDics"));
    // The whole list goes through readDic() before the first insert, so a value refused there ends
    // the request with nothing written.
    QList<DicFields> fields;
    for (const Json &entry : *entries)
        fields.append(readDic(entry));
    Json created = Json::array();
    for (const DicFields &d : fields) {
        const auto id = createDic(db, r.session->gid, d);
        if (!id)
            return RouteReply::failure(ApiCode::busy, QStringLiteral("系统繁忙"));
        // Reads the entry back, so the reply shows the sort number, form and flags that
        // createDic() or the table defaults filled in.
        created.push_back(CustomerRecords::dataDic(db, r.session->gid, *id));
    }
    return RouteReply::success(created);
}

// Changes only the fields that were sent. The type stays as it is: readDic() checks a type in the
// request, but the statement does not store it.
RouteReply customerDataDicUpdate(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const Json &body = P::body(r);
    const auto entry = body.find("dataDic");
    if (entry == body.end())
        throw ParamError(QStringLiteral("参数错误：dataDic"));
    const auto id = P::jsonInteger(*entry, "id");
    const DicFields d = readDic(*entry);
    const qint64 gid = r.session->gid;
    // dataDic() also finds deleted entries, so they can be changed as well; is_deleted itself is
    // not touched here.
    if (!id || CustomerRecords::dataDic(db, gid, *id).is_null())
        return P::notFound(QStringLiteral("字典项"));
    // A null parameter makes COALESCE fall back to the stored column. With only sortNo 4 sent, the
    // name, form and flags are written back unchanged and sort_no becomes 4. form is looked at
    // only where the stored type is 4.
    db.exec(QStringLiteral("UPDATE customer_dics SET name = COALESCE(?, name),"
                           " form = CASE WHEN type = 4 THEN COALESCE(?, form) ELSE form END,"
                           " sort_no = COALESCE(?, sort_no), is_use = COALESCE(?, is_use),"
                           " is_show = COALESCE(?, is_show) WHERE gid = ? AND id = ?"),
            {P::orNull(d.name ? std::optional<QString>(d.name->trimmed()) : std::nullopt), P::orNull(d.form),
             P::orNull(d.sortNo), P::orNull(d.isUse), P::orNull(d.isShow), gid, *id});
    return RouteReply::success(CustomerRecords::dataDic(db, gid, *id));
}

// Marks the entry deleted and keeps its row, so consumption records can still show its name, while
// customers() stops showing it as channel, level, mark, tag or field. Deleting it again succeeds
// too, because the check finds deleted entries.
RouteReply customerDataDicDel(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 id = P::required(r, QStringLiteral("id"));
    if (CustomerRecords::dataDic(db, r.session->gid, id).is_null())
        return P::notFound(QStringLiteral("字典项"));
    db.exec(QStringLiteral("UPDATE customer_dics SET is_deleted = 1 WHERE gid = ? AND id = ?"), {r.session->gid, id});
    return RouteReply::success(succeed());
}

// Numbers the entries by their place in the list, starting at 1: ids 30, 10, 20 get the sort
// numbers 1, 2, 3. Entries that are not listed keep their number, and ids of another studio match
// no row.
RouteReply customerDataDicSort(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const QList<qint64> ids = P::jsonIdList(P::body(r), "ids");
    for (qsizetype i = 0; i < ids.size(); ++i)
        db.exec(QStringLiteral("UPDATE customer_dics SET sort_no = ? WHERE gid = ? AND id = ?"),
                {i + 1, r.session->gid, ids.at(i)});
    return RouteReply::success(succeed());
}

// Entries with an id are switched on; entries without one (the presets a
// studio picks) are created in use.
RouteReply customerDataDicUse(StandInContext &context, const RouteRequest &r)
{
    // The type stands beside the list and holds for all of its entries, so it is required even
    // when every entry carries an id.
    Database &db = context.database;
    const Json &body = P::body(r);
    const auto type = P::jsonInteger(body, "type");
    const auto arr = body.find("arr");
    if (!type || arr == body.end() || !arr->is_array())
        throw ParamError(QStringLiteral("参数错误：arr"));
    for (const Json &entry : *arr) {
        DicFields d = readDic(entry);
        // An entry with an id changes only is_use, and only if its stored type matches; other
        // fields sent with it are checked by readDic() but not stored.
        if (const auto id = P::jsonInteger(entry, "id")) {
            db.exec(QStringLiteral("UPDATE customer_dics SET is_use = 1 WHERE gid = ? AND id = ? AND type = ?"),
                    {r.session->gid, *id, *type});
        } else {
            // The type of the request replaces one given in the entry, and isUse is forced to 1,
            // so a preset sent with isUse 0 is still created in use.
            d.type = type;
            d.isUse = 1;
            createDic(db, r.session->gid, d);
        }
    }
    return RouteReply::success(succeed());
}

// Switches entries off without deleting them: customers keep showing them, and isDataDic() still
// accepts them as references. Ids of another type or studio match no row and are passed over.
RouteReply customerDataDicUnuse(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const Json &body = P::body(r);
    const auto type = P::jsonInteger(body, "type");
    if (!type)
        throw ParamError(QStringLiteral("参数错误：type"));
    for (qint64 id : P::jsonIdList(body, "ids"))
        db.exec(QStringLiteral("UPDATE customer_dics SET is_use = 0 WHERE gid = ? AND id = ? AND type = ?"),
                {r.session->gid, id, *type});
    return RouteReply::success(succeed());
}

// Uses the same criteria, sorting and paging as customerSearch(), but answers with the bare array
// and no total.
RouteReply customerList(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const auto page = P::checkedPage(r, 50);
    return RouteReply::success(
        CustomerRecords::customers(db, r.session->gid, searchFilter(r), page.offset, page.limit));
}

RouteReply customerSearch(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const auto page = P::checkedPage(r, 50);
    // One filter serves both the count and the page, so the total belongs to the same selection as
    // the list. The count ignores paging: with 120 matches and a page of 50 the total is still
    // 120.
    const Filter filter = searchFilter(r);
    return RouteReply::success(
        {{"total", CustomerRecords::countCustomers(db, r.session->gid, filter)},
         {"list", CustomerRecords::customers(db, r.session->gid, filter, page.offset, page.limit)}});
}

// A customer of another studio gives the same answer as an id that does not exist, since
// customer() returns null for both.
RouteReply customerDetail(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const Json customer = CustomerRecords::customer(db, r.session->gid, P::required(r, QStringLiteral("id")));
    return customer.is_null() ? P::notFound(QStringLiteral("客户")) : RouteReply::success(customer);
}

// Combines counts from three tables with the list of coming birthdays. The figures come from
// separate queries without a transaction around them.
RouteReply customerSummary(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Clock &clock = context.clock;
    const qint64 gid = r.session->gid;
    // Binds the gid and nothing else, so it fits only statements with a single placeholder; the
    // count for yesterday has three and calls scalar() itself.
    const auto count = [&](const QString &sql) {
        return db.scalar(sql, {gid}).value_or(0).toLongLong();
    };
    const qint64 enter = count(QStringLiteral("SELECT COUNT(*) FROM customers WHERE gid = ?"));
    const qint64 unenter = count(QStringLiteral("SELECT COUNT(*) FROM source_customers WHERE gid = ?"));
    // Days are those of the local calendar. startOfDay() is asked for each date instead of
    // subtracting 24 hours, because a day on which the clocks change is shorter or longer.
    const QDate today = QDateTime::fromMSecsSinceEpoch(clock.nowMs()).date();
    const qint64 todayMs = today.startOfDay().toMSecsSinceEpoch();
    const qint64 yesterdayMs = today.addDays(-1).startOfDay().toMSecsSinceEpoch();
    // Birthdays from today to a week ahead, nearest first.
    Filter soon;
    // This condition is needed for the loop below, where get<qint64>() would throw on a null
    // birthday.
    soon.add(QStringLiteral("c.birthday IS NOT NULL"));
    Json remind = Json::array();
    QList<std::pair<int, Json>> found;
    // No limit is passed, so every customer with a birthday is read in full. The result is not
    // const, because matching records are moved out of it.
    Json candidates = CustomerRecords::customers(db, gid, soon);
    for (Json &c : candidates) {
        const QDate birthday = QDateTime::fromMSecsSinceEpoch(c["birthday"].get<qint64>()).date();
        // Compares month and day only, for today and the seven days after it. addDays() carries
        // over the year's end: on 28 December a birthday on 3 January is found at ahead = 6.
        for (int ahead = 0; ahead <= 7; ++ahead) {
            const QDate day = today.addDays(ahead);
            if (day.month() == birthday.month() && day.day() == birthday.day()) {
                // The record is moved away here, so the break must follow at once and c must not
                // be read again.
                found.append(std::make_pair(ahead, std::move(c)));
                break;
            }
        }
    }
    // The stable sort keeps customers with the same distance in the order they were read, highest
    // id first.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &entry : found)
        remind.push_back(std::move(entry.second));
    Json summary = Json::object();
    // Counts registered customers and visitors together: 30 registered and 12 visitors give 42,
    // with both parts listed beside it.
    summary["customerCount"] = enter + unenter;
    summary["enterCount"] = enter;
    summary["unenterCount"] = unenter;
    summary["newUnenterCount"] = count(QStringLiteral("SELECT COUNT(*) FROM source_customers WHERE gid = ? AND is_new = 1"));
    // Counts customers with at least one consumption, not consumptions: three records of one
    // customer add 1 here and 3 to consumeCount.
    summary["consumeCustomerCount"] =
        count(QStringLiteral("SELECT COUNT(DISTINCT customer_id) FROM customer_consumes WHERE gid = ?"));
    summary["consumeCount"] = count(QStringLiteral("SELECT COUNT(*) FROM customer_consumes WHERE gid = ?"));
    // SUM over no rows is NULL in SQL; COALESCE makes it 0 for a studio without consumptions.
    summary["consumeAmount"] =
        count(QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM customer_consumes WHERE gid = ?"));
    summary["remind"] = remind;
    // The range includes the start of yesterday and excludes the start of today, so a customer
    // entered exactly at midnight counts for one day only.
    summary["newCustomerCountYesterday"] =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE gid = ? AND enter_time >= ? AND enter_time < ?"),
                  {gid, yesterdayMs, todayMs})
            .value_or(0)
            .toLongLong();
    return RouteReply::success(summary);
}

// Marks all visitors of the studio as seen, which brings newUnenterCount in the summary to 0. The
// visitors themselves stay in the list.
RouteReply customerSummaryClearNewUnenter(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    db.exec(QStringLiteral("UPDATE source_customers SET is_new = 0 WHERE gid = ?"), {r.session->gid});
    return RouteReply::success(succeed());
}

// Stores a checked body as a new customer. enter_time and update_time get the same moment, read
// from the clock once.
RouteReply customerCreate(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Clock &clock = context.clock;
    const qint64 gid = r.session->gid;
    const CustomerFields c = readCustomer(db, gid, P::body(r));
    const qint64 now = clock.nowMs();
    const auto id = db.insert(
        QStringLiteral("INSERT INTO customers (gid, nickname, mobile_num, avatar, gender, birthday, source_channel,"
                       " vip_level, color_mark, status, enter_time, update_time)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {gid, c.nickname, c.mobileNum, c.avatar, c.gender, c.birthday, c.sourceChannel, c.vipLevel, c.colorMark,
         c.status, now, now});
    if (!id)
        return RouteReply::failure(ApiCode::busy, QStringLiteral("系统繁忙"));
    // The tag and field rows need the new id, so they can be written only after the insert has
    // returned it.
    writeLists(db, *id, c);
    // Reads the customer back, so the reply has names for the channel, level and mark, and the
    // lists in dictionary order.
    return RouteReply::success(CustomerRecords::customer(db, gid, *id));
}

// Overwrites the customer with the body as a whole: a body without mobileNum clears the number,
// and one without tags removes the tags. Only status keeps its stored value when it is missing.
// enter_time is not changed.
RouteReply customerUpdate(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Clock &clock = context.clock;
    const qint64 gid = r.session->gid;
    const Json &body = P::body(r);
    const auto id = P::jsonInteger(body, "id");
    if (!id || !customerExists(db, gid, *id))
        return P::notFound(QStringLiteral("客户"));
    const CustomerFields c = readCustomer(db, gid, body);
    db.exec(QStringLiteral("UPDATE customers SET nickname = ?, mobile_num = ?, avatar = ?, gender = ?, birthday = ?,"
                           " source_channel = ?, vip_level = ?, color_mark = ?, status = COALESCE(?, status),"
                           " update_time = ? WHERE gid = ? AND id = ?"),
            {c.nickname, c.mobileNum, c.avatar, c.gender, c.birthday, c.sourceChannel, c.vipLevel, c.colorMark,
             c.status, clock.nowMs(), gid, *id});
    writeLists(db, *id, c);
    return RouteReply::success(CustomerRecords::customer(db, gid, *id));
}

// Clears the link in plans before the customer goes. That table is not part of this module's
// schema, so sqlite_master is asked first; an UPDATE on a table that does not exist would be an
// SQL error.
RouteReply customerDelete(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 id = P::required(r, QStringLiteral("id"));
    if (!customerExists(db, r.session->gid, id))
        return P::notFound(QStringLiteral("客户"));
    // Plans keep their name and number; only the link to the register goes.
    if (db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'plans'")))
        db.exec(QStringLiteral("UPDATE plans SET customer_id = NULL WHERE gid = ? AND customer_id = ?"),
                {r.session->gid, id});
    // Tags, field values, consumptions and footprints are not deleted by statements of their own;
    // they rely on the cascade declared in the schema.
    db.exec(QStringLiteral("DELETE FROM customers WHERE gid = ? AND id = ?"), {r.session->gid, id});
    return RouteReply::success(succeed());
}

// Moves everything from the customer srcId to targetId and then deletes the first. The order
// matters: rows must be moved and gaps filled while the source customer still exists.
RouteReply customerMerge(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Clock &clock = context.clock;
    const qint64 gid = r.session->gid;
    const qint64 src = P::required(r, QStringLiteral("srcId"));
    const qint64 target = P::required(r, QStringLiteral("targetId"));
    // Refused first, because merging a customer with itself would end in deleting it.
    if (src == target)
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("不能与自己合并"));
    if (!customerExists(db, gid, src) || !customerExists(db, gid, target))
        return P::notFound(QStringLiteral("客户"));
    // Copies of a QSqlDatabase refer to the same connection, so the transaction started here holds
    // for statements run on that connection until the commit.
    QSqlDatabase handle = db.handle();
    handle.transaction();
    // Consumptions and footprints change their owner before the delete, whose cascade would
    // otherwise take them along. The ids alone are enough here, as both were checked against the
    // studio.
    for (const char *table : {"customer_consumes", "customer_footprints"})
        db.exec(QStringLiteral("UPDATE %1 SET customer_id = ? WHERE customer_id = ?").arg(QLatin1String(table)),
                {target, src});
    // Copies the tags instead of updating their rows, since a tag both customers have would break
    // the pair key. With tags 5 on the target and 5, 8 on the source, 5 is ignored and 8 is added.
    db.exec(QStringLiteral("INSERT OR IGNORE INTO customer_tags (customer_id, dic_id)"
                           " SELECT ?, dic_id FROM customer_tags WHERE customer_id = ?"),
            {target, src});
    // Where both customers have a value for the same field, the target's value stays, even if it
    // is null, because its row already exists.
    db.exec(QStringLiteral("INSERT OR IGNORE INTO customer_fields (customer_id, dic_id, value)"
                           " SELECT ?, dic_id, value FROM customer_fields WHERE customer_id = ?"),
            {target, src});
    if (db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'plans'")))
        db.exec(QStringLiteral("UPDATE plans SET customer_id = ? WHERE gid = ? AND customer_id = ?"), {target, gid, src});
    // The main customer keeps what it has; what it lacks it takes from the merged one.
    QStringList fill;
    // Holds one source id for each column of the list below and the target id at the end, in step
    // with the placeholders: seven times src, then target.
    QVariantList bound;
    for (const char *column : {"mobile_num", "avatar", "gender", "birthday", "source_channel", "vip_level", "color_mark"}) {
        // NULLIF turns an empty text into NULL, so an empty number or avatar counts as lacking and
        // is filled from the source. A gender of 0 is a stored value and stays. arg() replaces all
        // three places of %1 with the column name.
        fill << QStringLiteral("%1 = COALESCE(NULLIF(%1, ''), (SELECT %1 FROM customers WHERE id = ?))")
                    .arg(QLatin1String(column));
        bound << src;
    }
    bound << target;
    // Nickname, status and enter_time are not in the list and stay those of the target.
    db.exec(QStringLiteral("UPDATE customers SET ") + fill.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?"),
            bound);
    // Must come after the fill, whose subqueries read this row, and after the moves above, because
    // the cascade removes what still belongs to the source.
    db.exec(QStringLiteral("DELETE FROM customers WHERE gid = ? AND id = ?"), {gid, src});
    db.exec(QStringLiteral("UPDATE customers SET update_time = ? WHERE id = ?"), {clock.nowMs(), target});
    handle.commit();
    return RouteReply::success(succeed());
}

// Offers the customers that can be merged with the given one, leaving out that customer itself. At
// most 50 are returned, highest id first, without paging.
RouteReply customerForMergeList(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 src = P::required(r, QStringLiteral("srcCustomerId"));
    Filter f;
    f.add(QStringLiteral("c.id <> ?"), {src});
    const QString word = P::text(r, QStringLiteral("word")).value_or(QString()).trimmed();
    // The word may occur in the name or in the number. The condition has two placeholders, so the
    // pattern is bound twice; without a word all other customers qualify.
    if (!word.isEmpty())
        f.add(QStringLiteral("c.nickname LIKE ? ESCAPE '\\' OR c.mobile_num LIKE ? ESCAPE '\\'"),
              {P::likeContains(word), P::likeContains(word)});
    return RouteReply::success(CustomerRecords::customers(db, r.session->gid, f, 0, 50));
}

// Both ends are required and are compared as exact milliseconds, with the end included; no day is
// added as in searchFilter(). The list runs from the earliest entry to the latest and has no
// limit.
RouteReply customerExportEnterList(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Filter f;
    f.add(QStringLiteral("c.enter_time >= ?"), {P::required(r, QStringLiteral("enterTimeBegin"))});
    f.add(QStringLiteral("c.enter_time <= ?"), {P::required(r, QStringLiteral("enterTimeEnd"))});
    f.order = QStringLiteral("c.enter_time, c.id");
    return RouteReply::success(CustomerRecords::customers(db, r.session->gid, f));
}

// Checks spreadsheet rows and sends them back with verdicts; the handler itself stores nothing.
RouteReply customerPreCheckByList(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const Json &body = P::body(r);
    const auto rows = body.find("customers");
    if (rows == body.end() || !rows->is_array())
        throw ParamError(QStringLiteral("参数错误：customers"));
    // Exactly maxRows rows are still accepted: 500 pass and 501 are refused before a single row is
    // checked.
    if (rows->size() > CustomerImportCheck::maxRows)
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("一次最多导入%1个客户")
                                                              .arg(CustomerImportCheck::maxRows));
    // A new checker is made for each request, so its set of seen mobile numbers starts empty and
    // rows of an earlier request have no effect.
    return RouteReply::success(CustomerImportCheck(db, r.session->gid).check(*rows));
}

// Lists a customer's consumptions from the latest to the earliest, with the id deciding between
// equal times. An unknown customer gives an empty list, as the customer is not looked up first.
RouteReply customerConsumeRecordList(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const auto page = P::checkedPage(r);
    QVariantList values{r.session->gid, P::required(r, QStringLiteral("customerId"))};
    // page.sql() is given values as well, so it has to run before exec() and after the gid and
    // customer id are in place.
    const QString sql = QStringLiteral("SELECT id FROM customer_consumes WHERE gid = ? AND customer_id = ?"
                                       " ORDER BY consume_time DESC, id DESC")
                        + page.sql(values);
    QSqlQuery q = db.exec(sql, values);
    Json list = Json::array();
    while (q.next())
        list.push_back(CustomerRecords::consumeRecord(db, r.session->gid, q.value(0).toLongLong()));
    return RouteReply::success(list);
}

// Records a consumption entered by hand. Such records get consume_way 2, the value
// customerConsumeRecordDelManual() asks for before it deletes.
RouteReply customerConsumeRecordCreateManual(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Clock &clock = context.clock;
    const Json &body = P::body(r);
    const qint64 gid = r.session->gid;
    const auto customerId = P::jsonInteger(body, "customerId");
    if (!customerId || !customerExists(db, gid, *customerId))
        return P::notFound(QStringLiteral("客户"));
    // What the application's form insists on, checked again here: a
    // title, 0.01 to 2,148,476.67 yuan, a time and one of the studio's
    // own consumption types.
    const auto title = P::jsonText(body, "title");
    if (!title || title->isEmpty())
        throw ParamError(QStringLiteral("标题不能为空"));
    const auto amount = P::jsonInteger(body, "amount");
    // Amounts are whole hundredths of a yuan, so 1 is the smallest accepted and 214847667, or
    // 2,148,476.67 yuan, the largest.
    if (!amount || *amount < 1)
        throw ParamError(QStringLiteral("金额需要大于0"));
    if (*amount > 214847667)
        throw ParamError(QStringLiteral("请输入小于214847667的金额"));
    const auto consumeTime = P::jsonInteger(body, "consumeTime");
    if (!consumeTime || *consumeTime <= 0)
        throw ParamError(QStringLiteral("请选择消费时间"));
    const auto type = P::jsonInteger(body, "consumeType");
    // An id of 10000 is refused as a system entry without a lookup; 10001 goes on to isDataDic(),
    // which wants a live entry of type 2 in this studio.
    if (!type || *type <= kSystemDicIdMax || !CustomerRecords::isDataDic(db, gid, *type, 2))
        throw ParamError(QStringLiteral("无效的消费类型"));
    const qint64 now = clock.nowMs();
    const auto id = db.insert(
        QStringLiteral("INSERT INTO customer_consumes (gid, customer_id, title, consume_way, consume_type, amount,"
                       " consume_time, update_time) VALUES (?, ?, ?, 2, ?, ?, ?, ?)"),
        {gid, *customerId, *title, *type, *amount, *consumeTime, now});
    if (!id)
        return RouteReply::failure(ApiCode::busy, QStringLiteral("系统繁忙"));
    return RouteReply::success(CustomerRecords::consumeRecord(db, gid, *id));
}

// Deletes a consumption only if it was entered by hand; records with another consume_way are
// answered with an error and stay.
RouteReply customerConsumeRecordDelManual(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 customerId = P::required(r, QStringLiteral("customerId"));
    const qint64 id = P::required(r, QStringLiteral("id"));
    // This query also proves that the record belongs to the studio and the customer, which is why
    // the DELETE below can go by id alone.
    const auto way = db.scalar(QStringLiteral("SELECT consume_way FROM customer_consumes"
                                              " WHERE gid = ? AND customer_id = ? AND id = ?"),
                               {r.session->gid, customerId, id});
    if (!way)
        return P::notFound(QStringLiteral("消费记录"));
    if (way->toLongLong() != 2)
        return RouteReply::failure(ApiCode::badParameter, QStringLiteral("只能删除手动录入的消费记录"));
    db.exec(QStringLiteral("DELETE FROM customer_consumes WHERE id = ?"), {id});
    return RouteReply::success(succeed());
}

// Lists a customer's footprints, newest first. The visitor's fields are read once and repeated in
// each entry.
RouteReply customerUserFootprintList(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const auto page = P::checkedPage(r);
    const qint64 gid = r.session->gid;
    const qint64 customerId = P::required(r, QStringLiteral("customerId"));
    const Json user = CustomerRecords::userOf(db, gid, customerId);
    Json list = Json::array();
    // An unknown customer is answered with an empty list, not with an error.
    if (user.is_null())
        return RouteReply::success(list);
    QVariantList values{gid, customerId};
    // footprintOf() reads these columns by position, so a change of their order has to be made
    // there too.
    const QString sql = QStringLiteral("SELECT id, target_type, target_id, target_title, source, create_time"
                                       " FROM customer_footprints WHERE gid = ? AND customer_id = ?"
                                       " ORDER BY create_time DESC, id DESC")
                        + page.sql(values);
    QSqlQuery q = db.exec(sql, values);
    while (q.next())
        list.push_back(footprintOf(q, user, gid));
    return RouteReply::success(list);
}

// Lists visitors who are not registered yet, the most recently active first. Entries have a target
// in the same form as footprints, but sourceUser is always null here.
RouteReply customerSourceCustomerList(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    QVariantList values{r.session->gid};
    const QString sql = QStringLiteral("SELECT id, nickname, avatar, mobile_num, last_action_time, target_type,"
                                       " target_id, target_title, source FROM source_customers WHERE gid = ?"
                                       " ORDER BY last_action_time DESC, id DESC")
                        + P::checkedPage(r, 50).sql(values);
    QSqlQuery q = db.exec(sql, values);
    Json list = Json::array();
    while (q.next()) {
        Json target = nullptr;
        // The title is used only when there is a target id; otherwise target stays null.
        if (!q.value(6).isNull())
            target = {{"id", q.value(6).toLongLong()}, {"title", q.value(7).toString().toStdString()}, {"cover", ""}};
        list.push_back({{"id", q.value(0).toLongLong()},
                        {"nickname", q.value(1).toString().toStdString()},
                        {"avatar", q.value(2).toString().toStdString()},
                        {"mobileNum", P::textOrNull(q.value(3))},
                        {"lastActionTime", q.value(4).toLongLong()},
                        {"targetType", q.value(5).toLongLong()},
                        {"target", target},
                        {"source", q.value(8).toLongLong()},
                        {"sourceUser", nullptr}});
    }
    return RouteReply::success(list);
}

// Turns a visitor into a registered customer: the visitor's row is copied into customers and then
// deleted, and the reply is the new customer. Channel, level, mark and birthday start out as NULL.
RouteReply customerEnter(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    Clock &clock = context.clock;
    const qint64 gid = r.session->gid;
    const auto sourceId = P::jsonInteger(P::body(r), "sourceCustomerId");
    if (!sourceId)
        throw ParamError(QStringLiteral("缺少参数：sourceCustomerId"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT nickname, avatar, mobile_num, gender FROM source_customers"
                                         " WHERE gid = ? AND id = ?"),
                          {gid, *sourceId});
    if (!q.next())
        return P::notFound(QStringLiteral("访客"));
    const qint64 now = clock.nowMs();
    QSqlDatabase handle = db.handle();
    // Insert and delete belong together: without the transaction a failure between them could
    // leave the same person in both tables.
    handle.transaction();
    // The values follow the column list, not the SELECT above: mobile_num is q.value(2) and avatar
    // q.value(1). They are passed on as QVariant, so a NULL number or gender stays NULL.
    const auto id = db.insert(QStringLiteral("INSERT INTO customers (gid, nickname, mobile_num, avatar, gender,"
                                             " enter_time, update_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                              {gid, q.value(0), q.value(2), q.value(1), q.value(3), now, now});
    if (!id) {
        // The transaction has to be ended on this path as well, or later statements on the
        // connection would still run inside it.
        handle.rollback();
        return RouteReply::failure(ApiCode::busy, QStringLiteral("系统繁忙"));
    }
    db.exec(QStringLiteral("DELETE FROM source_customers WHERE gid = ? AND id = ?"), {gid, *sourceId});
    handle.commit();
    return RouteReply::success(CustomerRecords::customer(db, gid, *id));
}

// Looks the visitor up first, because a DELETE that matches no row is no error and could not be
// told from a success.
RouteReply customerSourceCustomerDel(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const qint64 id = P::required(r, QStringLiteral("id"));
    if (!db.scalar(QStringLiteral("SELECT 1 FROM source_customers WHERE gid = ? AND id = ?"), {r.session->gid, id}))
        return P::notFound(QStringLiteral("访客"));
    db.exec(QStringLiteral("DELETE FROM source_customers WHERE gid = ? AND id = ?"), {r.session->gid, id});
    return RouteReply::success(succeed());
}

// Unlike the single delete, this one passes over ids that do not exist or belong to another studio
// and still reports success.
RouteReply customerSourceCustomerBatchDel(StandInContext &context, const RouteRequest &r)
{
    Database &db = context.database;
    const QList<qint64> ids = P::jsonIdList(P::body(r), "ids");
    if (ids.isEmpty())
        throw ParamError(QStringLiteral("请选择访客"));
    // The gid is bound first, then the ids in the order of their placeholders: three ids make four
    // values in all.
    QVariantList values{r.session->gid};
    values += P::variants(ids);
    db.exec(QStringLiteral("DELETE FROM source_customers WHERE gid = ? AND id IN (%1)").arg(P::placeholders(ids.size())),
            values);
    return RouteReply::success(succeed());
}

} // namespace

// Registers the handlers above with their verb, path and staff key; every entry asks for
// viewCustomer, including those that write. Verbs ending in Write mark the handlers that change
// the store, while the import check is a PostRead, as it takes a body but stores nothing.
void CustomerRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    RouteModule::install(routes, context, {
        {Get, "/customer/list", StaffKey::viewCustomer, customerList},
        {Get, "/customer/search", StaffKey::viewCustomer, customerSearch},
        {Get, "/customer/detail", StaffKey::viewCustomer, customerDetail},
        {Get, "/customer/summary", StaffKey::viewCustomer, customerSummary},
        {PostWrite, "/customer/summary/clear/new/unenter", StaffKey::viewCustomer, customerSummaryClearNewUnenter},
        {PostWrite, "/customer/create", StaffKey::viewCustomer, customerCreate},
        {PostWrite, "/customer/update", StaffKey::viewCustomer, customerUpdate},
        {DeleteWrite, "/customer/delete", StaffKey::viewCustomer, customerDelete},
        {PostWrite, "/customer/merge", StaffKey::viewCustomer, customerMerge},
        {Get, "/customer/for/merge/list", StaffKey::viewCustomer, customerForMergeList},
        {Get, "/customer/export/enter/list", StaffKey::viewCustomer, customerExportEnterList},
        {PostRead, "/customer/pre/check/by/list", StaffKey::viewCustomer, customerPreCheckByList},
        {Get, "/customer/data/dic/map/type", StaffKey::viewCustomer, customerDataDicMapType},
        {PostWrite, "/customer/data/dic/create", StaffKey::viewCustomer, customerDataDicCreate},
        {PostWrite, "/customer/data/dic/update", StaffKey::viewCustomer, customerDataDicUpdate},
        {DeleteWrite, "/customer/data/dic/del", StaffKey::viewCustomer, customerDataDicDel},
        {PostWrite, "/customer/data/dic/sort", StaffKey::viewCustomer, customerDataDicSort},
        {PostWrite, "/customer/data/dic/use", StaffKey::viewCustomer, customerDataDicUse},
        {PostWrite, "/customer/data/dic/unuse", StaffKey::viewCustomer, customerDataDicUnuse},
        {Get, "/customer/consume/record/list", StaffKey::viewCustomer, customerConsumeRecordList},
        {PostWrite, "/customer/consume/record/create/manual", StaffKey::viewCustomer, customerConsumeRecordCreateManual},
        {DeleteWrite, "/customer/consume/record/del/manual", StaffKey::viewCustomer, customerConsumeRecordDelManual},
        {Get, "/customer/user/footprint/list", StaffKey::viewCustomer, customerUserFootprintList},
        {Get, "/customer/source/customer/list", StaffKey::viewCustomer, customerSourceCustomerList},
        {PostWrite, "/customer/enter", StaffKey::viewCustomer, customerEnter},
        {DeleteWrite, "/customer/source/customer/del", StaffKey::viewCustomer, customerSourceCustomerDel},
        {PostWrite, "/customer/source/customer/batch/del", StaffKey::viewCustomer, customerSourceCustomerBatchDel},
    });
}

} // namespace vantrel::standin
