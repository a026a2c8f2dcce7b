/*
 * Serves a studio's home page settings, banners, team members and message reminders from the
 * database, together with templates and example cases that are not tied to a studio. Handlers that
 * deal with a studio's own rows take its id from the session, and ownership checks or query
 * conditions hold ids sent by the client to that studio. The saves check their input, write, and
 * then read the stored state back for the reply. Uploaded covers pass through keyOf before storage
 * and through url when they are read, so what is stored differs from what the client sees.
 */
#include "routes/photog_home_routes.h"

#include "database.h"
#include "route_table.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "routes/row_order.h"
#include "routes/showcase_kind.h"
#include "routes/showcase_records.h"
#include "stand_in_context.h"

#include <QSet>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;
using Kind = RouteHelpers::Kind;

// Condition handed to RowOrder so that ordering stays within one studio's rows. It has a single
// placeholder, so callers bind exactly one value with it, the studio id.
constexpr const char *kStudioScope = "gid = ?";
// Upper limit for the menu: a list of 4 entries passes, a list of 5 is refused. The message in
// saveHome spells out the number too, so both must change together.
constexpr qsizetype kMaxTabs = 4;
// Upper limit on stored banners per studio. The message in saveSwiper repeats the number, so both
// must change together.
constexpr qint64 kMaxSwipers = 8;

// Pairs reply keys with columns. The SELECT text and the reading of the rows both take this list,
// so a field added here reaches the member list and the reply of a save alike.
const RouteHelpers::Columns kMemberColumns = {
    {"id", "id"}, {"name", "name", Kind::Text}, {"title", "title", Kind::Text},
    {"cover", "cover", Kind::Text}, {"intro", "intro", Kind::Text},
};

// homeCaseList turns both "cover" and "code" into addresses. Another picture column would have to
// be named in its withUrl call as well as here.
const RouteHelpers::Columns kCaseColumns = {
    {"id", "id"}, {"title", "title", Kind::Text}, {"cover", "cover", Kind::Text},
    {"code", "code", Kind::Text}, {"orderNum", "order_num"},
};

const RouteHelpers::Columns kTemplateCategoryColumns = {
    {"id", "id"}, {"title", "title", Kind::Text}, {"orderNum", "order_num"},
};

// The "t." prefixes need a query that gives home_templates the alias t, as homeTempList does.
// "catId" is selected here but erased there before the reply.
const RouteHelpers::Columns kTemplateColumns = {
    {"id", "t.id"}, {"name", "t.name", Kind::Text}, {"cover", "t.cover", Kind::Text},
    {"orderIndex", "t.order_index"}, {"catId", "t.cat_id"},
};

// Built anew for each request, because the base address for pictures depends on the request as
// well as on the cloud settings.
ShowcaseRecords recordsOf(StandInContext &context, const RouteRequest &request)
{
    return ShowcaseRecords(context.database, ShowcaseRecords::cdnBaseOf(request, context.cloud));
}

// Replaces stored picture keys with addresses in a copy of the record and returns that copy, so
// callers must use the result. A listed key that is absent or holds something other than a string
// is left as it is.
Json withUrl(const ShowcaseRecords &records, Json record, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        // The contains test has to come first: operator[] on a record that can be changed would
        // add a missing key with a null value.
        if (record.contains(key) && record[key].is_string())
            record[key] = records.url(QString::fromStdString(record[key].get<std::string>())).toStdString();
    }
    return record;
}

// --- the home page -----------------------------------------------------------

void ensureHome(const Database &db, qint64 gid)
{
    // OR IGNORE lets an insert that conflicts with an existing row pass quietly, so this can run
    // before each read and save without resetting settings already stored. A new row takes the
    // table's defaults for the other columns.
    db.exec(QStringLiteral("INSERT OR IGNORE INTO home_pages (gid) VALUES (?)"), {gid});
}

// The featured items of a stored id list that still exist, in order.
Json featured(const ShowcaseRecords &records, const ShowcaseKind &kind, qint64 gid, const QString &idsText)
{
    Json out = Json::array();
    // Parsing with exceptions off yields a discarded value for malformed text. That value is not
    // an array, so empty or damaged text gives an empty list instead of an error.
    const Json ids = Json::parse(idsText.toStdString(), nullptr, false);
    if (!ids.is_array())
        return out;
    for (const Json &id : ids) {
        if (!id.is_number_integer())
            continue;
        // An id whose item no longer exists is skipped in the reply, while the stored list stays
        // untouched. With [5,6,7] stored and 6 gone, the page shows 5 and 7.
        Json item = records.simple(kind, gid, id.get<qint64>());
        if (!item.is_discarded())
            out.push_back(item);
    }
    return out;
}

// Builds the full settings object that both the info route and a save answer with. Reading may
// write: the studio's row is created first if there is none, so a studio that has saved nothing
// still gets a page.
Json homePage(const Database &db, const ShowcaseRecords &records, qint64 gid)
{
    ensureHome(db, gid);
    QSqlQuery query = db.exec(QStringLiteral("SELECT combo_ids, portfolio_ids, tabs, template, template_combo,"
                                             " template_portfolio, reservable, read_count FROM home_pages WHERE gid = ?"),
                              {gid});
    // A discarded value stands for "no row", as it does in the other record builders here.
    if (!query.next())
        return Json(Json::value_t::discarded);
    // The numbers passed to value() follow the order of the SELECT list, so a column put in the
    // middle shifts the ones after it. Tabs that do not parse as an array are answered as an empty
    // list below.
    Json tabs = Json::parse(query.value(2).toString().toStdString(), nullptr, false);
    return {
        {"combos", featured(records, ShowcaseKind::combo(), gid, query.value(0).toString())},
        {"portfolios", featured(records, ShowcaseKind::portfolio(), gid, query.value(1).toString())},
        {"tabs", tabs.is_array() ? tabs : Json::array()},
        {"photogId", gid},
        {"template", query.value(3).toLongLong()},
        {"templateCombo", query.value(4).toLongLong()},
        {"templatePortfolio", query.value(5).toLongLong()},
        {"reservable", query.value(6).toLongLong()},
        {"readCount", query.value(7).toLongLong()},
    };
}

// The ids of a featured list sent as the JSON text of [{id, ...}]: each must
// be an item of the studio; a place left empty (id 0) is dropped.
std::optional<Json> featuredIds(const ShowcaseRecords &records, const ShowcaseKind &kind, qint64 gid,
                                const QString &text)
{
    // No value means the text was refused, which differs from an empty array: "[]" is accepted and
    // clears the featured list.
    const Json items = Json::parse(text.toStdString(), nullptr, false);
    if (!items.is_array())
        return std::nullopt;
    Json ids = Json::array();
    for (const Json &item : items) {
        // The default Json() is null, so an entry without "id" fails the integer test just like
        // one with an id of the wrong type. One bad entry refuses the whole list.
        if (!item.is_object() || !item.value("id", Json()).is_number_integer())
            return std::nullopt;
        const qint64 id = item["id"].get<qint64>();
        if (id == 0)
            continue;
        // The kind is part of the check, so a portfolio cannot be featured among the combos. Given
        // 5, 0 and 7, with 5 and 7 owned by the studio, the result is [5,7]; order and repeated
        // ids are kept.
        if (!records.owns("showcase_items", &kind, gid, id))
            return std::nullopt;
        ids.push_back(id);
    }
    return ids;
}

// Reads the menu from JSON text and returns it in the form that is stored. No value means refused,
// while an empty array is a valid menu without entries.
std::optional<Json> tabsOf(const QString &text)
{
    const Json tabs = Json::parse(text.toStdString(), nullptr, false);
    if (!tabs.is_array() || qsizetype(tabs.size()) > kMaxTabs)
        return std::nullopt;
    Json out = Json::array();
    for (const Json &tab : tabs) {
        if (!tab.is_object() || !tab.value("title", Json()).is_string() || !tab.value("action", Json()).is_number_integer())
            return std::nullopt;
        const qint64 action = tab["action"].get<qint64>();
        const std::string title = tab["title"].get<std::string>();
        // Actions run from 1 to 4, so 0 and 5 both refuse the whole menu.
        if (action < 1 || action > 4 || title.empty())
            return std::nullopt;
        // Only the two checked keys are copied, so extra keys sent by the client do not reach the
        // database or later replies.
        out.push_back({{"title", title}, {"action", action}});
    }
    return out;
}

// Saves whichever settings the body carries and leaves the others alone. The changes are first
// collected in a list and written after the last check, so a refused setting, even the last one,
// keeps the valid ones before it from being stored.
RouteReply saveHome(StandInContext &context, const RouteRequest &request)
{
    const Database &db = context.database;
    const ShowcaseRecords records = recordsOf(context, request);
    const qint64 gid = request.session->gid;
    // The UPDATE statements at the end change nothing unless the studio has a row, so it has to
    // exist before them.
    ensureHome(db, gid);
    const auto refused = [] { return RouteHelpers::refused(QStringLiteral("参数错误")); };
    // Each editor saves its own setting; a body may carry several.
    QList<QPair<const char *, QVariant>> updates;
    if (RouteHelpers::isGiven(request, "template")) {
        const auto index = RouteHelpers::integer(request, "template");
        // The value is matched against order_index, not the id of the template, so "template"
        // holds a position in the template list.
        if (!index || RouteHelpers::count(db, QStringLiteral("SELECT COUNT(*) FROM home_templates WHERE order_index = ?"),
                                          {*index}) == 0)
            return RouteHelpers::refused(QStringLiteral("模板不存在"));
        updates.append({"template", *index});
    }
    // Pairs the request key with its column, as the two are spelled differently. Both layouts
    // share the range 1 to 3.
    for (const auto &[key, column] : {QPair<const char *, const char *>{"templateCombo", "template_combo"},
                                      QPair<const char *, const char *>{"templatePortfolio", "template_portfolio"}}) {
        if (!RouteHelpers::isGiven(request, key))
            continue;
        const auto layout = RouteHelpers::integer(request, key);
        if (!layout || *layout < 1 || *layout > 3)
            return refused();
        updates.append({column, *layout});
    }
    // Runs the same steps for combos and portfolios; the kind decides the request key, the
    // ownership check and the column.
    for (const ShowcaseKind *kind : {&ShowcaseKind::combo(), &ShowcaseKind::portfolio()}) {
        const char *key = kind->isCombo() ? "combos" : "portfolios";
        if (!RouteHelpers::isGiven(request, key))
            continue;
        const auto ids = featuredIds(records, *kind, gid, *RouteHelpers::text(request, key));
        if (!ids)
            return refused();
        // Stored as JSON text, such as "[5,7]", which featured parses again when the page is
        // built.
        updates.append({kind->isCombo() ? "combo_ids" : "portfolio_ids", QString::fromStdString(ids->dump())});
    }
    if (RouteHelpers::isGiven(request, "tabs")) {
        const auto tabs = tabsOf(*RouteHelpers::text(request, "tabs"));
        if (!tabs)
            return RouteHelpers::refused(QStringLiteral("菜单设置有误，最多4个菜单"));
        updates.append({"tabs", QString::fromStdString(tabs->dump())});
    }
    if (RouteHelpers::isGiven(request, "reservable")) {
        const auto reservable = RouteHelpers::integer(request, "reservable");
        if (!reservable || (*reservable != 0 && *reservable != 1))
            return refused();
        updates.append({"reservable", *reservable});
    }
    // Reached with nothing collected when the body holds none of the known keys. That is refused,
    // so a misspelled key is not answered as a successful save.
    if (updates.isEmpty())
        return refused();
    // The column name is put into the text because a placeholder can bind values but not names.
    // The names come from the literals above, not from the request.
    for (const auto &[column, value] : updates)
        db.exec(QStringLiteral("UPDATE home_pages SET %1 = ? WHERE gid = ?").arg(QLatin1String(column)), {value, gid});
    return RouteReply::success(homePage(db, records, gid));
}

// --- banners -------------------------------------------------------------------

Json swiper(const Database &db, const ShowcaseRecords &records, qint64 gid, qint64 id)
{
    // Looks the banner up by id and studio together, so another studio's banner gives a discarded
    // value just as a missing one does.
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT id, cover, target_type, target_id FROM home_swipers WHERE id = ? AND gid = ?"), {id, gid});
    if (!query.next())
        return Json(Json::value_t::discarded);
    Json out = {{"id", query.value(0).toLongLong()},
                {"cover", records.url(query.value(1).toString()).toStdString()},
                {"targetType", query.value(2).toLongLong()}};
    const qint64 type = query.value(2).toLongLong();
    // Type 1 points to a combo and type 2 to a portfolio; type 0 has no target. The target is read
    // afresh for the reply, so once it is gone the banner still shows its "targetType" but lacks
    // the "combo" or "portfolio" key.
    if (type == 1 || type == 2) {
        const ShowcaseKind &kind = type == 1 ? ShowcaseKind::combo() : ShowcaseKind::portfolio();
        const Json target = records.simple(kind, gid, query.value(3).toLongLong());
        if (!target.is_discarded())
            out[type == 1 ? "combo" : "portfolio"] = target;
    }
    return out;
}

// Adds a banner when no "id" is sent and edits the one named otherwise. Type, target and picture
// are checked before either path, so a refusal there leaves the table unchanged.
RouteReply saveSwiper(StandInContext &context, const RouteRequest &request)
{
    const Database &db = context.database;
    const ShowcaseRecords records = recordsOf(context, request);
    const qint64 gid = request.session->gid;
    const auto type = RouteHelpers::integer(request, "targetType");
    const auto id = RouteHelpers::integer(request, "id");
    const auto cover = RouteHelpers::text(request, "cover");
    const auto targetId = RouteHelpers::integer(request, "targetId");
    if (!type || *type < 0 || *type > 2)
        return RouteHelpers::refused(QStringLiteral("参数错误"));
    // The target must be an item of this studio and of the kind the type names. For type 0 a
    // "targetId" that was sent is ignored.
    if (*type != 0) {
        const ShowcaseKind &kind = *type == 1 ? ShowcaseKind::combo() : ShowcaseKind::portfolio();
        if (!targetId || !records.owns("showcase_items", &kind, gid, *targetId))
            return RouteHelpers::refused(QString::fromUtf8(kind.missing));
    }
    if (cover && !cover->isEmpty())
        if (auto refusal = RouteHelpers::refusedPicture(context.objects, *cover, QStringLiteral("image/home/swiper/"), gid))
            return *refusal;
    // The typed but empty QVariant is bound as SQL NULL, so switching a banner to type 0 also
    // clears the target it had.
    const QVariant target = *type != 0 ? QVariant(*targetId) : QVariant(QMetaType(QMetaType::LongLong));
    // Holds the id to read back: the given one for an edit, the inserted one for a new banner. It
    // is empty if the insert yields no id, which leads to the refusal at the end.
    std::optional<qint64> saved = id;
    if (id) {
        if (!records.owns("home_swipers", nullptr, gid, *id))
            return RouteHelpers::refused(QStringLiteral("轮播图不存在"));
        // The WHERE clause can go by id alone because the ownership check just above has tied the
        // row to this studio.
        db.exec(QStringLiteral("UPDATE home_swipers SET target_type = ?, target_id = ? WHERE id = ?"), {*type, target, *id});
        // A missing or empty cover on an edit keeps the stored picture. A new banner has none to
        // fall back on and is refused without one.
        if (cover && !cover->isEmpty())
            db.exec(QStringLiteral("UPDATE home_swipers SET cover = ? WHERE id = ?"), {records.keyOf(*cover), *id});
    } else {
        if (!cover || cover->isEmpty())
            return RouteHelpers::refused(QStringLiteral("请上传图片"));
        // Counted for new banners only, so a studio with 8 can still edit them. With 7 stored the
        // next is added; with 8 it is refused.
        if (RouteHelpers::count(db, QStringLiteral("SELECT COUNT(*) FROM home_swipers WHERE gid = ?"), {gid}) >= kMaxSwipers)
            return RouteHelpers::refused(QStringLiteral("最多支持8张轮播图"));
        // The order number is worked out among this studio's banners, not the whole table. The
        // lists sort by it and use the id to break ties.
        saved = db.insert(QStringLiteral("INSERT INTO home_swipers (gid, cover, target_type, target_id, order_num)"
                                         " VALUES (?, ?, ?, ?, ?)"),
                          {gid, records.keyOf(*cover), *type, target,
                           RowOrder::last(db, "home_swipers", kStudioScope, {gid})});
    }
    return saved ? RouteReply::success(swiper(db, records, gid, *saved))
                 : RouteHelpers::refused(QStringLiteral("保存失败"));
}

// --- team members --------------------------------------------------------------

Json member(const Database &db, const ShowcaseRecords &records, qint64 gid, qint64 id)
{
    // The column list fills %1, while the ids stay bound as values. A discarded row is returned
    // untouched, because there is no cover to turn into an address.
    Json row = RouteHelpers::selectOne(db,
                                       QStringLiteral("SELECT %1 FROM home_members WHERE id = ? AND gid = ?")
                                           .arg(RouteHelpers::select(kMemberColumns)),
                                       {id, gid}, kMemberColumns);
    return row.is_discarded() ? row : withUrl(records, row, {"cover"});
}

// Adds or edits a team member, depending on whether "id" is sent. Name and title are trimmed and
// required in both cases, so an edit has to send them again even if only the picture changes.
RouteReply saveMember(StandInContext &context, const RouteRequest &request)
{
    const Database &db = context.database;
    const ShowcaseRecords records = recordsOf(context, request);
    const qint64 gid = request.session->gid;
    const QString name = RouteHelpers::text(request, "name").value_or(QString()).trimmed();
    const QString title = RouteHelpers::text(request, "title").value_or(QString()).trimmed();
    const auto id = RouteHelpers::integer(request, "id");
    const auto cover = RouteHelpers::text(request, "cover");
    const auto intro = RouteHelpers::text(request, "intro");
    if (name.isEmpty() || title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请填写姓名和职位"));
    if (cover && !cover->isEmpty())
        if (auto refusal = RouteHelpers::refusedPicture(context.objects, *cover, QStringLiteral("image/home/member/"), gid))
            return *refusal;
    std::optional<qint64> saved = id;
    if (id) {
        if (!records.owns("home_members", nullptr, gid, *id))
            return RouteHelpers::refused(QStringLiteral("成员不存在"));
        // An edit replaces the intro as well: without a value it becomes NULL. The cover is
        // written separately below, so leaving it out keeps the stored picture.
        db.exec(QStringLiteral("UPDATE home_members SET name = ?, title = ?, intro = ? WHERE id = ?"),
                {name, title, intro ? QVariant(*intro) : QVariant(QMetaType(QMetaType::QString)), *id});
        if (cover && !cover->isEmpty())
            db.exec(QStringLiteral("UPDATE home_members SET cover = ? WHERE id = ?"), {records.keyOf(*cover), *id});
    } else {
        // Unlike a banner, a new member may come without a picture; the column then holds empty
        // text rather than NULL.
        saved = db.insert(QStringLiteral("INSERT INTO home_members (gid, name, title, cover, intro, order_num)"
                                         " VALUES (?, ?, ?, ?, ?, ?)"),
                          {gid, name, title, cover ? records.keyOf(*cover) : QStringLiteral(""),
                           intro ? QVariant(*intro) : QVariant(QMetaType(QMetaType::QString)),
                           RowOrder::last(db, "home_members", kStudioScope, {gid})});
    }
    return saved ? RouteReply::success(member(db, records, gid, *saved))
                 : RouteHelpers::refused(QStringLiteral("保存失败"));
}

// The remove and reorder of banners and members.
RouteModule::Handler orderedRemove(const char *table, const QString &missing)
{
    // The handler outlives this call, so it keeps the table name as a pointer and the message as a
    // copy. The pointer must refer to text that lives as long as the routes do, which the string
    // literals passed in install fulfil.
    return [table, missing](StandInContext &context, const RouteRequest &request) {
        const qint64 id = RouteHelpers::integer(request, "id").value_or(0);
        const qint64 gid = request.session->gid;
        // A request without an id is checked as id 0. The check ties the row to the studio, which
        // is why the DELETE below can go by id alone.
        if (!recordsOf(context, request).owns(table, nullptr, gid, id))
            return RouteHelpers::refused(missing);
        context.database.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QLatin1String(table)), {id});
        return RouteReply::success(true);
    };
}

RouteModule::Handler orderedReorder(const char *table, const QString &missing)
{
    return [table, missing](StandInContext &context, const RouteRequest &request) {
        // Works on the session studio's rows only, through the same condition that gives new rows
        // their order number. A move that reports false is answered with the "missing" message,
        // whichever of the two ids caused it.
        const bool moved = RowOrder::move(context.database, table, kStudioScope, {request.session->gid},
                                          RouteHelpers::integer(request, "oldId").value_or(0),
                                          RouteHelpers::integer(request, "newId").value_or(0));
        return moved ? RouteReply::success(true) : RouteHelpers::refused(missing);
    };
}

// --- message reminders ---------------------------------------------------------

RouteReply switchMessages(StandInContext &context, const RouteRequest &request, int open)
{
    const qint64 gid = request.session->gid;
    // An UPDATE that matches no row is not an error in SQL, so without this count a studio with no
    // binding would be told the switch had worked.
    if (RouteHelpers::count(context.database, QStringLiteral("SELECT COUNT(*) FROM mp_bindings WHERE gid = ?"), {gid}) == 0)
        return RouteHelpers::refused(QStringLiteral("请先绑定公众号"));
    context.database.exec(QStringLiteral("UPDATE mp_bindings SET msg_open = ? WHERE gid = ?"), {open, gid});
    return RouteReply::success(true);
}

RouteReply photogHomeInfo(StandInContext &context, const RouteRequest &request)
{
    return RouteReply::success(homePage(context.database, recordsOf(context, request), request.session->gid));
}

// Collects the ids in display order, then builds each banner with swiper, so an entry here has the
// same shape as the reply of a save.
RouteReply homeSwiperList(StandInContext &context, const RouteRequest &request)
{
    const ShowcaseRecords records = recordsOf(context, request);
    const qint64 gid = request.session->gid;
    QSqlQuery query = context.database.exec(
        QStringLiteral("SELECT id FROM home_swipers WHERE gid = ? ORDER BY order_num, id"), {gid});
    QList<qint64> ids;
    while (query.next())
        ids << query.value(0).toLongLong();
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(swiper(context.database, records, gid, id));
    return RouteReply::success(list);
}

// Reads the members in one query, then turns the covers into addresses. Equal order numbers fall
// back to the id, which keeps the sequence stable between requests.
RouteReply homeMemberList(StandInContext &context, const RouteRequest &request)
{
    const ShowcaseRecords records = recordsOf(context, request);
    Json list = RouteHelpers::selectList(context.database,
                                         QStringLiteral("SELECT %1 FROM home_members WHERE gid = ?"
                                                        " ORDER BY order_num, id")
                                             .arg(RouteHelpers::select(kMemberColumns)),
                                         {request.session->gid}, kMemberColumns);
    for (Json &item : list)
        item = withUrl(records, item, {"cover"});
    return RouteReply::success(list);
}

// Takes nothing from the request and has no studio condition, so studios all see the same
// categories.
RouteReply homeTempCatList(StandInContext &context, const RouteRequest &)
{
    return RouteReply::success(RouteHelpers::selectList(
        context.database,
        QStringLiteral("SELECT %1 FROM home_template_categories ORDER BY order_num, id")
            .arg(RouteHelpers::select(kTemplateCategoryColumns)),
        {}, kTemplateCategoryColumns));
}

// Lists the templates of one category, or all of them when "cid" is 0 or absent.
RouteReply homeTempList(StandInContext &context, const RouteRequest &request)
{
    const ShowcaseRecords records = recordsOf(context, request);
    const qint64 cid = RouteHelpers::integer(request, "cid").value_or(0);
    // Looked up once, before the list, because the same object is attached to each template. It is
    // discarded when no category has that id, and the templates then go out without "cat".
    const Json category = RouteHelpers::selectOne(
        context.database,
        QStringLiteral("SELECT %1 FROM home_template_categories WHERE id = ?").arg(RouteHelpers::select(kTemplateCategoryColumns)),
        {cid}, kTemplateCategoryColumns);
    // The id is bound twice, once for each placeholder. With 3, the first test picks the templates
    // of category 3; with 0, the second test is true for each row.
    Json list = RouteHelpers::selectList(context.database,
                                         // "cid" 0 is "全部": every category.
                                         QStringLiteral("SELECT %1 FROM home_templates t WHERE t.cat_id = ? OR ? = 0"
                                                        " ORDER BY t.order_index, t.id")
                                             .arg(RouteHelpers::select(kTemplateColumns)),
                                         {cid, cid}, kTemplateColumns);
    for (Json &item : list) {
        // The plain category id is dropped from the reply; clients get the category as an object
        // under "cat" when one was asked for.
        item.erase("catId");
        item = withUrl(records, item, {"cover"});
        if (!category.is_discarded())
            item["cat"] = category;
    }
    return RouteReply::success(list);
}

// The example cases have no studio condition either. The request is needed only for the base
// address of the pictures.
RouteReply homeCaseList(StandInContext &context, const RouteRequest &request)
{
    const ShowcaseRecords records = recordsOf(context, request);
    Json list = RouteHelpers::selectList(context.database,
                                         QStringLiteral("SELECT %1 FROM home_cases ORDER BY order_num, id")
                                             .arg(RouteHelpers::select(kCaseColumns)),
                                         {}, kCaseColumns);
    for (Json &item : list)
        item = withUrl(records, item, {"cover", "code"});
    return RouteReply::success(list);
}

// A reply without data means "not bound", so a client has to test for it before reading "msgOpen".
// The switch itself is 1 for open and 0 for closed, as switchMessages stores it.
RouteReply mpInfo(StandInContext &context, const RouteRequest &request)
{
    QSqlQuery query = context.database.exec(
        QStringLiteral("SELECT gid, open_id, msg_open FROM mp_bindings WHERE gid = ?"), {request.session->gid});
    // A studio that has not bound the official account has no binding.
    if (!query.next())
        return RouteReply::success();
    return RouteReply::success({{"photogId", query.value(0).toLongLong()},
                                {"openId", query.value(1).toString().toStdString()},
                                {"msgOpen", query.value(2).toLongLong()}});
}

// Answers a plain string built from the session's studio id; the database is neither read nor
// changed.
RouteReply mpQrBind(StandInContext &, const RouteRequest &request)
{
    return RouteReply::success(
        QStringLiteral("http://127.0.0.1/mp/bind?gid=%1").arg(request.session->gid).toStdString());
}

RouteReply mpMsgOpen(StandInContext &context, const RouteRequest &request)
{
    return switchMessages(context, request, 1);
}

RouteReply mpMsgClose(StandInContext &context, const RouteRequest &request)
{
    return switchMessages(context, request, 0);
}

} // namespace

// Ties each path to its verb, the staff permission it needs and its handler. Handlers that work
// for a studio dereference request.session without testing it, so a session must exist before they
// run. Banners and members share the remove and reorder factories and differ in table name and
// message.
void PhotogHomeRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    RouteModule::install(routes, context, {
        {Get, "/photog/home/info", StaffKey::viewShowcase, photogHomeInfo},
        {PostWrite, "/photog/home/save", StaffKey::viewShowcase, saveHome},
        {Get, "/home/swiper/list", StaffKey::viewShowcase, homeSwiperList},
        {PostWrite, "/home/swiper/save", StaffKey::viewShowcase, saveSwiper},
        {PostWrite, "/home/swiper/remove", StaffKey::viewShowcase, orderedRemove("home_swipers", "轮播图不存在")},
        {PostWrite, "/home/swiper/reorder", StaffKey::viewShowcase, orderedReorder("home_swipers", "轮播图不存在")},
        {Get, "/home/member/list", StaffKey::viewShowcase, homeMemberList},
        {PostWrite, "/home/member/save", StaffKey::viewShowcase, saveMember},
        {PostWrite, "/home/member/remove", StaffKey::viewShowcase, orderedRemove("home_members", "成员不存在")},
        {PostWrite, "/home/member/reorder", StaffKey::viewShowcase, orderedReorder("home_members", "成员不存在")},
        {Get, "/home/temp/cat/list", StaffKey::viewShowcase, homeTempCatList},
        {Get, "/home/temp/list", StaffKey::viewShowcase, homeTempList},
        {Get, "/home/case/list", StaffKey::viewShowcase, homeCaseList},
        {Get, "/mp/info", StaffKey::signedIn, mpInfo},
        {Get, "/mp/qr/bind", StaffKey::signedIn, mpQrBind},
        {GetWrite, "/mp/msg/open", StaffKey::signedIn, mpMsgOpen},
        {GetWrite, "/mp/msg/close", StaffKey::signedIn, mpMsgClose},
    });
}

} // namespace vantrel::standin
